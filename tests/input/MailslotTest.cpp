// Mailslots as Unix datagram sockets under the runtime folder.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "tests/input/ReaderRig.h"

namespace input::testing {
namespace {

// No receiver has created the socket, so there is nothing to open and nullptr comes back.
TEST(MailslotTest, MissingMailslotDoesNotOpen) {
  TempRoots roots;
  platform::RuntimeMailslots slots;
  EXPECT_EQ(slots.OpenExisting("MAMEKEY"), nullptr);
}

// The receiver creates the socket under base/run/mailslots. Every Write returns the bytes sent,
// Receive hands back one whole datagram at a time in order, and Receive(0) with nothing queued
// gives nullopt.
TEST(MailslotTest, EachWriteIsOneWholeMessage) {
  TempRoots roots;
  platform::MailslotReceiver owner{std::string("MAMEDLG")};
  EXPECT_EQ(owner.Path(), roots.base() / "run" / "mailslots" / "MAMEDLG");
  platform::RuntimeMailslots slots;
  auto slot = slots.OpenExisting("MAMEDLG");
  ASSERT_NE(slot, nullptr);
  const Bytes big(448, 0x5A);
  EXPECT_EQ(slot->Write(Bytes{1, 2, 3, 4}), 4u);
  EXPECT_EQ(slot->Write(big), big.size());
  EXPECT_EQ(owner.Receive(1000), Bytes({1, 2, 3, 4}));
  EXPECT_EQ(owner.Receive(1000), big);
  EXPECT_EQ(owner.Receive(0), std::nullopt);
}

TEST(MailslotTest, WriteToAVanishedOwnerWritesNothing) {
  TempRoots roots;
  auto owner = std::make_unique<platform::MailslotReceiver>(std::string("MAMEKEY"));
  platform::RuntimeMailslots slots;
  auto slot = slots.OpenExisting("MAMEKEY");
  ASSERT_NE(slot, nullptr);
  // Removes the receiver while the writer still holds its handle; the write then sends 0 bytes
  // instead of failing loudly.
  owner.reset();
  EXPECT_EQ(slot->Write(Bytes{1, 0, 0, 0}), 0u);
}

TEST(MailslotTest, FullMailslotLosesTheMessageWithoutWaiting) {
  TempRoots roots;
  platform::MailslotReceiver owner{std::string("MAMEKEY")};
  platform::RuntimeMailslots slots;
  auto slot = slots.OpenExisting("MAMEKEY");
  ASSERT_NE(slot, nullptr);
  std::size_t lost = 0;
  // Writes until one is lost, stopping at the first loss, so a full queue must drop the message
  // rather than block the writer.
  for (int i = 0; i < 10000 && lost == 0; ++i) lost += slot->Write(Bytes{1, 0, 0, 0}) == 0;
  EXPECT_EQ(lost, 1u);
}

TEST(MailslotTest, StaleSocketOfADeadOwnerIsReplacedButALiveOneIsNot) {
  TempRoots roots;
  const auto path = platform::MailslotPath("MAMEINP");
  {
    // An owner that died without removing its socket.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  platform::MailslotReceiver owner{std::string("MAMEINP")};
  // While the first receiver is alive, a second one on the same name throws instead of taking the
  // path over.
  EXPECT_THROW(platform::MailslotReceiver{std::string("MAMEINP")}, std::runtime_error);
  auto slot = platform::RuntimeMailslots().OpenExisting("MAMEINP");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->Write(Bytes{9}), 1u);
  EXPECT_EQ(owner.Receive(1000), Bytes({9}));
}

TEST(MailslotTest, OverlongRuntimePathIsAClearError) {
  TempRoots roots;
  // A 100-character folder name makes the socket path too long for sun_path; the error message
  // must carry that path.
  platform::SetRoots({roots.root(), roots.base() / std::string(100, 'r')});
  try {
    platform::RuntimeMailslots().OpenExisting("MAMEKEY");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(std::string(100, 'r')), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace input::testing
