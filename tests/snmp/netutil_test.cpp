// Text-to-integer with a default, and the millisecond clock.
#include "snmp/netutil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace {

struct IntCase {
  std::string text;
  int32_t value;  // with default 77
};

TEST(StrToIntDef, AcceptsWhatTheDecoderPrintsAndRejectsTheRest) {
  const IntCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"-1", -1},
      {"+7", 7},
      {"   12", 12},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 77},  // out of the 32-bit signed range
      {"-2147483649", 77},
      {"99999999999999999999", 77},
      {"$FF", 255},
      {"x1f", 31},
      {"X1F", 31},
      {"0x10", 16},
      {"0XaB", 171},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$000000001", 77},  // nine digits, leading zeros counted
      {"-$1", -1},         // a sign before a hex prefix negates the 32-bit value
      {"-0x80000000", INT32_MIN},
      {"+$10", 16},
      {"", 77},
      {"   ", 77},
      {"-", 77},
      {"$", 77},
      {"0x", 77},
      {"12 ", 77},  // nothing may follow
      {std::string("5\0", 2), 77},
      {"\t5", 77},  // only spaces are blanks
      {"- 5", 77},
      {"--5", 77},
      {"5a", 77},
      {"$G", 77},
      {"00x1F", 77},
      {"1e3", 77},
  };
  for (const IntCase& c : cases) EXPECT_EQ(StrToIntDef(c.text, 77), c.value) << '"' << c.text << '"';
}

TEST(ParsePortNumber, DecimalDigitsUpTo65535Only) {
  const std::pair<std::string, std::optional<uint16_t>> cases[] = {
      {"162", 162},
      {"0", 0},
      {"65535", 65535},
      {"000162", 162},
      {"65536", std::nullopt},
      {"99999999999", std::nullopt},
      {"", std::nullopt},
      {"+80", std::nullopt},
      {"-1", std::nullopt},
      {" 80", std::nullopt},
      {"80 ", std::nullopt},
      {"0x50", std::nullopt},
      {"snmp-trap", std::nullopt},
  };
  for (const auto& [text, port] : cases) EXPECT_EQ(ParsePortNumber(text), port) << '"' << text << '"';
}

// The low 32 bits of the steady clock's milliseconds: read between two readings of that clock, the
// tick lies between them, counted modulo 2^32 as its users count.
TEST(MillisecondTick, IsTheSteadyClockInMillisecondsModuloTwoToThe32) {
  const auto now = [] {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  };
  const uint32_t before = now();
  const uint32_t tick = MillisecondTick();
  const uint32_t after = now();
  EXPECT_LE(static_cast<uint32_t>(tick - before), static_cast<uint32_t>(after - before));
}

}  // namespace
