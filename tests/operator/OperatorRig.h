#pragma once
// The four operator screens on virtual time, built by the program's own OperatorScreenSet with
// the real skin definitions of assets/skins (no images: only the looks are checked), over a real
// catalogue file in a temporary folder and a recording tone generator.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/OperatorScreenSet.h"
#include "input/InputCodes.h"
#include "platform/Audio.h"
#include "platform/EventLoop.h"
#include "skin/Desktop.h"
#include "tests/frontend_catalogue/CatalogFixture.h"

namespace test {

inline std::filesystem::path SourceSkin(const char* name) {
  return std::filesystem::path(LUDRIX_SOURCE_DIR) / "assets/skins" / name;
}

// What an object shows, as "IMAGE l,t,r,b", or "" when it shows no image.
inline std::string LookOf(skin::Form& form, const std::string& object) {
  skin::SkinObject* o = form.Skin().Find(object);
  if (!o) return "<no " + object + ">";
  const skin::Look& look = o->CurrentLook();
  if (look.image.empty()) return "";
  char text[128];
  std::snprintf(text, sizeof text, "%s %d,%d,%d,%d", look.image.c_str(), look.source.left,
                look.source.top, look.source.right, look.source.bottom);
  return text;
}

inline std::string Look(const char* image, int l, int t, int r, int b) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %d,%d,%d,%d", image, l, t, r, b);
  return text;
}

// Three games in use and three available, with play counts; names sort differently from
// NAMEFILE so the lists' order is visibly by name.
inline std::vector<platform::CatalogRow> SampleGames() {
  return {Game("zz01", "Galaxy Raid", "GR1", 12), Game("aa02", "Metal Fist", "GR1", 7),
          Game("mm03", "Astro Drift", "GR1", 30), Game("bb04", "Neon Racer", "GR2", 4),
          Game("cc05", "Bubble Pop", "GR2", 9),   Game("dd06", "Cosmo Kart", "GR3", 1)};
}

class OperatorRig {
 public:
  explicit OperatorRig(const std::vector<platform::CatalogRow>& games = SampleGames()) {
    catalogue = dir.path() / "PARAMS2.DAT";
    MakeCatalogue(catalogue, games);
    screens =
        std::make_unique<frontend::OperatorScreenSet>(desktop, loop, tone, SourceSkin, catalogue);
    screens->FrmSet.OnError = [this](const std::string& text) { errors.push_back(text); };
  }

  operator_screens::TFrmTest& Menu() { return screens->FrmTest; }
  operator_screens::TFrmSet& Set() { return screens->FrmSet; }
  operator_screens::TFrmInp& Inp() { return screens->FrmInp; }
  operator_screens::TFrmTestMon& Mon() { return screens->FrmTestMon; }

  // One input event for a screen, handled at once.
  void Input(skin::Form& form, std::int32_t code, std::int32_t lParam = input::kReportKey) {
    Queue(form, code, lParam);
    loop.ProcessPending();
  }
  // Queued only: for screens that will run their own modal loop.
  void Queue(skin::Form& form, std::int32_t code, std::int32_t lParam = input::kReportKey) {
    loop.PostMessage(form.Handle(), input::WM_INPUTEVENT, static_cast<std::uint32_t>(code), lParam);
  }
  // A typed key for the active form.
  void Key(char key) { desktop.DeliverKeyPress(key); }
  void Run(platform::Millis ms) { loop.RunFor(ms); }

  TempDir dir;
  std::filesystem::path catalogue;
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  skin::Desktop desktop;
  platform::RecordingToneGenerator tone;
  std::vector<std::string> errors;
  std::unique_ptr<frontend::OperatorScreenSet> screens;
};

}  // namespace test
