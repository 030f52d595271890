// The termios port on a pseudo-terminal: where a port name leads, the line settings, and how
// received bytes are announced.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "tests/input/ReaderRig.h"

namespace input::testing {
namespace {

struct ResolveCase {
  const char* name;
  const char* link;      // made under dosdevices first, pointing nowhere in particular
  std::string expected;  // "@" stands for the dosdevices folder
};

// Each case runs against a fresh dosdevices folder. The expectations are that names match in any
// case, that an existing link wins even when it dangles, that COM2 falls back to /dev/ttyS1 and
// COM1 to /dev/ttyS0, and that a path or an unparsable name such as "COMX" or "COM" comes back
// unchanged.
TEST(SerialPortTest, PortNamesLeadToTheirDevices) {
  const ResolveCase cases[] = {
      {"COM2", "com2", "@/com2"},
      {"com2", "com2", "@/com2"},
      {"COM2", nullptr, "/dev/ttyS1"},
      {"COM1", nullptr, "/dev/ttyS0"},
      {"COM4", "com4", "@/com4"},  // a dangling link is still the port
      {"/dev/ttyUSB0", nullptr, "/dev/ttyUSB0"},
      {"COMX", nullptr, "COMX"},
      {"COM", nullptr, "COM"},
  };
  for (const auto& c : cases) {
    // A new TempRoots for each case, so a link made for one case is gone before the next case
    // resolves.
    TempRoots roots;
    const auto dos = roots.root() / "dosdevices";
    if (c.link != nullptr) {
      std::filesystem::create_directories(dos);
      std::filesystem::create_symlink("/nonexistent/tty", dos / c.link);
    }
    std::string expected = c.expected;
    // For example, "@/com2" becomes the case's own dosdevices path followed by "/com2".
    if (expected.starts_with("@")) expected = dos.string() + expected.substr(1);
    EXPECT_EQ(platform::ResolveSerialDevice(roots.root(), c.name).string(), expected) << c.name;
  }
}

TEST(SerialPortTest, OpenAppliesTheLineSettings) {
  TempRoots roots;
  platform::Pty pty;
  pty.LinkAs(roots.com2());
  platform::TermiosSerialPort port(roots.root());
  port.Open("COM2");  // DTR and RTS requests on a pty are refused; that is no failure

  // Termios settings belong to the terminal rather than to the descriptor, so a second open of the
  // slave by name sees what the port applied.
  const int fd = ::open(pty.SlaveName().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios tio{};
  ASSERT_EQ(::tcgetattr(fd, &tio), 0);
  ::close(fd);
  EXPECT_EQ(::cfgetispeed(&tio), B19200);
  EXPECT_EQ(::cfgetospeed(&tio), B19200);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u) << "no parity bit, 1 stop, no CTS";
  EXPECT_NE(tio.c_cflag & CREAD, 0u);
  EXPECT_NE(tio.c_iflag & INPCK, 0u) << "parity check on";
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY), 0u) << "no XON/XOFF";
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw";
  // VMIN and VTIME of zero make a read return at once with whatever is waiting, which
  // ReadTakesOnlyWhatIsWaiting relies on.
  EXPECT_EQ(tio.c_cc[VMIN], 0);
  EXPECT_EQ(tio.c_cc[VTIME], 0);
}

// A port on a fresh pty whose handler records what it is told.
class PortEvents : public ::testing::Test {
 protected:
  void SetUp() override { pty.LinkAs(roots.com2()); }
  // With readAll, the handler reads exactly the announced count and appends it to received.
  // Without it, the bytes stay unread, so repeated announcements of the same bytes can be
  // observed.
  void Open(bool readAll) {
    // Runs on the port's thread, so everything it touches is guarded by mutex; the test thread
    // reads the same vectors under that lock.
    port.SetReceiveHandler([this, readAll](int n) {
      std::lock_guard lock(mutex);
      announced.push_back(n);
      threads.push_back(std::this_thread::get_id());
      if (readAll) {
        Bytes buf(static_cast<std::size_t>(n));
        buf.resize(port.Read(buf));
        received.insert(received.end(), buf.begin(), buf.end());
      }
    });
    port.SetErrorHandler([this](const std::string& m) {
      std::lock_guard lock(mutex);
      errors.push_back(m);
    });
    port.Open("COM2");
  }
  std::vector<int> Announced() {
    std::lock_guard lock(mutex);
    return announced;
  }

  TempRoots roots;
  platform::Pty pty;
  platform::TermiosSerialPort port{roots.root()};
  std::mutex mutex;
  std::vector<int> announced;
  std::vector<std::thread::id> threads;
  Bytes received;
  std::vector<std::string> errors;
};

