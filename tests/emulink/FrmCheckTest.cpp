// The game configuration tool's operations: what it sends, what it stores, what it loads.

#include "emulink/FrmCheck.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "emulink/Patches.h"
#include "tests/emulink/EmulinkRig.h"

namespace emulink {
namespace {

using namespace emulink::testing;
using platform::Bitmap;
using platform::Rgb;

// A picture whose every pixel tells where it is.
platform::Colour PanelPixel(int x, int y) {
  // Each channel is cut to 8 bits: (12, 20) gives Rgb(12, 20, 144), since 12 × 7 + 20 × 3 = 144.
  return Rgb(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
             static_cast<std::uint8_t>(x * 7 + y * 3));
}

// An empty vector when the file cannot be opened.
Bytes ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates or truncates the file; a failed open or write is not reported.
void WriteAll(const std::filesystem::path& p, const Bytes& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Each test gets a tool on a virtual-clock event loop, recording mailslots, fresh watch flags and
// its own folder, with the panel image Cimp7 filled from PanelPixel so that a captured block shows
// where it was taken.
class FrmCheckTest : public ::testing::Test {
 protected:
  FrmCheckTest() {
    for (int y = 0; y < tool.Cimp7.Height(); ++y)
      for (int x = 0; x < tool.Cimp7.Width(); ++x) tool.Cimp7.Set(x, y, PanelPixel(x, y));
    // The tool asks this lambda for the game's name, so a test changes the name just by assigning
    // current.
    tool.CurrentNameFile = [this] { return current; };
  }

  // Width goes to UpDown2 and height to UpDown1; the size is taken only at UpDown1MouseUp, so both
  // positions are set first.
  void SetRegionSize(int w, int h) {
    tool.UpDown2.SetPosition(w);
    tool.UpDown1.SetPosition(h);
    tool.UpDown1MouseUp();
  }
  // The selector's tag picks which region the next panel click places.
  void ClickRegion(int tag, int x, int y) {
    tool.SbPlayer1Click(tag);
    tool.Cimp7MouseUp(x, y);
  }
  // A stored record of the game, as another session's Save left it.
  void StoreRecord(const std::string& name, const CaptureRecord& r) {
    // Stored as <name>.xy in the tool's folder, where LoadRecognition and PrepareRecognition look.
    const auto bytes = r.Serialize();
    WriteAll(folder.path() / (name + ".xy"), Bytes(bytes.begin(), bytes.end()));
  }
  // True when every flag from from to to, both included, equals value; true also when from > to.
  bool AnyMatch(int from, int to, bool value) {
    for (int k = from; k <= to; ++k)
      if (watch.Match(k).load() != value) return false;
    return true;
  }

  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  RecordingMailslots mailslots{clock};
  WatchFlags watch;
  TempDir folder;
  std::string current = "galaxa";
  // Declared last, so the loop, mailslots, watch and folder it takes are already built; nullptr
  // leaves it with no way to open a shared block.
  TFrmCheck tool{{loop, mailslots, watch, folder.path(), nullptr}};
};

// --- Save and the recognition files ---

TEST_F(FrmCheckTest, SaveAfterTwoClicksWritesTheRectanglesAtTheirBytes) {
  // A rectangle is four little-endian 32-bit values: the click (10, 20) with a 5 × 5 size gives
  // 10, 20, 15, 25.
  SetRegionSize(5, 5);
  ClickRegion(1, 10, 20);
  ClickRegion(2, 30, 40);
  tool.BtSaveClick();

  const Bytes xy = ReadAll(folder.path() / "galaxa.xy");
  // The record file is 216 bytes; rectangle 1 starts at byte 60 and each takes 16.
  ASSERT_EQ(xy.size(), 216u);
  EXPECT_EQ(Bytes(xy.begin() + 60, xy.begin() + 76),
            (Bytes{10, 0, 0, 0, 20, 0, 0, 0, 15, 0, 0, 0, 25, 0, 0, 0}));
  EXPECT_EQ(Bytes(xy.begin() + 76, xy.begin() + 92),
            (Bytes{30, 0, 0, 0, 40, 0, 0, 0, 35, 0, 0, 0, 45, 0, 0, 0}));
  // Save reads the edits into the record.
  EXPECT_EQ(Bytes(xy.begin() + 180, xy.begin() + 192),
            (Bytes{0x2E, 1, 0, 0, 0xE0, 0, 0, 0, 5, 0, 0, 0}));
}

TEST_F(FrmCheckTest, SaveWritesSevenTwentyPixelReferencesAt32Bits) {
  ClickRegion(1, 10, 20);
  tool.BtSaveClick();
  for (int k = 1; k <= 7; ++k) {
    // References are named game + "t" + k + ".bmp", here galaxat1.bmp to galaxat7.bmp.
    const Bytes bmp = ReadAll(folder.path() / ("galaxat" + std::to_string(k) + ".bmp"));
    ASSERT_GE(bmp.size(), 54u) << k;
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Bytes(bmp.begin() + 14, bmp.begin() + 30),
              (Bytes{40, 0, 0, 0, 20, 0, 0, 0, 20, 0, 0, 0, 1, 0, 32, 0}))
        << "40-byte header, 20 x 20, one plane, 32 bits";
  }
  // Reference 1 is the panel's block from two pixels right of the click.
  const Bitmap ref = platform::LoadBmp(folder.path() / "galaxat1.bmp");
  // With the click at (10, 20) the block starts at x = 12, so reference (0, 0) is panel (12, 20)
  // and (19, 19) is panel (31, 39).
  EXPECT_EQ(platform::Rgb24(ref.At(0, 0)), platform::Rgb24(PanelPixel(12, 20)));
  EXPECT_EQ(platform::Rgb24(ref.At(19, 19)), platform::Rgb24(PanelPixel(31, 39)));
}

TEST_F(FrmCheckTest, SaveStopsAtAnEditWithoutAWholeNumberAndWritesNothing) {
  // Empty, letters, a trailing unit, a fraction and a number too large each fail the whole-number
  // parse.
  for (const char* bad : {"", "abc", "5s", "1.5", "99999999999"}) {
    tool.EdTime = bad;
    EXPECT_THROW(tool.BtSaveClick(), std::runtime_error) << bad;
  }
  // Save must stop before writing anything, not even a reference image.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(FrmCheckTest, SaveThatCannotWriteAnImageLeavesTheRecordFileAlone) {
  StoreRecord("galaxa", CaptureRecord{});
  const Bytes before = ReadAll(folder.path() / "galaxa.xy");
  // The fourth image's write fails, after the first three may have been written.
  std::filesystem::create_directory(folder.path() / "galaxat4.bmp");  // a folder in the way
  ClickRegion(1, 10, 20);
  EXPECT_THROW(tool.BtSaveClick(), std::runtime_error);
  // The stored record keeps its old bytes although Save failed part way.
  EXPECT_EQ(ReadAll(folder.path() / "galaxa.xy"), before);
}

TEST_F(FrmCheckTest, SaveRefusesANameThatIsNoPlainGameName) {
  // Empty, a path escape, too long, a space, a leading dash and a slash are each refused with
  // invalid_argument, and no file appears.
  for (const char* bad : {"", "../evil", "toolongname", "a b", "-x", "x/y"}) {
    current = bad;
    EXPECT_THROW(tool.BtSaveClick(), std::invalid_argument) << bad;
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(FrmCheckTest, SaveWithoutACursorUsesThePreparedGame) {
  // Without the name callback, Save uses the name last given to PrepareRecognition.
  tool.CurrentNameFile = nullptr;
  tool.PrepareRecognition("pacm_2");
  tool.BtSaveClick();
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "pacm_2.xy"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "pacm_2t7.bmp"));
}

// --- region clicks and size ---

TEST_F(FrmCheckTest, AClickChangesOnlyTheSelectedRegion) {
  // Copies taken before the click, for comparison afterwards.
  const CaptureRecord before = tool.Capture;
  const Bitmap ref2 = tool.Regions.Reference(2).Copy();
  SetRegionSize(4, 3);
  ClickRegion(1, 100, 50);
  // The rectangle is the click plus the size: (100, 50) + 4 × 3 gives (100, 50, 104, 53).
  EXPECT_EQ(tool.Capture.Rect(1), (RegionRect{100, 50, 104, 53}));
  for (int k = 2; k <= 7; ++k) EXPECT_EQ(tool.Capture.Rect(k).Left, before.Rect(k).Left) << k;
  EXPECT_EQ(tool.Regions.Reference(2).Copy(), ref2);
  // A click changes only the tool's own state.
  EXPECT_TRUE(mailslots.sent.empty()) << "a click sends nothing";
}

TEST_F(FrmCheckTest, TheStartSelectorHasTag8AndPlacesRegion7) {
  // Tag 8 places region 7, and region 1 keeps its empty default.
  ClickRegion(8, 7, 9);
  EXPECT_EQ(tool.Capture.Rect(7).Left, 7);
  EXPECT_EQ(tool.Capture.Rect(7).Top, 9);
  EXPECT_EQ(tool.Capture.Rect(1), RegionRect{});
}

TEST_F(FrmCheckTest, AClickAtThePanelEdgeKeepsTheReferenceBeyondIt) {
  tool.Regions.Reference(3).Assign(Bitmap(20, 20, Rgb(1, 2, 3)));
  ClickRegion(3, 500, 370);  // the block starts at 502: five columns and ten rows on the panel
  const Bitmap ref = tool.Regions.Reference(3).Copy();
  // Reference (4, 9) is panel (506, 379), the last column and row; (5, 0) and (0, 10) lie past the
  // panel and keep the colour assigned before.
  EXPECT_EQ(ref.At(4, 9), PanelPixel(506, 379));
  EXPECT_EQ(ref.At(5, 0), Rgb(1, 2, 3));
  EXPECT_EQ(ref.At(0, 10), Rgb(1, 2, 3));
}

// Every rectangle keeps its left and top and takes the new size, region 7 too although it was
// never clicked.
TEST_F(FrmCheckTest, RegionSizeRecomputesEveryRectangleAndTheLiveImages) {
  ClickRegion(1, 10, 20);
  ClickRegion(6, 60, 70);
  SetRegionSize(7, 3);
  EXPECT_EQ(tool.Capture.Rect(1), (RegionRect{10, 20, 17, 23}));
  EXPECT_EQ(tool.Capture.Rect(6), (RegionRect{60, 70, 67, 73}));
  EXPECT_EQ(tool.Capture.Rect(7), (RegionRect{0, 0, 7, 3}));
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(tool.Regions.Live(k).Width(), 7);
    EXPECT_EQ(tool.Regions.Live(k).Height(), 3);
  }
}

// Only UpDown3MouseUp runs, yet both offsets change: one mouse-up reads both up-downs.
TEST_F(FrmCheckTest, OffsetsComeFromTheirUpDowns) {
  tool.UpDown3.SetPosition(-7);
  tool.UpDown4.SetPosition(60);  // held to the up-down's range
  tool.UpDown3MouseUp();
  EXPECT_EQ(tool.Capture.OffsetX, -7);
  EXPECT_EQ(tool.Capture.OffsetY, 50);
}

// --- preparing a launch ---

TEST_F(FrmCheckTest, PrepareDerivesTheRegionSizeFromRectangleOne) {
  // Rectangle 1 spans 10 to 15 and 20 to 25, so the size is 5 × 5; the other rectangles keep left
  // and top and take that size, so 30, 40, 99, 99 becomes 30, 40, 35, 45.
  CaptureRecord r;
  r.Rect(1) = {10, 20, 15, 25};
  r.Rect(2) = {30, 40, 99, 99};
  r.Rect(7) = {1, 2, 0, 0};
  r.StartUpTime = 7;
  StoreRecord("galaxa", r);
  tool.PrepareRecognition("galaxa");

  EXPECT_EQ(tool.RegionWidth, 5);
  EXPECT_EQ(tool.RegionHeight, 5);
  EXPECT_EQ(tool.UpDown1.Position(), 5);
  EXPECT_EQ(tool.UpDown2.Position(), 5);
  // The size is also published in the watch flags.
  EXPECT_EQ(watch.CompareWidth.load(), 5);
  EXPECT_EQ(watch.CompareHeight.load(), 5);
  EXPECT_EQ(tool.Capture.Rect(2), (RegionRect{30, 40, 35, 45}));
  EXPECT_EQ(tool.Capture.Rect(7), (RegionRect{1, 2, 6, 7}));
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(tool.Regions.Live(k).Width(), 5);
    EXPECT_EQ(tool.Regions.Live(k).Height(), 5);
  }
  EXPECT_EQ(tool.StartUpSeconds(), 7);
}

