// The TV-output window's logic against a virtual card and a temporary system.reg.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TempDir.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/WindowEndpoint.h"
#include "platform/vga/PciBus.h"
#include "platform/vga/VirtualCard.h"
#include "tvout/ChipIo.h"
#include "tvout/TMain.h"

namespace {

using Box = tvout::TMain::Box;
using MenuItem = tvout::TMain::MenuItem;
using tvout::MessageButton;
using tvout::MessageIcon;
using tvout::TMain;
namespace chip = tvout::chip;

// One call to the message-box callback, recorded so tests can check the text, icon and button.
struct Shown {
  std::string text;
  MessageIcon icon;
  MessageButton button;
};

// Owns everything a TMain needs: a temporary folder, a virtual card, a registry file in that
// folder and the TvState the window works on. The callbacks record messages and count terminations
// and broadcasts instead of acting on them.
struct WindowRig {
  explicit WindowRig(const std::string& chipset = "s3", const std::string& model = "")
      : card(platform::vga::MakeVirtualCard(chipset, model)), registry(dir.path() / "system.reg") {}

  // The key's values, one "Name"=... line each.
  void StoreOptions(const std::string& values) {
    // The whole file is replaced with just the TV key, so anything written before is lost.
    tvtest::WriteFile(registry.File(),
                      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Quillon\\Krt]\n" + values + "\n");
  }
  // May be called more than once on one rig. Every window then shares the card, registry, state
  // and lock file, which is how the second-instance test is built.
  std::unique_ptr<TMain> Create(platform::EventLoop* loop = nullptr) {
    tvout::TMainServices services{*card,
                                  registry,
                                  loop,
                                  dir.path() / "KinescanWin",
                                  [this](const std::string& t, MessageIcon i, MessageButton b) {
                                    shown.push_back({t, i, b});
                                  },
                                  [this] { ++terminations; },
                                  [this] { ++broadcasts; }};
    return std::make_unique<TMain>(std::move(services), state);
  }
  std::optional<platform::RegistryKey> Key() {
    return platform::RegistryKey::Open(registry, tvout::kTvRegistryKey, platform::CreateKey::No);
  }
  // The card's measured line rate, in kHz.
  double KHz() const { return card->Measure().hfreqHz / 1000; }

  tvtest::TempDir dir;
  std::unique_ptr<platform::vga::VirtualCard> card;
  platform::Registry registry;
  tvout::TvState state;
  std::vector<Shown> shown;
  int terminations = 0;
  int broadcasts = 0;
};

// With no stored key every option takes its default. Chipset 0 becomes kVga because the selected
// brand, "Standard IBM VGA", sets the state's chipset.
TEST(TMain, NoRegistryKeyGivesTheDefaults) {
  WindowRig rig;
  auto w = rig.Create();
  EXPECT_TRUE(w->Checked(Box::ExitVGA));
  EXPECT_TRUE(w->Checked(Box::SaveExit));
  EXPECT_EQ(rig.state.PolarityMask, 0x33);
  EXPECT_FALSE(w->Checked(Box::ISP));
  EXPECT_EQ(rig.state.Interlaced, 1);
  EXPECT_FALSE(w->Checked(Box::NoInterlace));
  EXPECT_EQ(rig.state.OddOrEvenSyncSize, 0);
  EXPECT_EQ(w->Brands()[w->BrandIndex()].text, "Standard IBM VGA");
  EXPECT_EQ(rig.state.Chipset, chip::kVga) << "chipset 0 becomes 1 through the brand list";
  ASSERT_EQ(w->Models().size(), 1u);
  EXPECT_EQ(w->Models()[w->ModelIndex()].text, "Generic");
  EXPECT_TRUE(w->Checked(Box::ModeVGA));
  EXPECT_TRUE(w->MenuChecked(MenuItem::VGAMode1));
  EXPECT_FALSE(w->MenuChecked(MenuItem::TVMode1));
  EXPECT_EQ(rig.state.TvMode, 0);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Loading(), 0);
  EXPECT_TRUE(rig.shown.empty());
  EXPECT_EQ(rig.terminations, 0);
}

