/*
 * Keeps a browsable, editable view of the game catalogue's SQLite table PARAMS2, standing on one
 * row at a time. Open checks the file through Connect, turns the selected index into a sort order
 * with ResolveOrder, and has BuildQueries write the first, last, next, prior, count and in-view
 * statements. Each move then runs one of them through Fetch, using the current row's key and rowid
 * as the place to seek from. Edit and Insert copy a row into buffer_; the setters change it and
 * mark fields in dirty_, and Post writes them back and calls Resync to place the view on the
 * posted row. Filter and index changes need browse mode while the table is open, and they then
 * restart at the first row.
 */
#include "platform/CatalogTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <limits>

namespace platform {

namespace {

using sqlite::Database;
using sqlite::SqliteError;
using sqlite::Statement;
using sqlite::Use;
using sqlite::Value;

// Every identifier that reaches SQL comes from these tables; nothing from data or callers.
struct ColumnInfo {
  // The enum value this entry describes; it must equal the entry's position in kColumns.
  CatalogField field;
  std::string_view name;    // as stored
  std::string_view quoted;  // as written in SQL
};
// Ordered by enum value. Column(f) reads kColumns[Slot(f)], and the SELECT, INSERT and UPDATE
// statements all treat field i as result column or parameter i + 1.
constexpr std::array<ColumnInfo, kCatalogFieldCount> kColumns{{
    {CatalogField::NAMEFILE, "NAMEFILE", "\"NAMEFILE\""},
    {CatalogField::NAMEGAME, "NAMEGAME", "\"NAMEGAME\""},
    {CatalogField::GROUP, "GROUP", "\"GROUP\""},
    {CatalogField::CREDITS, "CREDITS", "\"CREDITS\""},
    {CatalogField::COINS, "COINS", "\"COINS\""},
    {CatalogField::Nrplayer, "Nrplayer", "\"Nrplayer\""},
}};

// These are the only index names that SelectIndex, AddIndex and DeleteIndex accept. Matching
// ignores case, and the spelling stored here is the one that reaches SQL.
constexpr std::array<std::string_view, 3> kKnownIndexes{kIndexNameGame, kIndexCredits, kIndexCoins};

// rowid first, then the fields in kColumns order.
constexpr const char* kSelectColumns =
    "rowid, \"NAMEFILE\", \"NAMEGAME\", \"GROUP\", \"CREDITS\", \"COINS\", \"Nrplayer\"";

// NAMEFILE is the primary key, so a second row with the same name fails with a constraint error,
// which Post turns into CatalogKeyViolation.
constexpr const char* kCreateTable =
    "CREATE TABLE PARAMS2 ("
    "\"NAMEFILE\" TEXT NOT NULL PRIMARY KEY, "
    "\"NAMEGAME\" TEXT NOT NULL DEFAULT '', "
    "\"GROUP\" TEXT NOT NULL DEFAULT '', "
    "\"CREDITS\" INTEGER NOT NULL DEFAULT 0, "
    "\"COINS\" INTEGER NOT NULL DEFAULT 0, "
    "\"Nrplayer\" INTEGER NOT NULL DEFAULT 0)";

// Gives a field's position in kColumns, RawRow::values and dirty_.
std::size_t Slot(CatalogField f) {
  return static_cast<std::size_t>(f);
}

const ColumnInfo& Column(CatalogField f) {
  return kColumns[Slot(f)];
}

// Folds ASCII case byte by byte. Strings of different length never match: "nocase" equals "NOCASE"
// but not "NOCASE ".
bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Returns the spelling from kKnownIndexes rather than the caller's, so all later SQL uses one form
// of the name.
std::optional<std::string_view> KnownIndex(std::string_view name) {
  for (std::string_view known : kKnownIndexes) {
    if (EqualNoCase(known, name)) return known;
  }
  return std::nullopt;
}

// Embedded quotes are not escaped, so callers pass only names from kKnownIndexes.
std::string Quote(std::string_view identifier) {
  return "\"" + std::string(identifier) + "\"";
}

// name must come from kKnownIndexes.
std::string CreateIndexSql(std::string_view name, CatalogField field, IndexOptions options) {
  // For example, CREDITS with Descending | CaseInsensitive gives CREATE INDEX "<name>" ON PARAMS2
  // ("CREDITS" COLLATE NOCASE DESC).
  std::string sql = "CREATE INDEX " + Quote(name) + " ON PARAMS2 (" +
                    std::string(kColumns[static_cast<std::size_t>(field)].quoted);
  if (HasOption(options, IndexOptions::CaseInsensitive)) sql += " COLLATE NOCASE";
  if (HasOption(options, IndexOptions::Descending)) sql += " DESC";
  return sql + ")";
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx); "é" is two bytes but counts
// as one.
std::size_t CharacterCount(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::string_view FieldName(CatalogField field) {
  return Column(field).name;
}

// Cuts at the first byte of character number `characters`, so a multi-byte character is never
// split. "héllo" cut to 2 keeps "hé" (3 bytes), a limit of 0 keeps nothing, and a shorter value
// comes back whole.
std::string CutToCharacters(std::string_view value, std::size_t characters) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A UTF-8 character starts at every byte that is not a continuation byte.
    if ((value[i] & 0xC0) != 0x80) {
      if (seen == characters) return std::string(value.substr(0, i));
      ++seen;
    }
  }
  return std::string(value);
}

CatalogTable::CatalogTable(std::filesystem::path file) : file_(std::move(file)) {}

CatalogTable::~CatalogTable() = default;

// Always throws, putting the file and the failed action in front of SQLite's message.
void CatalogTable::Fail(const std::string& what, const std::exception& e) const {
  throw CatalogError("Game catalogue " + file_.string() + ": " + what + ": " + e.what());
}

void CatalogTable::Create(const std::filesystem::path& file) {
  std::error_code ec;
  // An existing file, or one whose existence cannot be checked, is refused, so an existing
  // catalogue is never overwritten.
  if (std::filesystem::exists(file, ec) || ec) {
    throw CatalogError("Cannot create the game catalogue " + file.string() +
                       ": the file already exists");
  }
  try {
    Database db(file, sqlite::OpenMode::ReadWriteCreate);
    // The table and its indexes are made in one transaction, so a failure commits no partly built
    // schema.
    db.Exec("BEGIN");
    db.Exec(kCreateTable);
    db.Exec(CreateIndexSql(kIndexNameGame, CatalogField::NAMEGAME, IndexOptions::CaseInsensitive)
                .c_str());
    db.Exec(CreateIndexSql(kIndexCredits, CatalogField::CREDITS,
                           IndexOptions::Descending | IndexOptions::CaseInsensitive)
                .c_str());
    db.Exec(
        CreateIndexSql(kIndexCoins, CatalogField::COINS, IndexOptions::CaseInsensitive).c_str());
    db.Exec("COMMIT");
  } catch (const SqliteError& e) {
    // db was declared inside the try block and is already closed here, so the half-made file can
    // be removed. A failed removal is ignored through ec.
    std::filesystem::remove(file, ec);
    throw CatalogError("Cannot create the game catalogue " + file.string() + ": " + e.what());
  }
}

std::unique_ptr<Database> CatalogTable::Connect() const {
  std::error_code ec;
  // A failure to check existence also ends here, and the file is then reported as missing.
  if (!std::filesystem::exists(file_, ec)) {
    throw CatalogError("The game catalogue " + file_.string() + " does not exist");
  }
  std::unique_ptr<Database> db;
  try {
    // Opened without the create mode that Create uses, after the existence check above.
    db = std::make_unique<Database>(file_, sqlite::OpenMode::ReadWrite);
  } catch (const SqliteError& e) {
    Fail("cannot open the file", e);
  }
  // Reading the table's columns is also the first read of the file, which is where SQLite
  // notices a file that is not a database; nothing has been written by then.
  std::array<bool, kCatalogFieldCount> found{};
  bool anyColumn = false;
  try {
    Use q(db->Cached("SELECT name FROM pragma_table_info('PARAMS2')"));
    while (q->Step()) {
      anyColumn = true;
      std::string name = q->ColumnText(0);
      for (const ColumnInfo& c : kColumns) {
        if (EqualNoCase(c.name, name)) found[Slot(c.field)] = true;
      }
    }
  } catch (const SqliteError& e) {
    if (e.Code() == SQLITE_NOTADB) {
      throw CatalogError("The file " + file_.string() + " is not a game catalogue database");
    }
    Fail("cannot read the file", e);
  }
  if (!anyColumn) {
    throw CatalogError("The file " + file_.string() +
                       " is not a game catalogue: it has no table PARAMS2");
  }
  // Each field in kColumns must be present; the error names the first one that is missing.
  for (const ColumnInfo& c : kColumns) {
    if (!found[Slot(c.field)]) {
      throw CatalogError("The file " + file_.string() +
                         " is not a game catalogue: table PARAMS2 has no field " +
                         std::string(c.name));
    }
  }
  return db;
}

CatalogTable::Order CatalogTable::ResolveOrder(Database& db, const std::string& indexName) const {
  // With no index selected, the order is NAMEFILE ascending with binary comparison.
  if (indexName.empty()) return Order{CatalogField::NAMEFILE, false, false};
  try {
    {
      // The index name is matched without regard to case, and the index must belong to the
      // catalogue table.
      Use q(db.Cached(
          "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE"));
      q->Bind(1, std::string_view(indexName));
      if (!q->Step()) {
        throw CatalogError("Game catalogue " + file_.string() + ": the index " + indexName +
                           " does not exist");
      }
      if (!EqualNoCase(q->ColumnText(0), kCatalogueTable)) {
        throw CatalogError("Game catalogue " + file_.string() + ": the index " + indexName +
                           " does not belong to table PARAMS2");
      }
    }
    Use q(
        db.Cached("SELECT name, \"desc\", coll FROM pragma_index_xinfo(?1) WHERE \"key\" = 1 ORDER "
                  "BY seqno"));
    q->Bind(1, std::string_view(indexName));
    std::optional<Order> order;
    int keys = 0;
    while (q->Step()) {
      ++keys;
      std::string column = q->ColumnText(0);
      std::string collation = q->ColumnText(2);
      for (const ColumnInfo& c : kColumns) {
        if (EqualNoCase(c.name, column)) order = Order{c.field, false, q->ColumnInt64(1) != 0};
      }
      // BuildQueries can reproduce only NOCASE or BINARY through its COLLATE clause, so any other
      // collation discards the order and the index is rejected.
      if (order) {
        if (EqualNoCase(collation, "NOCASE")) {
          order->nocase = true;
        } else if (!EqualNoCase(collation, "BINARY")) {
          order.reset();
        }
      }
    }
    // The index needs exactly one key column, and that column must be a catalogue field; a
    // two-column index is refused here.
    if (keys != 1 || !order) {
      throw CatalogError("Game catalogue " + file_.string() + ": the index " + indexName +
                         " is not a single-field index this program can use");
    }
    return *order;
  } catch (const SqliteError& e) {
    Fail("cannot read the index " + indexName, e);
  }
}

bool CatalogTable::FilterActive() const {
  // The filter takes effect only when filtering is On and a filter kind is set. BuildQueries and
  // BindFilter both test this, so ?3 is bound exactly when the SQL contains it.
  return filtering_ == Filtering::On && filter_.kind() != CatalogFilter::Kind::None;
}

void CatalogTable::BindFilter(Statement& s) const {
  if (FilterActive()) s.Bind(3, std::string_view(filter_.group()));
}

// Builds the navigation queries for the current order and filter. The order is the index key,
// then rowid ascending, so equal keys keep a stable order; each step seeks from the current
// (key, rowid) pair with a range on the key, which the index answers directly.
void CatalogTable::BuildQueries() {
  // The key carries the index's collation, so the ORDER BY and the seek comparisons sort the same
  // way the index does.
  std::string key = std::string(Column(order_.field).quoted);
  if (order_.nocase) key += " COLLATE NOCASE";
  std::string where;
  if (FilterActive()) {
    // Without statistics SQLite takes the GROUP test for a very selective one and would scan and
    // sort the whole table to find one row; most rows usually pass it, so walking the index in
    // order and skipping the others is the better plan, and likelihood() says so.
    where = filter_.kind() == CatalogFilter::Kind::GroupEquals
                ? "likelihood(\"GROUP\" = ?3, 0.9)"
                : "likelihood(\"GROUP\" IS NOT ?3, 0.9)";
  }
  const std::string fwd = order_.descending ? " DESC" : " ASC";
  const std::string back = order_.descending ? " ASC" : " DESC";
  const std::string forwardOrder = " ORDER BY " + key + fwd + ", rowid ASC LIMIT 1";
  const std::string backwardOrder = " ORDER BY " + key + back + ", rowid DESC LIMIT 1";
  // "after" in the view's order: a larger key (smaller when descending), or an equal key with a
  // larger rowid; "before" mirrors it.
  const std::string gtOrEq = order_.descending ? " <= " : " >= ";
  const std::string gt = order_.descending ? " < " : " > ";
  const std::string ltOrEq = order_.descending ? " >= " : " <= ";
  const std::string lt = order_.descending ? " > " : " < ";
  // Example, ascending, seeking from key 'B' at rowid 5: the condition is key >= 'B' AND (key >
  // 'B' OR rowid > 5), so ('B', 7) comes before ('C', 2). Descending uses key <= 'B' AND (key <
  // 'B' OR rowid > 5), so ties still go by rowid ascending.
  const std::string after = key + gtOrEq + "?1 AND (" + key + gt + "?1 OR rowid > ?2)";
  const std::string before = key + ltOrEq + "?1 AND (" + key + lt + "?1 OR rowid < ?2)";
  const std::string select = std::string("SELECT ") + kSelectColumns + " FROM PARAMS2";
  // Joins the filter and the seek condition with AND, and adds WHERE only when there is something
  // to test.
  auto whereWith = [&](const std::string& extra) {
    std::string all = where;
    if (!extra.empty()) all = all.empty() ? extra : all + " AND " + extra;
    return all.empty() ? std::string() : " WHERE " + all;
  };
  sql_.first = select + whereWith({}) + forwardOrder;
  sql_.last = select + whereWith({}) + backwardOrder;
  sql_.next = select + whereWith("(" + after + ")") + forwardOrder;
  sql_.prior = select + whereWith("(" + before + ")") + backwardOrder;
  sql_.count = "SELECT COUNT(*) FROM PARAMS2" + whereWith({});
  // Tells FetchRowid whether a row still passes the filter. It takes the rowid as ?2, like the
  // seek queries.
  sql_.inView = select + whereWith("rowid = ?2");
}

std::optional<CatalogTable::RawRow> CatalogTable::Fetch(const std::string& sql,
                                                        const RawRow* from) {
  try {
    Use q(db_->Cached(sql));
    // from is the place to seek from: ?1 gets its value in the order field, as stored (text or
    // integer), and ?2 gets its rowid. First and Last pass null because their SQL has neither
    // parameter.
    if (from) {
      q->Bind(1, from->values[Slot(order_.field)]);
      q->Bind(2, from->rowid);
    }
    BindFilter(*q);
    // No row means the view has no row in that direction; the caller decides how that affects eof_
    // and bof_.
    if (!q->Step()) return std::nullopt;
    RawRow row;
    row.rowid = q->ColumnInt64(0);
    // Column 0 is rowid, so field i is result column i + 1.
    for (int i = 0; i < kCatalogFieldCount; ++i) row.values[i] = q->Column(i + 1);
    return row;
  } catch (const SqliteError& e) {
    Fail("cannot read the table", e);
  }
}

std::optional<CatalogTable::RawRow> CatalogTable::FetchRowid(std::int64_t rowid, bool inViewOnly) {
  // Uses ?2 rather than ?1, so one Bind(2, rowid) serves both this query and sql_.inView.
  static const std::string any =
      std::string("SELECT ") + kSelectColumns + " FROM PARAMS2 WHERE rowid = ?2";
  try {
    Use q(db_->Cached(inViewOnly ? sql_.inView : any));
    q->Bind(2, rowid);
    // With inViewOnly false the row is found whatever the filter says, which is what Edit needs.
    if (inViewOnly) BindFilter(*q);
    if (!q->Step()) return std::nullopt;
    RawRow row;
    row.rowid = q->ColumnInt64(0);
    for (int i = 0; i < kCatalogFieldCount; ++i) row.values[i] = q->Column(i + 1);
    return row;
  } catch (const SqliteError& e) {
    Fail("cannot read the table", e);
  }
}

void CatalogTable::Open() {
  // Opening a table that is already open does nothing; its order and queries stay as they are.
  if (Active()) return;
  std::unique_ptr<Database> db = Connect();
  // The order is resolved before db_ is set, so a bad index leaves the table closed and the local
  // connection is dropped.
  order_ = ResolveOrder(*db, indexName_);
  db_ = std::move(db);
  state_ = TableState::Browse;
  // The queries need order_, and First needs browse mode, so both are set up before the first
  // move.
  BuildQueries();
  First();
}

void CatalogTable::Close() {
  // Closing the connection rolls back an open transaction.
  db_.reset();
  state_ = TableState::Inactive;
  current_.reset();
  eof_ = bof_ = true;
}

void CatalogTable::RequireActive() const {
  if (!Active()) {
    throw CatalogError("Game catalogue " + file_.string() + ": the table is not open");
  }
}

void CatalogTable::RequireBrowse() const {
  RequireActive();
  if (state_ != TableState::Browse) {
    throw CatalogError("Game catalogue " + file_.string() +
                       ": the table is in edit or insert mode");
  }
}

void CatalogTable::RequireEditing() const {
  RequireActive();
  if (state_ != TableState::Edit && state_ != TableState::Insert) {
    throw CatalogError("Game catalogue " + file_.string() +
                       ": the table is not in edit or insert mode");
  }
}

void CatalogTable::SetFilter(CatalogFilter filter) {
  // Allowed on a closed table, which just keeps the filter for Open; an open table must be in
  // browse mode.
  if (Active()) RequireBrowse();
  filter_ = std::move(filter);
  if (Active()) {
    BuildQueries();
    First();
  }
}

void CatalogTable::SetFiltered(Filtering filtering) {
  if (Active()) RequireBrowse();
  filtering_ = filtering;
  if (Active()) {
    BuildQueries();
    First();
  }
}

void CatalogTable::SelectIndex(std::string_view name) {
  // An empty name returns the view to NAMEFILE order.
  std::string canonical;
  if (!name.empty()) {
    std::optional<std::string_view> known = KnownIndex(name);
    if (!known) {
      throw CatalogError("Game catalogue " + file_.string() + ": unknown index name " +
                         std::string(name));
    }
    canonical = std::string(*known);
  }
  if (!Active()) {
    // While the table is closed, the name is not checked against the file; ResolveOrder checks it
    // at Open.
    indexName_ = canonical;
    return;
  }
  RequireBrowse();
  // The order is resolved before indexName_ changes, so a rejected index keeps the previous order
  // and name.
  order_ = ResolveOrder(*db_, canonical);
  indexName_ = canonical;
  BuildQueries();
  First();
}

void CatalogTable::First() {
  RequireBrowse();
  current_ = Fetch(sql_.first, nullptr);
  // bof_ is set even when a row is found, because the view stands on its first row; eof_ is set
  // only when the view is empty.
  bof_ = true;
  eof_ = !current_;
}

void CatalogTable::Last() {
  RequireBrowse();
  current_ = Fetch(sql_.last, nullptr);
  eof_ = true;
  bof_ = !current_;
}

void CatalogTable::Next() {
  RequireBrowse();
  // With no current row there is no place to seek from.
  if (!current_) {
    eof_ = true;
    return;
  }
  if (auto next = Fetch(sql_.next, &*current_)) {
    current_ = std::move(next);
    eof_ = bof_ = false;
  } else {
    // At the end, the view keeps its last row as current and only the flags change; Prior below
    // does the same at the start.
    eof_ = true;
    bof_ = false;
  }
}

void CatalogTable::Prior() {
  RequireBrowse();
  if (!current_) {
    bof_ = true;
    return;
  }
  if (auto prior = Fetch(sql_.prior, &*current_)) {
    current_ = std::move(prior);
    eof_ = bof_ = false;
  } else {
    bof_ = true;
    eof_ = false;
  }
}

int CatalogTable::RecordCount() {
  // Needs only an open table, so the count can be taken in edit or insert mode. It counts only
  // rows that pass the filter.
  RequireActive();
  try {
    Use q(db_->Cached(sql_.count));
    BindFilter(*q);
    q->Step();
    return static_cast<int>(q->ColumnInt64(0));
  } catch (const SqliteError& e) {
    Fail("cannot count the rows", e);
  }
}

const CatalogTable::RawRow& CatalogTable::Shown() const {
  RequireActive();
  // During edit or insert, the getters show the pending values in buffer_, not the stored row.
  if (state_ == TableState::Edit || state_ == TableState::Insert) return buffer_;
  if (!current_) {
    throw CatalogError("Game catalogue " + file_.string() + ": the view has no current row");
  }
  return *current_;
}

namespace {

std::string AsText(const Value& v) {
  // A double is written by std::to_string, with six decimals; any other kind of value reads as an
  // empty string.
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
  return {};
}

template <typename Int>
Int AsInteger(const Value& v, std::string_view field, const std::filesystem::path& file) {
  // Only a stored integer is accepted. Text such as "5" fails, as does a value outside Int, such
  // as 40000 for Nrplayer's 16 bits.
  const auto* i = std::get_if<std::int64_t>(&v);
  if (!i || *i < std::numeric_limits<Int>::min() || *i > std::numeric_limits<Int>::max()) {
    throw CatalogError("Game catalogue " + file.string() + ": the value \"" + AsText(v) +
                       "\" of field " + std::string(field) + " is not a valid number");
  }
  return static_cast<Int>(*i);
}

}  // namespace

std::string CatalogTable::NAMEFILE() const {
  return AsText(Shown().values[Slot(CatalogField::NAMEFILE)]);
}
std::string CatalogTable::NAMEGAME() const {
  return AsText(Shown().values[Slot(CatalogField::NAMEGAME)]);
}
std::string CatalogTable::GROUP() const {
  return AsText(Shown().values[Slot(CatalogField::GROUP)]);
}
std::int32_t CatalogTable::CREDITS() const {
  return AsInteger<std::int32_t>(Shown().values[Slot(CatalogField::CREDITS)], "CREDITS", file_);
}
std::int32_t CatalogTable::COINS() const {
  return AsInteger<std::int32_t>(Shown().values[Slot(CatalogField::COINS)], "COINS", file_);
}
std::int16_t CatalogTable::Nrplayer() const {
  return AsInteger<std::int16_t>(Shown().values[Slot(CatalogField::Nrplayer)], "Nrplayer", file_);
}

// Reads Shown() once per field, so it throws at the first value that cannot be read.
CatalogRow CatalogTable::Row() const {
  return CatalogRow{NAMEFILE(), NAMEGAME(), GROUP(), CREDITS(), COINS(), Nrplayer()};
}

void CatalogTable::Edit() {
  RequireBrowse();
  if (!current_) {
    throw CatalogError("Game catalogue " + file_.string() + ": the view has no row to edit");
  }
  // Another view may have changed the row since this one moved to it.
  std::optional<RawRow> fresh = FetchRowid(current_->rowid, false);
  if (!fresh) {
    throw CatalogError("Game catalogue " + file_.string() + ": the current row no longer exists");
  }
  // current_ also takes the fresh values, so Resync later seeks from the row as it was when
  // editing began.
  current_ = fresh;
  buffer_ = *fresh;
  // No field is dirty yet, so a Post with no changes writes nothing.
  dirty_.fill(false);
  state_ = TableState::Edit;
}

void CatalogTable::Insert() {
  RequireBrowse();
  buffer_ = RawRow{};
  for (const ColumnInfo& c : kColumns) {
    bool text = c.field == CatalogField::NAMEFILE || c.field == CatalogField::NAMEGAME ||
                c.field == CatalogField::GROUP;
    // Text fields start empty and numbers start at 0; NAMEFILE must still be set before Post.
    buffer_.values[Slot(c.field)] = text ? Value(std::string()) : Value(std::int64_t{0});
  }
  // The INSERT writes every field.
  dirty_.fill(true);
  state_ = TableState::Insert;
}

// Does no checking of its own: the value is stored as given and marked for Post.
void CatalogTable::Set(CatalogField field, Value value) {
  RequireEditing();
  buffer_.values[Slot(field)] = std::move(value);
  dirty_[Slot(field)] = true;
}

void CatalogTable::SetNAMEFILE(std::string_view value) {
  RequireEditing();
  // An empty or too long NAMEFILE is rejected rather than cut, unlike NAMEGAME and GROUP, which
  // are cut.
  if (value.empty() || CharacterCount(value) > kNameFileSize) {
    throw CatalogError("Game catalogue " + file_.string() + ": NAMEFILE \"" + std::string(value) +
                       "\" must have 1 to 8 characters");
  }
  Set(CatalogField::NAMEFILE, std::string(value));
}
void CatalogTable::SetNAMEGAME(std::string_view value) {
  // Values that are too long are cut silently, at a character boundary.
  Set(CatalogField::NAMEGAME, CutToCharacters(value, kNameGameSize));
}
void CatalogTable::SetGROUP(std::string_view value) {
  Set(CatalogField::GROUP, CutToCharacters(value, kGroupSize));
}
void CatalogTable::SetCREDITS(std::int32_t value) {
  Set(CatalogField::CREDITS, std::int64_t{value});
}
void CatalogTable::SetCOINS(std::int32_t value) {
  Set(CatalogField::COINS, std::int64_t{value});
}
void CatalogTable::SetNrplayer(std::int16_t value) {
  Set(CatalogField::Nrplayer, std::int64_t{value});
}

// Stops at the first invalid field; fields set before it stay in the buffer.
void CatalogTable::SetRow(const CatalogRow& row) {
  SetNAMEFILE(row.NAMEFILE);
  SetNAMEGAME(row.NAMEGAME);
  SetGROUP(row.GROUP);
  SetCREDITS(row.CREDITS);
  SetCOINS(row.COINS);
  SetNrplayer(row.Nrplayer);
}

void CatalogTable::Post() {
  RequireEditing();
  if (state_ == TableState::Insert &&
      AsText(buffer_.values[Slot(CatalogField::NAMEFILE)]).empty()) {
    throw CatalogError("Game catalogue " + file_.string() + ": a new row needs a NAMEFILE");
  }
  // For an edit this is the row's own rowid; an insert replaces it with the new row's rowid.
  std::int64_t rowid = buffer_.rowid;
  try {
    if (state_ == TableState::Insert) {
      Use q(db_->Cached(
          "INSERT INTO PARAMS2 (\"NAMEFILE\", \"NAMEGAME\", \"GROUP\", \"CREDITS\", \"COINS\", "
          "\"Nrplayer\") VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
      // Parameters ?1 to ?6 follow kColumns order, which matches the INSERT column list.
      for (int i = 0; i < kCatalogFieldCount; ++i) q->Bind(i + 1, buffer_.values[i]);
      q->Step();
      rowid = db_->LastInsertRowid();
    } else {
      // Only the changed fields are written, so a field another view changed meanwhile keeps
      // that view's value.
      std::string sql = "UPDATE PARAMS2 SET ";
      bool any = false;
      for (const ColumnInfo& c : kColumns) {
        if (!dirty_[Slot(c.field)]) continue;
        if (any) sql += ", ";
        // Parameter numbers stay fixed at slot + 1 whatever is dirty. If only COINS changed, the
        // SQL is SET "COINS" = ?5 WHERE rowid = ?7. Each combination of changed fields gives its
        // own statement text.
        sql += std::string(c.quoted) + " = ?" + std::to_string(Slot(c.field) + 1);
        any = true;
      }
      // With nothing dirty no write happens, but the view still returns to browse mode.
      if (any) {
        sql += " WHERE rowid = ?7";
        Use q(db_->Cached(sql));
        for (const ColumnInfo& c : kColumns) {
          std::size_t i = Slot(c.field);
          if (dirty_[i]) q->Bind(static_cast<int>(i + 1), buffer_.values[i]);
        }
        q->Bind(7, rowid);
        q->Step();
      }
    }
  } catch (const SqliteError& e) {
    // After a duplicate NAMEFILE, state_ is unchanged, so the caller can change the buffer and
    // post again, or cancel.
    if (e.ExtendedCode() == SQLITE_CONSTRAINT_PRIMARYKEY ||
        e.ExtendedCode() == SQLITE_CONSTRAINT_UNIQUE) {
      throw CatalogKeyViolation("Game catalogue " + file_.string() + ": a game with NAMEFILE \"" +
                                AsText(buffer_.values[Slot(CatalogField::NAMEFILE)]) +
                                "\" already exists");
    }
    Fail("cannot write the row", e);
  }
  TableState was = state_;
  state_ = TableState::Browse;
  // An edit passes the row as it was before editing so that Resync can seek from there; an insert
  // has no earlier place to pass.
  Resync(rowid, was == TableState::Edit ? current_ : std::nullopt);
}

// Puts the view on the posted row, or near it when the row left the view (see the header).
void CatalogTable::Resync(std::int64_t rowid, const std::optional<RawRow>& before) {
  if (auto posted = FetchRowid(rowid, true)) {
    current_ = std::move(posted);
    eof_ = bof_ = false;
    return;
  }
  if (!before) return;  // an inserted row outside the view: stay where the view was
  // If the edited row no longer passes the filter, the view moves to the row after its old place,
  // else to the row before it, else it becomes empty.
  if (auto next = Fetch(sql_.next, &*before)) {
    current_ = std::move(next);
    eof_ = bof_ = false;
  } else if (auto prior = Fetch(sql_.prior, &*before)) {
    current_ = std::move(prior);
    eof_ = bof_ = false;
  } else {
    current_.reset();
    eof_ = bof_ = true;
  }
}

void CatalogTable::Cancel() {
  // Pending changes in buffer_ are simply abandoned, and current_ is left as it was.
  if (state_ == TableState::Edit || state_ == TableState::Insert) state_ = TableState::Browse;
}

void CatalogTable::AddIndex(std::string_view name, CatalogField field, IndexOptions options) {
  std::optional<std::string_view> known = KnownIndex(name);
  if (!known) {
    throw CatalogError("Game catalogue " + file_.string() + ": unknown index name " +
                       std::string(name));
  }
  std::unique_ptr<Database> own;
  // A closed table gets its own short-lived connection through Connect, which also checks the
  // file; that connection closes when own goes out of scope.
  Database& db = Active() ? *db_ : *(own = Connect());
  try {
    {
      // An index with that name counts whatever table it belongs to.
      Use q(db.Cached(
          "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE"));
      q->Bind(1, *known);
      if (q->Step()) {
        throw CatalogError("Game catalogue " + file_.string() + ": the index " + std::string(name) +
                           " already exists");
      }
    }
    // The current order and queries are not rebuilt.
    db.Exec(CreateIndexSql(*known, field, options).c_str());
  } catch (const SqliteError& e) {
    Fail("cannot add the index " + std::string(name), e);
  }
}

void CatalogTable::DeleteIndex(std::string_view name) {
  std::optional<std::string_view> known = KnownIndex(name);
  if (!known) {
    throw CatalogError("Game catalogue " + file_.string() + ": unknown index name " +
                       std::string(name));
  }
  std::unique_ptr<Database> own;
  Database& db = Active() ? *db_ : *(own = Connect());
  try {
    {
      // Only an index on PARAMS2 is dropped.
      Use q(
          db.Cached("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE "
                    "AND tbl_name = 'PARAMS2' COLLATE NOCASE"));
      q->Bind(1, *known);
      if (!q->Step()) {
        throw CatalogError("Game catalogue " + file_.string() + ": the index " + std::string(name) +
                           " does not exist");
      }
    }
    // The view keeps its order by the field even when its own index goes; only the speed
    // changes.
    db.Exec(("DROP INDEX " + Quote(*known)).c_str());
  } catch (const SqliteError& e) {
    Fail("cannot delete the index " + std::string(name), e);
  }
}

void CatalogTable::StartTransaction() {
  RequireActive();
  try {
    // IMMEDIATE takes the write lock at once, so a conflict with another writer shows up here
    // rather than at a later Post.
    db_->Exec("BEGIN IMMEDIATE");
  } catch (const SqliteError& e) {
    Fail("cannot start a transaction", e);
  }
}

void CatalogTable::Commit() {
  RequireActive();
  try {
    db_->Exec("COMMIT");
  } catch (const SqliteError& e) {
    Fail("cannot commit", e);
  }
}

void CatalogTable::Rollback() {
  RequireActive();
  // Leaves edit or insert mode first, because First below needs browse mode.
  Cancel();
  try {
    db_->Exec("ROLLBACK");
  } catch (const SqliteError& e) {
    Fail("cannot roll back", e);
  }
  // Rows posted inside the transaction are gone; the view may stand on one of them.
  First();
}

bool CatalogTable::InTransaction() const {
  // A closed table is never in a transaction.
  return Active() && db_->InTransaction();
}

}  // namespace platform
