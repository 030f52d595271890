/*
 * Drives the TV-output window. It creates itself from stored options, turns box, button and menu
 * actions into TvState changes, and resets the display mode whenever a TV setting changes while TV
 * mode is on. A reset calls the backend, feeds a WM_DISPLAYCHANGE of its own through WndProc so
 * the engine applies TV timings and the scan rates are measured again, and then broadcasts.
 * loading_ keeps the option handlers inert while creation fills the boxes, and resetting_ makes
 * WndProc ignore display changes that arrive during a reset.
 */
#include "tvout/TMain.h"

#include <cstdio>
#include <stdexcept>

#include "platform/EventLoop.h"
#include "platform/WindowEndpoint.h"
#include "tvout/ChipIo.h"

namespace tvout {

namespace {

constexpr const char* kAlreadyRunning = "Kinescan was already running!";
constexpr const char* kDriverFailed = "Error loading service driver. Exiting...";
constexpr const char* kChipsetNotFound = "Video chipset not found!!";
// Passed as wParam of the WM_DISPLAYCHANGE that ResetDisplayMode sends to itself. That message
// carries lParam 0, so WndProc skips DisplayModeAnnounced for it.
constexpr std::uint32_t kOwnBroadcastWParam = 42;

// The three video-standard boxes form one radio group in SetChecked and Click.
bool IsRadio(TMain::Box b) {
  return b == TMain::Box::ModeVGA || b == TMain::Box::ModePAL || b == TMain::Box::ModeNTSC;
}

}  // namespace

TMain::TMain(TMainServices services, TvState& state)
    : services_(std::move(services)),
      s_(state),
      engine_(services_.backend, state),
      detector_(services_.backend, state) {
  // Defaults before the options are read: VGA mode and exit-to-VGA are checked, so a stored value
  // fires a handler only when it differs.
  boxes_[static_cast<int>(Box::ModeVGA)] = true;
  boxes_[static_cast<int>(Box::ExitVGA)] = true;
  menu_[static_cast<int>(MenuItem::VGAMode1)] = true;
  visible_ = false;
  // Creation runs inside the constructor, so every member initialised above must be ready before
  // this call.
  OnFormCreate();
}

TMain::~TMain() {
  endpoint_.reset();
  // Unregisters only when a loop was given and a window was registered, which happens only in the
  // instance that acquired the lock.
  if (services_.loop && hwnd_ != platform::kNoWindow) services_.loop->Unregister(hwnd_);
  services_.backend.ShutdownWinIo();
}

void TMain::Message(const std::string& text, MessageIcon icon, MessageButton button) {
  if (services_.showMessage) services_.showMessage(text, icon, button);
}

void TMain::Terminate() {
  if (services_.terminate) services_.terminate();
}

// --- Creation ----------------------------------------------------------------------------

void TMain::OnFormCreate() {
  // 1. One instance per machine. Creation goes on either way; the application ends when its
  //    message loop next runs.
  const auto lockFile = services_.lockFile.empty()
                            ? platform::InstanceLock::PathFor(kTvInstanceLock)
                            : services_.lockFile;
  lock_ = std::make_unique<platform::InstanceLock>(lockFile);
  switch (lock_->result()) {
    case platform::InstanceLock::Result::Acquired:
      // Only the one instance may own the endpoint: a second one would take over the first
      // one's socket.
      if (services_.loop) {
        hwnd_ = services_.loop->Register(this);
        try {
          endpoint_ =
              std::make_unique<platform::WindowEndpoint>(kClassName, *services_.loop, hwnd_);
        } catch (const std::runtime_error& e) {
          // The TV output still follows the front-end's own calls; only other programs'
          // mode changes go unheard. The text stays for the front-end to show.
          endpoint_error_ = e.what();
        }
      }
      break;
    case platform::InstanceLock::Result::AlreadyHeld:
      Message(kAlreadyRunning, MessageIcon::Information, MessageButton::Ok);
      visible_ = false;
      Terminate();
      break;
    case platform::InstanceLock::Result::Failed:
      Terminate();
      break;
  }

  // 2. Port access.
  port_access_ = services_.backend.InitializeWinIo();
  // Returning here leaves loading_ nonzero, so every option handler stays inert for the rest of
  // the run.
  if (!port_access_) {
    Message(kDriverFailed, MessageIcon::Error, MessageButton::Abort);
    Terminate();
    return;  // Loading stays 1
  }

  // 3. Options. Setting the boxes runs their handlers, which do nothing while loading.
  platform::RegistryKey key =
      *platform::RegistryKey::Open(services_.registry, kTvRegistryKey, platform::CreateKey::Yes);
  // A missing value leaves the default state; SaveChanges reads as 1 when absent.
  if (auto v = key.ReadDword("ExitToVGA")) SetChecked(Box::ExitVGA, *v != 0);
  SetChecked(Box::SaveExit, key.ReadDword("SaveChanges").value_or(1) != 0);
  if (auto v = key.ReadDword("Polarity")) {
    s_.PolarityMask = static_cast<std::uint8_t>(*v);
    // The ISP box is checked only when the stored mask equals kPolarityPositive; chkISPClick does
    // nothing here because loading_ is still set.
    SetChecked(Box::ISP, s_.PolarityMask == kPolarityPositive);
  }
  if (auto v = key.ReadDword("Interlaced")) {
    s_.Interlaced = *v != 0 ? 1 : 0;
    // Any nonzero stored value becomes 1, and the NoInterlace box is checked when Interlaced is 0.
    SetChecked(Box::NoInterlace, s_.Interlaced != 1);
  }
  if (auto v = key.ReadDword("OddOrEvenSyncSize")) {
    s_.OddOrEvenSyncSize = static_cast<std::uint16_t>(*v);
    SetChecked(Box::OEVSyncSz, *v != 0);
  }

  // 4. The brands.
  brands_ = BrandList();

  // 5. The chipset; the model only with it.
  s_.Chipset = 0;
  s_.Model = 0;
  if (auto chipset = key.ReadDword("Chipset")) {
    s_.Chipset = static_cast<std::uint8_t>(*chipset);
    if (auto model = key.ReadDword("Model")) s_.Model = static_cast<std::uint16_t>(*model);
  }

  // 6.
  ShowChipsetSelection();

  // 7. The video standard: checking PAL or NTSC switches TV mode on right here.
  const std::string standard = key.ReadString("VideoStandard").value_or("");
  // An absent or empty value counts as VGA. Checking PAL or NTSC runs its handler even while
  // loading_ is set, because the standard handlers do not test it.
  const bool vga = standard == "VGA" || standard.empty();
  SetChecked(Box::ModeVGA, vga);
  menu_[static_cast<int>(MenuItem::VGAMode1)] = vga;
  menu_[static_cast<int>(MenuItem::TVMode1)] = !vga;
  SetChecked(Box::ModePAL, standard == "PAL");
  SetChecked(Box::ModeNTSC, standard == "NTSC");

  // 8.
  if (key.ReadDword("Visible").value_or(1) != 0) visible_ = true;

  // 9. Only an empty key can be unwritten here (nothing was written); that must not stop
  //    the start, and the options are written again on leaving.
  try {
    key.Close();
  } catch (const std::runtime_error&) {
  }
  // From here on the option handlers act on changes.
  loading_ = 0;
}

// --- Controls ----------------------------------------------------------------------------

void TMain::SetChecked(Box b, bool checked) {
  // An unchanged state returns early, so handlers run only on a real change.
  bool& state = boxes_[static_cast<int>(b)];
  if (state == checked) return;
  state = checked;
  if (!IsRadio(b)) {
    BoxClicked(b);
    return;
  }
  // Unchecking a radio box only clears it. Checking one clears the other two before its handler
  // runs.
  if (!checked) return;
  for (Box other : {Box::ModeVGA, Box::ModePAL, Box::ModeNTSC}) {
    if (other != b) boxes_[static_cast<int>(other)] = false;
  }
  BoxClicked(b);
}

void TMain::Click(Box b) {
  // A radio box can only be clicked on. Other boxes toggle; for example an unchecked ISP box
  // becomes checked and runs chkISPClick.
  SetChecked(b, IsRadio(b) ? true : !Checked(b));
}

void TMain::BoxClicked(Box b) {
  switch (b) {
    case Box::ModeVGA:
      chkModeVGAClick();
      break;
    case Box::ModePAL:
      chkModePALClick();
      break;
    case Box::ModeNTSC:
      chkModeNTSCClick();
      break;
    case Box::ISP:
      chkISPClick();
      break;
    case Box::NoInterlace:
      chkNoInterlaceClick();
      break;
    case Box::OEVSyncSz:
      chkOEVSyncSzClick();
      break;
    case Box::ExitVGA:
    // These two only hold a state that btnCloseClick reads.
    case Box::SaveExit:
      break;
  }
}

void TMain::SelectBrand(int position) {
  // Out-of-range positions, including -1, are ignored.
  if (position < 0 || position >= static_cast<int>(brands_.size())) return;
  brand_index_ = position;
  OnChangeChipset();
}

void TMain::SelectModel(int position) {
  if (position < 0 || position >= static_cast<int>(models_.size())) return;
  model_index_ = position;
  OnChangeModel();
}

// --- Video standard ----------------------------------------------------------------------

void TMain::SelectTvStandard(std::uint8_t code, const HorizontalTableArray& horizontal,
                             std::uint16_t fieldLines, const VerticalTableArray& vertical) {
  // The standard's tables are copied in before the reset, so the timings applied during it come
  // from the new standard.
  s_.TvMode = 1;
  s_.StandardCode = code;
  s_.HorizontalTable = horizontal;
  s_.VerticalTable = vertical;
  s_.FieldLines = fieldLines;
  ResetDisplayMode();
  menu_[static_cast<int>(MenuItem::VGAMode1)] = false;
  menu_[static_cast<int>(MenuItem::TVMode1)] = true;
}

void TMain::chkModePALClick() {
  SelectTvStandard(kStandardPal, PalHorizontalTable, kPalFieldLines, PalVerticalTable);
}

void TMain::chkModeNTSCClick() {
  SelectTvStandard(kStandardNtsc, NtscHorizontalTable, kNtscFieldLines, NtscVerticalTable);
}

void TMain::chkModeVGAClick() {
  // Acts only in TV mode, which also ends the recursion started by the SetChecked call below.
  if (s_.TvMode != 1) return;
  s_.TvMode = 0;
  ResetDisplayMode();
  SetChecked(Box::ModeVGA, true);  // runs this handler again, which now does nothing
  menu_[static_cast<int>(MenuItem::VGAMode1)] = true;
  menu_[static_cast<int>(MenuItem::TVMode1)] = false;
}

void TMain::TVMode1Click() {
  if (s_.TvMode != 0) return;
  // Before PAL or NTSC was ever chosen the working tables are empty and would give the card
  // nonsense timings: TV mode then means PAL.
  if (s_.StandardCode == 0) {
    s_.StandardCode = kStandardPal;
    s_.HorizontalTable = PalHorizontalTable;
    s_.VerticalTable = PalVerticalTable;
    s_.FieldLines = kPalFieldLines;
  }
  s_.TvMode = 1;
  ResetDisplayMode();
}

void TMain::ResetDisplayMode() {
  // The cursor is hidden around the reset on a desktop; there is no desktop cursor here.
  resetting_ = 1;
  services_.backend.ReapplyDisplayMode();
  resetting_ = 0;
  WndProc({hwnd_, platform::WM_DISPLAYCHANGE, kOwnBroadcastWParam, 0});
  // Other programs are told only after the local timings have been applied.
  if (services_.broadcastDisplayChange) services_.broadcastDisplayChange();
}

// --- Options -----------------------------------------------------------------------------

void TMain::chkNoInterlaceClick() {
  if (loading_ != 0) return;
  // Flips between 0 and 1, in step with the box that Click toggled.
  s_.Interlaced ^= 1;
  if (s_.TvMode == 1) ResetDisplayMode();
}

void TMain::chkISPClick() {
  if (loading_ != 0) return;
  // Toggles both sync-polarity bits together; for example a mask of C0h becomes 00h, and 00h
  // becomes C0h.
  s_.PolarityMask ^= 0xC0;
  if (s_.TvMode == 1) ResetDisplayMode();
}

void TMain::chkOEVSyncSzClick() {
  if (loading_ != 0) return;
  // Taken from the box rather than toggled, so the value always matches the check state.
  s_.OddOrEvenSyncSize = Checked(Box::OEVSyncSz) ? 1 : 0;
  if (s_.TvMode == 1) ResetDisplayMode();
}

// --- Chipset -----------------------------------------------------------------------------

void TMain::btnAutoDetectClick(const void*) {
  detect_next_enabled_ = true;
  if (!port_access_) return;  // without port access the probes would read an empty bus
  detector_.DetectChipset();
  ShowChipsetSelection();
}

void TMain::btnDetectNextClick() {
  if (!detect_next_enabled_ || !port_access_) return;  // a disabled button does not click
  // When DetectNext returns false the button stays off until the next Detect turns it on again.
  detect_next_enabled_ = detector_.DetectNext();
  ShowChipsetSelection();
}

void TMain::ShowChipsetSelection() {
  // A position of -1 keeps the brand already shown. OnChangeChipset then rewrites Chipset from
  // that brand's id, so an unlisted id becomes the shown brand's id.
  const int position = BrandPosition(s_.Chipset);
  if (position >= 0) {
    brand_index_ = position;
  } else if (brand_index_ < 0) {
    brand_index_ = 0;  // an id no brand has, and nothing chosen yet: standard VGA
  }
  OnChangeChipset();
  // ModelPosition can exceed the list; for example Model 192 with a one-item list gives 4, so
  // model_index_ keeps the 0 that OnChangeChipset set.
  const int model = ModelPosition(s_.Model);
  if (model < static_cast<int>(models_.size())) model_index_ = model;
}

void TMain::OnChangeChipset() {
  if (brand_index_ < 0) return;
  // Chipset always comes from the selected brand's id.
  s_.Chipset = static_cast<std::uint8_t>(brands_[brand_index_].id);
  models_.clear();
  model_index_ = -1;
  if (s_.Chipset == chip::kAti) {
    s_.Model = 0;
    // The one model item is added only after FindIOBase has set AtiIoBase; the clock table is read
    // right then.
    if (!FindIOBase()) return;  // it fell back to standard VGA and showed that
    const std::string text = AtiModelText(s_.AtiIoBase);
    engine_.Ati().ReadAtiClockTable();
    models_.push_back({text, 0});
  } else {
    models_ = ModelList(s_.Chipset);
  }
  model_index_ = 0;
}

void TMain::OnChangeModel() {
  if (model_index_ < 0) return;
  s_.Model = models_[model_index_].id;
  // For kAti the device search runs again, now restricted by the new Model when it is nonzero.
  if (s_.Chipset == chip::kAti) FindIOBase();
}

bool TMain::FindIOBase() {
  // Without port access AtiIoBase is forced to 0, so the fallback below always runs.
  if (port_access_) {
    detector_.FindChipsetDevice();
  } else {
    s_.AtiIoBase = 0;
  }
  if (s_.AtiIoBase != 0) return true;
  Message(kChipsetNotFound, MessageIcon::Error, MessageButton::Ok);
  // Falls back to standard VGA; ShowChipsetSelection then runs OnChangeChipset for the VGA brand.
  s_.Chipset = chip::kVga;
  ShowChipsetSelection();
  return false;
}

// --- Leaving -----------------------------------------------------------------------------

void TMain::btnCloseClick() {
  // TV mode is left before the options are written; TvMode itself is never stored, only the box
  // states.
  if (Checked(Box::ExitVGA) && s_.TvMode == 1) {
    s_.TvMode = 0;
    ResetDisplayMode();
  }
  try {
    platform::RegistryKey key =
        *platform::RegistryKey::Open(services_.registry, kTvRegistryKey, platform::CreateKey::Yes);
    // SaveChanges is always written so the choice itself persists; the other options are written
    // only when it is checked.
    key.WriteDword("SaveChanges", Checked(Box::SaveExit) ? 1 : 0);
    if (Checked(Box::SaveExit)) {
      key.WriteDword("ExitToVGA", Checked(Box::ExitVGA) ? 1 : 0);
      key.WriteDword("Polarity", s_.PolarityMask);
      key.WriteDword("Interlaced", s_.Interlaced);
      key.WriteDword("OddOrEvenSyncSize", s_.OddOrEvenSyncSize);
      // The standard is stored from the radio boxes, as VGA when neither TV box is checked.
      key.WriteString("VideoStandard", Checked(Box::ModePAL)    ? "PAL"
                                       : Checked(Box::ModeNTSC) ? "NTSC"
                                                                : "VGA");
      key.WriteDword("Chipset", s_.Chipset);
      key.WriteDword("Model", s_.Model);
      key.WriteDword("Visible", visible_ ? 1 : 0);
    }
    key.Close();
  } catch (const std::runtime_error& e) {
    // The options could not be kept; say so rather than end as if they were.
    Message(e.what(), MessageIcon::Error, MessageButton::Ok);
  }
  Terminate();
}

void TMain::ClosetoVGA1Click() {
  // Checking VGA runs chkModeVGAClick, so TV mode is left before closing whatever ExitVGA says,
  // and VGA is the standard that gets saved.
  SetChecked(Box::ModeVGA, true);
  btnCloseClick();
}

void TMain::OnClose() {
  visible_ = false;
}

void TMain::OpenMainClick() {
  visible_ = true;
}

// --- Centering ---------------------------------------------------------------------------

void TMain::btnUpClick() {
  engine_.CenterUp();
}
void TMain::btnDownClick() {
  engine_.CenterDown();
}
void TMain::btnLeftClick() {
  engine_.CenterLeft();
}
void TMain::btnRightClick() {
  engine_.CenterRight();
}

// --- Messages ----------------------------------------------------------------------------

void TMain::WndProc(const platform::Message& m) {
  switch (m.msg) {
    case platform::WM_DISPLAYCHANGE: {
      // Ignored during a reset and without port access, since applying TV timings writes the
      // card's registers.
      if (resetting_ != 0 || !port_access_) return;
      // Width is the low word of lParam and height the high word; for example 00F00140h is 320 by
      // 240.
      const int width = m.lParam & 0xFFFF, height = (m.lParam >> 16) & 0xFFFF;
      if (width != 0 && height != 0) {
        services_.backend.DisplayModeAnnounced(width, height, static_cast<int>(m.wParam));
      }
      engine_.ApplyTvTimings();
      UpdateFrequencies();
      return;
    }
    case kTrayMessage:
      // A right-button press only notes that the popup is shown; a left double-click opens the
      // window.
      if (m.lParam == kTrayRightButtonDown) popup_shown_ = true;
      if (m.lParam == kTrayLeftDoubleClick) OpenMainClick();
      return;
    default:
      return;
  }
}

void TMain::UpdateFrequencies() {
  const auto rates = services_.backend.MeasureScanRates();
  // When no measurement is available both texts are cleared.
  if (!rates) {
    hfreq_text_.clear();
    vfreq_text_.clear();
    return;
  }
  char buf[48];
  // The horizontal rate is shown in kHz to three places, so 15625 Hz becomes "15.625 kHz"; the
  // vertical text gets " (i)" when interlaced.
  std::snprintf(buf, sizeof buf, "%.3f kHz", rates->hfreqHz / 1000.0);
  hfreq_text_ = buf;
  std::snprintf(buf, sizeof buf, "%.2f Hz%s", rates->vfreqHz, rates->interlaced ? " (i)" : "");
  vfreq_text_ = buf;
}

}  // namespace tvout