TEST_F(FrmCheckTest, PrepareEndsWithBothPlayersAbleToStartAndTheStartRegionClear) {
  // Preset against what Prepare must leave: flags 1 to 6 true and 7 false.
  watch.Match(7) = true;
  watch.Match(2) = false;
  tool.PrepareRecognition("galaxa");
  EXPECT_TRUE(AnyMatch(1, 6, true));
  EXPECT_FALSE(watch.Match(7).load());
}

TEST_F(FrmCheckTest, PreparePutsInTheLimits) {
  struct Case {
    const char* what;
    std::int32_t offX, offY, viewW, viewH, time;
    std::int32_t wantOffX, wantOffY, wantViewW, wantViewH, wantTime;
    int shownOffX;
  };
  // Traced: offsets 60 and 51 above 50 become 0, while -60 stays in the record but the up-down
  // shows its bound -50; a view of 0 or less becomes 303 × 224; start-up times 0 and 1 become 2,
  // and 70 stays.
  const Case cases[] = {
      {"offset above 50 becomes 0", 60, 51, 302, 224, 5, 0, 0, 302, 224, 5, 0},
      {"offset below -50 stays", -60, 50, 302, 224, 5, -60, 50, 302, 224, 5, -50},
      {"zero view and time", 2, 0, 0, 0, 0, 2, 0, 303, 224, 2, 2},
      {"negative view, time 1", 2, 0, -5, -1, 1, 2, 0, 303, 224, 2, 2},
      {"long start-up stays", 2, 0, 320, 240, 70, 2, 0, 320, 240, 70, 2},
  };
  for (const Case& c : cases) {
    CaptureRecord r;
    r.OffsetX = c.offX;
    r.OffsetY = c.offY;
    r.ViewWidth = c.viewW;
    r.ViewHeight = c.viewH;
    r.StartUpTime = c.time;
    StoreRecord("galaxa", r);
    tool.PrepareRecognition("galaxa");
    EXPECT_EQ(tool.Capture.OffsetX, c.wantOffX) << c.what;
    EXPECT_EQ(tool.Capture.OffsetY, c.wantOffY) << c.what;
    EXPECT_EQ(tool.Capture.ViewWidth, c.wantViewW) << c.what;
    EXPECT_EQ(tool.Capture.ViewHeight, c.wantViewH) << c.what;
    EXPECT_EQ(tool.Capture.StartUpTime, c.wantTime) << c.what;
    EXPECT_EQ(tool.UpDown3.Position(), c.shownOffX) << c.what;
    EXPECT_EQ(tool.EdWidth2, std::to_string(c.wantViewW)) << c.what;
    EXPECT_EQ(tool.EdTime, std::to_string(c.wantTime)) << c.what;
  }
}

