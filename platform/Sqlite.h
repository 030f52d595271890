#pragma once
// A thin RAII layer over the SQLite C API: a connection that closes itself, prepared statements
// that finalize themselves, and a use-guard that resets a cached statement as soon as the caller
// is done with it, so no connection keeps a read lock between calls and other connections to the
// same file can write. Every failure becomes a SqliteError carrying SQLite's own message.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sqlite {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int extendedCode, const std::string& message)
      : std::runtime_error(message), extended_(extendedCode) {}
  // The primary SQLite result code (SQLITE_NOTADB, SQLITE_CONSTRAINT, ...).
  int Code() const { return extended_ & 0xff; }
  // The extended result code (SQLITE_CONSTRAINT_PRIMARYKEY, ...).
  int ExtendedCode() const { return extended_; }

 private:
  int extended_;
};

// A column or parameter value as SQLite holds it.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

enum class OpenMode { ReadWrite, ReadWriteCreate };

class Statement;

// One connection. Not thread-safe; use it from one thread.
class Database final {
 public:
  // Opens path; ReadWrite never creates a missing file. Throws SqliteError.
  Database(const std::filesystem::path& path, OpenMode mode);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one or more statements without parameters (fixed schema text only).
  void Exec(const char* sql);
  // A statement prepared once per connection and kept for reuse; the text must come from the
  // program, never from data.
  Statement& Cached(const std::string& sql);
  std::int64_t LastInsertRowid() const;
  int Changes() const;
  bool InTransaction() const;
  const std::filesystem::path& Path() const { return path_; }
  sqlite3* Handle() const { return db_; }

 private:
  [[noreturn]] void Fail(int rc) const;

  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  std::map<std::string, std::unique_ptr<Statement>> cache_;
};

class Statement final {
 public:
  Statement(Database& db, const std::string& sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1.
  void Bind(int index, std::int64_t value);
  void Bind(int index, std::string_view value);
  void Bind(int index, const Value& value);
  void BindNull(int index);
  // Advances; true while a row is available, false when done. Throws SqliteError.
  bool Step();
  // Columns are numbered from 0.
  Value Column(int index) const;
  std::int64_t ColumnInt64(int index) const;
  std::string ColumnText(int index) const;
  bool ColumnIsNull(int index) const;
  // Ends the current run and clears the bindings, releasing any lock the run held.
  void Reset();

 private:
  void Check(int rc) const;

  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement when leaving scope, whether the caller read all rows or stopped early.
class Use final {
 public:
  explicit Use(Statement& s) : s_(s) {}
  ~Use() { s_.Reset(); }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  Statement* operator->() { return &s_; }
  Statement& operator*() { return s_; }

 private:
  Statement& s_;
};

}  // namespace platform::sqlite
