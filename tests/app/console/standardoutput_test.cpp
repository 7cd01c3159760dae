// Standard output that fails: nobody reading ends it, any other failure is told once and what
// could not be written waits, whole and in order, up to a limit.
#include "app/console/standardoutput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// A standard output that takes at most Room octets a write, then fails with Error until it is
// given more room.
class TFakeOutput {
 public:
  TOutputWrite Write(std::string_view Octets) {
    TOutputWrite result;
    result.Written = std::min(Octets.size(), Room);
    Room -= result.Written;
    Written.append(Octets.data(), result.Written);
    if (result.Written < Octets.size()) {
      result.Error = Error;
      result.NobodyReads = Error == EPIPE;
    }
    return result;
  }
  size_t Room = 1000;
  int Error = ENOSPC;
  std::string Written;
};

class StandardOutput : public ::testing::Test {
 protected:
  TFakeOutput Fake;
  std::vector<std::string> Told;
  TStandardOutput Output{[this](const std::string& line) { Told.push_back(line); },
                         [this](std::string_view octets) { return Fake.Write(octets); }};
};

TEST_F(StandardOutput, AFullDiskIsToldOnceAndWhatWaitedIsWrittenWholeOnceThereIsRoom) {
  Output.Write("one\n");
  Output.Flush();
  Fake.Room = 2;
  Output.Write("two\n");
  Output.Write("three\n");
  Output.Flush();  // "tw" goes out; the rest waits
  Output.Write("four\n");
  Output.Flush();
  EXPECT_EQ(Told, std::vector<std::string>{"standard output cannot be written: No space left on device; the traps "
                                           "wait for it and are still logged"});
  EXPECT_FALSE(Output.NobodyReads());
  Fake.Room = 1000;
  Output.Flush();
  EXPECT_EQ(Fake.Written, "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(Told.back(), "standard output is written again");
  Output.Finish();
  EXPECT_EQ(Told.size(), 2u);
}

TEST_F(StandardOutput, EntriesThatFindTheWaitFullAreCountedAndTold) {
  Fake.Room = 0;
  const std::string entry(TStandardOutput::MaxWaiting / 2, 'e');
  for (int i = 0; i < 3; ++i) Output.Write(entry);  // the third finds the wait full
  Output.Flush();
  Fake.Room = 2 * entry.size();
  Output.Flush();
  EXPECT_EQ(Fake.Written.size(), 2 * entry.size());
  EXPECT_EQ(Told.back(), "standard output is written again; 1 trap could not be written to it meanwhile");
}

TEST_F(StandardOutput, WhatStillWaitsAtTheEndIsTold) {
  Fake.Room = 3;
  Output.Write("one\n");
  Output.Write("two\n");
  Output.Finish();
  EXPECT_EQ(Told.back(), "2 traps could not be written to standard output");
}

TEST_F(StandardOutput, NobodyReadingEndsItWithoutMoreWrites) {
  Fake.Room = 0;
  Fake.Error = EPIPE;
  Output.Write("one\n");
  Output.Flush();
  EXPECT_TRUE(Output.NobodyReads());
  EXPECT_EQ(Told, std::vector<std::string>{"standard output could not be written: Broken pipe"});
  Fake.Room = 1000;
  Output.Write("two\n");
  Output.Finish();
  EXPECT_EQ(Fake.Written, "");
  EXPECT_EQ(Told.size(), 1u);
}

}  // namespace
