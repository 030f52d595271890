#pragma once
// The CSV side of ludrix-catalog: reading RFC 4180 text (quoted fields may hold commas, quotes
// and line breaks) with the line number each record starts on, writing fields quoted where
// needed, and moving catalogue rows between CSV and the table. The header is
// NAMEFILE,NAMEGAME,GROUP,CREDITS,COINS,Nrplayer.

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CatalogTable.h"

namespace catalogtool {

inline constexpr std::string_view kCsvHeader = "NAMEFILE,NAMEGAME,GROUP,CREDITS,COINS,Nrplayer";

struct CsvRecord {
  int line;  // line the record starts on, from 1
  std::vector<std::string> fields;
};

// Malformed CSV (an unterminated quoted field, a quote inside an unquoted field).
class CsvError : public std::runtime_error {
 public:
  CsvError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// Splits text into records; blank lines are skipped, a leading UTF-8 byte order mark ignored,
// and both CRLF and LF end a record.
std::vector<CsvRecord> ParseCsv(std::string_view text);

// One field as written to CSV: quoted when it holds a comma, a quote, a line break or a leading
// or trailing blank.
std::string CsvField(std::string_view value);

struct ImportMessage {
  int line;
  std::string text;
};

struct ImportResult {
  int rows = 0;                         // rows added (0 when there were errors)
  std::vector<ImportMessage> errors;    // every bad row; any error means nothing was imported
  std::vector<ImportMessage> warnings;  // texts cut to their field size
};

// Adds every record of the CSV text to the catalogue in one transaction: all rows or, when any
// row is bad (missing or extra field, bad NAMEFILE, a number that is not one or does not fit,
// a duplicate NAMEFILE in the file or in the catalogue), none. NAMEGAME longer than 14 and GROUP
// longer than 10 characters are cut, with a warning. progress(done, total) is called now and
// then while rows are added. Throws CsvError for malformed CSV and CatalogError for failures of
// the catalogue itself.
ImportResult ImportCsv(platform::CatalogTable& table, std::string_view text,
                       const std::function<void(int done, int total)>& progress);

// Writes the header and every row in NAMEFILE order (CRLF line ends). Returns the row count.
int ExportCsv(platform::CatalogTable& table, std::ostream& out);

}  // namespace catalogtool