TEST_F(PortEvents, HandlerRunsOnThePortsThreadAndReadsInOrder) {
  Open(true);
  Bytes sent;
  // The cast wraps i * 7 into a byte (i = 37 gives 259, which becomes 3), so 2000 bytes repeat
  // every value and any reordering or loss shows as a mismatch.
  for (int i = 0; i < 2000; ++i) sent.push_back(static_cast<std::uint8_t>(i * 7));
  ASSERT_EQ(pty.Write(sent), sent.size());
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return received.size() >= sent.size();
  }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(received, sent);
  // Every recorded handler call must have come from a thread other than the test's own.
  for (const auto& id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(PortEvents, ReadTakesOnlyWhatIsWaiting) {
  Open(false);
  ASSERT_EQ(pty.Write(Bytes{1, 2, 3}), 3u);
  ASSERT_TRUE(WaitUntil([&] { return port.BytesWaiting() == 3; }));
  Bytes buf(100);
  EXPECT_EQ(port.Read(buf), 3u);  // returns at once, not waiting for 100
  EXPECT_EQ(port.Read(buf), 0u);
}

// The three bytes are never read, so the second announcement counts them with the new one as 4.
// RequestNotify then announces the same 4 again, giving {3, 4, 4}.
TEST_F(PortEvents, UnreadBytesAreAnnouncedAgainOnlyWhenMoreArriveOrOnRequest) {
  Open(false);
  ASSERT_EQ(pty.Write(Bytes{0x10, 0x11, 0x12}), 3u);
  ASSERT_TRUE(WaitUntil([&] { return Announced().size() == 1; }));
  // Leaves time for a spurious repeat announcement to appear before the count is checked.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(Announced(), (std::vector<int>{3}));  // no repeated announcement of the same bytes

  ASSERT_EQ(pty.Write(Bytes{0x13}), 1u);
  ASSERT_TRUE(WaitUntil([&] { return Announced().size() == 2; }));
  port.RequestNotify();
  ASSERT_TRUE(WaitUntil([&] { return Announced().size() == 3; }));
  EXPECT_EQ(Announced(), (std::vector<int>{3, 4, 4}));
}

// Six bytes are written and then two more inside the first handler call, so all 8 arrive only if
// the port looks again after the handler returns.
TEST_F(PortEvents, BytesArrivingAsTheHandlerFinishesAreAnnounced) {
  bool first = true;
  port.SetReceiveHandler([&](int n) {
    Bytes buf(static_cast<std::size_t>(n));
    buf.resize(port.Read(buf));
    std::lock_guard lock(mutex);
    received.insert(received.end(), buf.begin(), buf.end());
    if (first) {
      // More bytes land after the handler's last look, before it returns.
      first = false;
      EXPECT_EQ(pty.Write(Bytes{7, 8}), 2u);
      // Ensures the two bytes are visible to the port before the handler returns, placing them in
      // that gap.
      EXPECT_TRUE(WaitUntil([&] { return port.BytesWaiting() == 2; }));
    }
  });
  port.Open("COM2");
  ASSERT_EQ(pty.Write(Bytes{1, 2, 3, 4, 5, 6}), 6u);
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return received.size() == 8;
  }));
}

TEST_F(PortEvents, ClosedPortAnnouncesNothing) {
  Open(true);
  port.Close();
  // A second Close on a closed port must be harmless.
  port.Close();
  ASSERT_EQ(pty.Write(Bytes{1}), 1u);
  std::this_thread::sleep_for(30ms);
  EXPECT_TRUE(Announced().empty());
}

// A throwing handler must pass its message to the error handler once and stop the events, so the
// second byte adds no second error.
TEST_F(PortEvents, HandlerFailureEndsTheEventsWithItsText) {
  port.SetReceiveHandler([](int) { throw platform::SerialError("Operation failed: 5"); });
  port.SetErrorHandler([this](const std::string& m) {
    std::lock_guard lock(mutex);
    errors.push_back(m);
  });
  port.Open("COM2");
  ASSERT_EQ(pty.Write(Bytes{1}), 1u);
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return !errors.empty();
  }));
  ASSERT_EQ(pty.Write(Bytes{2}), 1u);
  std::this_thread::sleep_for(30ms);
  std::lock_guard lock(mutex);
  EXPECT_EQ(errors, (std::vector<std::string>{"Operation failed: 5"}));
}

TEST_F(PortEvents, WriteReachesTheOtherEnd) {
  Open(true);
  const Bytes frame = Frame(0xFFFFFFFE);
  port.Write(frame);
  Bytes got;
  // A pty read may return part of the frame, so the bytes are gathered until the full length has
  // arrived.
  ASSERT_TRUE(WaitUntil([&] {
    Bytes buf(64);
    buf.resize(pty.Read(buf));
    got.insert(got.end(), buf.begin(), buf.end());
    return got.size() >= frame.size();
  }));
  EXPECT_EQ(got, frame);
}

// LinkAs replaces an existing link with one to the slave, and destroying the Pty restores the old
// target.
TEST(PtyTest, LinkPutsBackTheLinkItReplaced) {
  TempRoots roots;
  std::filesystem::create_directories(roots.com2().parent_path());
  std::filesystem::create_symlink("/dev/ttyS1", roots.com2());
  {
    platform::Pty pty;
    pty.LinkAs(roots.com2());
    EXPECT_EQ(std::filesystem::read_symlink(roots.com2()).string(), pty.SlaveName());
  }
  EXPECT_EQ(std::filesystem::read_symlink(roots.com2()).string(), "/dev/ttyS1");
}

// When com2 is a directory, LinkAs throws and leaves the directory in place.
TEST(PtyTest, DoesNotReplaceSomethingThatIsNotALink) {
  TempRoots roots;
  std::filesystem::create_directories(roots.com2());
  platform::Pty pty;
  EXPECT_THROW(pty.LinkAs(roots.com2()), std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_directory(roots.com2()));
}

}  // namespace
}  // namespace input::testing
