// A socket as both systems number them, without their headers: a descriptor, or a Winsock SOCKET.
#pragma once

#include <cstdint>

using TSystemSocket = intptr_t;
constexpr TSystemSocket NoSystemSocket = -1;
