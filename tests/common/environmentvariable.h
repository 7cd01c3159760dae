// An environment variable set for the life of an object, for tests of what the environment decides.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets (or, given nullptr, removes) the variable, then puts back what was there.
class TEnvironmentVariable {
 public:
  TEnvironmentVariable(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~TEnvironmentVariable() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }
  TEnvironmentVariable(const TEnvironmentVariable&) = delete;
  TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};