// The key opens from a registry whose folder is missing, so the start raises no message. The write
// fails only at close: its runtime_error text is shown and the program still terminates. The
// broadcast callback is left empty here.
TEST(TMain, UnwritableRegistryDoesNotStopTheStart) {
  WindowRig rig;
  platform::Registry nowhere(rig.dir.path() / "missing" / "system.reg");
  tvout::TMainServices services{*rig.card,
                                nowhere,
                                nullptr,
                                rig.dir.path() / "KinescanWin",
                                [&](const std::string& t, MessageIcon i, MessageButton b) {
                                  rig.shown.push_back({t, i, b});
                                },
                                [&] { ++rig.terminations; },
                                {}};
  auto w = std::make_unique<TMain>(std::move(services), rig.state);
  EXPECT_EQ(w->Loading(), 0);
  EXPECT_TRUE(rig.shown.empty());
  // Leaving reports that the options could not be kept, and still ends.
  w->btnCloseClick();
  ASSERT_EQ(rig.shown.size(), 1u);
  EXPECT_EQ(rig.shown[0].text, "Unable to write to " + nowhere.File().string());
  EXPECT_EQ(rig.terminations, 1);
}

TEST(TMain, StoredNtscSwitchesToNtscAtOnce) {
  WindowRig rig;
  rig.StoreOptions(
      "\"Chipset\"=dword:00000003\n\"Model\"=dword:000000c0\n"
      "\"VideoStandard\"=\"NTSC\"");
  auto w = rig.Create();
  EXPECT_EQ(rig.state.TvMode, 1);
  EXPECT_EQ(rig.state.StandardCode, 0x64);
  EXPECT_TRUE(w->Checked(Box::ModeNTSC));
  EXPECT_FALSE(w->Checked(Box::ModeVGA));
  EXPECT_TRUE(w->MenuChecked(MenuItem::TVMode1));
  EXPECT_FALSE(w->MenuChecked(MenuItem::VGAMode1));
  EXPECT_NEAR(rig.KHz(), 15.734, 0.157);
  EXPECT_NEAR(rig.card->Measure().vfreqHz, 59.94, 0.6);
  EXPECT_EQ(w->HFreqText().substr(0, 3), "15.") << w->HFreqText();
  EXPECT_FALSE(w->VFreqText().empty());
  EXPECT_EQ(w->Models()[w->ModelIndex()].text, "Vision864/964");
}

