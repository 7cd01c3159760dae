/*
 * Wraps SQLite's C calls so that a failing result code becomes an ESqliteError through Raise,
 * while destructors only release and never throw. A statement is compiled against a connection,
 * and Run hands out a short-lived run that binds, steps and reads it. All runs of a statement
 * share its one handle, so one run must be gone before the next begins. Statements and
 * transactions keep a reference to their connection, which must outlive them.
 */
#include "app/history/sqlite.h"

#include <sqlite3.h>

#include <climits>

#include "app/system/systemerror.h"

// Compares primary codes, so extended variants count too: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xFF gives 11, SQLITE_CORRUPT.
bool ESqliteError::Corrupt() const { return PrimaryCode() == SQLITE_CORRUPT || PrimaryCode() == SQLITE_NOTADB; }

TSqliteConnection::TSqliteConnection(const std::string& Path, int Flags) {
  const int code = sqlite3_open_v2(Path.c_str(), &FDb, Flags | SQLITE_OPEN_EXRESCODE, nullptr);
  if (code != SQLITE_OK) {
    // A connection that failed to open still tells why, and must be closed all the same.
    const ESqliteError error(code, FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(code));
    // Closed only after the error is built, since the message text belongs to the connection.
    sqlite3_close_v2(FDb);
    throw error;
  }
  sqlite3_extended_result_codes(FDb, 1);
}

TSqliteConnection::~TSqliteConnection() { sqlite3_close_v2(FDb); }

void TSqliteConnection::Execute(const char* Sql) const {
  const int code = sqlite3_exec(FDb, Sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) Raise(code);
}

int64_t TSqliteConnection::Integer(const char* Sql) const {
  TSqliteStatement statement(*this, Sql);
  TSqliteRun run = statement.Run();
  return run.Step() ? run.Integer(0) : 0;
}

void TSqliteConnection::Raise(int Code) const {
  // Copied at once: a later call on this connection may overwrite the message.
  std::string reason = sqlite3_errmsg(FDb);
  const int primary = Code & 0xFF;
  // Where a system call failed, its own reason says more than SQLite's general one.
  if (const int system = sqlite3_system_errno(FDb);
      system != 0 && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN))
    reason += ": " + SystemErrorText(system);
  throw ESqliteError(Code, reason);
}

TSqliteStatement::TSqliteStatement(const TSqliteConnection& Connection, const char* Sql) : FConnection(Connection) {
  const int code = sqlite3_prepare_v3(Connection.Handle(), Sql, -1, SQLITE_PREPARE_PERSISTENT, &FStatement, nullptr);
  if (code != SQLITE_OK) Connection.Raise(code);
}

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(FStatement); }

void TSqliteStatement::Execute() {
  TSqliteRun run = Run();
  while (run.Step()) {
  }
}

TSqliteRun::~TSqliteRun() {
  // The result is ignored because reset only repeats the failure of the last step, which Step has
  // already thrown.
  sqlite3_reset(FStatement.FStatement);
  sqlite3_clear_bindings(FStatement.FStatement);
}

TSqliteRun& TSqliteRun::Bind(int Index, int64_t Value) {
  const int code = sqlite3_bind_int64(FStatement.FStatement, Index, Value);
  if (code != SQLITE_OK) FStatement.FConnection.Raise(code);
  return *this;
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the caller's text must stay
// alive and unchanged until the run ends or the parameter is bound again.
TSqliteRun& TSqliteRun::BindText(int Index, std::string_view Value) {
  if (Value.size() > INT_MAX) FStatement.FConnection.Raise(SQLITE_TOOBIG);
  // An empty value still needs a pointer: a null one would store NULL.
  const int code = sqlite3_bind_text(FStatement.FStatement, Index, Value.empty() ? "" : Value.data(),
                                     static_cast<int>(Value.size()), SQLITE_STATIC);
  if (code != SQLITE_OK) FStatement.FConnection.Raise(code);
  return *this;
}

TSqliteRun& TSqliteRun::BindBlob(int Index, std::string_view Value) {
  // Checked before the cast to int below, which would otherwise turn a larger size into a wrong
  // length.
  if (Value.size() > INT_MAX) FStatement.FConnection.Raise(SQLITE_TOOBIG);
  const int code = sqlite3_bind_blob(FStatement.FStatement, Index, Value.empty() ? "" : Value.data(),
                                     static_cast<int>(Value.size()), SQLITE_STATIC);
  if (code != SQLITE_OK) FStatement.FConnection.Raise(code);
  return *this;
}

bool TSqliteRun::Step() {
  const int code = sqlite3_step(FStatement.FStatement);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  FStatement.FConnection.Raise(code);
}

int64_t TSqliteRun::Integer(int Column) const { return sqlite3_column_int64(FStatement.FStatement, Column); }

std::string TSqliteRun::Octets(int Column) const {
  // Asking for the blob first and the length after is the order that converts nothing.
  const auto* data = static_cast<const char*>(sqlite3_column_blob(FStatement.FStatement, Column));
  const int size = sqlite3_column_bytes(FStatement.FStatement, Column);
  // SQLite gives a null pointer for NULL and for an empty blob, so both come back as an empty
  // string.
  return data ? std::string(data, static_cast<size_t>(size)) : std::string();
}

TSqliteTransaction::TSqliteTransaction(const TSqliteConnection& Connection) : FConnection(Connection) {
  // IMMEDIATE takes the write lock now, so what is read inside the transaction cannot be changed
  // by another writer before the commit.
  Connection.Execute("BEGIN IMMEDIATE");
}

TSqliteTransaction::~TSqliteTransaction() {
  // Calls SQLite directly and drops the result: Execute could throw from a destructor, and SQLite
  // may already have rolled back by itself.
  if (!FCommitted) sqlite3_exec(FConnection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSqliteTransaction::Commit() {
  FConnection.Execute("COMMIT");
  // Set only after COMMIT succeeds, so a failed one is still rolled back.
  FCommitted = true;
}
