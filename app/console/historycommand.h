// `dovrane history`: the traps the history store keeps, oldest first, printed as the console
// prints them, or as its JSON lines. It reads while another Dovrane writes the store.
#pragma once

#include <functional>
#include <string>

#include "app/cli/commandline.h"

// Prints the rows Query asks for from the store at Path on standard output; Say tells a line on
// standard error. Returns the exit status: 0 whether any trap matched or none, 2 when the store
// cannot be read.
int ShowHistory(const std::string& Path, const THistoryQuery& Query,
                const std::function<void(const std::string&)>& Say);
