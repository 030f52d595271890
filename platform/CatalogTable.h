#pragma once
// One view of the game catalogue PARAMS2.DAT (an SQLite file with the table PARAMS2): the
// navigational table operations the front-end and the operator screens are written against -
// open and close, a filter on GROUP, a selectable index order, First/Next/Prior/Last with Eof and
// Bof, the current row's fields, Edit/Insert/Post/Cancel, and index maintenance.
//
// Each view has its own connection, so several views of one file can be open at once (the main
// menu's view stays open while the settings screen edits); a posted row is committed at once and
// every other view sees it the next time it moves.
//
// Navigation semantics (those of a classic navigational table engine):
// - The order is the selected index's key, and rows with equal keys keep their rowid order.
// - First sets Bof, Last sets Eof. Next on the last row sets Eof and stays on the last row;
//   Prior on the first row sets Bof and stays on it. On an empty view Eof and Bof are both set
//   and there is no current row.
// - Changing the filter, switching it on or off, or selecting another index on an open view
//   moves to the first row.
// - Field values are those read when the view moved to the row; Edit reads the row afresh.
// - After Post the view stands on the posted row when it still belongs to the view (at its new
//   place in the order). When the post takes it out of the view (GROUP no longer matches the
//   filter), the view stands on the row that followed it, or on the row before it when it was the
//   last; when the view is now empty there is no current row. An inserted row that the view does
//   not show leaves the view where it was.
// Errors are CatalogError exceptions whose message names the file.
//
// Main thread only. Calls block on the file (briefly waiting for another view's write lock).

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Sqlite.h"

namespace platform {

class CatalogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A duplicate NAMEFILE (the primary key) on Post.
class CatalogKeyViolation : public CatalogError {
 public:
  using CatalogError::CatalogError;
};

// The catalogue file and its table.
inline constexpr std::string_view kCatalogueFile = "C:\\LX\\PARAMS2.DAT";
inline constexpr std::string_view kCatalogueTable = "PARAMS2";

enum class CatalogField { NAMEFILE, NAMEGAME, GROUP, CREDITS, COINS, Nrplayer };
inline constexpr int kCatalogFieldCount = 6;
// Column name as stored in the table ("GROUP" is a keyword and is always quoted in SQL).
std::string_view FieldName(CatalogField field);

// Text field sizes in characters; longer values are cut on assignment like a fixed-size field
// (NAMEFILE, the key, is refused instead of cut).
inline constexpr std::size_t kNameFileSize = 8;
inline constexpr std::size_t kNameGameSize = 14;
inline constexpr std::size_t kGroupSize = 10;
// value cut to at most `characters` UTF-8 characters.
std::string CutToCharacters(std::string_view value, std::size_t characters);

// GROUP values: "GR1" in use; every other value counts as available, "GR2" being the usual one.
inline constexpr std::string_view kGroupInUse = "GR1";
inline constexpr std::string_view kGroupAvailable = "GR2";

// Index names; the empty name selects the primary index (NAMEFILE). Names match without regard
// to case.
inline constexpr std::string_view kPrimaryIndex = "";
inline constexpr std::string_view kIndexNameGame = "iNameGame";
inline constexpr std::string_view kIndexCredits = "iCredits";
inline constexpr std::string_view kIndexCoins = "iCoins";

enum class IndexOptions : unsigned { None = 0, CaseInsensitive = 1, Descending = 2 };
constexpr IndexOptions operator|(IndexOptions a, IndexOptions b) {
  return static_cast<IndexOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasOption(IndexOptions set, IndexOptions option) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) != 0;
}

// Which rows a view shows when its filter is switched on: all, GROUP equal to a value, or GROUP
// not equal to a value. The value is passed to the engine as a bound parameter, never as text.
class CatalogFilter final {
 public:
  enum class Kind { None, GroupEquals, GroupNotEquals };

  static CatalogFilter None() { return CatalogFilter(Kind::None, {}); }
  static CatalogFilter GroupEquals(std::string group) {
    return CatalogFilter(Kind::GroupEquals, std::move(group));
  }
  static CatalogFilter GroupNotEquals(std::string group) {
    return CatalogFilter(Kind::GroupNotEquals, std::move(group));
  }
  // The games in use ("GROUP='GR1'") and the available games ("GROUP<>'GR1'").
  static CatalogFilter InUse() { return GroupEquals(std::string(kGroupInUse)); }
  static CatalogFilter Available() { return GroupNotEquals(std::string(kGroupInUse)); }

  Kind kind() const { return kind_; }
  const std::string& group() const { return group_; }
  bool operator==(const CatalogFilter&) const = default;

 private:
  CatalogFilter(Kind kind, std::string group) : kind_(kind), group_(std::move(group)) {}
  Kind kind_;
  std::string group_;
};

enum class Filtering { Off, On };
enum class TableState { Inactive, Browse, Edit, Insert };