TEST_F(FrmCheckTest, ADamagedRegionSizeIsHeldToWhatAPatchHolds) {
  struct Case {
    RegionRect r1;
    int w, h;
  };
  // Right below left gives 0 × 0; a width of 1000 and a height of 20 are held to 10; the
  // difference between INT32_MIN and INT32_MAX, which does not fit in 32 bits, is held to 10 as
  // well.
  for (const Case& c : {Case{{10, 20, 5, 15}, 0, 0}, Case{{0, 0, 1000, 20}, 10, 10},
                        Case{{INT32_MIN, 0, INT32_MAX, 1}, 10, 1}}) {
    CaptureRecord r;
    r.Rect(1) = c.r1;
    StoreRecord("galaxa", r);
    tool.PrepareRecognition("galaxa");
    EXPECT_EQ(tool.Regions.Live(1).Width(), c.w);
    EXPECT_EQ(tool.Regions.Live(1).Height(), c.h);
  }
}

// No .xy or images for "second": the record, start-up time and references of "first" stay loaded.
TEST_F(FrmCheckTest, AGameWithoutFilesKeepsThePreviousGamesData) {
  CaptureRecord r;
  r.Rect(1) = {10, 20, 15, 25};
  r.StartUpTime = 9;
  StoreRecord("first", r);
  platform::SaveBmp32(folder.path() / "firstt1.bmp", Bitmap(20, 20, Rgb(9, 9, 9)));
  tool.PrepareRecognition("first");
  tool.PrepareRecognition("second");
  EXPECT_EQ(tool.Capture.Rect(1), (RegionRect{10, 20, 15, 25}));
  EXPECT_EQ(tool.StartUpSeconds(), 9);
  EXPECT_EQ(platform::Rgb24(tool.Regions.Reference(1).Copy().At(5, 5)), 0x090909u);
}

