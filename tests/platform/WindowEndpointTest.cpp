#include "platform/WindowEndpoint.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/EventLoop.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::TempRoots;

constexpr std::uint32_t kMarker = WM_USER + 99;

class Recorder final : public MessageTarget {
 public:
  void WndProc(const Message& m) override { received.push_back(m); }
  std::vector<Message> received;
};

// A datagram socket of our own, connected to path (raw bytes, any length).
class RawSender final {
 public:
  explicit RawSender(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawSender() { ::close(fd_); }
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  bool Send(const std::vector<unsigned char>& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class WindowEndpointTest : public ::testing::Test {
 protected:
  // Runs the loop until the marker message (sent last) has arrived; datagrams are handled in
  // the order sent, so everything before it has been dealt with by then.
  std::vector<Message> ReceivedUpToMarker() {
    loop_.RunModal(
        [&] { return window_.received.empty() || window_.received.back().msg != kMarker; });
    std::vector<Message> got = window_.received;
    got.pop_back();
    window_.received.clear();
    return got;
  }
  bool SendMarker() {
    const auto w = FindWindow("TDbgFrm");
    return w && PostMessage(*w, kMarker, 0, 0);
  }

  TempRoots roots_;
  VirtualClock clock_;
  EventLoop loop_{clock_, EventLoop::Time::Virtual};
  Recorder window_;
  Hwnd hwnd_ = loop_.Register(&window_);
};

TEST_F(WindowEndpointTest, TwelveByteDatagramsArriveAsPostedMessages) {
  WindowEndpoint endpoint("TDbgFrm", loop_, hwnd_);
  EXPECT_TRUE(fs::exists(roots_.runtime() / "windows/tdbgfrm"));
  // The wire format, byte by byte: message 0x590, wParam 0xDEADBEEF, lParam -2.
  RawSender raw((roots_.runtime() / "windows/tdbgfrm").string());
  ASSERT_TRUE(raw.connected());
  ASSERT_TRUE(raw.Send({0x90, 0x05, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xFF, 0xFF, 0xFF}));
  // Found without regard to case, as window classes are.
  const auto w = FindWindow("tdbgFRM");
  ASSERT_TRUE(w.has_value());
  ASSERT_TRUE(PostMessage(*w, 0x464, 7, 2147483647));
  ASSERT_TRUE(SendMarker());
  const auto got = ReceivedUpToMarker();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].hwnd, hwnd_);
  EXPECT_EQ(got[0].msg, 0x590u);
  EXPECT_EQ(got[0].wParam, 0xDEADBEEFu);
  EXPECT_EQ(got[0].lParam, -2);
  EXPECT_EQ(got[1].msg, 0x464u);
  EXPECT_EQ(got[1].wParam, 7u);
  EXPECT_EQ(got[1].lParam, 2147483647);
}

TEST_F(WindowEndpointTest, DatagramsOfAnyOtherLengthAreDropped) {
  WindowEndpoint endpoint("TDbgFrm", loop_, hwnd_);
  RawSender raw((roots_.runtime() / "windows/tdbgfrm").string());
  ASSERT_TRUE(raw.connected());
  for (std::size_t length : {0, 1, 11, 13, 24, 4096}) {
    ASSERT_TRUE(raw.Send(std::vector<unsigned char>(length, 0x01))) << length;
  }
  ASSERT_TRUE(SendMarker());
  EXPECT_TRUE(ReceivedUpToMarker().empty());
}

TEST_F(WindowEndpointTest, DatagramsFromAnotherUserAreDropped) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to send as another user";
  WindowEndpoint endpoint("TDbgFrm", loop_, hwnd_);
  RawSender raw((roots_.runtime() / "windows/tdbgfrm").string());
  ASSERT_TRUE(raw.connected());
  // The socket is connected while we may still reach the private folder; the datagram is sent
  // after the child has become another user, whose credentials go with it.
  const pid_t child = ::fork();
  if (child == 0) {
    const unsigned char quit[12] = {0x12};
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(::send(raw.fd(), quit, sizeof quit, 0) == 12 ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(SendMarker());
  EXPECT_TRUE(ReceivedUpToMarker().empty());
  EXPECT_FALSE(loop_.QuitPosted());
}

TEST_F(WindowEndpointTest, FindWindowNeedsAnOwnerBoundToTheSocket) {
  EXPECT_FALSE(FindWindow("TNoSuchClass").has_value());

  // A socket file left by an owner that died: not found, and a new owner replaces it.
  const std::string path = (RuntimeFolder("windows") / "tdbgfrm").string();
  {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  ASSERT_TRUE(fs::exists(path));
  EXPECT_FALSE(FindWindow("TDbgFrm").has_value());

  std::optional<RemoteWindow> before;
  {
    WindowEndpoint endpoint("TDbgFrm", loop_, hwnd_);
    before = FindWindow("TDbgFrm");
    ASSERT_TRUE(before.has_value());
    // A second owner while the first lives is refused.
    EXPECT_THROW(WindowEndpoint("TDBGFRM", loop_, hwnd_), std::runtime_error);
    ASSERT_TRUE(SendMarker());
    EXPECT_TRUE(ReceivedUpToMarker().empty());
  }
  // The owner has gone and taken its socket with it.
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(FindWindow("TDbgFrm").has_value());
  EXPECT_FALSE(PostMessage(*before, WM_USER, 0, 0));
}

// Runs the built ludrix-post with args; returns its exit status.
int RunPost(const std::vector<std::string>& args) {
  const std::string tool = std::string(LUDRIX_BUILD_DIR) + "/bin/ludrix-post";
  std::vector<char*> argv{const_cast<char*>(tool.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct PostCase {
  std::vector<std::string> args;
  int status;
  std::uint32_t msg, wParam;
  std::int32_t lParam;
};

TEST_F(WindowEndpointTest, LudrixPostFromTheCommandLine) {
  WindowEndpoint endpoint("TDbgFrm", loop_, hwnd_);
  const PostCase cases[] = {
      {{"TDbgFrm", "1424", "0", "5"}, 0, 0x590, 0, 5},
      {{"tdbgfrm", "0x5F4", "0XFFFFFFFF", "-1000"}, 0, 0x5F4, 0xFFFFFFFF, -1000},
      {{"TDbgFrm", "0x464", "1", "0xFFFFFFFE"}, 0, 0x464, 1, -2},
      {{"TDbgFrm", "7", "8", "-2147483648"}, 0, 7, 8, INT32_MIN},
      {{"TNoSuchClass", "1", "2", "3"}, 1, 0, 0, 0},
      {{"TDbgFrm", "1", "2"}, 2, 0, 0, 0},
      {{"TDbgFrm", "1", "2", "3", "4"}, 2, 0, 0, 0},
      {{"TDbgFrm", "x1", "2", "3"}, 2, 0, 0, 0},
      {{"TDbgFrm", "1", "-2", "3"}, 2, 0, 0, 0},
      {{"TDbgFrm", "0x100000000", "2", "3"}, 2, 0, 0, 0},
      {{"TDbgFrm", "1", "2", "2147483648"}, 2, 0, 0, 0},
      {{"TDbgFrm", "1", "2", "0x"}, 2, 0, 0, 0},
      {{"TDbgFrm", "12abc", "2", "3"}, 2, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ASSERT_EQ(RunPost(c.args), c.status);
    ASSERT_TRUE(SendMarker());
    const auto got = ReceivedUpToMarker();
    if (c.status != 0) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, c.msg);
    EXPECT_EQ(got[0].wParam, c.wParam);
    EXPECT_EQ(got[0].lParam, c.lParam);
  }
  // The updater's road: a quit posted from outside ends the loop with its code.
  ASSERT_EQ(RunPost({"TDbgFrm", "0x12", "4", "0"}), 0);
  EXPECT_EQ(loop_.Run(), 4);
}

}  // namespace
}  // namespace platform