// Each case stores some values and checks what construction derived from them, without applying TV
// timings. Polarity 0x1F3 becomes 0xF3, OddOrEvenSyncSize 0x10001 becomes 1, and any non-zero
// Interlaced becomes 1. Values of the wrong type fall back to the defaults, and Model is ignored
// without Chipset. Chipset 0x4D has no brand, so the VGA brand is shown with chipset 1 while Model
// 5 is kept. An unlisted model under Intel stays in the state but shows as "Generic".
TEST(TMain, StoredOptions) {
  struct Case {
    const char* name;
    const char* values;
    std::uint8_t polarity, interlaced;
    std::uint16_t oddEven;
    bool isp, noInterlace, oev, exitVga, saveExit, visible;
    std::uint8_t chipset;
    std::uint16_t model;
    const char* brand;
    const char* modelText;
  } cases[] = {
      {"all set",
       "\"ExitToVGA\"=dword:0\n\"SaveChanges\"=dword:0\n\"Polarity\"=dword:1f3\n"
       "\"Interlaced\"=dword:0\n\"OddOrEvenSyncSize\"=dword:10001\n\"Chipset\"=dword:3\n"
       "\"Model\"=dword:11\n\"Visible\"=dword:0",
       0xF3, 0, 1, true, true, true, false, false, false, 3, 17, "S3", "Trio32/64"},
      {"interlaced any non-zero", "\"Interlaced\"=dword:5", 0x33, 1, 0, false, false, false, true,
       true, true, 1, 0, "Standard IBM VGA", "Generic"},
      {"mistyped values are defaults",
       "\"Polarity\"=\"F3\"\n\"Interlaced\"=dword:x\n"
       "\"ExitToVGA\"=hex:00\n\"Chipset\"=\"3\"\n\"Model\"=dword:11",
       0x33, 1, 0, false, false, false, true, true, true, 1, 0, "Standard IBM VGA", "Generic"},
      {"model without chipset is not read", "\"Model\"=dword:11", 0x33, 1, 0, false, false, false,
       true, true, true, 1, 0, "Standard IBM VGA", "Generic"},
      {"chipset no brand has", "\"Chipset\"=dword:4d\n\"Model\"=dword:5", 0x33, 1, 0, false, false,
       false, true, true, true, 1, 5, "Standard IBM VGA", "Generic"},
      {"model of no item", "\"Chipset\"=dword:9\n\"Model\"=dword:7800", 0x33, 1, 0, false, false,
       false, true, true, true, 9, 0x7800, "Intel", "Generic"},
      {"western digital C30", "\"Chipset\"=dword:d\n\"Model\"=dword:3330", 0x33, 1, 0, false, false,
       false, true, true, true, 13, 13104, "Western Digital", "WD90C30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRig rig;
    rig.StoreOptions(c.values);
    auto w = rig.Create();
    EXPECT_EQ(rig.state.PolarityMask, c.polarity);
    EXPECT_EQ(rig.state.Interlaced, c.interlaced);
    EXPECT_EQ(rig.state.OddOrEvenSyncSize, c.oddEven);
    EXPECT_EQ(w->Checked(Box::ISP), c.isp);
    EXPECT_EQ(w->Checked(Box::NoInterlace), c.noInterlace);
    EXPECT_EQ(w->Checked(Box::OEVSyncSz), c.oev);
    EXPECT_EQ(w->Checked(Box::ExitVGA), c.exitVga);
    EXPECT_EQ(w->Checked(Box::SaveExit), c.saveExit);
    EXPECT_EQ(w->Visible(), c.visible);
    EXPECT_EQ(rig.state.Chipset, c.chipset);
    EXPECT_EQ(rig.state.Model, c.model);
    EXPECT_EQ(w->Brands()[w->BrandIndex()].text, c.brand);
    EXPECT_EQ(w->Models()[w->ModelIndex()].text, c.modelText);
    EXPECT_EQ(rig.state.TvMode, 0) << "loading the options applies nothing";
  }
}

// A standard other than VGA, PAL or NTSC checks no radio button, but the TV menu item is ticked
// while TvMode stays 0.
TEST(TMain, UnknownVideoStandardLeavesNoModeChecked) {
  WindowRig rig;
  rig.StoreOptions("\"VideoStandard\"=\"SECAM\"");
  auto w = rig.Create();
  EXPECT_EQ(rig.state.TvMode, 0);
  EXPECT_FALSE(w->Checked(Box::ModeVGA));
  EXPECT_FALSE(w->Checked(Box::ModePAL));
  EXPECT_FALSE(w->Checked(Box::ModeNTSC));
  EXPECT_FALSE(w->MenuChecked(MenuItem::VGAMode1));
  EXPECT_TRUE(w->MenuChecked(MenuItem::TVMode1));

  // The VGA handler in VGA mode changes nothing, not even the menu checks.
  w->chkModeVGAClick();
  EXPECT_FALSE(w->Checked(Box::ModeVGA));
  EXPECT_FALSE(w->MenuChecked(MenuItem::VGAMode1));
  EXPECT_TRUE(w->MenuChecked(MenuItem::TVMode1));
}

// With SaveChanges 0, close writes only SaveChanges. The stored Chipset 3 survives even though
// detection picked something, and no VideoStandard is written. With SaveExit unchecked on a fresh
// rig, the key is created holding SaveChanges alone.
TEST(TMain, UnloadWithoutSavingWritesOnlySaveChanges) {
  WindowRig rig;
  rig.StoreOptions("\"SaveChanges\"=dword:0\n\"Chipset\"=dword:3");
  auto w = rig.Create();
  w->btnAutoDetectClick();
  w->chkModePALClick();
  w->btnCloseClick();
  EXPECT_EQ(rig.terminations, 1);
  {
    auto key = rig.Key();
    EXPECT_EQ(key->ReadDword("SaveChanges"), 0u);
    EXPECT_EQ(key->ReadDword("Chipset"), 3u) << "the stored chipset, not the detected one";
    EXPECT_FALSE(key->ReadString("VideoStandard"));
  }

  WindowRig fresh;
  auto w2 = fresh.Create();
  w2->SetChecked(Box::SaveExit, false);
  w2->btnCloseClick();
  auto key = fresh.Key();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadDword("SaveChanges"), 0u);
  for (const char* name : {"ExitToVGA", "Polarity", "Interlaced", "OddOrEvenSyncSize", "Chipset",
                           "Model", "Visible"}) {
    EXPECT_FALSE(key->ReadDword(name)) << name;
  }
  EXPECT_FALSE(key->ReadString("VideoStandard"));
}