// One row with typed fields (export, import, tests).
struct CatalogRow {
  std::string NAMEFILE;
  std::string NAMEGAME;
  std::string GROUP;
  std::int32_t CREDITS = 0;
  std::int32_t COINS = 0;
  std::int16_t Nrplayer = 0;
  bool operator==(const CatalogRow&) const = default;
};

class CatalogTable final {
 public:
  explicit CatalogTable(std::filesystem::path file);
  ~CatalogTable();
  CatalogTable(const CatalogTable&) = delete;
  CatalogTable& operator=(const CatalogTable&) = delete;

  // Makes a new, empty catalogue with the table and the indexes iNameGame, iCredits and iCoins.
  // Throws when the file already exists (it is never overwritten).
  static void Create(const std::filesystem::path& file);

  const std::filesystem::path& FileName() const { return file_; }

  // Opens the view on the first row. A missing file, a file that is not a database or lacks the
  // table or a column, and a selected index the file does not have are errors; the file is never
  // created or changed by Open. Opening an open view does nothing.
  void Open();
  // Closes the connection; an unposted edit is dropped, an open transaction rolled back.
  void Close();
  bool Active() const { return db_ != nullptr; }
  TableState State() const { return state_; }

  void SetFilter(CatalogFilter filter);
  const CatalogFilter& Filter() const { return filter_; }
  void SetFiltered(Filtering filtering);
  Filtering Filtered() const { return filtering_; }
  // Throws for a name that is not a known index, and (on an open view) for an index the file
  // does not have; the previous order then stays.
  void SelectIndex(std::string_view name);
  // The selected index's name as spelled in kIndex* ("" for the primary index).
  const std::string& IndexName() const { return indexName_; }

  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool HasRow() const { return current_.has_value(); }
  // Rows in the view now.
  int RecordCount();

  // The current row's fields (the edit buffer while editing or inserting). Throw CatalogError
  // when there is no current row or a stored value does not fit the field's type.
  std::string NAMEFILE() const;
  std::string NAMEGAME() const;
  std::string GROUP() const;
  std::int32_t CREDITS() const;
  std::int32_t COINS() const;
  std::int16_t Nrplayer() const;
  CatalogRow Row() const;

  // Edit reads the current row afresh and starts changing it; Insert starts a new row (empty
  // texts, zero numbers). The setters need one of the two states.
  void Edit();
  void Insert();
  void SetNAMEFILE(std::string_view value);  // 1..8 characters, else CatalogError
  void SetNAMEGAME(std::string_view value);  // cut to 14 characters
  void SetGROUP(std::string_view value);     // cut to 10 characters
  void SetCREDITS(std::int32_t value);
  void SetCOINS(std::int32_t value);
  void SetNrplayer(std::int16_t value);
  void SetRow(const CatalogRow& row);  // every field, as the setters do
  // Writes the row at once (see the top of the file for where the view then stands). On an
  // error the edit stays pending so the caller can Cancel; a duplicate NAMEFILE throws
  // CatalogKeyViolation.
  void Post();
  void Cancel();

  // Index maintenance, on an open or closed view. The name must be a known index name; the field
  // comes from the fixed field list. AddIndex throws when an index of that name exists,
  // DeleteIndex when none does.
  void AddIndex(std::string_view name, CatalogField field, IndexOptions options);
  void DeleteIndex(std::string_view name);

  // Groups posts into one transaction (the import); needs an open view.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

 private:
  struct RawRow {
    std::int64_t rowid = 0;
    std::array<sqlite::Value, kCatalogFieldCount> values;
  };
  struct Order {
    CatalogField field = CatalogField::NAMEFILE;
    bool nocase = false;
    bool descending = false;
  };
  struct Queries {
    std::string first, last, next, prior, count, inView;
  };

  std::unique_ptr<sqlite::Database> Connect() const;
  void RequireActive() const;
  void RequireBrowse() const;
  void RequireEditing() const;
  [[noreturn]] void Fail(const std::string& what, const std::exception& e) const;
  Order ResolveOrder(sqlite::Database& db, const std::string& indexName) const;
  void BuildQueries();
  bool FilterActive() const;
  void BindFilter(sqlite::Statement& s) const;
  std::optional<RawRow> Fetch(const std::string& sql, const RawRow* from);
  std::optional<RawRow> FetchRowid(std::int64_t rowid, bool inViewOnly);
  const RawRow& Shown() const;
  void Set(CatalogField field, sqlite::Value value);
  void Resync(std::int64_t rowid, const std::optional<RawRow>& before);

  std::filesystem::path file_;
  std::unique_ptr<sqlite::Database> db_;
  CatalogFilter filter_ = CatalogFilter::None();
  Filtering filtering_ = Filtering::Off;
  std::string indexName_;
  Order order_;
  Queries sql_;
  TableState state_ = TableState::Inactive;
  std::optional<RawRow> current_;
  bool eof_ = true;
  bool bof_ = true;
  RawRow buffer_;
  std::array<bool, kCatalogFieldCount> dirty_{};
};

}  // namespace platform
