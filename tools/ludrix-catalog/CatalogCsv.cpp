/*
 * Turns CSV text into catalogue rows and back. ParseCsv splits the text into records, each tagged
 * with the line it starts on. ImportCsv checks the header against kColumnNames and validates every
 * data row into a CatalogRow. Only when no row has an error does it write them, all inside one
 * table transaction that is rolled back if the catalogue rejects any key. Row problems are
 * collected in ImportResult rather than thrown; only malformed CSV, as CsvError, and table
 * failures escape. ExportCsv walks the table in primary-index order and passes the three text
 * fields through CsvField.
 */
#include "tools/ludrix-catalog/CatalogCsv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <unordered_map>

#include "frontend/catalogue/NameFile.h"

namespace catalogtool {

namespace {

// Field i of every record maps to kColumnNames[i]; the size of this array also drives the
// field-count checks for the header and for each row.
constexpr std::array<std::string_view, 6> kColumnNames{"NAMEFILE", "NAMEGAME", "GROUP",
                                                       "CREDITS",  "COINS",    "Nrplayer"};

// Rows between two progress reports.
constexpr int kProgressStep = 1000;

// Strips only spaces and tabs. It is applied to header names and numbers, never to NAMEFILE,
// NAMEGAME or GROUP, which keep their blanks.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// ASCII-only folding: a lowercase letter is lifted by 32 to its capital, and every other byte is
// compared as is. The four-iterator std::equal makes strings of different length unequal, so
// "nrPLAYER" matches "Nrplayer" but "Nrplayers" does not.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
  });
}

// A decimal integer in [low, high], blanks around it allowed.
template <typename Int>
std::optional<Int> ParseInteger(std::string_view text) {
  text = Trim(text);
  // std::from_chars accepts a leading minus but not a plus, so one plus is dropped by hand and
  // "+5" reads as 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Parsing into long long first lets a value outside Int be caught by the comparison below:
  // "40000" as std::int16_t is above 32767 and gives nullopt.
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // An empty text (also a lone "+") fails here, and the end check rejects trailing text such as
  // "12a".
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max()) {
    return std::nullopt;
  }
  return static_cast<Int>(value);
}

}  // namespace

