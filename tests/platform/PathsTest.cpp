/*
 * Tests how Windows-style paths map onto folders under the configured root. Drive letters select
 * drive_<letter> folders, or a dosdevices link when one exists. Each existing component is matched
 * without case, and relative paths stay relative to the current folder. The remaining tests cover
 * roots read from environment variables with their fallbacks, their export to child processes,
 * private runtime folders, and socket paths limited to what a socket address can hold.
 */
#include "platform/Paths.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::TempRoots;
using testing::WriteFile;

struct ResolveCase {
  const char* windowsPath;
  const char* expected;  // relative to the root
};

TEST(PathsTest, ResolvePathMatchesEachComponentWithoutCase) {
  TempRoots roots;
  WriteFile(roots.root() / "drive_c/LX/Game.avi", "");
  WriteFile(roots.root() / "drive_c/lx/other.avi", "");  // a second folder differing in case
  WriteFile(roots.root() / "drive_c/windows/CALC.INI", "");
  WriteFile(roots.root() / "drive_d/ZARN.BAT", "");
  // "Lx" matches "LX" first because uppercase sorts before lowercase; Other.AVI is absent there,
  // so it and later components keep their typed spelling. Dot-dot stops at the drive folder, and
  // "." and doubled separators are skipped.
  const ResolveCase cases[] = {
      {"C:\\LX\\GAME.AVI", "drive_c/LX/Game.avi"},
      {"c:/lx/other.avi", "drive_c/lx/other.avi"},    // the exact name wins
      {"C:\\Lx\\Other.AVI", "drive_c/LX/Other.AVI"},  // first match in name order, then missing
      {"C:\\WINDOWS\\calc.ini", "drive_c/windows/CALC.INI"},
      {"d:\\zarn.bat", "drive_d/ZARN.BAT"},
      {"C:\\", "drive_c"},
      {"C:", "drive_c"},
      {"C:\\LX\\\\GAME.AVI", "drive_c/LX/Game.avi"},
      {"\\LX\\GAME.AVI", "drive_c/LX/Game.avi"},
      {"C:\\LX\\Missing\\Deeper\\X.TXT", "drive_c/LX/Missing/Deeper/X.TXT"},
      {"E:\\SETUP.EXE", "drive_e/SETUP.EXE"},
      {"C:\\LX\\..\\..\\..\\etc\\passwd", "drive_c/etc/passwd"},  // never above the drive
      {"C:\\.\\LX\\.\\GAME.AVI", "drive_c/LX/Game.avi"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolvePath(c.windowsPath), roots.root() / c.expected) << c.windowsPath;
  }
  // The windows folder is found in its existing lowercase spelling.
  EXPECT_EQ(WindowsDirectory(), roots.root() / "drive_c/windows");
}

TEST(PathsTest, DosDevicesEntryWinsOverDriveFolder) {
  TempRoots roots;
  WriteFile(roots.root() / "drive_c/lx/game.avi", "old");
  WriteFile(roots.base() / "disc/LX/GAME.AVI", "new");
  fs::create_directories(roots.root() / "dosdevices");
  // The dosdevices entry for c: is a link to a folder outside the root.
  fs::create_symlink(roots.base() / "disc", roots.root() / "dosdevices/c:");
  EXPECT_EQ(DriveFolder('C'), roots.root() / "dosdevices/c:");
  // The result keeps the dosdevices path rather than the link target, and matching looks through
  // the link: lx becomes LX and game.avi becomes GAME.AVI.
  EXPECT_EQ(ResolvePath("C:\\lx\\game.avi"), roots.root() / "dosdevices/c:/LX/GAME.AVI");
  // Another drive without an entry still uses its drive folder.
  EXPECT_EQ(DriveFolder('d'), roots.root() / "drive_d");
}

TEST(PathsTest, RelativePathsResolveAgainstTheCurrentFolder) {
  TempRoots roots;
  WriteFile(roots.base() / "cwd/Data/PARAMS2.DAT", "");
  const fs::path before = fs::current_path();
  fs::current_path(roots.base() / "cwd");
  const fs::path found = ResolvePath("data\\params2.dat");
  const fs::path missing = ResolvePath("none\\x");
  // The current folder belongs to the whole process, so it is restored before checking the
  // results.
  fs::current_path(before);
  // A path without a drive stays relative; only the components that exist take their on-disk
  // spelling.
  EXPECT_EQ(found, fs::path("Data/PARAMS2.DAT"));
  EXPECT_EQ(missing, fs::path("none/x"));
}

