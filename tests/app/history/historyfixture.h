// What the history store's tests share: rows to write, a writer whose notices are kept, and a
// look into the file with SQLite itself.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/history/historywriter.h"
#include "app/history/sqlite.h"

// 2026-12-18 02:15:30 UTC, in microseconds since 1970.
inline constexpr int64_t kDecember18Us = 1'797'560'130'000'000;

// Row Number of a run: its entry text and time tell it apart, the rest is a typical trap.
inline THistoryRow NumberedRow(int64_t Number, int64_t ReceivedUs = kDecember18Us, std::string Entry = {}) {
  THistoryRow row;
  row.ReceivedUs = ReceivedUs;
  row.UtcOffsetMinutes = 60;
  row.Sender = "10.0.0.5";
  row.Agent = "192.168.1.9";
  row.Version = "1";
  row.PduKind = "trap";
  row.Enterprise = "1.3.6.1.4.1.8743.1.3";
  row.Generic = 6;
  row.Specific = 2;
  row.Family = "Velmora";
  row.TrapName = "Powerfail";
  row.UptimeTicks = 9'318'400;
  row.Json = R"([{"oid":"1.3.6.1.2.1.1.5.0","tag":4,"value":"velmora-ups-07"}])";
  row.EntryText = Entry.empty() ? "trap " + std::to_string(Number) : std::move(Entry);
  return row;
}

// Rows First to First + Count - 1.
inline std::vector<THistoryRow> NumberedRows(int64_t First, int64_t Count, int64_t ReceivedUs = kDecember18Us) {
  std::vector<THistoryRow> rows;
  for (int64_t n = First; n < First + Count; ++n) rows.push_back(NumberedRow(n, ReceivedUs));
  return rows;
}

// A writer and the lines it told; its clock reads Now.
struct TTestWriter {
  explicit TTestWriter(const std::string& Path, THistoryRetention Retention = {})
      : Writer(
            Path, Retention, [this](const std::string& Line) { Notices.push_back(Line); }, [this] { return Now; }) {}

  int64_t Now = kDecember18Us;
  std::vector<std::string> Notices;
  THistoryWriter Writer;
};

// SQLite's own verdict on the file: "ok" when it is whole.
inline std::string IntegrityCheck(const std::string& Path) {
  const TSqliteConnection db(Path, SQLITE_OPEN_READONLY);
  TSqliteStatement check(db, "PRAGMA integrity_check");
  TSqliteRun run = check.Run();
  std::string verdict;
  while (run.Step()) verdict += (verdict.empty() ? "" : "\n") + run.Octets(0);
  return verdict;
}

// A PRAGMA's value or another single integer the file gives.
inline int64_t IntegerOf(const std::string& Path, const char* Sql) {
  const TSqliteConnection db(Path, SQLITE_OPEN_READONLY);
  return db.Integer(Sql);
}

inline bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }
