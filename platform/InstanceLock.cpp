/*
 * Takes a non-blocking exclusive flock on a lock file and keeps the descriptor open until
 * destruction, which releases it; result() reports taken, held elsewhere, or failed.
 */
#include "platform/InstanceLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/Paths.h"

namespace platform {

InstanceLock::InstanceLock(const std::filesystem::path& file) {
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    result_ = Result::Acquired;
    return;
  }
  // Only a lock conflict counts as AlreadyHeld; any other flock error is Failed.
  result_ = errno == EWOULDBLOCK ? Result::AlreadyHeld : Result::Failed;
  ::close(fd_);
  fd_ = -1;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

std::filesystem::path InstanceLock::PathFor(const std::string& name) {
  return RuntimeFolder("locks") / name;
}

}  // namespace platform
