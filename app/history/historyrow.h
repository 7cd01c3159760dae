// One shown trap as the history store keeps it, and a kept row with its number.
#pragma once

#include <cstdint>
#include <string>

// The trap's structured fields, each kept exactly as given.
struct THistoryRow {
  int64_t ReceivedUs = 0;        // when it was received: UTC, microseconds since 1970-01-01
  int32_t UtcOffsetMinutes = 0;  // how far the local time it was shown with was ahead of UTC
  std::string Sender;            // the address it came from, as text
  std::string Agent;             // the agent address it carries
  std::string Version;           // "1", "2c", "3"
  std::string PduKind;           // "trap", "v2trap", "inform"
  std::string Enterprise;        // the enterprise OID as text
  int32_t Generic = 0;
  int32_t Specific = 0;
  std::string Family;    // may be empty
  std::string TrapName;  // may be empty
  uint32_t UptimeTicks = 0;
  std::string Json;       // the trap as one line of JSON, as the console prints it with --json
  std::string EntryText;  // the entry as shown: code page 1252 octets, any octet
  std::string Severity;   // may be empty
  bool operator==(const THistoryRow&) const = default;
};

// A row read back: Id grows with every row written and is never used again, so a reader that has
// seen up to Id asks for what came after it.
struct THistoryRecord {
  int64_t Id = 0;
  THistoryRow Row;
  bool operator==(const THistoryRecord&) const = default;
};
