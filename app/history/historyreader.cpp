#include "app/history/historyreader.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/history/historyerror.h"
#include "app/history/historyschema.h"
#include "app/history/sqlite.h"
#include "app/system/codepage1252.h"

namespace {

// How long a read waits for a writer that holds the file (while it recovers its log, say).
constexpr int BusyTimeoutMs = 5000;

unsigned char FoldAscii(unsigned char Octet) { return Octet >= 'A' && Octet <= 'Z' ? Octet + ('a' - 'A') : Octet; }

std::string FoldedAscii(std::string Text) {
  for (char& c : Text) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
  return Text;
}

// history_contains(Haystack, Needle): 1 when Needle, given with its letters folded, is part of
// Haystack with its ASCII letters folded. Reads TEXT and BLOB as the octets they are, NUL
// included, which LIKE and instr() would not.
void Contains(sqlite3_context* Context, int, sqlite3_value** Arguments) {
  const auto* haystack = static_cast<const unsigned char*>(sqlite3_value_blob(Arguments[0]));
  const size_t haystackSize = static_cast<size_t>(sqlite3_value_bytes(Arguments[0]));
  const auto* needle = static_cast<const unsigned char*>(sqlite3_value_blob(Arguments[1]));
  const size_t needleSize = static_cast<size_t>(sqlite3_value_bytes(Arguments[1]));
  bool found = needleSize == 0;
  for (size_t at = 0; !found && at + needleSize <= haystackSize; ++at) {
    if (FoldAscii(haystack[at]) != needle[0]) continue;
    size_t same = 1;
    while (same < needleSize && FoldAscii(haystack[at + same]) == needle[same]) ++same;
    found = same == needleSize;
  }
  sqlite3_result_int(Context, found ? 1 : 0);
}

const std::string SelectRecord = "SELECT id, " + std::string(HistoryRowColumns) + " FROM trap ";

}  // namespace

class THistoryReader::TStore {
 public:
  TStore(const std::string& Path) : FPath(Path), FDb(SqlitePath(Path), SQLITE_OPEN_READONLY) {
    sqlite3_busy_timeout(FDb.Handle(), BusyTimeoutMs);
    const int code = sqlite3_create_function(FDb.Handle(), "history_contains", 2,
                                             SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr, Contains,
                                             nullptr, nullptr);
    if (code != SQLITE_OK) FDb.Raise(code);
    Ready();
  }

  // Whether the store has its table: a writer makes it right after making the file, so a reader
  // that came in between looks again at each call until it is there.
  bool Ready() {
    if (FAfter) return true;
    const THistoryContent content = HistoryContentOf(FDb, FPath);
    if (content == THistoryContent::Empty) return false;
    if (content == THistoryContent::Older)
      throw EHistoryError(FPath + ": has an older layout, which the collector brings up to date when it starts");
    FAfter.emplace(FDb, (SelectRecord + "WHERE id > ?1 ORDER BY id LIMIT ?2").c_str());
    FNewest.emplace(FDb, (SelectRecord + "ORDER BY id DESC").c_str());
    FLastId.emplace(FDb, "SELECT max(id) FROM trap");
    return true;
  }

