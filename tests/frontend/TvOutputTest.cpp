// The main form with the TV-output window on the virtual card: the mode of the settings is set
// at start-up and the TV-mode input cycles PAL, NTSC and VGA on the card's registers.

#include <gtest/gtest.h>

#include <cmath>

#include "frontend/TvOutputWindow.h"
#include "tests/frontend/MainFormRig.h"

namespace {

using namespace input;

struct Rates {
  double khz, hz;
};

Rates Measure(frontend::TvOutputWindow& tv) {
  auto r = tv.Backend().MeasureScanRates();
  return r ? Rates{r->hfreqHz / 1000, r->vfreqHz} : Rates{0, 0};
}

TEST(TvOutput, StartsInTheStoredModeAndCyclesWithTheTvModeInput) {
  test::TempDir runtime;
  platform::SetRoots({runtime.path() / "root", runtime.path() / "run"});
  std::filesystem::create_directories(runtime.path() / "root");
  // The form calls the window through this; the window is made on the rig's loop below and goes
  // before the rig does.
  struct Holder : frontend::TvOutput {
    frontend::TvOutputWindow* w = nullptr;
    void btnAutoDetectClick() override { w->btnAutoDetectClick(); }
    void chkNoInterlaceClick() override { w->chkNoInterlaceClick(); }
    void chkModePALClick() override { w->chkModePALClick(); }
    void chkModeNTSCClick() override { w->chkModeNTSCClick(); }
    void chkModeVGAClick() override { w->chkModeVGAClick(); }
  } holder;
  test::MainFormRig rig(test::GamesInUse(12), test::MenuSkinText(), false, nullptr, &holder);
  auto tv = std::make_unique<frontend::TvOutputWindow>("virtual:s3", rig.loop, [] {});
  holder.w = tv.get();
  const Rates vga = Measure(*tv);
  EXPECT_NEAR(vga.khz, 31.47, 0.5);
  rig.WriteIni("[ZEDOD]\niKhz15=1\nDtUpdate=" + rig.TodayText() + "\n");
  rig.Start();
  Rates r = Measure(*tv);
  EXPECT_NEAR(r.khz, 15.625, 0.16);
  EXPECT_NEAR(r.hz, 50, 0.5);

  rig.Input(kcTvMode, kReportSpecial);  // PAL -> NTSC
  r = Measure(*tv);
  EXPECT_NEAR(r.khz, 15.734, 0.16);
  EXPECT_NEAR(r.hz, 59.94, 0.6);
  rig.Input(kcTvMode, kReportSpecial);  // NTSC -> VGA
  r = Measure(*tv);
  EXPECT_NEAR(r.khz, vga.khz, 0.01);
  rig.Input(kcTvMode, kReportSpecial);  // VGA -> PAL
  EXPECT_NEAR(Measure(*tv).khz, 15.625, 0.16);
  EXPECT_NE(rig.Ini().find("iKhz15=1"), std::string::npos);
  rig.form.reset();
  tv.reset();
}

}  // namespace
