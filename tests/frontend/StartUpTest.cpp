// The main form's start-up: order, launchers, first page, credits, the TV mode, and what happens
// without a skin or with a bad catalogue.

#include <gtest/gtest.h>

#include "tests/frontend/MainFormRig.h"

namespace {

using test::MainFormRig;

// Each case gives the number of games in use and how many of the ten buttons should show a game.
// With 45 games only the first ten fit. With 4 games, buttons 5 to 10 show the past-end caption.
// With 0 games, every button shows it.
TEST(StartUp, FirstPageIsTheTopTenWithPastEndCaptionsWhenGamesRunOut) {
  struct Case {
    int games;
    int filled;
  };
  for (const Case c : {Case{45, 10}, Case{4, 4}, Case{0, 0}}) {
    MainFormRig rig(test::GamesInUse(c.games));
    rig.Start();
    const auto captions = rig.Captions();
    for (int n = 1; n <= 10; ++n) {
      if (n <= c.filled) {
        char expect[32];
        std::snprintf(expect, sizeof expect, " Game %02d", n);  // most played first
        EXPECT_EQ(captions[n - 1], expect) << c.games << " games, button " << n;
      } else {
        EXPECT_EQ(captions[n - 1], "  -->") << c.games << " games, button " << n;
      }
    }
    // After start-up the first button is highlighted and the page begins at row 0. The preview
    // timer is also running with its countdown at 10.
    EXPECT_EQ(rig.form->Highlight, 1);
    EXPECT_EQ(rig.form->PageStart, 0);
    EXPECT_TRUE(rig.form->TimAvi.Enabled());
    EXPECT_EQ(rig.form->PreviewCountdown, 10);
  }
}

// Renaming the [BUT_3] header leaves the skin without that button. The replace length of 7 is the
// length of "[BUT_3]".
TEST(StartUp, AMissingButtonIsSkippedWithoutMovingTheTable) {
  std::string skin = test::MenuSkinText();
  const auto at = skin.find("[BUT_3]");
  ASSERT_NE(at, std::string::npos);
  skin.replace(at, 7, "[XBUT_3]");
  MainFormRig rig(test::GamesInUse(12), skin);
  rig.Start();
  // By these expectations, Game 03 shows at index 4 rather than index 3, so the games flow into
  // the buttons that do exist.
  EXPECT_EQ(rig.Caption(2), " Game 02");
  EXPECT_EQ(rig.Caption(4), " Game 03");
}

// A stored credit count of -4 is read but raised to 0 during start-up.
TEST(StartUp, NegativeCreditsStartAsZero) {
  MainFormRig rig;
  rig.WriteIni("[ZEDOD]\niCredits=-4\nDtUpdate=" + rig.TodayText() + "\n");
  rig.Start();
  EXPECT_EQ(rig.form->settings.iCredits, 0);
}

TEST(StartUp, StartsTheStartUpProgramAndTheUpdaterHiddenInTheRootOfC) {
  MainFormRig rig;
  rig.Start();
  ASSERT_GE(rig.starter.starts.size(), 2u);
  const test::StartRecord& append = rig.starter.starts[0];
  const test::StartRecord& patchor = rig.starter.starts[1];
  EXPECT_EQ(append.program, "c:\\windows\\system\\append.exe");
  EXPECT_EQ(patchor.program, "d:\\Patchor.exe");
  for (const auto* s : {&append, &patchor}) {
    EXPECT_EQ(s->commandLine, "  >NULL");
    EXPECT_EQ(s->directory, "C:\\");
    EXPECT_EQ(s->show, platform::ShowWindow::Hidden);
  }
}

// iVolume 10 gives wave value 80 and beep value 30 by the curves in SettingsTest. 80 times 256 is
// 20480, the value expected on the left channel.
TEST(StartUp, VolumesAreSetFromTheSettings) {
  MainFormRig rig;
  rig.WriteIni("[ZEDOD]\niVolume=10\nDtUpdate=" + rig.TodayText() + "\n");
  rig.Start();
  ASSERT_EQ(rig.wave.settings.size(), 1u);
  EXPECT_EQ(rig.wave.settings[0].left, 80 * 256);
  // The beep is only produced on demand, so it is triggered here to inspect the last tone played.
  rig.form->Beep();
  ASSERT_FALSE(rig.tone.played.empty());
  const platform::Tone beep = rig.tone.played.back();
  EXPECT_EQ(beep, (platform::Tone{5000, platform::Waveform::Sawtooth, 100, 30, 30}));
}

// An empty skin text means no menu: the preview timer stays off and no button is highlighted
// (Highlight 0).
TEST(StartUp, WithoutASkinThereIsNoMenuNoTickAndTheReaderWaits) {
  MainFormRig rig(test::GamesInUse(5), "");
  rig.Start();
  EXPECT_FALSE(rig.form->TimAvi.Enabled());
  EXPECT_EQ(rig.form->Highlight, 0);
}

// iKhz15 0 only auto-detects, and the rig's clock advances 3000 ms. Setting 1 adds no-interlace
// and PAL, and setting 2 adds no-interlace and NTSC. Both of those advance the clock 6000 ms.
TEST(StartUp, TvModeIsSetFromTheSettingsWithItsPauses) {
  struct Case {
    int iKhz15;
    std::vector<std::string> calls;
    platform::Millis pause;
  };
  const Case cases[] = {{0, {"AutoDetect"}, 3000},
                        {1, {"AutoDetect", "NoInterlace", "PAL"}, 6000},
                        {2, {"AutoDetect", "NoInterlace", "NTSC"}, 6000}};
  for (const Case& c : cases) {
    MainFormRig rig(test::GamesInUse(12), test::MenuSkinText(), /*withTv=*/true);
    rig.WriteIni("[ZEDOD]\niKhz15=" + std::to_string(c.iKhz15) + "\nDtUpdate=" + rig.TodayText() +
                 "\n");
    const platform::Millis before = rig.clock.Now();
    rig.Start();
    EXPECT_EQ(rig.tv.calls, c.calls) << c.iKhz15;
    EXPECT_EQ(rig.clock.Now() - before, c.pause) << c.iKhz15;
  }
}

// The catalogue file is overwritten with plain text. Start-up must then throw an error naming
// PARAMS2.DAT and leave the file byte for byte as it was.
TEST(StartUp, ACatalogueThatIsNotADatabaseStopsStartUpNamingTheFileAndKeepsIt) {
  MainFormRig rig;
  // The old table object is destroyed before the file is rewritten. A new table object is then
  // made on the same path.
  rig.table.reset();
  { std::ofstream(rig.catalogue, std::ios::trunc) << "not a database at all, just text\n"; }
  const std::string before = test::ReadText(rig.catalogue);
  rig.table = std::make_unique<platform::CatalogTable>(rig.catalogue);
  // The form holds a reference to the old table object; build a fresh rig form around the new one.
  frontend::MainFormParts parts{.loop = rig.loop,
                                .settingsStore = *rig.settingsStore,
                                .table = *rig.table,
                                .desktop = rig.desktop,
                                .tone = rig.tone,
                                .waveVolume = rig.wave,
                                .mediaPlayer = rig.player,
                                .mailslots = rig.mailslots,
                                .serialPorts = rig.ports,
                                .processes = rig.starter,
                                .hideCursor = {}};
  // The rig's own form is destroyed, so only the form built below runs on these parts.
  rig.form.reset();
  frontend::TDbgFrm form(parts);
  try {
    form.FormCreate();
    FAIL() << "start-up went on";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("PARAMS2.DAT"), std::string::npos) << e.what();
  }
  // The file is compared with the text read before FormCreate, so the failed open must not have
  // changed it.
  EXPECT_EQ(test::ReadText(rig.catalogue), before);
}

// Digits, letters, Enter and Escape are delivered as keyboard presses. Neither the highlighted
// button nor the credit count may change.
TEST(StartUp, KeysTypedOnAKeyboardDoNothingOnTheMenu) {
  MainFormRig rig;
  rig.Start();
  const int highlight = rig.form->Highlight;
  for (char key : std::string("1258SsQ\r\x1b")) rig.desktop.DeliverKeyPress(key);
  EXPECT_EQ(rig.form->Highlight, highlight);
  EXPECT_EQ(rig.form->settings.iCredits, 0);
}

}  // namespace
