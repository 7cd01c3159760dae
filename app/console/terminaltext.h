// Text from devices as a terminal may show it: UTF-8, with nothing in it that a terminal acts on.
#pragma once

#include <string>
#include <string_view>

// An entry as the console prints it, in UTF-8: split into lines at CR LF pairs, each line followed
// by LF, then one empty line. Every octet is taken as code page 1252 and printed in UTF-8, but
// for those a terminal would act on (ActsOnTerminal: a lone CR or LF, the other C0 controls but
// TAB, DEL, and the five undefined octets, which stand for C1 controls), which print as \xHH
// (upper-case). A backslash prints as it is.
std::string FormatEntryForConsole(const std::string& Entry);

// A line about a datagram, which may hold what a device sent, as standard error may carry it: the
// same escaping, a CR or LF escaped too.
std::string ForTerminal(std::string_view Line);
