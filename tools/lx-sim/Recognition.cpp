// Recognition files from the start screen. See Recognition.h.

#include "tools/lx-sim/Recognition.h"

#include <memory>

#include "emulink/FrmCheck.h"
#include "platform/EventLoop.h"
#include "tools/lx-sim/Game.h"

namespace lxsim {

namespace {

// No emulator is running while the files are made: whatever the tool sends goes nowhere.
class NoMailslots final : public platform::MailslotOpener {
 public:
  std::unique_ptr<platform::MailslotSink> OpenExisting(const std::string&) override {
    return nullptr;
  }
};

// Region selector tags of regions 1 to 7.
constexpr int kTags[7] = {1, 2, 3, 4, 5, 6, 8};

}  // namespace

void WriteRecognition(const std::filesystem::path& folder, const std::string& nameFile,
                      int startUpSeconds) {
  platform::VirtualClock clock;
  platform::EventLoop loop(clock, platform::EventLoop::Time::Virtual);
  NoMailslots none;
  emulink::WatchFlags watch;
  emulink::TFrmCheck tool({loop, none, watch, folder, nullptr});

  const Game game(nameFile, GameOptions{});
  tool.Cimp7 = platform::Bitmap(emulink::TFrmCheck::kViewWidth, emulink::TFrmCheck::kViewHeight);
  tool.Cimp7.CopyFrom(game.Picture(), 0, 0, 0, 0, kScreenWidth, kScreenHeight);
  tool.EdWidth2 = std::to_string(kScreenWidth);
  tool.EdHeight2 = std::to_string(kScreenHeight);
  tool.EdTime = std::to_string(startUpSeconds);

  tool.UpDown1.SetPosition(emulink::TFrmCheck::kMaxRegionSide);
  tool.UpDown2.SetPosition(emulink::TFrmCheck::kMaxRegionSide);
  tool.UpDown1MouseUp();
  // The panel's reference copy starts two pixels right of the click; the emulator's patch
  // starts at the region plus these offsets, so both show the same pixels.
  tool.UpDown3.SetPosition(2);
  tool.UpDown4.SetPosition(0);
  tool.UpDown3MouseUp();

  const auto spots = game.RecognitionSpots();
  for (int k = 0; k < 7; ++k) {
    tool.SbPlayer1Click(kTags[k]);
    tool.Cimp7MouseUp(spots[k].x, spots[k].y);
  }
  tool.CurrentNameFile = [&] { return nameFile; };
  tool.BtSaveClick();
}

}  // namespace lxsim
