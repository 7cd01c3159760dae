// How the program writes a count in its messages.
#pragma once

#include <cstdint>
#include <string>

// "1 record", "2 records": a count and the thing counted, which takes an "s" when not one.
std::string CountText(uint64_t Count, const std::string& Thing);
