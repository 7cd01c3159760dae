// Standard output, where the console prints the traps, until a write to it fails (its reader gone,
// its terminal hung up): that is told once on standard error, and what would go there afterwards
// is dropped.
#pragma once

#include <functional>
#include <string>

class TStandardOutput {
 public:
  // Say tells a line on standard error.
  explicit TStandardOutput(std::function<void(const std::string&)> Say) : FSay(std::move(Say)) {}

  void Write(const std::string& Text);
  void Flush();
  bool Failed() const { return FFailed; }

 private:
  void Fail();

  std::function<void(const std::string&)> FSay;
  bool FFailed = false;
};
