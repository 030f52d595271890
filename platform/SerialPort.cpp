// termios serial port with a poll() event thread. See SerialPort.h.

#include "platform/SerialPort.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kWakeQuit = 'q';
constexpr char kWakeNotify = 'n';
// While bytes a handler left unread are waiting, POLLIN stays raised; the event thread then
// looks for newly arrived bytes at this period instead, so a paused reader costs no busy loop.
constexpr int kUnreadPollMs = 10;

std::string WithCode(const char* text, int code) {
  return text + std::to_string(code);
}

// Errors of the modem-line requests that only mean the device has no modem lines (a
// pseudo-terminal): the settings still apply.
bool NoModemLines(int err) {
  return err == ENOTTY || err == EINVAL;
}

}  // namespace

std::filesystem::path ResolveSerialDevice(const std::filesystem::path& root,
                                          const std::string& name) {
  if (name.size() > 3 && std::tolower(static_cast<unsigned char>(name[0])) == 'c' &&
      std::tolower(static_cast<unsigned char>(name[1])) == 'o' &&
      std::tolower(static_cast<unsigned char>(name[2])) == 'm' &&
      std::all_of(name.begin() + 3, name.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
      name.size() <= 6) {
    const int number = std::stoi(name.substr(3));
    const auto link = root / "dosdevices" / ("com" + std::to_string(number));
    std::error_code ec;
    // A dangling link still names the port: opening it then fails with a clear code.
    if (std::filesystem::symlink_status(link, ec).type() != std::filesystem::file_type::not_found &&
        !ec) {
      return link;
    }
    if (number >= 1) return "/dev/ttyS" + std::to_string(number - 1);
  }
  return name;
}

TermiosSerialPort::TermiosSerialPort(std::filesystem::path root) : root_(std::move(root)) {}

TermiosSerialPort::~TermiosSerialPort() {
  Close();
}

void TermiosSerialPort::Open(const std::string& name) {
  if (fd_ >= 0) return;
  const auto device = ResolveSerialDevice(root_, name);
  // O_NONBLOCK only for the open itself: a real tty would otherwise wait for carrier.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw SerialError(WithCode("Unable to open com port: ", errno));

  auto fail_state = [fd](int err) {
    ::close(fd);
    throw SerialError(WithCode("Unable to set com state: ", err));
  };

  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) fail_state(errno);
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, B19200);
  ::cfsetospeed(&tio, B19200);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_iflag |= INPCK;
  // A read returns at once with whatever is waiting.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) fail_state(errno);

  int dtr = TIOCM_DTR;
  if (::ioctl(fd, TIOCMBIS, &dtr) != 0 && !NoModemLines(errno)) fail_state(errno);
  int rts = TIOCM_RTS;
  if (::ioctl(fd, TIOCMBIC, &rts) != 0 && !NoModemLines(errno)) fail_state(errno);

  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) fail_state(errno);

  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    throw SerialError(WithCode("Unable to open com port: ", err));
  }
  fd_ = fd;
  thread_ = std::thread([this] { EventThread(); });
}

void TermiosSerialPort::Close() {
  if (thread_.joinable()) {
    Wake(kWakeQuit);
    thread_.join();
  }
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int TermiosSerialPort::BytesWaiting() {
  int n = 0;
  if (::ioctl(fd_, FIONREAD, &n) != 0)
    throw SerialError(WithCode("Unable to read com status: ", errno));
  return n;
}

std::size_t TermiosSerialPort::Read(std::span<std::uint8_t> buffer) {
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t k = ::read(fd_, buffer.data() + got, buffer.size() - got);
    if (k > 0) {
      got += static_cast<std::size_t>(k);
      read_total_ += static_cast<std::uint64_t>(k);
    } else if (k == 0) {
      break;  // nothing more waiting
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN) {
      break;
    } else if (errno == ECANCELED) {
      throw SerialError(WithCode("Operation aborted: ", errno));
    } else {
      throw SerialError(WithCode("Operation failed: ", errno));
    }
  }
  return got;
}

void TermiosSerialPort::Write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t k = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (k > 0) {
      done += static_cast<std::size_t>(k);
    } else if (k < 0 && errno == EINTR) {
      continue;
    } else if (k < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      throw SerialError(WithCode("Operation failed: ", k < 0 ? errno : EIO));
    }
  }
}

void TermiosSerialPort::RequestNotify() {
  Wake(kWakeNotify);
}

void TermiosSerialPort::Wake(char why) {
  if (wake_[1] >= 0) {
    // A full pipe already holds a wake-up, which is all the event thread needs.
    [[maybe_unused]] const ssize_t k = ::write(wake_[1], &why, 1);
  }
}

void TermiosSerialPort::ReportError(const std::string& message) {
  if (on_error_) {
    on_error_(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void TermiosSerialPort::EventThread() {
  bool armed = true;  // POLLIN announces bytes; false while a handler left bytes unread
  int unread = 0;     // bytes left unread by the last handler
  try {
    for (;;) {
      pollfd p[2] = {{fd_, static_cast<short>(armed ? POLLIN : 0), 0}, {wake_[0], POLLIN, 0}};
      const int r = ::poll(p, 2, armed ? -1 : kUnreadPollMs);
      if (r < 0) {
        if (errno == EINTR) continue;
        throw SerialError(WithCode("Unable to read com status: ", errno));
      }
      bool notify = false;
      if (p[1].revents & POLLIN) {
        char buf[32];
        ssize_t k;
        while ((k = ::read(wake_[0], buf, sizeof buf)) > 0) {
          for (ssize_t i = 0; i < k; ++i) {
            if (buf[i] == kWakeQuit) return;
            if (buf[i] == kWakeNotify) notify = true;
          }
        }
      }
      if (p[0].revents & POLLNVAL)
        throw SerialError(WithCode("Unable to read com status: ", EBADF));
      const bool hangup = (p[0].revents & (POLLHUP | POLLERR)) != 0;

      int waiting = BytesWaiting();
      const bool arrived = armed ? (p[0].revents & POLLIN) != 0 : waiting > unread;
      bool progress = false;
      if ((arrived || notify) && waiting > 0 && on_receive_) {
        const std::uint64_t before = read_total_.load();
        on_receive_(waiting);
        progress = read_total_.load() != before;
        waiting = BytesWaiting();
      }
      // Bytes still waiting after a handler that read are new ones: POLLIN announces them
      // at once. Bytes a handler chose to leave are announced again only when more arrive.
      armed = waiting == 0 || progress;
      unread = waiting;

      if (hangup && !progress) {
        // The device has gone. Usually the status query above has failed already; otherwise
        // the bytes it delivered were read and what is left is a failed read.
        int err = EIO;
        if (waiting == 0) {
          std::uint8_t b;
          if (::read(fd_, &b, 1) < 0) err = errno;
        }
        throw SerialError(WithCode("Operation failed: ", err));
      }
    }
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

}  // namespace platform
