/*
 * Turns SQLite results into SqliteError exceptions and reuses prepared statements. Database opens
 * the connection with extended result codes and a busy timeout and owns a map from SQL text to
 * Statement that Cached fills on first use; each Statement holds a reference to its Database and
 * is destroyed with that map. A Statement is bound, stepped and read, then Reset, which also
 * clears its bindings.
 */
#include "platform/Sqlite.h"

#include <sqlite3.h>

namespace platform::sqlite {

namespace {

// A second connection that holds a write lock for a moment (another view posting a row) must
// not turn into an error here; waiting a little is what the navigational engine did too.
constexpr int kBusyTimeoutMs = 5000;

}  // namespace

Database::Database(const std::filesystem::path& path, OpenMode mode) : path_(path) {
  // NOMUTEX drops SQLite's own per-connection locking, which is why a Database belongs to one
  // thread.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (mode == OpenMode::ReadWriteCreate) flags |= SQLITE_OPEN_CREATE;
  // open_v2 can hand back a handle even on failure, so the message comes from it when present and
  // the handle is closed before throwing.
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(rc, message);
  }
  // Extended codes reach SqliteError, whose Code() keeps the low byte:
  // SQLITE_CONSTRAINT_PRIMARYKEY (1555) reports SQLITE_CONSTRAINT (19).
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

Database::~Database() {
  cache_.clear();  // statements must be finalized before the connection closes
  sqlite3_close(db_);
}

void Database::Fail(int rc) const {
  throw SqliteError(rc, sqlite3_errmsg(db_));
}

void Database::Exec(const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string message = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw SqliteError(rc, message);
  }
}

// Keyed by exact text. A failed prepare throws before emplace, so nothing is cached; a cached
// Statement stays in the map until the Database goes, keeping the returned reference valid.
Statement& Database::Cached(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    it = cache_.emplace(sql, std::make_unique<Statement>(*this, sql)).first;
  }
  return *it->second;
}

std::int64_t Database::LastInsertRowid() const {
  return sqlite3_last_insert_rowid(db_);
}

int Database::Changes() const {
  return sqlite3_changes(db_);
}

bool Database::InTransaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

Statement::Statement(Database& db, const std::string& sql) : db_(db) {
  int rc =
      sqlite3_prepare_v2(db.Handle(), sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) throw SqliteError(rc, sqlite3_errmsg(db.Handle()));
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

void Statement::Check(int rc) const {
  if (rc != SQLITE_OK) throw SqliteError(rc, sqlite3_errmsg(db_.Handle()));
}

void Statement::Bind(int index, std::int64_t value) {
  Check(sqlite3_bind_int64(stmt_, index, value));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so value need not outlive the call.
void Statement::Bind(int index, std::string_view value) {
  Check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT));
}

void Statement::Bind(int index, const Value& value) {
  if (std::holds_alternative<std::int64_t>(value)) {
    Bind(index, std::get<std::int64_t>(value));
  } else if (std::holds_alternative<double>(value)) {
    Check(sqlite3_bind_double(stmt_, index, std::get<double>(value)));
  } else if (std::holds_alternative<std::string>(value)) {
    Bind(index, std::string_view(std::get<std::string>(value)));
  } else {
    BindNull(index);
  }
}

void Statement::BindNull(int index) {
  Check(sqlite3_bind_null(stmt_, index));
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The statement must not stay half-run (and keep its lock) after a failure.
  std::string message = sqlite3_errmsg(db_.Handle());
  sqlite3_reset(stmt_);
  throw SqliteError(rc, message);
}

// Meaningful after Step returned true. Anything other than integer, float or NULL, a blob
// included, comes back as a string of its bytes.
Value Statement::Column(int index) const {
  switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt_, index);
    case SQLITE_NULL:
      return std::monostate{};
    default:
      return ColumnText(index);
  }
}

std::int64_t Statement::ColumnInt64(int index) const {
  return sqlite3_column_int64(stmt_, index);
}

std::string Statement::ColumnText(int index) const {
  // Text is fetched before its byte count so the count matches the converted text; using the
  // length keeps embedded zero bytes.
  const unsigned char* text = sqlite3_column_text(stmt_, index);
  int size = sqlite3_column_bytes(stmt_, index);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
              : std::string();
}

bool Statement::ColumnIsNull(int index) const {
  return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

void Statement::Reset() {
  // The result of reset repeats the last step's error, which Step already reported.
  sqlite3_reset(stmt_);
  // Cleared bindings read as NULL, so a reused cached statement never carries a previous caller's
  // values.
  sqlite3_clear_bindings(stmt_);
}

}  // namespace platform::sqlite
