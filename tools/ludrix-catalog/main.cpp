// ludrix-catalog: creates, imports (CSV), exports and lists the game catalogue PARAMS2.DAT of
// the cabinet, found as "C:\LX\PARAMS2.DAT" under the cabinet root (LUDRIX_ROOT) or given
// directly with --file. Exit status: 0 done, 1 error, 2 wrong usage.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CatalogTable.h"
#include "platform/Paths.h"
#include "tools/ludrix-catalog/CatalogCsv.h"

namespace fs = std::filesystem;

namespace {

// Exit statuses: 0 done, 1 error, 2 wrong usage.
constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
// Error messages beyond this many are only counted.
constexpr std::size_t kMaxShownErrors = 20;

constexpr const char* kUsage =
    "usage: ludrix-catalog [--file PATH] [--root DIR] COMMAND\n"
    "commands:\n"
    "  create            make a new, empty catalogue (never overwrites a file)\n"
    "  import FILE.csv   add the rows of FILE.csv: all of them, or none when a row is bad\n"
    "  export FILE.csv   write every row to FILE.csv (\"-\" for standard output)\n"
    "  list              print every row\n"
    "The catalogue is C:\\LX\\PARAMS2.DAT under the cabinet root (LUDRIX_ROOT) unless --file\n"
    "names it. CSV header: NAMEFILE,NAMEGAME,GROUP,CREDITS,COINS,Nrplayer. NAMEGAME is cut to\n"
    "14 characters and GROUP to 10.\n";

// Prints the problem and the full usage text to standard error and returns 2, so callers can write
// return Usage(...).
int Usage(const std::string& problem) {
  std::cerr << "ludrix-catalog: " << problem << "\n" << kUsage;
  return kExitUsage;
}

int Fail(const std::string& message) {
  std::cerr << "ludrix-catalog: " << message << "\n";
  return kExitError;
}

// The folder error code is ignored, so a folder that cannot be made shows up only through
// CatalogTable::Create, and anything it throws goes on to main's handler.
int Create(const fs::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  platform::CatalogTable::Create(file);
  std::cerr << "ludrix-catalog: created " << file.string() << "\n";
  return kExitOk;
}

int Import(const fs::path& file, const std::string& csvPath) {
  // Read whole and in binary so CR bytes reach ParseCsv unchanged.
  std::ifstream in(csvPath, std::ios::binary);
  if (!in) return Fail("cannot read " + csvPath);
  std::ostringstream text;
  text << in.rdbuf();

  platform::CatalogTable table(file);
  table.Open();
  catalogtool::ImportResult result;
  try {
    result = catalogtool::ImportCsv(table, text.str(), [](int done, int total) {
      std::cerr << "ludrix-catalog: " << done << " of " << total << " rows\n";
    });
  } catch (const catalogtool::CsvError& e) {
    return Fail(csvPath + ": " + e.what() + "; nothing imported");
  }
  for (const auto& w : result.warnings) {
    std::cerr << "ludrix-catalog: " << csvPath << ": line " << w.line << ": " << w.text << "\n";
  }
  if (!result.errors.empty()) {
    // At most 20 errors are printed: with 25, there are 20 lines and then "... and 5 more bad
    // rows".
    for (std::size_t i = 0; i < result.errors.size() && i < kMaxShownErrors; ++i) {
      std::cerr << "ludrix-catalog: " << csvPath << ": line " << result.errors[i].line << ": "
                << result.errors[i].text << "\n";
    }
    if (result.errors.size() > kMaxShownErrors) {
      std::cerr << "ludrix-catalog: ... and " << result.errors.size() - kMaxShownErrors
                << " more bad rows\n";
    }
    return Fail(std::to_string(result.errors.size()) + " bad row(s); nothing imported");
  }
  std::cerr << "ludrix-catalog: imported " << result.rows << " rows into " << file.string() << "\n";
  return kExitOk;
}

int Export(const fs::path& file, const std::string& csvPath) {
  platform::CatalogTable table(file);
  table.Open();
  if (csvPath == "-") {
    catalogtool::ExportCsv(table, std::cout);
    std::cout.flush();
    // The stream state is checked after the flush, so a write failure on standard output gives
    // status 1.
    return std::cout ? kExitOk : Fail("cannot write to standard output");
  }
  // Written beside the target and renamed over it, so a failed export leaves the old file.
  const fs::path target(csvPath);
  // The temporary file is the target's path with ".tmp" appended, in the same folder.
  const fs::path temp = target.string() + ".tmp";
  int rows = 0;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return Fail("cannot write " + temp.string());
    rows = catalogtool::ExportCsv(table, out);
    out.flush();
    // Checked after the flush so that buffered writes that failed are caught before the rename.
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      return Fail("cannot write " + temp.string());
    }
  }
  std::error_code ec;
  // On failure the temporary file is removed and the target stays as it was.
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return Fail("cannot write " + csvPath);
  }
  std::cerr << "ludrix-catalog: exported " << rows << " rows to " << csvPath << "\n";
  return kExitOk;
}

