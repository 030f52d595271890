// Whole-file replacement. See FileReplace.h.

#include "platform/FileReplace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

void ReplaceFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // The temporary file goes in the target's own folder (the current one for a bare name), so the
  // rename never has to cross file systems.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string tmpl = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkstemp fills in the XXXXXX in place, so tmpl afterwards names the created file for the rename
  // and the unlink.
  const int fd = ::mkstemp(tmpl.data());
  auto fail = [&](int err) {
    return std::runtime_error("Cannot write " + path.string() + ": " + std::strerror(err));
  };
  if (fd < 0) throw fail(errno);
  bool ok = ::fchmod(fd, 0644) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t k = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; a write of 0 bytes ends the loop as a failure.
    if (k < 0 && errno == EINTR) continue;
    ok = k > 0;
    if (ok) done += static_cast<std::size_t>(k);
  }
  ok = ok && ::fsync(fd) == 0;
  // errno is taken before close, which could otherwise overwrite the cause that gets reported.
  int err = errno;
  ::close(fd);
  if (ok) {
    ok = ::rename(tmpl.c_str(), path.c_str()) == 0;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmpl.c_str());
    throw fail(err);
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace platform