// Options saved by one window come back in the next. The first window turns on three option boxes,
// chooses PAL, unticks ExitVGA and hides; since ExitVGA is off, TvMode stays 1 through close. The
// second window starts from a fresh state on the card's driver mode, reads those values back and
// applies PAL with them at once.
TEST(TMain, SavedOptionsComeBack) {
  WindowRig rig;
  {
    auto w = rig.Create();
    w->btnAutoDetectClick();
    w->Click(Box::ISP);
    w->Click(Box::NoInterlace);
    w->Click(Box::OEVSyncSz);
    w->Click(Box::ModePAL);
    w->SetChecked(Box::ExitVGA, false);
    w->OnClose();
    w->btnCloseClick();
    EXPECT_EQ(rig.state.TvMode, 1) << "Exit to VGA unchecked: TV mode stays";
  }
  auto key = rig.Key();
  EXPECT_EQ(key->ReadDword("Polarity"), 0xF3u);
  EXPECT_EQ(key->ReadString("VideoStandard"), "PAL");
  EXPECT_EQ(key->ReadDword("Chipset"), 3u);
  EXPECT_EQ(key->ReadDword("Model"), 192u);
  EXPECT_EQ(key->ReadDword("Visible"), 0u);

  rig.state = tvout::TvState{};
  // Restores the card's driver timings, so the second window starts as a new run would.
  rig.card->ReapplyDisplayMode();
  auto w = rig.Create();
  EXPECT_TRUE(w->Checked(Box::ISP));
  EXPECT_TRUE(w->Checked(Box::NoInterlace));
  EXPECT_TRUE(w->Checked(Box::OEVSyncSz));
  EXPECT_FALSE(w->Checked(Box::ExitVGA));
  EXPECT_TRUE(w->Checked(Box::ModePAL));
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(rig.state.PolarityMask, 0xF3);
  EXPECT_EQ(rig.state.Interlaced, 0);
  EXPECT_EQ(rig.state.OddOrEvenSyncSize, 1);
  EXPECT_EQ(rig.state.TvMode, 1);
  // 269 is the VSyncEnd that PAL gives with OEVSyncSz on, as the option-box test also shows.
  EXPECT_EQ(rig.state.VSyncEnd, 269) << "options applied with the stored standard";
  EXPECT_EQ(rig.card->Misc() & 0xC0, 0xC0) << "positive syncs";
  EXPECT_FALSE(rig.card->Measure().interlaced);
}

// ExitVGA is on by default, so close leaves TV mode and the card returns to about 31.469 kHz.
// "VGA" is stored because the direct PAL handler call never moved the radio buttons off VGA.
TEST(TMain, ExitToVgaRestoresTheDriverTimingsOnUnload) {
  WindowRig rig;
  auto w = rig.Create();
  w->btnAutoDetectClick();
  w->chkModePALClick();
  EXPECT_NEAR(rig.KHz(), 15.625, 0.16);
  w->btnCloseClick();
  EXPECT_EQ(rig.state.TvMode, 0);
  EXPECT_NEAR(rig.KHz(), 31.469, 0.05);
  EXPECT_EQ(rig.Key()->ReadString("VideoStandard"), "VGA") << "the radio buttons were not set";
}

