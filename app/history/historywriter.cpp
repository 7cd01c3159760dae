#include "app/history/historywriter.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "app/history/historyerror.h"
#include "app/history/historyfile.h"
#include "app/history/historyschema.h"
#include "app/history/sqlite.h"

namespace {

// Another writer's transaction is waited for this long at most: the cycle must not stall.
constexpr int BusyTimeoutMs = 100;
// A write-ahead log that a long read made grow is cut back to this after a checkpoint.
constexpr int64_t WalSizeLimit = int64_t{64} << 20;
// Free pages are given back to the file system only when the file exceeds the size limit by more
// than a sixteenth of it: below that they are reused by the rows that follow, and giving them
// back would only move pages to and fro.
constexpr uint64_t SlackDivisor = 16;
// Pages given back at most per call.
constexpr uint64_t ReleasePerCall = 4096;

std::string Traps(uint64_t Count) { return std::to_string(Count) + (Count == 1 ? " trap" : " traps"); }

}  // namespace

int64_t SystemTimeUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// An open store: the connection and its statements, prepared once.
class THistoryWriter::TStore {
 public:
  TStore(const std::string& Path, const THistoryRetention& Retention, const THistoryClock& Clock)
      : FIdentity(PrepareHistoryFile(Path)),
        FDb(SqlitePath(Path), SQLITE_OPEN_READWRITE | SqliteNoFollow()),
        FRetention(Retention),
        FClock(Clock) {
    // The file was checked before SQLite opened it by name: it must be the same file still.
    if (FileIdentity(Path) != FIdentity) throw EHistoryError(Path + ": was replaced while it was being opened");
    sqlite3_busy_timeout(FDb.Handle(), BusyTimeoutMs);
    // SQLite opens a file it may not write read-only rather than fail.
    if (sqlite3_db_readonly(FDb.Handle(), "main") == 1)
      throw ESqliteError(SQLITE_READONLY, "the file may only be read");
    MigrateHistory(FDb, Path);
    // With the write-ahead log, a commit that is not synced to the disk is lost only with the
    // system: a killed program loses nothing it committed, and nothing is ever torn.
    FDb.Execute(("PRAGMA synchronous = NORMAL; PRAGMA journal_size_limit = " + std::to_string(WalSizeLimit)).c_str());
    FPageSize = static_cast<uint64_t>(FDb.Integer("PRAGMA page_size"));
    FInsert.emplace(FDb, ("INSERT INTO trap (" + std::string(HistoryRowColumns) +
                          ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)")
                             .c_str());
    FTrimOlder.emplace(
        FDb, "DELETE FROM trap WHERE id IN (SELECT id FROM trap WHERE received_us < ?1 ORDER BY received_us LIMIT ?2)");
    FTrimOldest.emplace(FDb, "DELETE FROM trap WHERE id IN (SELECT id FROM trap ORDER BY id LIMIT ?1)");
    // Each in a query of its own: SQLite finds a lone min() or max() at an end of the table, but
    // scans the table for the two together.
    FIdSpan.emplace(FDb, "SELECT (SELECT max(id) FROM trap) - (SELECT min(id) FROM trap) + 1");
    FPageCount.emplace(FDb, "PRAGMA page_count");
    FFreePages.emplace(FDb, "PRAGMA freelist_count");
  }

  void Write(std::span<const THistoryRow> Rows) {
    TSqliteTransaction transaction(FDb);
    for (const THistoryRow& row : Rows) {
      TSqliteRun run = FInsert->Run();
      BindRow(run, row);
      run.Step();
    }
    Trim(FRetention.TrimPerCall + 2 * uint64_t{Rows.size()});
    transaction.Commit();
  }

 private:
  static int64_t Single(TSqliteStatement& Statement) {
    TSqliteRun run = Statement.Run();
    return run.Step() ? run.Integer(0) : 0;
  }

