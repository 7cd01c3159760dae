// The text form of a decoded SNMP record that snmpdecode prints. Kept stable: tests and
// people compare it line by line.
#pragma once

#include <string>
#include <string_view>

#include "snmp/snmprec.h"

// Bytes 0x20 to 0x7E as they are (the backslash as "\\"), every other byte as "\xHH".
std::string EscapeBytes(std::string_view bytes);

// "result: true|false", one "Name: value" line per field of the record in declaration
// order (the clock reading AuthEngineTimeStamp left out, secrets shown only as set or
// not), one "Binding: <ObjectId> <ValueTag> <ValueText>" line per binding, then an empty
// line.
std::string DumpRecord(const TSNMPRec& record, bool result);
