#include "app/history/historyschema.h"

#include <iterator>

#include "app/history/historyerror.h"

namespace {

// Step N brings layout N to layout N + 1.
// Entry text is code page 1252 and may hold any octet, NUL included: a BLOB keeps it exactly and
// no SQL function reads it as UTF-8. The other texts are made by the program (addresses, OIDs,
// names, JSON) and stay TEXT, for whoever reads the file with the sqlite3 shell. STRICT makes each
// column hold its own type only. AUTOINCREMENT never gives an id again, even after retention has
// removed every row, so that a reader following by id never misses a row.
const char* const Steps[] = {
    "CREATE TABLE trap ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " received_us INTEGER NOT NULL,"
    " utc_offset_min INTEGER NOT NULL,"
    " sender TEXT NOT NULL,"
    " agent TEXT NOT NULL,"
    " version TEXT NOT NULL,"
    " pdu TEXT NOT NULL,"
    " enterprise TEXT NOT NULL,"
    " generic INTEGER NOT NULL,"
    " specific INTEGER NOT NULL,"
    " family TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " uptime INTEGER NOT NULL,"
    " json TEXT NOT NULL,"
    " entry BLOB NOT NULL,"
    " severity TEXT NOT NULL"
    ") STRICT;"
    "CREATE INDEX trap_time ON trap(received_us);"
    "CREATE INDEX trap_sender ON trap(sender, received_us);",
};
static_assert(std::size(Steps) == HistoryLayout);

}  // namespace

const char* const HistoryRowColumns =
    "received_us, utc_offset_min, sender, agent, version, pdu, enterprise, generic, specific, family, name, uptime, "
    "json, entry, severity";

THistoryContent HistoryContentOf(const TSqliteConnection& Connection, const std::string& Path) {
  const int64_t application = Connection.Integer("PRAGMA application_id");
  const int64_t layout = Connection.Integer("PRAGMA user_version");
  if (application == 0 && layout == 0 && Connection.Integer("SELECT count(*) FROM sqlite_schema") == 0)
    return THistoryContent::Empty;
  if (application != HistoryApplicationId)
    throw EHistoryError(Path + ": is not a Dovrane history store but another program's database; left as it is");
  if (layout > HistoryLayout)
    throw EHistoryError(Path + ": was made by a newer Dovrane (layout " + std::to_string(layout) + "); left as it is");
  return layout < HistoryLayout ? THistoryContent::Older : THistoryContent::Current;
}

void MigrateHistory(const TSqliteConnection& Connection, const std::string& Path) {
  const THistoryContent content = HistoryContentOf(Connection, Path);
  // Only a database of no pages yet takes it: before the log's first write.
  if (content == THistoryContent::Empty) Connection.Execute("PRAGMA auto_vacuum = INCREMENTAL");
  {
    TSqliteStatement walMode(Connection, "PRAGMA journal_mode = WAL");
    TSqliteRun run = walMode.Run();
    if (!run.Step() || run.Octets(0) != "wal")
      throw EHistoryError(Path + ": cannot be given a write-ahead log (journal mode " + run.Octets(0) + ")");
  }
  if (content == THistoryContent::Current) return;
  TSqliteTransaction transaction(Connection);
  // Read again under the write lock: another writer may have done it meanwhile.
  if (HistoryContentOf(Connection, Path) == THistoryContent::Current) return;
  for (int64_t layout = Connection.Integer("PRAGMA user_version"); layout < HistoryLayout; ++layout)
    Connection.Execute(Steps[layout]);
  Connection.Execute(("PRAGMA user_version = " + std::to_string(HistoryLayout) +
                      "; PRAGMA application_id = " + std::to_string(HistoryApplicationId))
                         .c_str());
  transaction.Commit();
}

void BindRow(TSqliteRun& Run, const THistoryRow& Row) {
  Run.Bind(1, Row.ReceivedUs)
      .Bind(2, Row.UtcOffsetMinutes)
      .BindText(3, Row.Sender)
      .BindText(4, Row.Agent)
      .BindText(5, Row.Version)
      .BindText(6, Row.PduKind)
      .BindText(7, Row.Enterprise)
      .Bind(8, Row.Generic)
      .Bind(9, Row.Specific)
      .BindText(10, Row.Family)
      .BindText(11, Row.TrapName)
      .Bind(12, Row.UptimeTicks)
      .BindText(13, Row.Json)
      .BindBlob(14, Row.EntryText)
      .BindText(15, Row.Severity);
}

THistoryRecord ReadRecord(const TSqliteRun& Run) {
  THistoryRecord record;
  record.Id = Run.Integer(0);
  THistoryRow& row = record.Row;
  row.ReceivedUs = Run.Integer(1);
  row.UtcOffsetMinutes = static_cast<int32_t>(Run.Integer(2));
  row.Sender = Run.Octets(3);
  row.Agent = Run.Octets(4);
  row.Version = Run.Octets(5);
  row.PduKind = Run.Octets(6);
  row.Enterprise = Run.Octets(7);
  row.Generic = static_cast<int32_t>(Run.Integer(8));
  row.Specific = static_cast<int32_t>(Run.Integer(9));
  row.Family = Run.Octets(10);
  row.TrapName = Run.Octets(11);
  row.UptimeTicks = static_cast<uint32_t>(Run.Integer(12));
  row.Json = Run.Octets(13);
  row.EntryText = Run.Octets(14);
  row.Severity = Run.Octets(15);
  return record;
}