// ClosetoVGA1Click leaves TV mode, checks the VGA button, stores "VGA" and terminates, even with
// ExitVGA unticked.
TEST(TMain, CloseToVga) {
  WindowRig rig;
  auto w = rig.Create();
  w->Click(Box::ModePAL);
  w->SetChecked(Box::ExitVGA, false);
  w->ClosetoVGA1Click();
  EXPECT_EQ(rig.state.TvMode, 0);
  EXPECT_TRUE(w->Checked(Box::ModeVGA));
  EXPECT_EQ(rig.Key()->ReadString("VideoStandard"), "VGA");
  EXPECT_EQ(rig.terminations, 1);
}

// OnClose only hides the window. A tray message with the left double-click code shows it again,
// another code does nothing, and the right-button-down code opens the popup menu.
TEST(TMain, TitleBarCloseOnlyHides) {
  WindowRig rig;
  auto w = rig.Create();
  w->OnClose();
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(rig.terminations, 0);
  w->WndProc({w->Handle(), TMain::kTrayMessage, 0, TMain::kTrayLeftDoubleClick});
  EXPECT_TRUE(w->Visible());
  EXPECT_FALSE(w->PopupMenuShown());
  w->WndProc({w->Handle(), TMain::kTrayMessage, 0, 0x201});
  EXPECT_FALSE(w->PopupMenuShown());
  w->WndProc({w->Handle(), TMain::kTrayMessage, 0, TMain::kTrayRightButtonDown});
  EXPECT_TRUE(w->PopupMenuShown());
}

// Each chkNoInterlaceClick toggles state.Interlaced and re-applies the TV timings, but it never
// changes the NoInterlace box.
TEST(TMain, NoInterlaceTwiceGivesTheStartBackAndNeverTouchesTheBox) {
  WindowRig rig;
  auto w = rig.Create();
  w->btnAutoDetectClick();
  w->chkModePALClick();
  EXPECT_TRUE(rig.card->Measure().interlaced);
  w->chkNoInterlaceClick();
  EXPECT_EQ(rig.state.Interlaced, 0);
  EXPECT_FALSE(rig.card->Measure().interlaced) << "re-applied in TV mode";
  w->chkNoInterlaceClick();
  EXPECT_EQ(rig.state.Interlaced, 1);
  EXPECT_TRUE(rig.card->Measure().interlaced);
  EXPECT_FALSE(w->Checked(Box::NoInterlace));
}

// TVMode1Click does different things by mode. From VGA with no standard chosen yet, it applies PAL
// without touching the radio buttons or menu checks. In TV mode it returns at once: CR00, preset
// to 0x11, stays, and no broadcast is sent. After NTSC and a return to VGA, it applies NTSC again.
TEST(TMain, TvModeMenuItem) {
  WindowRig rig;
  auto w = rig.Create();
  w->btnAutoDetectClick();
  // Before any standard was chosen it means PAL.
  w->TVMode1Click();
  EXPECT_EQ(rig.state.TvMode, 1);
  EXPECT_EQ(rig.state.StandardCode, tvout::kStandardPal);
  EXPECT_NEAR(rig.KHz(), 15.625, 0.16);
  EXPECT_TRUE(w->Checked(Box::ModeVGA)) << "radio buttons and menu checks unchanged";
  EXPECT_TRUE(w->MenuChecked(MenuItem::VGAMode1));

  // While TV mode is on it does nothing at all.
  rig.card->Regs(platform::vga::Space::Crtc).Set(0x00, 0x11);
  const int broadcasts = rig.broadcasts;
  w->TVMode1Click();
  EXPECT_EQ(rig.card->Cr(0x00), 0x11);
  EXPECT_EQ(rig.broadcasts, broadcasts);

  // After NTSC and back to VGA, it brings NTSC back.
  w->chkModeNTSCClick();
  w->chkModeVGAClick();
  EXPECT_EQ(rig.state.TvMode, 0);
  EXPECT_TRUE(w->MenuChecked(MenuItem::VGAMode1));
  w->TVMode1Click();
  EXPECT_EQ(rig.state.StandardCode, tvout::kStandardNtsc);
}