  // Removes what the retention no longer keeps, Budget rows at most: first the rows older than
  // Keep, then the oldest rows while the rows' pages exceed MaxBytes. Sizes are the database's
  // pages, which SQLite knows without a look at the file; free pages count as room.
  void Trim(uint64_t Budget) {
    if (FRetention.Keep.count() > 0) {
      const int64_t keepUs = std::chrono::duration_cast<std::chrono::microseconds>(FRetention.Keep).count();
      TSqliteRun run = FTrimOlder->Run();
      run.Bind(1, FClock() - keepUs).Bind(2, static_cast<int64_t>(Budget)).Step();
      Budget -= std::min<uint64_t>(Budget, static_cast<uint64_t>(sqlite3_changes64(FDb.Handle())));
    }
    if (FRetention.MaxBytes == 0) return;
    uint64_t pages = static_cast<uint64_t>(Single(*FPageCount));
    uint64_t free = static_cast<uint64_t>(Single(*FFreePages));
    while (Budget > 0 && (pages - free) * FPageSize > FRetention.MaxBytes) {
      const uint64_t used = (pages - free) * FPageSize;
      const int64_t rows = Single(*FIdSpan);
      if (rows <= 0) break;
      // As many rows as make the excess at the rows' mean size (ids may have gaps, so the mean is
      // if anything too small, and the loop goes on for the rest).
      const double excess = static_cast<double>(used - FRetention.MaxBytes);
      const auto estimate = static_cast<uint64_t>(excess * static_cast<double>(rows) / static_cast<double>(used)) + 1;
      TSqliteRun run = FTrimOldest->Run();
      run.Bind(1, static_cast<int64_t>(std::min(estimate, Budget))).Step();
      const auto removed = static_cast<uint64_t>(sqlite3_changes64(FDb.Handle()));
      if (removed == 0) break;
      Budget -= std::min(removed, Budget);
      pages = static_cast<uint64_t>(Single(*FPageCount));
      free = static_cast<uint64_t>(Single(*FFreePages));
    }
    const uint64_t limitPages = (FRetention.MaxBytes + FRetention.MaxBytes / SlackDivisor) / FPageSize;
    if (pages > limitPages && free > 0) {
      const uint64_t release = std::min({free, pages - limitPages, ReleasePerCall});
      FDb.Execute(("PRAGMA incremental_vacuum(" + std::to_string(release) + ")").c_str());
    }
  }

  TFileIdentity FIdentity;
  TSqliteConnection FDb;
  const THistoryRetention& FRetention;
  const THistoryClock& FClock;
  uint64_t FPageSize = 4096;
  std::optional<TSqliteStatement> FInsert, FTrimOlder, FTrimOldest, FIdSpan, FPageCount, FFreePages;
};

THistoryWriter::THistoryWriter(std::string Path, THistoryRetention Retention, THistoryNotice Notice,
                               THistoryClock Clock)
    : FPath(std::move(Path)), FRetention(Retention), FNotice(std::move(Notice)), FClock(std::move(Clock)) {
  Append({});
}

THistoryWriter::~THistoryWriter() = default;

void THistoryWriter::Open() { FStore = std::make_unique<TStore>(FPath, FRetention, FClock); }

void THistoryWriter::Write(std::span<const THistoryRow> Rows) {
  if (!FStore) Open();
  FStore->Write(Rows);
}

bool THistoryWriter::Append(std::span<const THistoryRow> Rows) noexcept {
  try {
    try {
      Write(Rows);
    } catch (const ESqliteError& error) {
      if (!error.Corrupt()) throw;
      // Closed first: a file open elsewhere cannot be renamed on Windows.
      FStore.reset();
      const std::string aside = MoveCorruptAside(FPath, FClock());
      Tell(FPath + " was damaged (" + error.what() + "): moved aside as " + aside + "; a new history is begun");
      Write(Rows);
    }
    if (std::exchange(FFailing, false))
      Tell(FPath + " is written again" +
           (FRowsLostInFailure == 0 ? "" : "; " + Traps(FRowsLostInFailure) + " not kept in the history meanwhile"));
    FRowsLostInFailure = 0;
    return true;
  } catch (const ESqliteError& error) {
    Fail(FPath + ": " + error.what(), Rows.size());
  } catch (const std::exception& error) {
    Fail(error.what(), Rows.size());
  } catch (...) {
    Fail(FPath + ": an unknown failure", Rows.size());
  }
  return false;
}

// A store that failed is closed, and opened again by the next call, which is the one way back
// from every failure, an I/O error's included.
void THistoryWriter::Fail(const std::string& Reason, size_t Rows) {
  FStore.reset();
  FRowsNotKept += Rows;
  FRowsLostInFailure += Rows;
  if (!std::exchange(FFailing, true))
    Tell(Reason + "; the history is not written until it can be, and traps shown meanwhile are not kept in it");
}

void THistoryWriter::Tell(const std::string& Line) const {
  if (!FNotice) return;
  try {
    FNotice(Line);
  } catch (...) {
    // A notice that fails must not take the writer, and the cycle, down with it.
  }
}
