/*
 * Keeps the registry as one text file and edits it one key at a time. RegistryKey::Open runs every
 * line through ParseLine, gathers the Value lines under each header that matches the key, and
 * holds them in memory. ReadDword and ReadString parse that held text when asked. WriteDword and
 * WriteString format new text and pass it to Put, which records the name in changed_ and sets
 * dirty_. Close, called directly or by the destructor, reads the file again, merges in only the
 * changed values and replaces the file through WriteAtomically.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"

namespace platform {

namespace {

constexpr const char* kHeader = "REGEDIT4";

// The lambda's unsigned char parameters keep std::tolower from being given a negative char.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Puts a backslash before each backslash and double quote, so a"b becomes "a\"b"; Unquote undoes
// this.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Reads a quoted string at text[pos]; on success pos is just past the closing quote.
std::optional<std::string> Unquote(const std::string& text, std::size_t& pos) {
  // Example: for "Chipset"=dword:3 with pos 0, this returns Chipset and leaves pos at 9, on the
  // '='.
  if (pos >= text.size() || text[pos] != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = pos + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      out += text[++i];
    } else if (c == '"') {
      pos = i + 1;
      return out;
    } else {
      out += c;
    }
  }
  // A string with no closing quote gives nullopt and leaves pos unchanged.
  return std::nullopt;
}

// One line of the file: a key header, a value of the current key, or anything else.
struct Line {
  enum class Kind { Key, Value, Other } kind = Kind::Other;
  std::string text;  // the line as read (for Other and Key)
  std::string name;  // key path or value name
  std::string data;  // value text after '='
};

Line ParseLine(std::string text) {
  // The carriage return of a CRLF line is dropped here, so a rewritten file has LF line ends only.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  Line line;
  line.text = text;
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    line.kind = Line::Kind::Key;
    line.name = text.substr(1, text.size() - 2);
    return line;
  }
  std::size_t pos = 0;
  // A line counts as a value only when '=' follows the closing quote directly; "A" = x has a space
  // there, so it is Other and is copied through unchanged.
  if (auto name = Unquote(text, pos); name && pos < text.size() && text[pos] == '=') {
    line.kind = Line::Kind::Value;
    line.name = *name;
    line.data = text.substr(pos + 1);
  }
  return line;
}

// A missing or unreadable file gives an empty vector rather than an error, so Open sees the key as
// absent.
std::vector<Line> ReadLines(const std::filesystem::path& file) {
  std::vector<Line> lines;
  std::ifstream in(file, std::ios::binary);
  std::string text;
  while (std::getline(in, text)) lines.push_back(ParseLine(text));
  return lines;
}

void WriteAtomically(const std::filesystem::path& file, const std::string& content) {
  const std::string error = "Unable to write to " + file.string();
  // The temporary file sits beside the target, so the rename stays on one file system and replaces
  // the target in one step.
  std::string tmpl = file.string() + ".XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) throw std::runtime_error(error);
  bool ok = true;
  for (std::size_t done = 0; ok && done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as a failure, so the loop cannot spin without making progress.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file with mode 0600, so the mode is widened to 0644 first; fsync puts the
  // contents on disk before the rename makes them visible.
  ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  // Close runs even after an earlier failure, so the descriptor is always released.
  ok = (::close(fd) == 0) && ok;
  if (!ok || std::rename(tmpl.c_str(), file.c_str()) != 0) {
    // On any failure the temporary file is removed and the original file stays as it was.
    std::remove(tmpl.c_str());
    throw std::runtime_error(error);
  }
  const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // the rename itself survives a power cut
    ::close(dir);
  }
}

}  // namespace

std::filesystem::path Registry::DefaultFile() {
  return CurrentRoots().root / "system.reg";
}

// The key may have several sections. Values from every matching section are gathered, and Find
// returns the first, so the earliest section wins on reads.
std::optional<RegistryKey> RegistryKey::Open(const Registry& registry, const std::string& key,
                                             CreateKey create) {
  bool found = false;
  bool inKey = false;
  std::vector<Value> values;
  for (const auto& line : ReadLines(registry.File())) {
    if (line.kind == Line::Kind::Key) {
      inKey = SameName(line.name, key);
      found = found || inKey;
    } else if (inKey && line.kind == Line::Kind::Value) {
      values.push_back({line.name, line.data});
    }
  }
  if (!found && create == CreateKey::No) return std::nullopt;
  // A newly created key starts dirty, so Close writes its header even if no value was written.
  return RegistryKey(registry.File(), key, std::move(values), !found);
}

RegistryKey::RegistryKey(std::filesystem::path file, std::string key, std::vector<Value> values,
                         bool dirty)
    : file_(std::move(file)),
      key_(std::move(key)),
      values_(std::move(values)),
      dirty_(dirty),
      open_(true) {}

RegistryKey::RegistryKey(RegistryKey&& o) noexcept
    : file_(std::move(o.file_)),
      key_(std::move(o.key_)),
      values_(std::move(o.values_)),
      changed_(std::move(o.changed_)),
      dirty_(o.dirty_),
      open_(o.open_) {
  // A moved-from key has open_ false, so its Close and destructor write nothing.
  o.open_ = false;
}

RegistryKey& RegistryKey::operator=(RegistryKey&& o) noexcept {
  if (this != &o) {
    file_ = std::move(o.file_);
    key_ = std::move(o.key_);
    values_ = std::move(o.values_);
    changed_ = std::move(o.changed_);
    dirty_ = o.dirty_;
    open_ = o.open_;
    o.open_ = false;
  }
  return *this;
}

RegistryKey::~RegistryKey() {
  try {
    Close();
  } catch (const std::exception&) {
    // Destruction cannot report; callers who care call Close themselves.
  }
}

const RegistryKey::Value* RegistryKey::Find(const std::string& name) const {
  for (const auto& v : values_) {
    if (SameName(v.name, name)) return &v;
  }
  return nullptr;
}

// Accepts "dword:" in any case followed by one to eight hex digits, so the value cannot overflow;
// "dword:0000001F" gives 31.
std::optional<std::uint32_t> RegistryKey::ReadDword(const std::string& name) const {
  const Value* v = Find(name);
  const std::string prefix = "dword:";
  if (!v || v->data.size() <= prefix.size() || v->data.size() > prefix.size() + 8 ||
      !SameName(v->data.substr(0, prefix.size()), prefix)) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (std::size_t i = prefix.size(); i < v->data.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(v->data[i]));
    if (!std::isxdigit(c)) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(std::isdigit(c) ? c - '0' : c - 'a' + 10);
  }
  return value;
}

std::optional<std::string> RegistryKey::ReadString(const std::string& name) const {
  const Value* v = Find(name);
  if (!v) return std::nullopt;
  std::size_t pos = 0;
  auto text = Unquote(v->data, pos);
  // Text after the closing quote makes the value not a string, so this returns nullopt.
  if (!text || pos != v->data.size()) return std::nullopt;
  return text;
}

// An existing value is matched without regard to case and keeps its stored spelling of the name.
void RegistryKey::Put(const std::string& name, std::string data) {
  auto it = std::find_if(values_.begin(), values_.end(),
                         [&](const Value& v) { return SameName(v.name, name); });
  if (it != values_.end()) {
    it->data = std::move(data);
  } else {
    values_.push_back({name, std::move(data)});
  }
  if (std::none_of(changed_.begin(), changed_.end(),
                   [&](const std::string& n) { return SameName(n, name); })) {
    changed_.push_back(name);
  }
  dirty_ = true;
}

void RegistryKey::WriteDword(const std::string& name, std::uint32_t value) {
  char buf[32];
  // Always eight lowercase hex digits: 3 becomes dword:00000003.
  std::snprintf(buf, sizeof buf, "dword:%08x", value);
  Put(name, buf);
}

void RegistryKey::WriteString(const std::string& name, const std::string& value) {
  Put(name, Quote(value));
}

void RegistryKey::Close() {
  if (!open_) return;
  // open_ is cleared before writing, so if the write throws, a later Close or the destructor does
  // nothing.
  open_ = false;
  if (!dirty_) return;

  // Merge into the file as it is now: other keys and values someone else wrote are kept.
  const std::vector<Line> lines = ReadLines(file_);
  auto changed = [&](const std::string& name) {
    return std::any_of(changed_.begin(), changed_.end(),
                       [&](const std::string& n) { return SameName(n, name); });
  };
  // Changed values the key does not hold yet are added at the end of the key.
  std::vector<std::string> added = changed_;
  bool inKey = false, keyFound = false;
  for (const auto& line : lines) {
    if (line.kind == Line::Kind::Key) inKey = SameName(line.name, key_);
    keyFound = keyFound || inKey;
    if (inKey && line.kind == Line::Kind::Value) {
      std::erase_if(added, [&](const std::string& n) { return SameName(n, line.name); });
    }
  }

  std::ostringstream out;
  // The header is added unless the first line is exactly REGEDIT4.
  if (lines.empty() || lines.front().text != kHeader) out << kHeader << "\n\n";
  // Blank lines in the key are held back so that appended values come before the blank lines that
  // separate the key from the next one.
  int heldBlanks = 0;  // blank lines inside the key, written once something follows
  auto endKey = [&] {
    // Each name here came from changed_, and Put added it to values_, so Find cannot return null.
    for (const auto& name : added) out << Quote(name) << "=" << Find(name)->data << "\n";
    added.clear();
  };
  inKey = false;
  for (const auto& line : lines) {
    if (line.kind == Line::Kind::Key) {
      // Leftover values go only into the first matching section, because endKey clears added.
      if (inKey) endKey();
      inKey = SameName(line.name, key_);
    }
    if (inKey && line.kind == Line::Kind::Other && line.text.empty()) {
      ++heldBlanks;
      continue;
    }
    for (; heldBlanks > 0; --heldBlanks) out << "\n";
    // A changed value is rewritten with the in-memory data in every matching section, keeping the
    // name as spelled in the file.
    if (inKey && line.kind == Line::Kind::Value && changed(line.name)) {
      out << Quote(line.name) << "=" << Find(line.name)->data << "\n";
    } else {
      out << line.text << "\n";
    }
  }
  if (inKey) endKey();
  for (; heldBlanks > 0; --heldBlanks) out << "\n";
  // If the file has no such key, a new section is appended holding all values_, not only the
  // changed ones.
  if (!keyFound) {
    if (!lines.empty() && !lines.back().text.empty()) out << "\n";
    out << "[" << key_ << "]\n";
    for (const auto& v : values_) out << Quote(v.name) << "=" << v.data << "\n";
    out << "\n";
  }
  WriteAtomically(file_, out.str());
  dirty_ = false;
  changed_.clear();
}

}  // namespace platform
