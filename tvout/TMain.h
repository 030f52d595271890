#pragma once
// TMain, the TV-output control window ("Kinescan For Windows"): it owns the options of the TV
// output and keeps them in the registry, takes port access, lets the user pick or detect the
// video chipset, switches between the display driver's own timings and PAL or NTSC, and offers
// the centering buttons. The front-end creates it hidden when a TV backend is configured and
// drives the TV output through five of its handlers.
//
// The window never programs timings itself: it sets the engine state and asks the display
// driver (the backend) to re-apply the mode; its handler of the display-change notification
// then runs the timing engine. Other programs reach that handler through the window's endpoint,
// class "TMain": WM_DISPLAYCHANGE (7Eh) with wParam = bits per pixel and lParam = width |
// height << 16 tells it (and, on the virtual card, the simulated driver) of a new mode.
//
// This class is the window's logic and state; drawing it as a dialog is a separate matter. Its
// controls are plain state here, with the same names, and setting a control runs its handler
// as the control would (a check box on every change, a radio button when it becomes checked).
//
// Threads: everything runs on the main thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/InstanceLock.h"
#include "platform/Message.h"
#include "platform/PortIo.h"
#include "platform/Registry.h"
#include "tvout/ChipsetLists.h"
#include "tvout/Detection.h"
#include "tvout/TimingEngine.h"
#include "tvout/TvState.h"

namespace platform {
class EventLoop;
class WindowEndpoint;
}  // namespace platform

namespace tvout {

enum class MessageIcon { Information, Error };
enum class MessageButton { Ok, Abort };

// What the window needs from the program around it, given once at construction:
//  - backend: port I/O (WinIo) and the display driver stand-in (re-apply, measure);
//  - registry: the file holding HKEY_LOCAL_MACHINE\Software\Quillon\Krt (system.reg);
//  - loop: the main event loop, for the window's endpoint "TMain"; null: no endpoint (tests);
//  - lockFile: the single-instance lock "KinescanWin" (InstanceLock::PathFor when empty);
//  - showMessage: a message box (text, icon, button); it blocks until dismissed;
//  - terminate: asks the application to end (the front-end posts a quit to its loop);
//  - broadcastDisplayChange: the display-change broadcast reaching the process's other windows
//    (optional; this window always hears it).
// No clock is needed: the pauses around the window's calls belong to the front-end.
struct TMainServices {
  platform::TvBackend& backend;
  platform::Registry& registry;
  platform::EventLoop* loop = nullptr;
  std::filesystem::path lockFile;
  std::function<void(const std::string&, MessageIcon, MessageButton)> showMessage;
  std::function<void()> terminate;
  std::function<void()> broadcastDisplayChange;
};

constexpr const char* kTvRegistryKey = "HKEY_LOCAL_MACHINE\\Software\\Quillon\\Krt";
constexpr const char* kTvInstanceLock = "KinescanWin";

class TMain final : public platform::MessageTarget {
 public:
  static constexpr const char* kCaption = "Kinescan For Windows";
  static constexpr const char* kClassName = "TMain";
  static constexpr std::uint32_t kTrayMessage = 0x40A;
  static constexpr std::int32_t kTrayRightButtonDown = 0x204;
  static constexpr std::int32_t kTrayLeftDoubleClick = 0x203;

  enum class Box { ModeVGA, ModePAL, ModeNTSC, ISP, NoInterlace, OEVSyncSz, ExitVGA, SaveExit };
  enum class MenuItem { VGAMode1, TVMode1 };

  // Creation (the form's OnFormCreate): single-instance lock, port access, registry options,
  // brand list, chipset, video standard (switching TV mode on for a stored PAL or NTSC).
  explicit TMain(TMainServices services, TvState& state = ProcessTvState());
  // OnDestroy: port access given back.
  ~TMain() override;
  TMain(const TMain&) = delete;
  TMain& operator=(const TMain&) = delete;