// In TV mode each option box re-applies the timings at once. ISP sets PolarityMask to 0xF3 and
// both sync-polarity bits of MISC (0xC0), and a second click clears them. OEVSyncSz gives VSyncEnd
// 269, whose low four bits (0xD) reach CR11.
TEST(TMain, OptionBoxesInTvMode) {
  WindowRig rig;
  auto w = rig.Create();
  w->btnAutoDetectClick();
  w->Click(Box::ModePAL);
  w->Click(Box::ISP);
  EXPECT_EQ(rig.state.PolarityMask, 0xF3);
  EXPECT_EQ(rig.card->Misc() & 0xC0, 0xC0);
  w->Click(Box::ISP);
  EXPECT_EQ(rig.state.PolarityMask, 0x33);
  EXPECT_EQ(rig.card->Misc() & 0xC0, 0x00);
  w->Click(Box::OEVSyncSz);
  EXPECT_EQ(rig.state.OddOrEvenSyncSize, 1);
  EXPECT_EQ(rig.state.VSyncEnd, 269);
  EXPECT_EQ(rig.card->Cr(0x11) & 0x0F, 269 & 0x0F);
}

// The hidden window's detect handler is called with the window as sender. It finds the S3
// Vision864 and enables Next, but applies nothing. Toggling NoInterlace before PAL gives a
// progressive 50 Hz picture; NTSC keeps that setting. Toggling again before VGA brings Interlaced
// back to 1. The direct handler calls leave the radio buttons untouched and send at least one
// broadcast.
TEST(TMain, FrontEndStartAndTvModeCycle) {
  WindowRig rig;
  auto w = rig.Create();
  w->Hide();
  w->btnAutoDetectClick(w.get());
  EXPECT_TRUE(w->DetectNextEnabled());
  EXPECT_EQ(rig.state.Chipset, chip::kS3);
  EXPECT_EQ(w->Models()[w->ModelIndex()].text, "Vision864/964");
  EXPECT_EQ(rig.state.TvMode, 0) << "detection applies nothing";

  // iKhz15 = 1 at start: no interlace, then PAL.
  w->chkNoInterlaceClick();
  w->chkModePALClick();
  EXPECT_NEAR(rig.KHz(), 15.625, 0.156);
  EXPECT_NEAR(rig.card->Measure().vfreqHz, 50, 0.5);
  EXPECT_FALSE(rig.card->Measure().interlaced);
  // The cycle: NTSC, then no interlace again and VGA.
  w->chkModeNTSCClick();
  EXPECT_NEAR(rig.KHz(), 15.734, 0.157);
  EXPECT_NEAR(rig.card->Measure().vfreqHz, 59.94, 0.6);
  w->chkNoInterlaceClick();
  w->chkModeVGAClick();
  EXPECT_EQ(rig.state.TvMode, 0);
  EXPECT_EQ(rig.state.Interlaced, 1) << "toggled twice";
  EXPECT_NEAR(rig.KHz(), 31.469, 0.05);
  EXPECT_EQ(w->HFreqText(), "31.469 kHz");
  EXPECT_FALSE(w->Checked(Box::ModePAL)) << "direct calls leave the radio buttons";
  EXPECT_GT(rig.broadcasts, 0);
}

// Brand index 1 is the ATI entry (see the next test). On a card without an ATI device, choosing it
// shows an error with an OK button and falls back to the VGA brand with its single "Generic"
// model.
TEST(TMain, ChoosingAtiWithoutAnAtiCard) {
  WindowRig rig("vga");
  auto w = rig.Create();
  w->SelectBrand(1);
  ASSERT_EQ(rig.shown.size(), 1u);
  EXPECT_EQ(rig.shown[0].text, "Video chipset not found!!");
  EXPECT_EQ(rig.shown[0].icon, MessageIcon::Error);
  EXPECT_EQ(rig.shown[0].button, MessageButton::Ok);
  EXPECT_EQ(rig.state.Chipset, chip::kVga);
  EXPECT_EQ(w->Brands()[w->BrandIndex()].text, "Standard IBM VGA");
  ASSERT_EQ(w->Models().size(), 1u);
  EXPECT_EQ(w->Models()[w->ModelIndex()].text, "Generic");
}

