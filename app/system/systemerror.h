// The system's own words for its error codes.
#pragma once

#include <string>

// The text for Code (errno on Linux, GetLastError() on Windows): one clause, without the line end
// or full stop the system may give it.
std::string SystemErrorText(int Code);
