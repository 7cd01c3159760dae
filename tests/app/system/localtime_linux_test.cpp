// The date-time texts of a Linux system: the C locale's, and the locale's encoding brought into
// code page 1252.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "app/system/codepage1252.h"
#include "app/system/localtime.h"

namespace {

TEST(LocalTime, CLocaleGivesItsShortDateAndLongTime) {
  ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
  std::tm t{};  // 24 January 2014, 10:15:30
  t.tm_year = 2014 - 1900;
  t.tm_mday = 24;
  t.tm_hour = 10;
  t.tm_min = 15;
  t.tm_sec = 30;
  EXPECT_EQ(ShortDateText(t), "01/24/14");
  EXPECT_EQ(LongTimeText(t), "10:15:30");
}

// strftime in a UTF-8 locale gives UTF-8; the entry is 1252 text, so the window would otherwise
// show "Ã©" for "é" and mojibake for date words the code page lacks.
TEST(Cp1252, LocaleTextIsConvertedFromTheCtypeEncoding) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(LocaleTextToCp1252("d\xC3\xA9"
                               "c. 10\xE6\x99\x82"
                               "15"),
            "d\xE9"
            "c. 10?15");
  EXPECT_EQ(LocaleTextToCp1252("a\xE9z"), "a\xE9z");  // undecodable bytes are kept
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(LocaleTextToCp1252("12/15/26 \xE9"), "12/15/26 \xE9");
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