// On an ATI card, choosing the brand finds the device. The state's Model is set from that device,
// and the one model item shows its I/O base. AtiFeedbackDiv is read from the card. AtiIoBase is
// set when model 0 is selected, after which PAL runs at about 15.625 kHz. Auto-detection then
// shows the same brand and model item.
TEST(TMain, ChoosingAtiFindsTheBlockAndReadsTheClockTable) {
  WindowRig rig("ati");
  auto w = rig.Create();
  w->SelectBrand(1);
  EXPECT_TRUE(rig.shown.empty());
  EXPECT_EQ(rig.state.Chipset, chip::kAti);
  EXPECT_EQ(rig.state.Model, 0x4755) << "the device found; the item selected does not set it";
  ASSERT_EQ(w->Models().size(), 1u);
  EXPECT_EQ(w->Models()[0].text, "Generic (I/O: d000h)");
  EXPECT_EQ(rig.state.AtiFeedbackDiv, 123);
  w->SelectModel(0);
  EXPECT_EQ(rig.state.AtiIoBase, 0xD000);
  w->Click(Box::ModePAL);
  EXPECT_NEAR(rig.KHz(), 15.625, 0.16);

  // Detection of the ATI card shows it the same way.
  w->btnAutoDetectClick();
  EXPECT_EQ(w->Brands()[w->BrandIndex()].text, "ATI Technology");
  EXPECT_EQ(w->Models()[w->ModelIndex()].text, "Generic (I/O: d000h)");
}

// Next stays disabled, and does nothing, until a detection has run. Detect takes the Intel display
// at slot 20. Next moves to the SiS device at slot 9, shown as "SiS300", and stays enabled. A
// further press finds nothing, disables Next and leaves SiS selected.
TEST(TMain, DetectAndNextWalkTwoPciCards) {
  WindowRig rig("vga");
  rig.card->Pci().AddDevice(
      platform::vga::MakePciDevice(0, 20, 0x8086, 0x7800, platform::vga::kClassVgaDisplay));
  rig.card->Pci().AddDevice(
      platform::vga::MakePciDevice(0, 9, 0x1039, 0x6300, platform::vga::kClassVgaDisplay));
  auto w = rig.Create();
  EXPECT_FALSE(w->DetectNextEnabled());
  w->btnDetectNextClick();  // disabled: nothing
  EXPECT_EQ(rig.state.Chipset, chip::kVga);

  w->btnAutoDetectClick();
  EXPECT_EQ(w->Brands()[w->BrandIndex()].text, "Intel");
  w->btnDetectNextClick();
  EXPECT_EQ(w->Brands()[w->BrandIndex()].text, "SiS");
  EXPECT_EQ(w->Models()[w->ModelIndex()].text, "SiS300");
  EXPECT_TRUE(w->DetectNextEnabled());
  w->btnDetectNextClick();
  EXPECT_FALSE(w->DetectNextEnabled());
  EXPECT_EQ(w->Brands()[w->BrandIndex()].text, "SiS");
}

// The second window on the same lock file finds it held: it shows an information message and calls
// the terminate callback, but its construction still finishes with Loading 0.
TEST(TMain, SecondInstanceIsTurnedAway) {
  WindowRig rig;
  auto first = rig.Create();
  auto second = rig.Create();
  ASSERT_EQ(rig.shown.size(), 1u);
  EXPECT_EQ(rig.shown[0].text, "Kinescan was already running!");
  EXPECT_EQ(rig.shown[0].icon, MessageIcon::Information);
  EXPECT_EQ(rig.terminations, 1);
  EXPECT_EQ(second->Loading(), 0) << "creation goes on";
}

// Without port access the start shows an error with an Abort button, terminates and is left with
// Loading 1. The stored PAL is never read. A later detection probes nothing, so Chipset stays 0
// rather than becoming kVga.
TEST(TMain, NoPortAccessStopsTheStart) {
  WindowRig rig;
  rig.card->DenyAccess(true);
  rig.StoreOptions("\"VideoStandard\"=\"PAL\"");
  auto w = rig.Create();
  ASSERT_EQ(rig.shown.size(), 1u);
  EXPECT_EQ(rig.shown[0].text, "Error loading service driver. Exiting...");
  EXPECT_EQ(rig.shown[0].icon, MessageIcon::Error);
  EXPECT_EQ(rig.shown[0].button, MessageButton::Abort);
  EXPECT_EQ(rig.terminations, 1);
  EXPECT_EQ(w->Loading(), 1);
  EXPECT_EQ(rig.state.TvMode, 0) << "the stored standard was not read";
  w->btnAutoDetectClick();
  EXPECT_EQ(rig.state.Chipset, 0) << "no probing without port access";
}