// Pads to a width in characters (the texts may hold UTF-8).
std::string Pad(const std::string& s, std::size_t width) {
  std::size_t chars = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é" counts as one
  // character. A text at or over the width comes back unchanged, and its row's columns shift.
  for (char c : s) chars += (c & 0xC0) != 0x80;
  return chars >= width ? s : s + std::string(width - chars, ' ');
}

int List(const fs::path& file) {
  platform::CatalogTable table(file);
  table.Open();
  table.SelectIndex(platform::kPrimaryIndex);
  std::cout << Pad("NAMEFILE", 9) << Pad("NAMEGAME", 15) << Pad("GROUP", 11) << std::setw(11)
            << "CREDITS" << std::setw(11) << "COINS" << std::setw(9) << "Nrplayer"
            << "\n";
  int rows = 0;
  int inUse = 0;
  for (table.First(); !table.Eof(); table.Next()) {
    const platform::CatalogRow row = table.Row();
    std::cout << Pad(row.NAMEFILE, 9) << Pad(row.NAMEGAME, 15) << Pad(row.GROUP, 11)
              << std::setw(11) << row.CREDITS << std::setw(11) << row.COINS << std::setw(9)
              << row.Nrplayer << "\n";
    ++rows;
    // Counts the rows whose GROUP equals kGroupInUse exactly.
    inUse += row.GROUP == platform::kGroupInUse;
  }
  std::cout << rows << " games, " << inUse << " in use\n";
  return std::cout ? kExitOk : kExitError;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words;
  std::optional<fs::path> file;
  std::optional<fs::path> root;
  // Options may come before or after the command; everything that is not an option collects in
  // words.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return kExitOk;
    }
    if (arg == "--file" || arg == "--root") {
      if (i + 1 >= argc) return Usage(arg + " needs a value");
      (arg == "--file" ? file : root) = fs::path(argv[++i]);
    } else if (arg.rfind("--file=", 0) == 0) {
      file = fs::path(arg.substr(7));
    } else if (arg.rfind("--root=", 0) == 0) {
      root = fs::path(arg.substr(7));
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return Usage("no command given");
  const std::string& command = words[0];
  // import and export need exactly one argument after the command; create and list take none.
  const std::size_t wanted = (command == "import" || command == "export") ? 2 : 1;
  if (command != "create" && command != "import" && command != "export" && command != "list") {
    return Usage("unknown command " + command);
  }
  if (words.size() != wanted) {
    return Usage(wanted == 2 ? command + " needs one CSV file" : command + " takes no argument");
  }

  try {
    // --root replaces only the root of the roots taken from the environment and keeps the rest.
    if (root) {
      platform::Roots roots = platform::RootsFromEnvironment();
      roots.root = *root;
      platform::SetRoots(roots);
    }
    // --file wins over the cabinet-root lookup.
    const fs::path catalogue =
        file ? *file : platform::ResolvePath(std::string(platform::kCatalogueFile));
    if (command == "create") return Create(catalogue);
    if (command == "import") return Import(catalogue, words[1]);
    if (command == "export") return Export(catalogue, words[1]);
    return List(catalogue);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