  std::vector<THistoryRecord> Query(const THistoryFilter& Filter) {
    if (!Ready()) return {};
    std::string sql = SelectRecord + "WHERE 1";
    int parameters = 0;
    const auto parameter = [&parameters] { return std::string(1, '?').append(std::to_string(++parameters)); };
    if (Filter.SinceUs) sql += " AND received_us >= " + parameter();
    if (Filter.UntilUs) sql += " AND received_us < " + parameter();
    if (!Filter.Sender.empty()) sql += " AND sender = " + parameter();
    if (!Filter.Grep.empty()) {
      const std::string octets = parameter(), utf8 = parameter();
      sql += " AND (history_contains(entry, " + octets + ") OR history_contains(family, " + octets +
             ") OR history_contains(name, " + octets + ") OR history_contains(json, " + utf8 + "))";
    }
    // The newest Limit rows are taken from the newest end, whatever order they are given in.
    const bool fromNewest = Filter.Limit > 0 || Filter.NewestFirst;
    sql += fromNewest ? " ORDER BY received_us DESC, id DESC" : " ORDER BY received_us, id";
    if (Filter.Limit > 0) sql += " LIMIT " + parameter();

    TSqliteStatement statement(FDb, sql.c_str());
    TSqliteRun run = statement.Run();
    int at = 0;
    if (Filter.SinceUs) run.Bind(++at, *Filter.SinceUs);
    if (Filter.UntilUs) run.Bind(++at, *Filter.UntilUs);
    if (!Filter.Sender.empty()) run.BindText(++at, Filter.Sender);
    // Kept until the run ends: the statement reads them where they are.
    const std::string grep = FoldedAscii(Filter.Grep), grepUtf8 = FoldedAscii(Cp1252ToUtf8(Filter.Grep));
    if (!Filter.Grep.empty()) {
      run.BindBlob(++at, grep);
      run.BindBlob(++at, grepUtf8);
    }
    if (Filter.Limit > 0) run.Bind(++at, static_cast<int64_t>(std::min<uint64_t>(Filter.Limit, INT64_MAX)));
    std::vector<THistoryRecord> records;
    while (run.Step()) records.push_back(ReadRecord(run));
    if (fromNewest != Filter.NewestFirst) std::reverse(records.begin(), records.end());
    return records;
  }

  std::vector<THistoryRecord> After(int64_t Id, size_t MaxRows) {
    if (!Ready() || MaxRows == 0) return {};
    TSqliteRun run = FAfter->Run();
    run.Bind(1, Id).Bind(2, static_cast<int64_t>(std::min<uint64_t>(MaxRows, INT64_MAX)));
    std::vector<THistoryRecord> records;
    while (run.Step()) records.push_back(ReadRecord(run));
    return records;
  }

  std::vector<THistoryRecord> Latest(size_t MaxRows, size_t MaxOctets) {
    if (!Ready()) return {};
    std::vector<THistoryRecord> records;
    size_t octets = 0;
    TSqliteRun run = FNewest->Run();
    while (records.size() < MaxRows && run.Step()) {
      THistoryRecord record = ReadRecord(run);
      if (record.Row.EntryText.size() > MaxOctets - octets) break;
      octets += record.Row.EntryText.size();
      records.push_back(std::move(record));
    }
    std::reverse(records.begin(), records.end());
    return records;
  }

  int64_t LastId() {
    if (!Ready()) return 0;
    TSqliteRun run = FLastId->Run();
    return run.Step() ? run.Integer(0) : 0;
  }

 private:
  std::string FPath;
  TSqliteConnection FDb;
  std::optional<TSqliteStatement> FAfter, FNewest, FLastId;
};

namespace {

// Runs Read, telling SQLite's failures as the history's, with the path.
template <class TRead>
auto Reading(const std::string& Path, TRead Read) {
  try {
    return Read();
  } catch (const ESqliteError& error) {
    throw EHistoryError(Path + ": " + error.what());
  }
}

}  // namespace

THistoryReader::THistoryReader(std::string Path) : FPath(std::move(Path)) {
  // Taken before SQLite opens the file: should it be replaced in between, Replaced tells it.
  FIdentity = FileIdentity(FPath);
  FStore = Reading(FPath, [this] { return std::make_unique<TStore>(FPath); });
}

THistoryReader::~THistoryReader() = default;

std::vector<THistoryRecord> THistoryReader::Query(const THistoryFilter& Filter) {
  return Reading(FPath, [&] { return FStore->Query(Filter); });
}

std::vector<THistoryRecord> THistoryReader::After(int64_t Id, size_t MaxRows) {
  return Reading(FPath, [&] { return FStore->After(Id, MaxRows); });
}

std::vector<THistoryRecord> THistoryReader::Latest(size_t MaxRows, size_t MaxOctets) {
  return Reading(FPath, [&] { return FStore->Latest(MaxRows, MaxOctets); });
}

int64_t THistoryReader::LastId() {
  return Reading(FPath, [&] { return FStore->LastId(); });
}

bool THistoryReader::Replaced() const { return FileIdentity(FPath) != FIdentity; }