// The centring buttons do nothing in VGA mode. In PAL, right lowers HSyncStart by one (91 to 90)
// and each down lowers VSyncStart by one (267 to 265). The new VSyncStart's low byte, 265 & 0xFF =
// 9, reaches CR10.
TEST(TMain, CenteringButtons) {
  WindowRig rig;
  auto w = rig.Create();
  w->btnAutoDetectClick();
  w->btnLeftClick();  // VGA mode: nothing
  EXPECT_EQ(rig.state.HSyncStart, 0);
  w->chkModePALClick();
  w->btnLeftClick();
  w->btnUpClick();
  EXPECT_EQ(rig.state.HSyncStart, 91);
  EXPECT_EQ(rig.state.VSyncStart, 267);
  w->btnRightClick();
  w->btnDownClick();
  w->btnDownClick();
  EXPECT_EQ(rig.state.HSyncStart, 90);
  EXPECT_EQ(rig.state.VSyncStart, 265);
  EXPECT_EQ(rig.card->Cr(0x10), 265 & 0xFF);
}

// The message carries the width in the low 16 bits of lParam and the height in the high 16 bits.
// In VGA mode the card only switches mode, to about 37.879 kHz. In PAL, 800 pixels give
// HDisplayEnd 95, i.e. 96 character clocks. A later switch to 320x240 is followed at once by new
// TV timings: HTotal 96 and VDisplayEnd 239.
TEST(TMain, DisplayChangeFromAnotherProgram) {
  WindowRig rig;
  auto w = rig.Create();
  w->btnAutoDetectClick();
  // In VGA mode the new mode is only noted.
  w->WndProc({w->Handle(), platform::WM_DISPLAYCHANGE, 8, 800 | 600 << 16});
  EXPECT_EQ(rig.card->CurrentMode().width, 800);
  EXPECT_NEAR(rig.KHz(), 37.879, 0.05);
  w->chkModePALClick();
  EXPECT_EQ(rig.state.HDisplayEnd, 95) << "800 pixels cut to 96 character clocks";
  // A game switches to 320x240: the TV timings follow.
  w->WndProc({w->Handle(), platform::WM_DISPLAYCHANGE, 8, 320 | 240 << 16});
  EXPECT_EQ(rig.state.HTotal, 96);
  EXPECT_EQ(rig.state.VDisplayEnd, 239);
  EXPECT_NEAR(rig.KHz(), 15.58, 0.16);
}

// The endpoint "TMain" of the real platform: another process's datagram reaches the handler.
TEST(TMain, EndpointReceivesDisplayChange) {
  tvtest::TempDir runtime;
  // The platform roots point into a temporary folder, so the window's "TMain" endpoint and the
  // lookup below use that folder.
  platform::SetRoots({runtime.path() / "root", runtime.path() / "run"});
  WindowRig rig;
  platform::RealClock clock;
  platform::EventLoop loop(clock, platform::EventLoop::Time::Real);
  auto w = rig.Create(&loop);
  ASSERT_EQ(w->EndpointError(), "");
  w->btnAutoDetectClick();
  w->chkModePALClick();
  auto remote = platform::FindWindow("TMain");
  ASSERT_TRUE(remote);
  // The test posts to the endpoint like another process would. The loop runs up to 50 rounds of
  // RunFor(20) until the card shows the 1024-wide mode, and the window then applies TV timings
  // with HTotal 221.
  ASSERT_TRUE(platform::PostMessage(*remote, platform::WM_DISPLAYCHANGE, 8, 1024 | 768 << 16));
  for (int i = 0; i < 50 && rig.card->CurrentMode().width != 1024; ++i) loop.RunFor(20);
  EXPECT_EQ(rig.card->CurrentMode().width, 1024);
  EXPECT_EQ(rig.state.HTotal, 221) << "TV timings for the new mode";
}

}  // namespace
