// Mailslots over Unix datagram sockets. See Mailslot.h.

#include "platform/Mailslot.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Paths.h"

namespace platform {

namespace {

// The largest message Receive returns; a longer datagram is cut to this size by recv and the rest
// of it is lost.
constexpr std::size_t kMaxMessage = 64 * 1024;

// Fills addr for path; false when the path does not fit a socket address.
bool MakeAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  const std::string& s = path.native();
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, so a path of sizeof sun_path bytes or more is
  // refused, as is an empty one.
  if (s.empty() || s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

}  // namespace

std::filesystem::path MailslotPath(const std::string& name) {
  return SocketPath("mailslots", name);
}

MailslotWriter::MailslotWriter(const std::filesystem::path& path) {
  sockaddr_un addr;
  if (!MakeAddress(path, addr)) {
    // ENAMETOOLONG here lets OpenError tell an unusable path apart from a socket that has no
    // owner.
    open_error_ = ENAMETOOLONG;
    return;
  }
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    open_error_ = errno;
    return;
  }
  // Connecting a datagram socket checks that a socket is bound at path: a socket file nobody has
  // bound gives ECONNREFUSED, and no file at all gives ENOENT.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    open_error_ = errno;
    ::close(fd);
    return;
  }
  fd_ = fd;
}

MailslotWriter::~MailslotWriter() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t MailslotWriter::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return 0;
  // Never wait for the owner: a full or vanished mailslot loses the message.
  const ssize_t k = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  // A partial send also reports 0, so callers see only whole messages or none.
  return k == static_cast<ssize_t>(bytes.size()) ? bytes.size() : 0;
}

std::unique_ptr<MailslotSink> RuntimeMailslots::OpenExisting(const std::string& name) {
  auto writer = std::make_unique<MailslotWriter>(MailslotPath(name));
  // Null whenever connect failed, whether the file was missing or had no owner.
  if (!writer->IsOpen()) return nullptr;
  return writer;
}

MailslotReceiver::MailslotReceiver(const std::string& name)
    : MailslotReceiver(MailslotPath(name)) {}

MailslotReceiver::MailslotReceiver(const std::filesystem::path& path) : path_(path) {
  sockaddr_un addr;
  if (!MakeAddress(path, addr)) {
    throw std::runtime_error("Mailslot path too long for a socket: " + path.string());
  }
  // A socket file nobody listens on is left over from an owner that died: take its place. One
  // with a live owner is not taken over.
  {
    MailslotWriter probe(path);
    if (probe.IsOpen()) throw std::runtime_error("Mailslot already exists: " + path.string());
    // Only ECONNREFUSED, a socket file with no owner, is removed; on other errors the file stays,
    // and bind below fails if it exists.
    if (probe.OpenError() == ECONNREFUSED) ::unlink(path.c_str());
  }
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    throw std::runtime_error("Unable to create mailslot " + path.string() + ": " +
                             std::strerror(errno));
  }
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    throw std::runtime_error("Unable to create mailslot " + path.string() + ": " +
                             std::strerror(err));
  }
}

MailslotReceiver::~MailslotReceiver() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
}

std::optional<std::vector<std::uint8_t>> MailslotReceiver::Receive(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  int r;
  do {
    // A signal restarts poll with the full timeoutMs again.
    r = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) return std::nullopt;
  std::vector<std::uint8_t> buf(kMaxMessage);
  // MSG_DONTWAIT keeps recv from blocking if the datagram poll saw is already gone; that case
  // returns nullopt like a time-out.
  const ssize_t k = ::recv(fd_, buf.data(), buf.size(), MSG_DONTWAIT);
  if (k < 0) return std::nullopt;
  // A zero-length datagram gives an empty vector, not nullopt.
  buf.resize(static_cast<std::size_t>(k));
  return buf;
}

}  // namespace platform
