// Pseudo-terminal pairs. See Pty.h.

#include "platform/Pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// Reads errno at the throw, so a caller that closes descriptors first must put errno back before
// calling.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

Pty::Pty() {
  // O_NOCTTY keeps the terminal from becoming this process's controlling terminal, and O_CLOEXEC
  // keeps the descriptor out of spawned programs.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) Fail("Unable to open a pseudo-terminal");
  char name[128];
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
      ::ptsname_r(master_, name, sizeof name) != 0) {
    // close may change errno, so the code of the first failure is saved and restored for Fail's
    // message.
    const int err = errno;
    ::close(master_);
    errno = err;
    Fail("Unable to set up a pseudo-terminal");
  }
  slave_name_ = name;
  // The slave descriptor stays open for this object's whole life.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    const int err = errno;
    ::close(master_);
    errno = err;
    Fail("Unable to open " + slave_name_);
  }
  // Raw from the start: no echo back into the master, no line editing, no CR/LF changes to the
  // panel's bytes.
  termios tio{};
  if (::tcgetattr(slave_, &tio) == 0) {
    ::cfmakeraw(&tio);
    // With VMIN and VTIME both 0, a read on the slave returns at once with whatever is there,
    // possibly nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(slave_, TCSANOW, &tio);
  }
  // The master is non-blocking, so Read returns 0 when nothing is there and Write gets EAGAIN when
  // the buffer is full instead of hanging.
  const int flags = ::fcntl(master_, F_GETFL);
  ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

Pty::~Pty() {
  // link_ is set only after LinkAs has succeeded, so an empty link_ means there is nothing to
  // undo.
  if (!link_.empty()) {
    std::error_code ec;
    // Only our own link: someone may have replaced it meanwhile.
    if (std::filesystem::is_symlink(link_, ec) &&
        std::filesystem::read_symlink(link_, ec) == slave_name_) {
      std::filesystem::remove(link_, ec);
      // Puts back the link that LinkAs found there, pointing to its old target.
      if (!previous_target_.empty()) std::filesystem::create_symlink(previous_target_, link_, ec);
    }
  }
  CloseMaster();
  if (slave_ >= 0) ::close(slave_);
}

void Pty::LinkAs(const std::filesystem::path& link) {
  std::error_code ec;
  if (link.has_parent_path()) std::filesystem::create_directories(link.parent_path(), ec);
  // symlink_status looks at the link itself, not at its target, so a dangling link is still
  // recognised and replaced.
  const auto status = std::filesystem::symlink_status(link, ec);
  std::filesystem::path previous;
  if (status.type() == std::filesystem::file_type::symlink) {
    previous = std::filesystem::read_symlink(link, ec);
    std::filesystem::remove(link, ec);
  } else if (status.type() != std::filesystem::file_type::not_found) {
    throw std::runtime_error("Unable to link " + link.string() + " to " + slave_name_ +
                             ": something other than a link is there");
  }
  // ec may still hold an error from the earlier steps, so it is cleared and only create_symlink's
  // result decides.
  ec.clear();
  std::filesystem::create_symlink(slave_name_, link, ec);
  if (ec) {
    throw std::runtime_error("Unable to link " + link.string() + " to " + slave_name_ + ": " +
                             ec.message());
  }
  link_ = link;
  previous_target_ = previous;
}

std::size_t Pty::Write(std::span<const std::uint8_t> bytes, Wait wait) {
  std::size_t done = 0;
  // Stops when everything is written, the master is closed, or a write fails other than by EINTR;
  // with Wait::Yes, EAGAIN waits up to 100 ms for room and then tries again.
  while (master_ >= 0 && done < bytes.size()) {
    const ssize_t k = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (k > 0) {
      done += static_cast<std::size_t>(k);
    } else if (k < 0 && errno == EINTR) {
      continue;
    } else if (k < 0 && errno == EAGAIN && wait == Wait::Yes) {
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      break;
    }
  }
  return done;
}

std::size_t Pty::Read(std::span<std::uint8_t> buffer) {
  if (master_ < 0) return 0;
  const ssize_t k = ::read(master_, buffer.data(), buffer.size());
  // Errors, including EAGAIN when nothing is waiting, count as 0 bytes.
  return k > 0 ? static_cast<std::size_t>(k) : 0;
}

int Pty::BytesPending() const {
  int n = 0;
  // FIONREAD on the slave counts the bytes queued for reading there, and any failure counts as 0.
  if (slave_ < 0 || ::ioctl(slave_, FIONREAD, &n) != 0) return 0;
  return n;
}

void Pty::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  // Setting -1 makes later Write and Read calls return 0 and stops the destructor from closing the
  // descriptor again.
  master_ = -1;
}

}  // namespace platform