// Sets or clears environment variables for one scope.
class EnvScope final {
 public:
  // The old value is saved even when the variable is being cleared, so the destructor can restore
  // it or unset it.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Restoring in reverse order means that if one name was set twice, its earliest saved value, the
  // one from before the scope, is applied last.
  ~EnvScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct RootsCase {
  const char* ludrixRoot;
  const char* xdgData;
  const char* home;
  const char* ludrixRuntime;
  const char* xdgRuntime;
  std::string root;
  std::string runtime;
};

TEST(PathsTest, RootsFromEnvironmentAndTheirDefaults) {
  const std::string tmpRuntime = "/tmp/ludrix-" + std::to_string(::getuid());
  // Set variables win. An unset one falls back to the XDG folder plus "ludrix". Empty strings
  // behave as unset, falling back to HOME/.local/share/ludrix and /tmp/ludrix-<uid>.
  const RootsCase cases[] = {
      {"/cab", "/xd", "/h", "/run/cab", "/xr", "/cab", "/run/cab"},
      {nullptr, "/xd", "/h", nullptr, "/xr", "/xd/ludrix", "/xr/ludrix"},
      {"", "", "/h", "", "", "/h/.local/share/ludrix", tmpRuntime},
      {nullptr, nullptr, "/home/op", nullptr, nullptr, "/home/op/.local/share/ludrix", tmpRuntime},
  };
  for (const auto& c : cases) {
    // A new scope per case puts the environment back before the next case runs.
    EnvScope env;
    env.Set("LUDRIX_ROOT", c.ludrixRoot);
    env.Set("XDG_DATA_HOME", c.xdgData);
    env.Set("HOME", c.home);
    env.Set("LUDRIX_RUNTIME", c.ludrixRuntime);
    env.Set("XDG_RUNTIME_DIR", c.xdgRuntime);
    const Roots r = RootsFromEnvironment();
    EXPECT_EQ(r.root, fs::path(c.root));
    EXPECT_EQ(r.runtime, fs::path(c.runtime));
  }
}

TEST(PathsTest, SetRootsExportsThemForChildren) {
  TempRoots roots;
  EXPECT_EQ(fs::path(std::getenv("LUDRIX_ROOT")), roots.root());
  EXPECT_EQ(fs::path(std::getenv("LUDRIX_RUNTIME")), roots.runtime());
  EXPECT_EQ(CurrentRoots().root, roots.root());
}

TEST(PathsTest, RuntimeFoldersArePrivate) {
  TempRoots roots;
  // The runtime folder is two levels deeper than anything that exists yet.
  SetRoots({roots.root(), roots.base() / "deep/run"});
  const fs::path windows = RuntimeFolder("windows");
  EXPECT_EQ(windows, roots.base() / "deep/run/windows");
  for (const fs::path& p : {roots.base() / "deep", roots.base() / "deep/run", windows}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Each created level, not just the last one, must grant access only to its owner.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  EXPECT_EQ(SocketPath("windows", "tdbgfrm"), windows / "tdbgfrm");
}

TEST(PathsTest, SocketPathLongerThanAnAddressHoldsIsAnErrorNamingIt) {
  TempRoots roots;
  const std::string base = CurrentRoots().runtime.string() + "/windows/";
  // Exactly 107 bytes fits; one more does not.
  const std::string fits(107 - base.size(), 'a');
  EXPECT_EQ(SocketPath("windows", fits).string().size(), 107u);
  const std::string tooLong(108 - base.size(), 'b');
  try {
    SocketPath("windows", tooLong);
    FAIL() << "no error for a 108-byte socket path";
  } catch (const std::runtime_error& e) {
    // The error names the full rejected path, not only the short name.
    EXPECT_NE(std::string(e.what()).find(base + tooLong), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace platform
