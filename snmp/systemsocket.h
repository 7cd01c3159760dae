// The system's datagram sockets: the few calls in which the platforms' socket libraries differ.
// Everything else of the socket layer is written once, against the calls both share (getaddrinfo,
// bind, getsockname, recvfrom, inet_pton). One implementation per platform is built.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstdint>
#include <optional>
#include <string>

// A socket as both systems number them (a descriptor, or a Winsock SOCKET), -1 for none.
using TSystemSocket = intptr_t;
constexpr TSystemSocket NoSystemSocket = -1;

// Readies the socket library once per process (Winsock's WSAStartup); false when it cannot be.
bool StartSocketLibrary();

// A new UDP socket of Family (AF_INET or AF_INET6, one family only), asking the system for a
// receive buffer of ReceiveBufferSize bytes (0: the system's default); NoSystemSocket on failure
// (see LastSocketError).
TSystemSocket OpenDatagramSocket(int Family, int ReceiveBufferSize);
void CloseSystemSocket(TSystemSocket Socket);

// The Winsock code of the last socket call that failed on this thread.
int LastSocketError();

// The Winsock code for a getaddrinfo result.
int ResolverError(int Result);

// The port of a service name in the local services table (never looked up over the network).
std::optional<uint16_t> ServicePort(const std::string& Name);
