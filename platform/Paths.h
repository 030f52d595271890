#pragma once
// Drive letters and Windows paths on this machine: "C:\LX\GAME.AVI" becomes a file under the
// cabinet root ($LUDRIX_ROOT/dosdevices/c: or $LUDRIX_ROOT/drive_c), matching each component
// case-insensitively when the exact name does not exist. Runtime objects (window endpoints,
// mailslots, shared memory) live under the runtime folder.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

struct Roots {
  std::filesystem::path root;     // LUDRIX_ROOT
  std::filesystem::path runtime;  // LUDRIX_RUNTIME
};

// Reads LUDRIX_ROOT / LUDRIX_RUNTIME with their defaults. Any thread.
Roots RootsFromEnvironment();
// Sets the process-wide roots (program options override the environment) and exports them to
// the environment so that started children inherit them. Call once at start-up.
void SetRoots(const Roots& roots);
const Roots& CurrentRoots();

// Folder of a drive letter ('C', 'd', ...). Does not need to exist.
std::filesystem::path DriveFolder(char letter);
// Resolves a Windows path ("C:\LX\x.avi", "c:/lx/x.avi") to a host path. Components that exist
// with another case are used as found; missing components are kept as written.
std::filesystem::path ResolvePath(const std::string& windowsPath);
// The Windows directory, "C:\WINDOWS", resolved.
std::filesystem::path WindowsDirectory();

// Runtime subfolder (created with mode 0700 along with the runtime folder) - "windows",
// "mailslots", "shm".
std::filesystem::path RuntimeFolder(const std::string& sub);
// A socket path under the runtime folder; throws std::runtime_error naming the path when it is
// longer than a socket address can hold.
std::filesystem::path SocketPath(const std::string& sub, const std::string& name);

}  // namespace platform