  // --- Called by the front-end ---
  // Chipset detection; shows the result. Applies no timing. sender is not used.
  void btnAutoDetectClick(const void* sender = nullptr);
  // Interlaced := Interlaced XOR 1 (not while loading); re-applies in TV mode. The box itself
  // is not changed.
  void chkNoInterlaceClick();
  // TV mode on with PAL / NTSC timings.
  void chkModePALClick();
  void chkModeNTSCClick();
  // Back to the driver's timings when in TV mode; otherwise nothing.
  void chkModeVGAClick();
  // Makes the driver program the card again, then broadcasts the display change (which runs
  // the engine here). Synchronous.
  void ResetDisplayMode();

  // --- The window's other handlers ---
  void btnDetectNextClick();
  void btnCloseClick();     // Unload / Close: save, end the application
  void ClosetoVGA1Click();  // VGA, then Unload
  void TVMode1Click();
  void chkISPClick();
  void chkOEVSyncSzClick();
  void OnChangeChipset();
  void OnChangeModel();
  void OnClose();  // the title-bar close button: only hides
  void OpenMainClick();
  void ShowAbout() {}
  void btnUpClick();
  void btnDownClick();
  void btnLeftClick();
  void btnRightClick();
  void WndProc(const platform::Message& m) override;

  // --- Controls, as the user or the program sets them ---
  bool Checked(Box b) const { return boxes_[static_cast<int>(b)]; }
  // Sets a box; a check box runs its handler when its state changes, a radio button when it
  // becomes checked (unchecking the others of its group).
  void SetChecked(Box b, bool checked);
  // A user's click: a check box toggles, a radio button becomes checked.
  void Click(Box b);
  bool MenuChecked(MenuItem m) const { return menu_[static_cast<int>(m)]; }
  // The user choosing a list item (runs OnChangeChipset / OnChangeModel).
  void SelectBrand(int position);
  void SelectModel(int position);
  const std::vector<ListItem>& Brands() const { return brands_; }
  int BrandIndex() const { return brand_index_; }
  const std::vector<ListItem>& Models() const { return models_; }
  int ModelIndex() const { return model_index_; }
  bool DetectNextEnabled() const { return detect_next_enabled_; }
  // The two read-only fields: rates measured from the card after each application.
  const std::string& HFreqText() const { return hfreq_text_; }
  const std::string& VFreqText() const { return vfreq_text_; }
  bool Visible() const { return visible_; }
  void Hide() { visible_ = false; }
  bool PopupMenuShown() const { return popup_shown_; }
  std::uint8_t Loading() const { return loading_; }
  std::uint8_t Resetting() const { return resetting_; }
  platform::Hwnd Handle() const { return hwnd_; }
  // Why the endpoint "TMain" could not be opened ("" when it was, or when there is no loop).
  const std::string& EndpointError() const { return endpoint_error_; }

  TvState& State() { return s_; }
  TimingEngine& Engine() { return engine_; }

 private:
  void OnFormCreate();
  void SelectTvStandard(std::uint8_t code, const HorizontalTableArray& horizontal,
                        std::uint16_t fieldLines, const VerticalTableArray& vertical);
  void ShowChipsetSelection();
  bool FindIOBase();
  void BoxClicked(Box b);
  void UpdateFrequencies();
  void Message(const std::string& text, MessageIcon icon, MessageButton button);
  void Terminate();

  TMainServices services_;
  TvState& s_;
  TimingEngine engine_;
  ChipsetDetector detector_;
  std::unique_ptr<platform::InstanceLock> lock_;
  std::unique_ptr<platform::WindowEndpoint> endpoint_;
  platform::Hwnd hwnd_ = platform::kNoWindow;
  std::string endpoint_error_;
  bool port_access_ = false;

  std::array<bool, 8> boxes_{};
  std::array<bool, 2> menu_{};
  std::vector<ListItem> brands_;
  int brand_index_ = -1;
  std::vector<ListItem> models_;
  int model_index_ = -1;
  bool detect_next_enabled_ = false;
  std::string hfreq_text_, vfreq_text_;
  bool visible_ = true;
  bool popup_shown_ = false;
  std::uint8_t loading_ = 1;
  std::uint8_t resetting_ = 0;
};

}  // namespace tvout
