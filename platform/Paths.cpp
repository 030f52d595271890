// Drive letters, Windows paths and the runtime folder. A Windows path is looked up one component
// at a time because the cabinet's files were named on a case-insensitive file system: the code
// says "C:\LX\GAME.AVI" where the disc holds lx/game.avi.

#include "platform/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// Longest path a Unix socket address holds (sun_path of 108 bytes with its terminating zero).
constexpr std::size_t kMaxSocketPath = 107;

std::mutex g_roots_mutex;
Roots g_roots;
bool g_roots_set = false;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return "/tmp";
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// The entry of folder named like name without regard to case; the exact name when it exists.
// Several entries differing only in case: the first in name order, so the choice is stable.
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& name) {
  if (Exists(folder / name)) return name;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::optional<std::string> found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string entry = it->path().filename().string();
    if (EqualNoCase(entry, name) && (!found || entry < *found)) found = entry;
  }
  return found;
}

// Creates one folder for runtime objects, private to this user, and checks that an existing one
// is ours: the default folder sits in /tmp, where anybody could have made it first.
void MakePrivateFolder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error("Unable to create the runtime folder " + folder.string() + ": " +
                             std::strerror(errno));
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw std::runtime_error("The runtime folder " + folder.string() + " is not a folder");
  }
  if (st.st_uid != ::getuid()) {
    throw std::runtime_error("The runtime folder " + folder.string() + " belongs to another user");
  }
}

void MakePrivateFolders(const fs::path& folder) {
  // Parents that are missing are made too; only the ones we create get mode 0700.
  std::vector<fs::path> missing;
  for (fs::path p = folder; !p.empty() && !Exists(p); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      throw std::runtime_error("Unable to create the runtime folder " + it->string() + ": " +
                               std::strerror(errno));
    }
  }
  MakePrivateFolder(folder);
}

}  // namespace

Roots RootsFromEnvironment() {
  Roots r;
  if (const std::string root = Env("LUDRIX_ROOT"); !root.empty()) {
    r.root = root;
  } else {
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty()) data = HomeFolder() + "/.local/share";
    r.root = fs::path(data) / "ludrix";
  }
  if (const std::string runtime = Env("LUDRIX_RUNTIME"); !runtime.empty()) {
    r.runtime = runtime;
  } else if (const std::string xdg = Env("XDG_RUNTIME_DIR"); !xdg.empty()) {
    r.runtime = fs::path(xdg) / "ludrix";
  } else {
    r.runtime = "/tmp/ludrix-" + std::to_string(::getuid());
  }
  return r;
}

void SetRoots(const Roots& roots) {
  std::lock_guard lock(g_roots_mutex);
  g_roots = roots;
  g_roots_set = true;
  ::setenv("LUDRIX_ROOT", roots.root.c_str(), 1);
  ::setenv("LUDRIX_RUNTIME", roots.runtime.c_str(), 1);
}

const Roots& CurrentRoots() {
  std::lock_guard lock(g_roots_mutex);
  if (!g_roots_set) {
    g_roots = RootsFromEnvironment();
    g_roots_set = true;
  }
  return g_roots;
}

fs::path DriveFolder(char letter) {
  const fs::path& root = CurrentRoots().root;
  const std::string l(1, Lower(letter));
  const fs::path device = root / "dosdevices" / (l + ":");
  if (Exists(device)) return device;
  return root / ("drive_" + l);
}

fs::path ResolvePath(const std::string& windowsPath) {
  std::string rest = windowsPath;
  fs::path base;
  bool rooted = false;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    base = DriveFolder(rest[0]);
    rest.erase(0, 2);
    rooted = true;
  } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    // Rooted without a drive: the cabinet's current drive is always C:.
    base = DriveFolder('C');
    rooted = true;
  }

  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    const std::size_t end = rest.find_first_of("\\/", start);
    const std::string part =
        rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") {
      // Never above the drive root, as on the machine this path was written for.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }

  fs::path result = rooted ? base : fs::path(".");
  bool found = true;
  for (const std::string& part : parts) {
    if (found) {
      if (const auto entry = FindEntry(result, part)) {
        result /= *entry;
        continue;
      }
      found = false;  // nothing further down can exist
    }
    result /= part;
  }
  if (!rooted && !parts.empty()) result = result.lexically_relative(".");
  return result;
}

fs::path WindowsDirectory() {
  return ResolvePath("C:\\WINDOWS");
}

fs::path RuntimeFolder(const std::string& sub) {
  const fs::path runtime = CurrentRoots().runtime;
  MakePrivateFolders(runtime);
  if (sub.empty()) return runtime;
  const fs::path folder = runtime / sub;
  MakePrivateFolder(folder);
  return folder;
}

fs::path SocketPath(const std::string& sub, const std::string& name) {
  const fs::path path = CurrentRoots().runtime / sub / name;
  if (path.native().size() > kMaxSocketPath) {
    throw std::runtime_error("Socket path too long (" + std::to_string(path.native().size()) +
                             " bytes, at most " + std::to_string(kMaxSocketPath) +
                             "): " + path.string());
  }
  RuntimeFolder(sub);
  return path;
}

}  // namespace platform