std::vector<CsvRecord> ParseCsv(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<CsvRecord> records;
  std::size_t pos = 0;
  int line = 1;
  const std::size_t n = text.size();
  // Consumes a line end at pos (CRLF, LF or a lone CR); true when there was one.
  auto lineEnd = [&]() {
    if (pos < n && text[pos] == '\r') {
      ++pos;
      if (pos < n && text[pos] == '\n') ++pos;
    } else if (pos < n && text[pos] == '\n') {
      ++pos;
    } else {
      return false;
    }
    ++line;
    return true;
  };
  while (pos < n) {
    if (lineEnd()) continue;  // blank line
    // The record keeps the line it starts on, before any line breaks inside quoted fields advance
    // the count.
    CsvRecord record{line, {}};
    for (;;) {
      std::string field;
      if (pos < n && text[pos] == '"') {
        // Kept so that an unclosed quote is reported at the line where the quoted field opened.
        const int start = line;
        ++pos;
        for (;;) {
          if (pos >= n) throw CsvError(start, "a quoted field is not closed");
          const char c = text[pos++];
          if (c == '"') {
            // A doubled quote inside quotes stands for one quote: "a""b" reads as a"b.
            if (pos < n && text[pos] == '"') {
              field += '"';
              ++pos;
            } else {
              break;
            }
          } else {
            if (c == '\n') ++line;
            field += c;
          }
        }
        // After a closing quote only a comma, a line end or the end of the text may follow, so
        // "ab"c throws.
        if (pos < n && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
          throw CsvError(line, "text follows a closing quote");
        }
      } else {
        const std::size_t end = text.find_first_of(",\r\n", pos);
        std::string_view raw =
            text.substr(pos, end == std::string_view::npos ? n - pos : end - pos);
        // An unquoted field runs to the next comma or line break, and any quote inside it is an
        // error rather than literal text.
        if (raw.find('"') != std::string_view::npos) {
          throw CsvError(line, "a quote inside a field that is not quoted");
        }
        field = std::string(raw);
        pos += raw.size();
      }
      record.fields.push_back(std::move(field));
      // A comma always starts another field, so a trailing comma yields an empty last field: "a,"
      // gives the fields a and "".
      if (pos < n && text[pos] == ',') {
        ++pos;
        continue;
      }
      // Consumes the line end if there is one; at the end of the text it consumes nothing and the
      // record still ends.
      lineEnd();
      break;
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::string CsvField(std::string_view value) {
  // Tabs at either end do not cause quoting, only spaces do. Numbers never come through here.
  const bool quote = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  if (!quote) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    // Each quote is doubled: say "hi" is written as "say ""hi""" inside the outer quotes.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

ImportResult ImportCsv(platform::CatalogTable& table, std::string_view text,
                       const std::function<void(int, int)>& progress) {
  std::vector<CsvRecord> records = ParseCsv(text);
  ImportResult result;
  // Reached for text with no records at all, including text made only of blank lines.
  if (records.empty()) {
    result.errors.push_back(
        {1, "the file is empty; the first line must be the header " + std::string(kCsvHeader)});
    return result;
  }
  const CsvRecord& header = records.front();
  bool headerOk = header.fields.size() == kColumnNames.size();
  for (std::size_t i = 0; headerOk && i < kColumnNames.size(); ++i) {
    headerOk = EqualNoCase(Trim(header.fields[i]), kColumnNames[i]);
  }
  if (!headerOk) {
    result.errors.push_back({header.line, "the header must be " + std::string(kCsvHeader)});
    return result;
  }

  // Every row is checked before anything is written, so all bad rows are reported at once.
  std::vector<std::pair<int, platform::CatalogRow>> rows;
  std::unordered_map<std::string, int> firstLine;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& rec = records[r];
    auto error = [&](std::string message) {
      result.errors.push_back({rec.line, std::move(message)});
    };
    if (rec.fields.size() != kColumnNames.size()) {
      error("expected 6 fields, found " + std::to_string(rec.fields.size()));
      continue;
    }
    platform::CatalogRow row;
    bool ok = true;
    row.NAMEFILE = rec.fields[0];
    if (!frontend::IsValidNameFile(row.NAMEFILE)) {
      error("NAMEFILE \"" + row.NAMEFILE + "\" is not 1 to 8 letters, digits or underscores");
      ok = false;
    } else if (auto [it, added] = firstLine.emplace(row.NAMEFILE, rec.line); !added) {
      error("NAMEFILE \"" + row.NAMEFILE + "\" is already on line " + std::to_string(it->second));
      ok = false;
    }
    // Cut texts warn even when the same row also has errors, so warnings may come with a failed
    // import.
    row.NAMEGAME = platform::CutToCharacters(rec.fields[1], platform::kNameGameSize);
    if (row.NAMEGAME != rec.fields[1]) {
      result.warnings.push_back(
          {rec.line, "NAMEGAME cut to 14 characters: \"" + row.NAMEGAME + "\""});
    }
    row.GROUP = platform::CutToCharacters(rec.fields[2], platform::kGroupSize);
    if (row.GROUP != rec.fields[2]) {
      result.warnings.push_back({rec.line, "GROUP cut to 10 characters: \"" + row.GROUP + "\""});
    }
    // All three numbers are parsed before any check, so each bad number gets its own message.
    const auto credits = ParseInteger<std::int32_t>(rec.fields[3]);
    const auto coins = ParseInteger<std::int32_t>(rec.fields[4]);
    const auto players = ParseInteger<std::int16_t>(rec.fields[5]);
    if (!credits) error("CREDITS \"" + rec.fields[3] + "\" is not a 32-bit integer");
    if (!coins) error("COINS \"" + rec.fields[4] + "\" is not a 32-bit integer");
    if (!players) error("Nrplayer \"" + rec.fields[5] + "\" is not a 16-bit integer");
    if (!ok || !credits || !coins || !players) continue;
    row.CREDITS = *credits;
    row.COINS = *coins;
    row.Nrplayer = *players;
    rows.emplace_back(rec.line, std::move(row));
  }
  // Any validation error returns before the table is touched, leaving rows at 0.
  if (!result.errors.empty()) return result;

  const int total = static_cast<int>(rows.size());
  table.SetFiltered(platform::Filtering::Off);
  table.StartTransaction();
  try {
    int done = 0;
    for (const auto& [line, row] : rows) {
      table.Insert();
      table.SetRow(row);
      // A key violation cancels just that insert and the loop goes on, so every NAMEFILE already
      // in the catalogue is reported in one run.
      try {
        table.Post();
      } catch (const platform::CatalogKeyViolation&) {
        table.Cancel();
        result.errors.push_back(
            {line, "NAMEFILE \"" + row.NAMEFILE + "\" is already in the catalogue"});
      }
      // With 2500 rows, progress is called at 1000 and 2000 here and at 2500 after the commit.
      if (++done % kProgressStep == 0 && progress) progress(done, total);
    }
    if (!result.errors.empty()) {
      table.Rollback();
      return result;
    }
    table.Commit();
  } catch (...) {
    if (table.InTransaction()) table.Rollback();
    throw;
  }
  // Skipped when the loop already reported the total, as with exactly 3000 rows, and for zero
  // rows, since 0 % 1000 is 0.
  if (progress && total % kProgressStep != 0) progress(total, total);
  result.rows = total;
  return result;
}

int ExportCsv(platform::CatalogTable& table, std::ostream& out) {
  table.SetFiltered(platform::Filtering::Off);
  table.SelectIndex(platform::kPrimaryIndex);
  // The header and every row end in CRLF; the three numbers are written bare, unquoted.
  out << kCsvHeader << "\r\n";
  int count = 0;
  for (table.First(); !table.Eof(); table.Next()) {
    const platform::CatalogRow row = table.Row();
    out << CsvField(row.NAMEFILE) << ',' << CsvField(row.NAMEGAME) << ',' << CsvField(row.GROUP)
        << ',' << row.CREDITS << ',' << row.COINS << ',' << row.Nrplayer << "\r\n";
    ++count;
  }
  return count;
}

}  // namespace catalogtool
