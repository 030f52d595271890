// Window endpoints: one Unix datagram socket per top-level window class that other processes
// post to. The receiver asks the kernel for each sender's credentials, so a datagram from a
// process of another user is dropped, whatever it says; so is any datagram that is not exactly
// one message long.

#include "platform/WindowEndpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/Paths.h"

namespace platform {

namespace {

// Wire layout of a posted message, little-endian.
constexpr std::size_t kMessageSize = 12;
constexpr std::size_t kMsgOffset = 0;
constexpr std::size_t kWParamOffset = 4;
constexpr std::size_t kLParamOffset = 8;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::uint32_t GetLe32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutLe32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

sockaddr_un Address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // SocketPath has checked the length.
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// A datagram socket connected to path; -1 with errno when nobody is bound there.
int ConnectTo(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_un addr = Address(path);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

bool IsSocket(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

WindowEndpoint::WindowEndpoint(const std::string& className, MessagePoster& poster, Hwnd hwnd)
    : poster_(poster), hwnd_(hwnd), path_(SocketPath("windows", Lower(className)).string()) {
  if (IsSocket(path_)) {
    const int probe = ConnectTo(path_);
    if (probe >= 0) {
      ::close(probe);
      throw std::runtime_error("The window class " + className +
                               " is already open in another process (" + path_ + ")");
    }
    // Left behind by an owner that has died.
    ::unlink(path_.c_str());
  }
  const int on = 1;
  const sockaddr_un addr = Address(path_);
  if (::pipe2(wake_, O_CLOEXEC) != 0 ||
      (fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) < 0 ||
      ::setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
      ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    const std::string why = std::strerror(errno);
    for (int fd : {fd_, wake_[0], wake_[1]}) {
      if (fd >= 0) ::close(fd);
    }
    throw std::runtime_error("Unable to open the window endpoint " + path_ + ": " + why);
  }
  thread_ = std::thread([this] { ThreadBody(); });
  pthread_setname_np(thread_.native_handle(), "lx-window");
}

WindowEndpoint::~WindowEndpoint() {
  const char stop = 1;
  while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  ::close(wake_[0]);
  ::close(wake_[1]);
  ::close(fd_);
  ::unlink(path_.c_str());
}

void WindowEndpoint::ThreadBody() {
  const uid_t self = ::getuid();
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;

    // One byte more than a message, so that a longer datagram shows as longer.
    unsigned char data[kMessageSize + 1];
    iovec iov{data, sizeof data};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd_, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (n < 0) continue;  // EAGAIN/EINTR: poll again
    if (static_cast<std::size_t>(n) != kMessageSize || (msg.msg_flags & MSG_TRUNC) != 0) continue;

    bool ours = false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
          c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
        ucred cred{};
        std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
        ours = cred.uid == self;
      }
    }
    if (!ours) continue;  // another user's process has no say over our windows

    poster_.PostMessage(hwnd_, GetLe32(data + kMsgOffset), GetLe32(data + kWParamOffset),
                        static_cast<std::int32_t>(GetLe32(data + kLParamOffset)));
  }
}

std::optional<RemoteWindow> FindWindow(const std::string& className) {
  const std::string path = SocketPath("windows", Lower(className)).string();
  if (!IsSocket(path)) return std::nullopt;
  const int fd = ConnectTo(path);
  if (fd < 0) return std::nullopt;  // ECONNREFUSED: a socket file nobody is bound to
  ::close(fd);
  return RemoteWindow{path};
}

bool PostMessage(const RemoteWindow& w, std::uint32_t msg, std::uint32_t wParam,
                 std::int32_t lParam) {
  unsigned char data[kMessageSize];
  PutLe32(data + kMsgOffset, msg);
  PutLe32(data + kWParamOffset, wParam);
  PutLe32(data + kLParamOffset, static_cast<std::uint32_t>(lParam));
  const int fd = ConnectTo(w.path);
  if (fd < 0) return false;
  ssize_t n = ::send(fd, data, sizeof data, MSG_DONTWAIT | MSG_NOSIGNAL);
  if (n < 0 && errno == EAGAIN) {
    // The receiver's queue is full for a moment: give it a short while, never long.
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 100) > 0) n = ::send(fd, data, sizeof data, MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  ::close(fd);
  return n == static_cast<ssize_t>(sizeof data);
}

}  // namespace platform
