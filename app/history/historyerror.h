// Why the history store could not be opened, read or written: one line naming the file and the reason.
#pragma once

#include <stdexcept>
#include <string>

class EHistoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
