// The version reader over the system's version-information interface, on executables with the
// program's resource, another string table, a table without a key, and none at all.
#include "app/version/QueryVersion.h"

#include <gtest/gtest.h>

#include <string>

#include "app/system/executable.h"

namespace {

// A program built beside this test.
std::string Beside(const char* name) { return ExecutableFolder() + name; }

struct VersionCase {
  const char* name;
  std::string path;
  std::string description, version, date, copyright;
};

class VersionReader : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionReader, ReadsTheFourTextsOfTable080904E4) {
  const VersionCase& c = GetParam();
  const TVersionReader reader(c.path);
  EXPECT_EQ(reader.FileDescription(), c.description);
  EXPECT_EQ(reader.FileVersion(), c.version);
  EXPECT_EQ(reader.FileDate(), c.date);
  EXPECT_EQ(reader.LegalCopyright(), c.copyright);
}

INSTANTIATE_TEST_SUITE_P(Executables, VersionReader,
                         testing::Values(VersionCase{"Shipped", DOVRANE_PROGRAM, "Dovrane", DOVRANE_VERSION,
                                                     "2014-01-24", "\xA9 2014 Velmora Castrel Networks"},
                                         // The defaults survive only when nothing could be read.
                                         VersionCase{"NoResource", ExecutablePath(), "?", "?", "?", "\xA9 ?"},
                                         VersionCase{"Missing", Beside("no-such-program.exe"), "?", "?", "?", "\xA9 ?"},
                                         VersionCase{"OtherTable", Beside(DOVRANE_OTHER_TABLE), "", "", "", ""},
                                         VersionCase{"NoFileDate", Beside(DOVRANE_NO_FILEDATE), "Other", "3.1.0.0", "",
                                                     "\xA9 2020 Other"}),
                         [](const testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

}  // namespace
