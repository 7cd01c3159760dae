#include "app/console/standardoutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void TStandardOutput::Write(const std::string& Text) {
  if (!FFailed && std::fputs(Text.c_str(), stdout) == EOF) Fail();
}

void TStandardOutput::Flush() {
  if (!FFailed && std::fflush(stdout) != 0) Fail();
}

void TStandardOutput::Fail() {
  FFailed = true;
  FSay(std::string("standard output could not be written: ") + std::strerror(errno));
}