// Sizes on both sides of 216 are all refused, and the record in memory is left untouched.
TEST_F(FrmCheckTest, ARecordFileOfAnotherSizeIsNotLoaded) {
  tool.Capture.StartUpTime = 4;
  for (std::size_t size : {0u, 100u, 215u, 217u}) {
    WriteAll(folder.path() / "galaxa.xy", Bytes(size, 1));
    EXPECT_FALSE(tool.LoadRecognition("galaxa")) << size;
    EXPECT_EQ(tool.Capture.StartUpTime, 4) << size;
  }
}

// Image 2 is missing, so image 3 is not read although it exists, and reference 3 keeps its initial
// white.
TEST_F(FrmCheckTest, ReferenceLoadingStopsAtTheFirstMissingImage) {
  platform::SaveBmp32(folder.path() / "galaxat1.bmp", Bitmap(20, 20, Rgb(1, 1, 1)));
  platform::SaveBmp32(folder.path() / "galaxat3.bmp", Bitmap(20, 20, Rgb(3, 3, 3)));
  tool.PrepareRecognition("galaxa");
  EXPECT_EQ(platform::Rgb24(tool.Regions.Reference(1).Copy().At(0, 0)), 0x010101u);
  EXPECT_EQ(tool.Regions.Reference(3).Copy().At(0, 0), platform::kWhite);
}

