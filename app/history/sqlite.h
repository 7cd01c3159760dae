// The little of SQLite's C interface the history store uses, with its failures as exceptions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A failure SQLite told of: its extended result code and its reason, in SQLite's words with the
// system's reason added where a system call failed ("disk I/O error: No space left on device").
// Not an EHistoryError, whose lines name the file: the writer and the reader add the path.
class ESqliteError : public std::runtime_error {
 public:
  ESqliteError(int Code, const std::string& Reason) : std::runtime_error(Reason), FCode(Code) {}
  int Code() const { return FCode; }
  int PrimaryCode() const { return FCode & 0xFF; }
  // Whether the file is damaged or no database at all, rather than out of reach for now.
  bool Corrupt() const;

 private:
  int FCode;
};

// One connection to a database file, with extended result codes.
class TSqliteConnection {
 public:
  // Opens Path (UTF-8, as SQLite takes it) with SQLITE_OPEN_* Flags.
  TSqliteConnection(const std::string& Path, int Flags);
  ~TSqliteConnection();
  TSqliteConnection(const TSqliteConnection&) = delete;
  TSqliteConnection& operator=(const TSqliteConnection&) = delete;

  sqlite3* Handle() const { return FDb; }
  // Runs Sql, one or more statements that give no rows.
  void Execute(const char* Sql) const;
  // The first column of the first row Sql gives, as an integer (a PRAGMA's value); 0 without one.
  int64_t Integer(const char* Sql) const;
  // Throws the failure Code, with the reason the connection gives for it.
  [[noreturn]] void Raise(int Code) const;

 private:
  sqlite3* FDb = nullptr;
};

class TSqliteStatement;

// One run of a prepared statement: binds, steps and reads it, and resets it when it goes, so that
// a statement left part way holds no transaction open.
class TSqliteRun {
 public:
  explicit TSqliteRun(TSqliteStatement& Statement) : FStatement(Statement) {}
  ~TSqliteRun();
  TSqliteRun(const TSqliteRun&) = delete;
  TSqliteRun& operator=(const TSqliteRun&) = delete;

  // Parameters count from 1.
  TSqliteRun& Bind(int Index, int64_t Value);
  // Octets kept exactly: a TEXT value of the given length, or a BLOB.
  TSqliteRun& BindText(int Index, std::string_view Value);
  TSqliteRun& BindBlob(int Index, std::string_view Value);
  // True with a row to read, false when the statement has finished.
  bool Step();
  // Columns count from 0.
  int64_t Integer(int Column) const;
  // A column's octets exactly, whether TEXT or BLOB.
  std::string Octets(int Column) const;

 private:
  TSqliteStatement& FStatement;
};

// A statement prepared once and run many times.
class TSqliteStatement {
 public:
  TSqliteStatement(const TSqliteConnection& Connection, const char* Sql);
  ~TSqliteStatement();
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;

  [[nodiscard]] TSqliteRun Run() { return TSqliteRun(*this); }
  // Runs it with nothing bound, to the end.
  void Execute();

 private:
  friend class TSqliteRun;
  const TSqliteConnection& FConnection;
  sqlite3_stmt* FStatement = nullptr;
};

// A write transaction (BEGIN IMMEDIATE), rolled back unless it reached its commit.
class TSqliteTransaction {
 public:
  explicit TSqliteTransaction(const TSqliteConnection& Connection);
  ~TSqliteTransaction();
  TSqliteTransaction(const TSqliteTransaction&) = delete;
  TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;
  void Commit();

 private:
  const TSqliteConnection& FConnection;
  bool FCommitted = false;
};
