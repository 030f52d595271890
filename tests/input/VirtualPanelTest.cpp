// The keyboard-driven panel: which key drives which bit, what goes out on the line, and the
// reader taking it as it takes a real panel.

#include "input/VirtualPanel.h"

#include "tests/input/ReaderRig.h"

namespace input::testing {
namespace {

TEST(VirtualPanelTest, KeysDriveTheirPanelBits) {
  const struct {
    int scan;
    int bit;
  } cases[] = {
      {0x06, 0},                     // 5: coin 1
      {0x02, 1},                     // 1: start 1
      {200, 2},                      // cursor up
      {203, 4},                      // cursor left
      {0x1D, 6},                     // left Ctrl
      {0x2C, 10},                    // Z
      {0x3C, 11},                    // F2: test button
      {0x07, 12},                    // 6: coin 2
      {0x13, 14},                    // R
      {0x12, 22},                    // E
      {0x01, 23},                    // Esc
      {0x3D, 26},                    // F3: TV mode
      {0x3B, -1},                    // F1
      {0x00, -1},     {kcTest, -1},  // codes above a byte are not keys
      {kcTvMode, -1}, {kcTestInGame, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualPanel::PanelBitOfKey(c.scan), c.bit) << c.scan;
}

// Frames as they arrive at the far end of the virtual panel's line.
class LineListener {
 public:
  explicit LineListener(const std::filesystem::path& root) : port_(root) {
    port_.SetReceiveHandler([this](int n) {
      Bytes buf(static_cast<std::size_t>(n));
      buf.resize(port_.Read(buf));
      std::lock_guard lock(mutex_);
      for (auto c : buf) {
        if (auto m = assembler_.Push(c)) frames_.push_back(*m);
      }
    });
    port_.Open("COM2");
  }
  std::vector<std::uint32_t> Frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  // The next frames after those seen so far.
  std::vector<std::uint32_t> Next(std::size_t n) {
    const std::size_t from = Frames().size();
    EXPECT_TRUE(WaitUntil([&] { return Frames().size() >= from + n; }));
    auto all = Frames();
    return std::vector<std::uint32_t>(all.begin() + from, all.begin() + from + n);
  }

 private:
  platform::TermiosSerialPort port_;
  std::mutex mutex_;
  FrameAssembler assembler_;
  std::vector<std::uint32_t> frames_;
};

TEST(VirtualPanelTest, SendsTheHeldKeysActiveLowOnTheLine) {
  TempRoots roots;
  VirtualPanel panel(roots.com2());
  LineListener line(roots.root());
  EXPECT_EQ(line.Next(2), std::vector<std::uint32_t>(2, 0xFFFFFFFF));

  EXPECT_TRUE(panel.KeyEvent(0x06, true));
  EXPECT_TRUE(panel.KeyEvent(0x3D, true));
  EXPECT_FALSE(panel.KeyEvent(0x3B, true));
  EXPECT_EQ(panel.PanelMask(), 0xFBFFFFFEu);
  line.Next(1);  // may have been on its way before the keys
  EXPECT_EQ(line.Next(3), std::vector<std::uint32_t>(3, 0xFBFFFFFE));

  panel.KeyEvent(0x06, false);
  line.Next(1);
  EXPECT_EQ(line.Next(1), std::vector<std::uint32_t>{0xFBFFFFFF});
}

TEST(VirtualPanelTest, ACombinationThatWouldReadAsEtxHoldsThePreviousState) {
  TempRoots roots;
  VirtualPanel panel(roots.com2());
  LineListener line(roots.root());
  // Coin 1 and player 1 up to button 2: byte 0 would be 0x02, which the line takes as STX.
  for (int scan : {0x06, 200, 208, 203, 205, 0x1D}) panel.KeyEvent(scan, true);
  line.Next(1);
  EXPECT_EQ(line.Next(1), std::vector<std::uint32_t>{0xFFFFFF82});
  panel.KeyEvent(0x38, true);  // left Alt: button 2
  EXPECT_EQ(panel.PanelMask(), 0xFFFFFF02u);
  line.Next(1);
  EXPECT_EQ(line.Next(3), std::vector<std::uint32_t>(3, 0xFFFFFF82));
}

TEST(VirtualPanelTest, ReaderTakesTheVirtualPanelAsARealOne) {
  TempRoots roots;
  VirtualPanel panel(roots.com2());
  platform::TermiosPortFactory ports(roots.root());
  platform::RuntimeMailslots slots;
  RecordingPoster poster;
  emulink::WatchFlags watch;
  TThrKeyb reader(ports, slots, poster, watch);
  reader.TargetWindow = kMainWindow;
  reader.Start();

  panel.KeyEvent(0x06, true);  // coin held...
  panel.KeyEvent(0x1E, true);  // ...while player 2 button 1 repeats with every frame
  std::vector<Posted> posted;
  ASSERT_TRUE(WaitUntil([&] {
    auto more = poster.Take();
    posted.insert(posted.end(), more.begin(), more.end());
    return std::count(posted.begin(), posted.end(),
                      Posted{kMainWindow, WM_INPUTEVENT, kcP2Button1, kReportKey}) >= 10;
  }));
  EXPECT_EQ(std::count(posted.begin(), posted.end(),
                       Posted{kMainWindow, WM_INPUTEVENT, kcCoin1, kReportSpecial}),
            1);
  reader.Terminate();
  reader.Join();
}

}  // namespace
}  // namespace input::testing