// Whatever view window the stored record held, Prepare sends command 1 with view window 0.
TEST_F(FrmCheckTest, PrepareStopsTheFullViewOnTheCaptureMailslot) {
  CaptureRecord r;
  r.ViewWindow = 1234;
  StoreRecord("galaxa", r);
  tool.PrepareRecognition("galaxa");
  const auto sent = mailslots.LastCapture();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->Command, 1);
  EXPECT_EQ(sent->ViewWindow, 0u);
}

// The name is checked first: flag 7 stays set and nothing is sent.
TEST_F(FrmCheckTest, PrepareRefusesANameThatIsNoPlainGameNameBeforeChangingAnything) {
  watch.Match(7) = true;
  EXPECT_THROW(tool.PrepareRecognition("../../x"), std::invalid_argument);
  EXPECT_TRUE(watch.Match(7).load());
  EXPECT_TRUE(mailslots.sent.empty());
}

// All of live image 7 turns white; image 6 is left alone.
TEST_F(FrmCheckTest, ClearStartRegionCornerWhitensLiveImageSeven) {
  tool.Regions.Live(7).Assign(Bitmap(10, 10, Rgb(0, 0, 0)));
  tool.Regions.Live(6).Assign(Bitmap(10, 10, Rgb(0, 0, 0)));
  tool.ClearStartRegionCorner();
  EXPECT_EQ(tool.Regions.Live(7).Copy(), Bitmap(10, 10, platform::kWhite));
  EXPECT_EQ(tool.Regions.Live(6).Copy().At(0, 0), Rgb(0, 0, 0));
}

// --- capture buttons ---

TEST_F(FrmCheckTest, StartAndStopCheckSendTheLiveHandles) {
  // A SecondWord of 77 goes out as 0; start sends handle k for each live image k, stop sends 0 for
  // all seven.
  tool.Capture.SecondWord = 77;
  tool.BtcompareClick();
  auto sent = mailslots.LastCapture();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->Command, 1);
  EXPECT_EQ(sent->SecondWord, 0);
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(sent->LiveHandle(k), static_cast<std::uint32_t>(k));
  tool.BtStopCompClick();
  sent = mailslots.LastCapture();
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(sent->LiveHandle(k), 0u);
  EXPECT_EQ(mailslots.SentOn("MAMEINP").size(), 2u);
  EXPECT_EQ(mailslots.SentOn("MAMEINP")[0].bytes.size(), 216u);
}

TEST_F(FrmCheckTest, StartAllSendsTheViewAndStopAllTakesItBack) {
  // A leading space and a plus sign are accepted as whole numbers here.
  tool.EdWidth2 = " 320";
  tool.EdHeight2 = "+240";
  tool.Button1Click();
  auto sent = mailslots.LastCapture();
  ASSERT_TRUE(sent);
  // Start-all sends the tool's own window handle; stop-all sends 0 but keeps the view rectangle.
  EXPECT_EQ(sent->ViewWindow, tool.Handle());
  EXPECT_NE(sent->ViewWindow, 0u);
  EXPECT_EQ(sent->ViewRect, (RegionRect{0, 0, 320, 240}));
  EXPECT_EQ(sent->ViewWidth, 320);
  tool.BtStopAllClick();
  EXPECT_EQ(mailslots.LastCapture()->ViewWindow, 0u);
  EXPECT_EQ(mailslots.LastCapture()->ViewRect, (RegionRect{0, 0, 320, 240}));
}

