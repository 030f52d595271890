// The control-panel reader end to end on a real pseudo-terminal: bytes in on the line, posted
// messages and key-mask datagrams out.

#include <cstdio>
#include <optional>
#include <sstream>

#include "input/InputCodes.h"
#include "input/KeyMask.h"
#include "tests/input/ReaderRig.h"

namespace input::testing {
namespace {

// "02 FE FF FF FF 03" -> bytes.
Bytes B(const char* hex) {
  Bytes out;
  std::istringstream in(hex);
  std::string word;
  while (in >> word) out.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
  return out;
}

Posted IE(std::uint32_t code, std::int32_t lParam) {
  return {kMainWindow, WM_INPUTEVENT, code, lParam};
}
Posted GK(std::int32_t code) {
  return {kMainWindow, WM_GAMEKEY, kGameKeyInGame, code};
}

// An STX and an ETX: leaves the frame state as at the start, and proves the port is open.
const Bytes kSync = B("02 03");

// Starts the reader and waits until its thread has opened the port (and so has reset its
// fields), so the test's own field values stick.
void StartOpen(ReaderRig& rig) {
  rig.Start();
  rig.Send(kSync);
  rig.Settle();
}

struct DecodeCase {
  const char* name;
  Bytes in;
  std::vector<Posted> posted;
  std::vector<std::uint32_t> keyMasks = {};
  bool gameRunning = false;
  std::int32_t forwardStage = 0;
  std::int32_t escapeNext = 0;
  std::optional<std::int32_t> escapeNextAfter = std::nullopt;
  std::optional<std::uint32_t> lastMaskAfter = std::nullopt;
  // IdleTicks and GameIdleTicks are set to 9 first; true: an ordinary report zeroed them.
  std::optional<bool> idleReset = std::nullopt;
};

std::ostream& operator<<(std::ostream& os, const DecodeCase& c) {
  return os << c.name;
}

const Bytes kReleased = B("02 FF FF FF FF 03");
const Bytes kCoin1 = B("02 FE FF FF FF 03");
const Bytes kCoin2 = B("02 FF EF FF FF 03");
const Bytes kP1Up = B("02 FB FF FF FF 03");
const Bytes kTest = B("02 FF F7 FF FF 03");

const DecodeCase kDecodeCases[] = {
    {.name = "NothingPressed", .in = kReleased, .posted = {}, .lastMaskAfter = 0x8FFFFFFC},
    {.name = "Coin1HeldReportsOnce",
     .in = Repeat(kCoin1, 5),
     .posted = {IE(kcCoin1, 0)},
     .idleReset = false},
    {.name = "Coin1ReleasedThenPressedAgain",
     .in = Concat({kCoin1, kCoin1, kReleased, kCoin1}),
     .posted = {IE(kcCoin1, 0), IE(kcCoin1, 0)}},
    {.name = "Coin2HeldReportsOnce",
     .in = Concat({kCoin2, kCoin2, kCoin2, kReleased, kCoin2}),
     .posted = {IE(kcCoin2, 0), IE(kcCoin2, 0)}},
    {.name = "CoinLatchesAreSeparate",
     .in = Concat({kCoin1, B("02 FE EF FF FF 03"), kCoin1, B("02 FE EF FF FF 03")}),
     .posted = {IE(kcCoin1, 0), IE(kcCoin2, 0), IE(kcCoin2, 0)}},
    {.name = "P1UpInGameForwardedOnChangeOnly",
     .in = Concat({kReleased, kReleased, kP1Up, kP1Up, kP1Up}),
     .posted = {GK(kcP1Up), IE(kcP1Up, 50), GK(kcP1Up), IE(kcP1Up, 50), GK(kcP1Up), IE(kcP1Up, 50)},
     // The first frame differs from the LastMask of 0 the reader starts with.
     .keyMasks = {0x0, 0x4},
     .gameRunning = true,
     .forwardStage = 2,
     .idleReset = true},
    {.name = "NotForwardedBeforeStage2",
     .in = kP1Up,
     .posted = {GK(kcP1Up), IE(kcP1Up, 50)},
     .gameRunning = true,
     .forwardStage = 1,
     .lastMaskAfter = 0x8FFFFFF8},
    {.name = "NotWrittenWithoutGame",
     .in = kP1Up,
     .posted = {GK(kcP1Up), IE(kcP1Up, 50)},
     .forwardStage = 2,
     .lastMaskAfter = 0x8FFFFFF8},
    {.name = "StartEndsDecodingNoGame",
     .in = B("02 FD FD FF FF 03"),
     .posted = {IE(kcStart1, 50)},
     .forwardStage = 2,
     .lastMaskAfter = 0,
     .idleReset = false},
    {.name = "StartEndsDecodingInGameNothingForwarded",
     .in = B("02 FD FD FF FF 03"),
     .posted = {GK(kcStart1)},
     .gameRunning = true,
     .forwardStage = 2,
     .lastMaskAfter = 0},
    {.name = "BitsBeforeStartStillReported",
     // coin 1, start 1 and player 1 up: the coin comes first, the direction never.
     .in = B("02 F8 FF FF FF 03"),
     .posted = {IE(kcCoin1, 0), IE(kcStart1, 50)}},
    {.name = "Coin2ThenStart2",
     .in = B("02 FF CF FF FF 03"),
     .posted = {IE(kcCoin2, 0), IE(kcStart2, 50)}},
    {.name = "Start2InGame",
     .in = B("02 FF DF FF FF 03"),
     .posted = {GK(kcStart2)},
     .gameRunning = true},
    {.name = "EscapeNextTurnsButtonIntoEscape",
     .in = B("02 BF FF FF FF 03"),
     .posted = {IE(kcEscape, 50), GK(kcEscape)},
     .escapeNext = 1,
     .escapeNextAfter = 0,
     .idleReset = false},
    {.name = "EscapeNextTurnsDirectionIntoEscapeOnce",
     .in = Concat({kP1Up, kP1Up}),
     .posted = {IE(kcEscape, 50), GK(kcEscape), GK(kcP1Up), IE(kcP1Up, 50)},
     .escapeNext = 1,
     .escapeNextAfter = 0},
    {.name = "EscapeNextConsumedByHeldCoin",
     .in = B("02 BE FF FF FF 03"),
     .posted = {IE(kcCoin1, 0), IE(kcP1Button1, 50)},
     .escapeNext = 1,
     .escapeNextAfter = 0},
    {.name = "EscapeNextLeavesStart",
     .in = B("02 FD FF FF FF 03"),
     .posted = {IE(kcStart1, 50)},
     .escapeNext = 1,
     .escapeNextAfter = 0},
    {.name = "EscapeNextLeavesTest",
     .in = kTest,
     .posted = {IE(kcTest, 0), IE(kcTest, 50)},
     .escapeNext = 1,
     .escapeNextAfter = 0},
    {.name = "EscapeNextWaitsForAPress",
     .in = kReleased,
     .posted = {},
     .escapeNext = 1,
     .escapeNextAfter = 1},
    {.name = "EscapeNextOnlyWhenOne",
     .in = B("02 BF FF FF FF 03"),
     .posted = {IE(kcP1Button1, 50)},
     .escapeNext = 2,
     .escapeNextAfter = 2},
    {.name = "EscapeButton",
     .in = B("02 FF FF 7F FF 03"),
     .posted = {IE(kcEscape, 50), GK(kcEscape)},
     .idleReset = false},
    {.name = "TestHeldThreeFramesNoGame",
     .in = Repeat(kTest, 3),
     .posted = {IE(kcTest, 0), IE(kcTest, 50), IE(kcTest, 0), IE(kcTest, 50), IE(kcTest, 0),
                IE(kcTest, 50)},
     .idleReset = true},
    {.name = "TestInGame",
     .in = kTest,
     .posted = {IE(kcTestInGame, 0), IE(kcTest, 50)},
     .gameRunning = true},
    {.name = "TvModeInput",
     .in = B("02 FF FF FF FB 03"),
     .posted = {IE(kcTvMode, 0)},
     .idleReset = false},
    {.name = "ThreeDataBytesDecodeWithZeroFourth",
     .in = B("02 FF FF FF 03"),
     .posted = {IE(kcTvMode, 0)},
     .lastMaskAfter = 0x00FFFFFC},
    {.name = "FourthByteArrivingLateCounts",
     // The second ETX decodes FF FF FF 7F: only bit 31, which has no input.
     .in = B("02 FF FF FF 03 7F 03"),
     .posted = {IE(kcTvMode, 0)},
     .lastMaskAfter = 0x0FFFFFFC},
    {.name = "FewerThanThreeDataBytesIgnored",
     .in = B("02 FF 03 02 03 02 FE FE 03"),
     .posted = {},
     .lastMaskAfter = 0},
    {.name = "OrdinaryKeyResetsIdle",
     .in = B("02 FF FF BF FF 03"),
     .posted = {IE(kcP2Button5, 50)},
     .idleReset = true},
    {.name = "BitOrder",
     // player 1 left (bit 4), player 1 button 3 (bit 8), player 2 up (bit 14)
     .in = B("02 EF BE FF FF 03"),
     .posted = {GK(kcP1Left), IE(kcP1Left, 50), IE(kcP1Button3, 50), IE(kcP2Up, 50)}},
    {.name = "AllOfPlayer2Forwarded",
     .in = B("02 FF 3F 80 FF 03"),
     .posted = {IE(kcP2Up, 50), IE(kcP2Down, 50), IE(kcP2Left, 50), IE(kcP2Right, 50),
                IE(kcP2Button1, 50), IE(kcP2Button2, 50), IE(kcP2Button3, 50), IE(kcP2Button4, 50),
                IE(kcP2Button5, 50)},
     .keyMasks = {0x007FC000},
     .gameRunning = true,
     .forwardStage = 2},
    {.name = "OnlyWatchedBitsCountAsChange",
     // released (differs from 0: sent), coin 1 (bit 0, not watched), bit 28 (not watched),
     // bit 24 (watched: sent, though nothing of it is forwarded)
     .in = Concat({kReleased, kCoin1, B("02 FF FF FF EF 03"), B("02 FF FF FF FE 03")}),
     .posted = {IE(kcCoin1, 0)},
     .keyMasks = {0x0, 0x0},
     .gameRunning = true,
     .forwardStage = 2,
     .lastMaskAfter = 0x8EFFFFFC},
    {.name = "DataBeforeAnyStx", .in = B("FB FF FF FF 03"), .posted = {GK(kcP1Up), IE(kcP1Up, 50)}},
    {.name = "EtxDoesNotEmptyTheFrame",
     .in = B("02 FB FF FF FF 03 FF FF 03 03"),
     .posted = {GK(kcP1Up), IE(kcP1Up, 50), GK(kcP1Up), IE(kcP1Up, 50), GK(kcP1Up),
                IE(kcP1Up, 50)}},
    {.name = "StxRestartsTheFrame",
     .in = B("02 FB FF 02 FF FF FF FF 03"),
     .posted = {},
     .lastMaskAfter = 0x8FFFFFFC},
    {.name = "EtxTooEarlyThenTheRest",
     .in = B("02 FB 03 FF FF FF 03"),
     .posted = {GK(kcP1Up), IE(kcP1Up, 50)}},
    {.name = "LongRunAfterTheFirstFour",
     .in = Concat({B("02 FB FF FF FF"), Bytes(3000, 0xFF), B("03")}),
     .posted = {GK(kcP1Up), IE(kcP1Up, 50)}},
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, PostsAndForwards) {
  const DecodeCase& c = GetParam();
  ReaderRig rig;
  platform::MailslotReceiver keySlot{std::string(kKeyMailslot)};
  StartOpen(rig);
  rig.poster().Take();
  rig.watch().GameRunning = c.gameRunning;
  rig.reader().ForwardStage = c.forwardStage;
  rig.reader().EscapeNext = c.escapeNext;
  rig.reader().IdleTicks = 9;
  rig.reader().GameIdleTicks = 9;

  rig.Send(c.in);
  rig.Settle();

  EXPECT_EQ(rig.poster().Take(), c.posted);
  EXPECT_EQ(DrainKeyMasks(keySlot), c.keyMasks);
  if (c.escapeNextAfter) {
    EXPECT_EQ(rig.reader().EscapeNext.load(), *c.escapeNextAfter);
  }
  if (c.lastMaskAfter) {
    EXPECT_EQ(rig.reader().LastMask.load(), *c.lastMaskAfter);
  }
  if (c.idleReset) {
    const std::int32_t expected = *c.idleReset ? 0 : 9;
    EXPECT_EQ(rig.reader().IdleTicks.load(), expected);
    EXPECT_EQ(rig.reader().GameIdleTicks.load(), expected);
  }
  EXPECT_TRUE(rig.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Frames, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Forwarding across field changes by the main form ---

class ForwardingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartOpen(rig);
    rig.watch().GameRunning = true;
  }
  ReaderRig rig;
  platform::MailslotReceiver keySlot{std::string(kKeyMailslot)};
};

TEST_F(ForwardingTest, ZeroLastMaskSendsTheSameMaskAgain) {
  rig.reader().ForwardStage = 2;
  rig.Send(kP1Up);
  rig.Settle();
  rig.reader().LastMask = 0;
  rig.Send(Concat({kP1Up, kP1Up}));
  rig.Settle();
  EXPECT_EQ(DrainKeyMasks(keySlot), (std::vector<std::uint32_t>{0x4, 0x4}));
}

TEST_F(ForwardingTest, ChangeSeenBeforeStage2IsNotSentLater) {
  rig.Send(kP1Up);
  rig.Settle();
  rig.reader().ForwardStage = 2;
  rig.Send(kP1Up);  // unchanged: LastMask was updated although nothing was sent
  rig.Send(kReleased);
  rig.Settle();
  EXPECT_EQ(DrainKeyMasks(keySlot), (std::vector<std::uint32_t>{0x0}));
}

// --- The key mailslot coming and going ---

TEST(KeySlotTest, MissingMailslotIsRetriedOnTheNextChange) {
  ReaderRig rig;
  StartOpen(rig);
  rig.watch().GameRunning = true;
  rig.reader().ForwardStage = 2;
  rig.Send(kP1Up);  // no emulator yet: lost without a word
  rig.Settle();
  EXPECT_TRUE(rig.Errors().empty());

  platform::MailslotReceiver keySlot{std::string(kKeyMailslot)};
  rig.Send(kP1Up);  // unchanged: nothing to send
  rig.Send(kReleased);
  rig.Send(B("02 F7 FF FF FF 03"));  // player 1 down
  rig.Settle();
  EXPECT_EQ(DrainKeyMasks(keySlot), (std::vector<std::uint32_t>{0x0, 0x8}));
}

TEST(KeySlotTest, FailedWriteReopensForTheNextChange) {
  ReaderRig rig;
  StartOpen(rig);
  rig.watch().GameRunning = true;
  rig.reader().ForwardStage = 2;
  auto first = std::make_unique<platform::MailslotReceiver>(std::string(kKeyMailslot));
  rig.Send(kP1Up);
  rig.Settle();
  EXPECT_EQ(DrainKeyMasks(*first), (std::vector<std::uint32_t>{0x4}));

  // The emulator ends and the next one binds the mailslot anew. The reader's open slot still
  // points at the old one: that write is lost, and the one after opens the new mailslot.
  first.reset();
  platform::MailslotReceiver second{std::string(kKeyMailslot)};
  rig.Send(kReleased);
  rig.Settle();
  EXPECT_TRUE(DrainKeyMasks(second).empty());
  rig.Send(kP1Up);
  rig.Settle();
  EXPECT_EQ(DrainKeyMasks(second), (std::vector<std::uint32_t>{0x4}));
}

TEST(KeySlotTest, NoGameKeepsTheSlotAndWritesNothing) {
  ReaderRig rig;
  platform::MailslotReceiver keySlot{std::string(kKeyMailslot)};
  StartOpen(rig);
  rig.reader().ForwardStage = 2;
  rig.Send(Concat({kP1Up, kReleased}));
  rig.Settle();
  EXPECT_TRUE(DrainKeyMasks(keySlot).empty());
  rig.watch().GameRunning = true;
  rig.Send(kP1Up);
  rig.Settle();
  EXPECT_EQ(DrainKeyMasks(keySlot), (std::vector<std::uint32_t>{0x4}));
}

// --- Pause and resume around the main form's own key masks ---

TEST(PauseTest, BytesArrivingWhilePausedWaitAndAreDecodedInOrderOnResume) {
  ReaderRig rig;
  platform::MailslotReceiver keySlot{std::string(kKeyMailslot)};
  StartOpen(rig);
  rig.poster().Take();
  rig.watch().GameRunning = true;
  rig.reader().ForwardStage = 2;

  rig.reader().Pause();
  const std::size_t before = rig.Taken();
  rig.Send(Concat({kCoin1, kP1Up, kTest}));
  // Give the port every chance to announce the bytes; the reader must leave them.
  ASSERT_TRUE(WaitUntil([&] { return rig.pty().BytesPending() == 18; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(rig.Taken(), before);
  EXPECT_EQ(rig.poster().Count(), 0u);
  EXPECT_TRUE(DrainKeyMasks(keySlot).empty());

  rig.reader().Resume();
  rig.Settle();
  EXPECT_EQ(rig.poster().Take(), (std::vector<Posted>{IE(kcCoin1, 0), GK(kcP1Up), IE(kcP1Up, 50),
                                                      IE(kcTestInGame, 0), IE(kcTest, 50)}));
  // The coin frame differs from the LastMask of 0 set at the start; coins are not forwarded.
  EXPECT_EQ(DrainKeyMasks(keySlot), (std::vector<std::uint32_t>{0x0, 0x4, 0x800}));
}

TEST(PauseTest, PauseInTheMiddleOfABurstStopsAfterTheBatch) {
  ReaderRig rig;
  StartOpen(rig);
  rig.poster().Take();
  constexpr int kFrames = 3000;
  std::thread writer([&] { rig.Send(Repeat(kP1Up, kFrames)); });
  ASSERT_TRUE(WaitUntil([&] { return rig.poster().Count() > 0; }));
  rig.reader().Pause();
  const std::size_t atPause = rig.poster().Count();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(rig.poster().Count(), atPause);
  rig.reader().Resume();
  writer.join();
  rig.Settle();
  const auto posted = rig.poster().Take();
  ASSERT_EQ(posted.size(), 2u * kFrames);
  for (std::size_t i = 0; i < posted.size(); i += 2) {
    ASSERT_EQ(posted[i], GK(kcP1Up)) << i;
    ASSERT_EQ(posted[i + 1], IE(kcP1Up, 50)) << i;
  }
}

TEST(PauseTest, ResumeWithNothingWaitingIsHarmless) {
  ReaderRig rig;
  StartOpen(rig);
  rig.reader().Pause();
  rig.reader().Resume();
  rig.reader().Resume();
  rig.Send(kCoin1);
  rig.Settle();
  EXPECT_EQ(rig.poster().Take(), (std::vector<Posted>{IE(kcCoin1, 0)}));
}

// --- Line noise and bursts ---

TEST(LineTest, BurstOfThousandsOfFramesDecodesEveryOne) {
  ReaderRig rig;
  StartOpen(rig);
  rig.poster().Take();
  constexpr int kPairs = 5000;
  rig.Send(Repeat(Concat({kCoin1, kReleased}), kPairs));
  rig.Settle();
  EXPECT_EQ(rig.poster().Take(), std::vector<Posted>(kPairs, IE(kcCoin1, 0)));
}

TEST(LineTest, NoiseBetweenFramesDoesNotDisturbTheFramesAfterIt) {
  ReaderRig rig;
  StartOpen(rig);
  rig.poster().Take();
  // Noise with no ETX, then truncated frames, then a good frame.
  rig.Send(Concat({B("13 37 AA 55 00 FF"), B("02 FE FE"), B("02 FE 02"), kCoin2}));
  rig.Settle();
  EXPECT_EQ(rig.poster().Take(), (std::vector<Posted>{IE(kcCoin2, 0)}));
}

// --- Thread and port life ---

TEST(LifeTest, MessagesGoToTheTargetWindow) {
  ReaderRig rig;
  rig.reader().TargetWindow = 42;
  StartOpen(rig);
  rig.Send(kCoin1);
  rig.Settle();
  const auto posted = rig.poster().Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].hwnd, 42u);
}

TEST(LifeTest, StartResetsIdleAndLastMask) {
  ReaderRig rig;
  rig.reader().IdleTicks = 5;
  rig.reader().LastMask = 0x8FFFFFFC;
  StartOpen(rig);
  EXPECT_EQ(rig.reader().IdleTicks.load(), 0);
  EXPECT_EQ(rig.reader().LastMask.load(), 0u);
}

TEST(LifeTest, NothingIsReadBeforeStartOrAfterTerminate) {
  ReaderRig rig;
  rig.Send(kCoin1);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(rig.Taken(), 0u);  // created suspended
  StartOpen(rig);              // the frame written before the start is read now
  EXPECT_EQ(rig.poster().Take(), (std::vector<Posted>{IE(kcCoin1, 0)}));

  const auto t0 = std::chrono::steady_clock::now();
  rig.reader().Terminate();
  rig.reader().Join();
  // Not a timing check of the reader: a stop that only came with the 5 s wait would hang here.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 4s);
  const std::size_t taken = rig.Taken();
  ASSERT_EQ(rig.pty().Write(kReleased), kReleased.size());
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(rig.Taken(), taken);
}

// --- Port failures reach the error report with the operator's text ---

TEST(PortErrorTest, MissingDevice) {
  TempRoots roots;
  std::filesystem::create_directories(roots.com2().parent_path());
  std::filesystem::create_symlink(roots.base() / "no-such-tty", roots.com2());
  RecordingPoster poster;
  emulink::WatchFlags watch;
  platform::TermiosPortFactory ports(roots.root());
  platform::RuntimeMailslots slots;
  TThrKeyb reader(ports, slots, poster, watch);
  std::vector<std::string> errors;
  reader.OnError = [&](const std::string& m) { errors.push_back(m); };
  reader.Start();
  reader.Join();  // the thread ends after the failure
  EXPECT_EQ(errors, (std::vector<std::string>{"Unable to open com port: 2"}));
}

TEST(PortErrorTest, NotASerialDevice) {
  TempRoots roots;
  std::filesystem::create_directories(roots.com2().parent_path());
  std::FILE* f = std::fopen(roots.com2().c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  RecordingPoster poster;
  emulink::WatchFlags watch;
  platform::TermiosPortFactory ports(roots.root());
  platform::RuntimeMailslots slots;
  TThrKeyb reader(ports, slots, poster, watch);
  std::vector<std::string> errors;
  reader.OnError = [&](const std::string& m) { errors.push_back(m); };
  reader.Start();
  reader.Join();
  EXPECT_EQ(errors, (std::vector<std::string>{"Unable to set com state: 25"}));  // ENOTTY
}

TEST(PortErrorTest, VanishedPortGivesTheReadError) {
  ReaderRig rig;
  StartOpen(rig);
  rig.Send(kCoin1);
  rig.Settle();
  rig.pty().CloseMaster();
  ASSERT_TRUE(WaitUntil([&] { return !rig.Errors().empty(); }));
  // The hung-up line refuses the status query first (EIO), and nothing is reported twice.
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(rig.Errors(), (std::vector<std::string>{"Unable to read com status: 5"}));
  EXPECT_EQ(rig.poster().Take(), (std::vector<Posted>{IE(kcCoin1, 0)}));
}

}  // namespace
}  // namespace input::testing
