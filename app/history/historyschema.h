// The store's layout: one table of traps with its indexes, the layout's version in user_version,
// and a step from each version to the next. The only unit besides the writer and the reader that
// holds SQL, and the one that knows the columns.
#pragma once

#include <cstdint>
#include <string>

#include "app/history/historyrow.h"
#include "app/history/sqlite.h"

// The file's application_id ("DvRh"), which tells a history store from another program's database.
inline constexpr int64_t HistoryApplicationId = 0x44765268;
// The layout this build writes and reads.
inline constexpr int64_t HistoryLayout = 1;

// What a database holds: nothing yet, or a history store of an older or of this layout.
enum class THistoryContent { Empty, Older, Current };

// Throws EHistoryError naming Path when the database is another program's or of a newer layout:
// neither is ever changed.
THistoryContent HistoryContentOf(const TSqliteConnection& Connection, const std::string& Path);

// Makes the store one to write: in write-ahead log mode, which stays with the file, so that
// readers never wait for the writer nor it for them; and brought up to HistoryLayout, one step
// per version, in one transaction with the change of user_version, so that a failure leaves the
// file as it was. A new store gets incremental auto-vacuum, which can only be chosen before the
// file's first page is written. Throws as HistoryContentOf does, before any change.
void MigrateHistory(const TSqliteConnection& Connection, const std::string& Path);

// The columns of a row, in the order BindRow binds them (as ?1 to ?15) and ReadRecord reads them
// (after the id).
extern const char* const HistoryRowColumns;
void BindRow(TSqliteRun& Run, const THistoryRow& Row);
// A record from a statement that selects "id, " followed by HistoryRowColumns.
THistoryRecord ReadRecord(const TSqliteRun& Run);