TEST_F(FrmCheckTest, StartAllWithABadEditSendsNothingAndChangesNothing) {
  tool.EdHeight2 = "2x";
  const CaptureRecord before = tool.Capture;
  // A bad height throws before the record changes or anything is sent.
  EXPECT_THROW(tool.Button1Click(), std::runtime_error);
  EXPECT_EQ(tool.Capture, before);
  EXPECT_TRUE(mailslots.sent.empty());
}

TEST_F(FrmCheckTest, WithoutAnEmulatorEverySendIsLostSilently) {
  // Every open is refused; no operation may throw, nothing is recorded, yet opens were attempted.
  mailslots.allMissing = true;
  EXPECT_NO_THROW({
    tool.BtcompareClick();
    tool.BtStopAllClick();
    tool.ShowOverlay(1, "x");
    tool.HideOverlay();
    tool.BtFireClick();
    tool.PrepareRecognition("galaxa");
  });
  EXPECT_TRUE(mailslots.sent.empty());
  EXPECT_GT(mailslots.opens, 0);
}

// --- overlay ---

TEST_F(FrmCheckTest, ShowingSlotTwoHidesSlotOneAndKeepsItsText) {
  tool.ShowOverlay(1, "Press P1 to Start");
  tool.ShowOverlay(2, "Credits 7");
  const auto sent = mailslots.LastOverlay();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->Command, 1);
  EXPECT_EQ(sent->Placement(1), (OverlayPlacement{0, 0}));
  // Showing slot 2 moves slot 1 to (0, 0) but keeps its text; the overlay record is 448 bytes.
  EXPECT_EQ(sent->Placement(2), (OverlayPlacement{2, 2}));
  EXPECT_EQ(sent->Text(1), "Press P1 to Start");
  EXPECT_EQ(sent->Text(2), "Credits 7");
  EXPECT_EQ(mailslots.SentOn("MAMEDLG").back().bytes.size(), 448u);
}

TEST_F(FrmCheckTest, ShowingSlotOneHidesSlotTwo) {
  tool.ShowOverlay(2, "Credits 7");
  tool.ShowOverlay(1, "Prompt");
  const auto sent = mailslots.LastOverlay();
  EXPECT_EQ(sent->Placement(1), (OverlayPlacement{1, 1}));
  EXPECT_EQ(sent->Placement(2), (OverlayPlacement{0, 0}));
  EXPECT_EQ(sent->Text(2), "Credits 7");
}

TEST_F(FrmCheckTest, OverlayTextsAreCutTo100Characters) {
  tool.ShowOverlay(1, std::string(150, 'a'));
  // The text is cut both in the tool's record and in what is sent.
  EXPECT_EQ(tool.Overlay.Text(1), std::string(100, 'a'));
  EXPECT_EQ(mailslots.LastOverlay()->Text(1), std::string(100, 'a'));
}

TEST_F(FrmCheckTest, HideOverlayClearsSlotOne) {
  tool.ShowOverlay(1, "Prompt");
  // The command is zeroed first so the test shows HideOverlay sets it back to 1.
  tool.Overlay.Command = 0;
  tool.HideOverlay();
  const auto sent = mailslots.LastOverlay();
  EXPECT_EQ(sent->Command, 1);
  EXPECT_EQ(sent->Placement(1), (OverlayPlacement{0, 0}));
  EXPECT_EQ(sent->Text(1), "");
}

TEST_F(FrmCheckTest, TestMessageButtons) {
  tool.BtMsg1Click();
  auto sent = mailslots.LastOverlay();
  EXPECT_EQ(sent->Command, 1);
  EXPECT_EQ(sent->Placement(1), (OverlayPlacement{5, 5}));
  EXPECT_EQ(sent->Text(1), "Press P1 or P2 to Start\nany other key to Exit  \n");
  // BtMsg1Click shows the prompt at (5, 5); BtMsg1_Click empties slot 1.
  tool.Overlay.Command = 0;  // the second button leaves the command as it is
  tool.BtMsg1_Click();
  sent = mailslots.LastOverlay();
  EXPECT_EQ(sent->Command, 0);
  EXPECT_EQ(sent->Placement(1), (OverlayPlacement{0, 0}));
  EXPECT_EQ(sent->Text(1), "");
}

