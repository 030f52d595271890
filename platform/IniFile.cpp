// Profile files are read and rewritten as lists of lines, so that comments, blank lines, keys and
// sections this program does not know come out exactly as they went in. A write changes only the
// lines it must and replaces the whole file in one rename, after the data is on disk.

#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace platform {

namespace {

struct Lines {
  std::vector<std::string> lines;  // without their line ends
  std::string eol = "\n";          // the file's own line end, kept for the lines we add
  bool finalEol = true;            // whether the last line had one
};

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// The section a line opens ("[name]"), if it is a section line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const auto close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

// Key and raw value of a "key=value" line; comments and other lines have none.
struct KeyLine {
  std::string_view key;
  std::string_view value;
};
std::optional<KeyLine> KeyOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';') return std::nullopt;
  const auto eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// Missing file: no lines. A file that exists but cannot be read is an error, so that a write
// never replaces content it could not see.
std::optional<Lines> Load(const std::filesystem::path& path) {
  Lines out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return out;
    return std::nullopt;
  }
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (text.find("\r\n") != std::string::npos) out.eol = "\r\n";
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.lines.push_back(std::move(line));
    if (end == std::string::npos) {
      out.finalEol = false;
      break;
    }
    start = end + 1;
  }
  return out;
}

// Index of the first line of the first section named section, or npos.
std::size_t FindSection(const Lines& f, std::string_view section) {
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const auto s = SectionOf(f.lines[i]);
    if (s && EqualNoCase(*s, section)) return i;
  }
  return std::string::npos;
}

// One past the last line of the section whose header is at index header.
std::size_t SectionEnd(const Lines& f, std::size_t header) {
  std::size_t i = header + 1;
  while (i < f.lines.size() && !SectionOf(f.lines[i])) ++i;
  return i;
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

void CheckName(const std::string& what, const std::string& s, std::string_view forbidden) {
  if (s.find_first_of(forbidden) != std::string::npos ||
      s.find_first_of("\r\n") != std::string::npos) {
    throw std::invalid_argument("Invalid profile " + what + ": " + s);
  }
}

void Set(Lines& f, const std::string& section, const std::string& key, const std::string& value) {
  CheckName("section", section, "]");
  CheckName("key", key, "=");
  // A line break in a value would turn the rest of it into lines of its own.
  CheckName("value", value, "");
  std::size_t header = FindSection(f, section);
  if (header == std::string::npos) {
    if (!f.lines.empty() && !Trim(f.lines.back()).empty()) f.lines.emplace_back();
    f.lines.push_back("[" + section + "]");
    f.lines.push_back(key + "=" + value);
    return;
  }
  const std::size_t end = SectionEnd(f, header);
  std::size_t lastKey = header;
  for (std::size_t i = header + 1; i < end; ++i) {
    const auto k = KeyOf(f.lines[i]);
    if (!k) continue;
    if (EqualNoCase(k->key, key)) {
      // Keep the spelling and the place of the key the file already has.
      f.lines[i] = std::string(k->key) + "=" + value;
      return;
    }
    lastKey = i;
  }
  // After the section's last key, before the blank lines or comments that end it.
  std::size_t at = lastKey + 1;
  if (lastKey == header) {
    at = end;
    while (at > header + 1 && Trim(f.lines[at - 1]).empty()) --at;
  }
  f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + value);
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Temporary file in the same folder, fsync, rename over the file, fsync the folder: after a
// power cut the file is either the old one or the new one, never a torn mix.
bool Replace(const std::filesystem::path& path, const Lines& f) {
  std::string data;
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    data += f.lines[i];
    if (i + 1 < f.lines.size() || f.finalEol) data += f.eol;
  }
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string tmpl = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  struct stat st {};
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return false;
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
  const auto f = Load(path_);
  if (!f) return def;
  const std::size_t header = FindSection(*f, section);
  if (header == std::string::npos) return def;
  const std::size_t end = SectionEnd(*f, header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const auto k = KeyOf(f->lines[i]);
    if (k && EqualNoCase(k->key, key)) return Unquote(k->value);
  }
  return def;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  const std::string s = ReadString(section, key, "");
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int base = 10;
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Leading digits count, as the profile functions read them ("12 coins" is 12); no digit at
  // all, or a number that does not fit, gives the default.
  long long value = 0;
  std::size_t digits = 0;
  for (; i < s.size(); ++i, ++digits) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && Lower(c) >= 'a' && Lower(c) <= 'f') {
      d = Lower(c) - 'a' + 10;
    } else {
      break;
    }
    value = value * base + d;
    if (value > static_cast<long long>(UINT_MAX)) return def;
  }
  if (digits == 0) return def;
  if (base == 16) {
    // Hex gives the 32-bit pattern: 0xFFFFFFFF is -1.
    auto bits = static_cast<std::uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<int>(bits);
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return def;
  return static_cast<int>(value);
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
  WriteSection(section, {{key, value}});
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteSection(const std::string& section,
                           const std::vector<std::pair<std::string, std::string>>& keys) {
  auto f = Load(path_);
  if (!f) throw std::runtime_error("Unable to write to " + path_.string());
  for (const auto& [key, value] : keys) Set(*f, section, key, value);
  if (!Replace(path_, *f)) throw std::runtime_error("Unable to write to " + path_.string());
}

}  // namespace platform