// --- test inputs ---

TEST_F(FrmCheckTest, SystemTestSendsBit11OnceWithoutRelease) {
  tool.BtFireClick();
  const auto sent = mailslots.SentOn("MAMEKEY");
  ASSERT_EQ(sent.size(), 1u);
  // One 4-byte mask and no release record after it.
  EXPECT_EQ(sent[0].bytes, (Bytes{0x00, 0x08, 0x00, 0x00}));
}

TEST_F(FrmCheckTest, CoinButtonsPulseOnOneHandleWith300msPauses) {
  struct Case {
    void (TFrmCheck::*button)();
    Bytes first;
  };
  // Each button is taken as a member-function pointer together with the first mask it must send.
  for (const Case& c : {Case{&TFrmCheck::btx10Click, {1, 0, 0, 0}},
                        Case{&TFrmCheck::Btx11Click, {1, 0x20, 0, 0}}}) {
    mailslots.sent.clear();
    mailslots.opens = 0;
    const platform::Millis start = clock.Now();
    (tool.*c.button)();
    // The sends land at 0, 300, 600 and 900 ms, and one more 300 ms pause before returning makes
    // 1200.
    EXPECT_EQ(clock.Now() - start, 1200);
    // The four masks share one opened handle.
    EXPECT_EQ(mailslots.opens, 1);
    const auto sent = mailslots.SentOn("MAMEKEY");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].bytes, c.first);
    EXPECT_EQ(sent[1].bytes, (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(sent[2].bytes, (Bytes{2, 0, 0, 0}));
    EXPECT_EQ(sent[3].bytes, (Bytes{0, 0, 0, 0}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sent[i].at - start, 300 * i);
  }
}

TEST_F(FrmCheckTest, CoinButtonWithoutAnEmulatorStillTakesItsTime) {
  mailslots.allMissing = true;
  const platform::Millis start = clock.Now();
  tool.btx10Click();
  // The pauses are taken even when no send reaches a mailslot.
  EXPECT_EQ(clock.Now() - start, 1200);
  EXPECT_TRUE(mailslots.sent.empty());
}

// --- shared memory by hand ---

TEST(FrmCheckMemoryTest, GetMemShowsThePatchesOnceCreateMemHasAView) {
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  RecordingMailslots mailslots{clock};
  WatchFlags watch;
  auto shared = std::make_shared<MemoryBlock>();
  PatchBlock block;
  block.Header = PatchHeader(RowOrder::TopDown);
  block.PatchOf(4)[0] = 0x44;  // blue of pixel (0, 0) of region 4
  shared->Write(0, block.Serialize());
  // The tool's factory returns a block it owns, so Forward wraps a shared pointer and the test
  // keeps reaching the same MemoryBlock the tool reads.
  struct Forward final : platform::SharedBlock {
    explicit Forward(std::shared_ptr<MemoryBlock> b) : b_(std::move(b)) {}
    std::size_t Size() const override { return b_->Size(); }
    void Read(std::size_t o, std::span<std::uint8_t> out) const override { b_->Read(o, out); }
    void Write(std::size_t o, std::span<const std::uint8_t> in) override { b_->Write(o, in); }
    std::shared_ptr<MemoryBlock> b_;
  };
  // No file is touched here, so the folder need not exist.
  TFrmCheck tool{{loop, mailslots, watch, "/nonexistent",
                  [shared] { return std::make_unique<Forward>(shared); }}};

  tool.SpeedButton2Click();  // no view yet: nothing happens
  EXPECT_EQ(tool.Regions.Live(4).Copy().At(0, 0), platform::kWhite);
  tool.SpeedButton1Click();
  // Once SpeedButton1Click has opened a view, SpeedButton2Click copies patch 4 into live image 4,
  // so (0, 0) holds 0x44.
  tool.SpeedButton2Click();
  EXPECT_EQ(tool.Regions.Live(4).Copy().At(0, 0), 0x00000044u);
}

TEST(FrmCheckMemoryTest, CreateMemWithoutAnyBlockFails) {
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  RecordingMailslots mailslots{clock};
  WatchFlags watch;
  TFrmCheck tool{{loop, mailslots, watch, "/nonexistent", nullptr}};
  // With no factory, opening the view throws.
  EXPECT_THROW(tool.SpeedButton1Click(), std::runtime_error);
}

}  // namespace
}  // namespace emulink
