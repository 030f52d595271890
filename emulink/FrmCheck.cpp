// The game configuration tool's handlers and operations. See FrmCheck.h.

#include "emulink/FrmCheck.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "emulink/GameName.h"
#include "emulink/Patches.h"
#include "input/KeyMask.h"
#include "platform/FileReplace.h"

namespace emulink {

// Both modules must name the same key mailslot, or SendKeyMask and CoinSequence would write where
// the reader does not forward.
static_assert(input::kKeyMailslot == kKeyMailslot);

namespace {

constexpr char kTestMessage[] = "Press P1 or P2 to Start\nany other key to Exit  \n";
// The copy side equals the reference side, so one click refills a whole reference square from the
// panel.
constexpr int kPanelCopySide = RegionControls::kReferenceSide;
// The panel block copied into a reference image starts this far right of the click.
constexpr int kPanelCopyShiftX = 2;

// A whole number as the edits hold it: optional leading blanks, a sign, digits; nothing after.
std::int32_t WholeNumber(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) i = text.size();
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  // from_chars takes a leading '-' but not '+', so a plus is stepped over here.
  if (first != last && *first == '+') ++first;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  // Empty or blank text, a lone '+', anything after the digits (trailing blanks included) and
  // values outside int32 all throw. For example, "  +42" gives 42, while "12 " throws.
  if (ec != std::errc() || end != last || first == last)
    throw std::runtime_error("'" + text + "' is not a valid integer value");
  return value;
}

// Every file path is built only after this check, so a name that is not a plain game name throws
// before it is joined to the recognition folder.
void CheckName(const std::string& nameFile) {
  if (!IsPlainGameName(nameFile))
    throw std::invalid_argument("Not a game name: \"" + nameFile + "\"");
}

}  // namespace

TFrmCheck::TFrmCheck(FrmCheckParts parts) : parts_(std::move(parts)) {
  // The handle from the loop is where WM_WATCHUPDATE arrives, and Button1Click sends it as the
  // view window. The destructor unregisters it.
  hwnd_ = parts_.loop.Register(this);
}

TFrmCheck::~TFrmCheck() {
  parts_.loop.Unregister(hwnd_);
}

void TFrmCheck::WndProc(const platform::Message& m) {
  if (m.msg != WM_WATCHUPDATE) return;
  // Indicators posted by the watch are applied to Regions here, before the repaint shows them.
  Regions.ApplyPostedIndicators();
  Repaint();
}

std::filesystem::path TFrmCheck::RecognitionFile(const std::string& nameFile) const {
  CheckName(nameFile);
  // For example, game "abc" maps to "abc.xy" in the recognition folder.
  return parts_.recognitionFolder / (nameFile + ".xy");
}

std::filesystem::path TFrmCheck::ReferenceFile(const std::string& nameFile, int region) const {
  CheckName(nameFile);
  // For example, game "abc", region 3 maps to "abct3.bmp".
  return parts_.recognitionFolder / (nameFile + "t" + std::to_string(region) + ".bmp");
}

void TFrmCheck::Repaint() {
  // Without an OnRepaint callback, repainting does nothing.
  if (OnRepaint) OnRepaint();
}

void TFrmCheck::SendCapture() {
  // The result of SendRecord is dropped: with no emulator running, the record is simply lost.
  SendRecord(parts_.mailslots, kCaptureMailslot, Capture.Serialize());
}

void TFrmCheck::SendOverlay() {
  SendRecord(parts_.mailslots, kOverlayMailslot, Overlay.Serialize());
}

void TFrmCheck::SendKeyMask(std::uint32_t value) {
  SendRecord(parts_.mailslots, kKeyMailslot, input::KeyMask{value}.Serialize());
}

// --- capture ---

void TFrmCheck::BtcompareClick() {
  Capture.Command = 1;
  Capture.SecondWord = 0;
  // Region k gets live handle k to start comparing. BtStopCompClick zeroes the handles to stop it.
  for (int k = 1; k <= kRegions; ++k) Capture.LiveHandle(k) = static_cast<std::uint32_t>(k);
  SendCapture();
}

void TFrmCheck::BtStopCompClick() {
  Capture.Command = 1;
  for (int k = 1; k <= kRegions; ++k) Capture.LiveHandle(k) = 0;
  SendCapture();
}

void TFrmCheck::EdWidth2Change() {
  // All three are read before any is taken, so a bad box changes nothing.
  const std::int32_t width = WholeNumber(EdWidth2);
  const std::int32_t height = WholeNumber(EdHeight2);
  const std::int32_t time = WholeNumber(EdTime);
  Capture.ViewWidth = width;
  Capture.ViewHeight = height;
  Capture.StartUpTime = time;
}

void TFrmCheck::Button1Click() {
  // The edits are read first, so a bad value throws before anything is sent. The view rectangle
  // starts at the origin with the size just read.
  EdWidth2Change();
  Capture.Command = 1;
  Capture.ViewWindow = hwnd_;
  Capture.ViewRect = {0, 0, Capture.ViewWidth, Capture.ViewHeight};
  SendCapture();
}

void TFrmCheck::BtStopAllClick() {
  Capture.Command = 1;
  // A view window of 0 ends the view. PrepareRecognition sends this before loading a game.
  Capture.ViewWindow = 0;
  SendCapture();
}

// --- regions ---

void TFrmCheck::SbPlayer1Click(int tag) {
  // Tags 1 to 6 pick those regions and 8 picks the start region. Any other tag leaves the
  // selection as it was.
  if (tag >= 1 && tag <= 6)
    SelectedRegion = tag;
  else if (tag == 8)
    SelectedRegion = kStartRegion;
}

void TFrmCheck::Cimp7MouseUp(int x, int y) {
  const int k = SelectedRegion;
  // The selected region's rectangle moves to the click and keeps the current region size.
  Capture.Rect(k) = {x, y, x + RegionWidth, y + RegionHeight};
  // Panel pixels outside the panel are not copied; the reference keeps what it had there.
  Regions.Reference(k).Update([&](platform::Bitmap& ref) {
    // The copy starts kPanelCopyShiftX pixels right of the click and lands at the reference's
    // top-left corner.
    ref.CopyFrom(Cimp7, x + kPanelCopyShiftX, y, 0, 0, kPanelCopySide, kPanelCopySide);
  });
  Repaint();
}

void TFrmCheck::ResizeLiveImages() {
  for (int k = 1; k <= kRegions; ++k)
    Regions.Live(k).Update([&](platform::Bitmap& b) { b.Resize(RegionWidth, RegionHeight); });
}

void TFrmCheck::UpDown1MouseUp() {
  // UpDown1 holds the height and UpDown2 the width, as PrepareRecognition sets them. Each
  // rectangle keeps its top-left corner and takes the new size.
  RegionHeight = UpDown1.Position();
  RegionWidth = UpDown2.Position();
  for (RegionRect& r : Capture.Rects) {
    r.Right = r.Left + RegionWidth;
    r.Bottom = r.Top + RegionHeight;
  }
  ResizeLiveImages();
  Repaint();
}

void TFrmCheck::UpDown3MouseUp() {
  // The offsets are taken as they are. Only PrepareRecognition resets one that is above
  // kMaxOffset.
  Capture.OffsetX = UpDown3.Position();
  Capture.OffsetY = UpDown4.Position();
}

// --- files ---

void TFrmCheck::BtSaveClick() {
  // A bad edit throws here before any file is written. The name comes from CurrentNameFile when it
  // is set, otherwise from the last prepared game. All reference images are written before the
  // recognition file is replaced.
  EdWidth2Change();
  const std::string name = CurrentNameFile ? CurrentNameFile() : prepared_name_;
  CheckName(name);
  for (int k = 1; k <= kRegions; ++k)
    platform::SaveBmp32(ReferenceFile(name, k), Regions.Reference(k).Copy());
  platform::ReplaceFile(RecognitionFile(name), Capture.Serialize());
}

bool TFrmCheck::LoadRecognition(const std::string& nameFile) {
  std::ifstream in(RecognitionFile(nameFile), std::ios::binary);
  if (!in) return false;
  // One byte more than a record is read, so an overlong file yields kSize+1 bytes and Parse
  // rejects it.
  std::vector<std::uint8_t> bytes(CaptureRecord::kSize + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  const std::optional<CaptureRecord> record = CaptureRecord::Parse(bytes);
  if (!record) return false;  // short or long: not a record; the previous one stays
  Capture = *record;
  return true;
}

void TFrmCheck::PrepareRecognition(const std::string& nameFile) {
  CheckName(nameFile);
  // The name is kept before loading, so a later save writes back to this game even when no
  // recognition file exists. On a failed load, the previous Capture stays.
  prepared_name_ = nameFile;
  LoadRecognition(nameFile);
  for (int k = 1; k <= kRegions; ++k) {
    try {
      Regions.Reference(k).Assign(platform::LoadBmp(ReferenceFile(nameFile, k)));
    } catch (const std::exception&) {
      break;  // this and the remaining images keep their previous pictures
    }
  }
  // The view is stopped and the match flags are cleared before the loaded values are applied.
  BtStopAllClick();
  for (int k = 1; k <= kRegions; ++k) parts_.watch.Match(k) = false;

  // The region size comes from rectangle 1. Held to what a patch can hold, so a damaged file
  // cannot ask for pictures larger than the emulator fills.
  const RegionRect& r1 = Capture.Rect(1);
  // The difference is taken in 64 bits so extreme coordinates cannot overflow. For example, Left
  // 10 and Right 5 give -5, which is clamped to 0.
  RegionWidth = static_cast<int>(
      std::clamp<std::int64_t>(std::int64_t{r1.Right} - r1.Left, 0, kMaxRegionSide));
  RegionHeight = static_cast<int>(
      std::clamp<std::int64_t>(std::int64_t{r1.Bottom} - r1.Top, 0, kMaxRegionSide));
  parts_.watch.CompareWidth = RegionWidth;
  parts_.watch.CompareHeight = RegionHeight;
  UpDown1.SetPosition(RegionHeight);
  UpDown2.SetPosition(RegionWidth);

  if (Capture.OffsetX > kMaxOffset) Capture.OffsetX = 0;
  if (Capture.OffsetY > kMaxOffset) Capture.OffsetY = 0;
  UpDown3.SetPosition(Capture.OffsetX);
  UpDown4.SetPosition(Capture.OffsetY);

  // Missing or too-small values get defaults. The edits are then refilled so a later
  // EdWidth2Change reads these same numbers back.
  if (Capture.ViewWidth < 1) Capture.ViewWidth = kDefaultViewWidth;
  if (Capture.ViewHeight < 1) Capture.ViewHeight = kDefaultViewHeight;
  if (Capture.StartUpTime < kMinStartUpTime) Capture.StartUpTime = kMinStartUpTime;
  EdWidth2 = std::to_string(Capture.ViewWidth);
  EdHeight2 = std::to_string(Capture.ViewHeight);
  EdTime = std::to_string(Capture.StartUpTime);

  for (int k = 1; k <= kRegions; ++k) parts_.watch.Match(k) = false;
  // Every rectangle takes its size from rectangle 1, keeping its own top-left corner.
  for (RegionRect& r : Capture.Rects) {
    r.Right = r.Left + RegionWidth;
    r.Bottom = r.Top + RegionHeight;
  }
  ResizeLiveImages();
  Repaint();
  // Both players count as able to start until the watch has seen the game.
  for (int k = 1; k <= 6; ++k) parts_.watch.Match(k) = true;
  parts_.watch.Match(kStartRegion) = false;
}

// --- overlay ---

void TFrmCheck::ShowOverlay(int slot, const std::string& text) {
  // Only slots 1 and 2 exist. Showing one always hides the other, and the text is passed through
  // Fit before it is stored.
  if (slot != 1 && slot != 2) return;
  const int other = slot == 1 ? 2 : 1;
  Overlay.Placement(slot) = slot == 1 ? OverlayRecord::kSlot1Shown : OverlayRecord::kSlot2Shown;
  Overlay.Placement(other) = OverlayRecord::kHidden;
  Overlay.Text(slot) = OverlayRecord::Fit(text);
  Overlay.Command = 1;
  SendOverlay();
}

void TFrmCheck::HideOverlay() {
  Overlay.Placement(1) = OverlayRecord::kHidden;
  Overlay.Command = 1;
  // Only slot 1 is hidden and cleared. Slot 2 keeps its placement and text.
  Overlay.Text(1).clear();
  SendOverlay();
}

void TFrmCheck::BtMsg1Click() {
  Overlay.Placement(1) = OverlayRecord::kTestMessage;
  Overlay.Command = 1;
  Overlay.Text(1) = kTestMessage;
  SendOverlay();
}

void TFrmCheck::BtMsg1_Click() {
  // Unlike HideOverlay, Command is left as it stands.
  Overlay.Placement(1) = OverlayRecord::kHidden;
  Overlay.Text(1).clear();
  SendOverlay();
}

// --- test inputs ---

void TFrmCheck::BtFireClick() {
  // The test mask is sent once, with no release after it.
  SendKeyMask(input::kKeyTest);
}

void TFrmCheck::CoinSequence(std::uint32_t coinValue) {
  // One handle for the whole sequence; the pauses run even when no emulator listens.
  std::unique_ptr<platform::MailslotSink> slot =
      parts_.mailslots.OpenExisting(std::string(kKeyMailslot));
  // The sequence is coin, release, player 1 start, release, with a kCoinPause after each of the
  // four masks.
  for (std::uint32_t value :
       {coinValue, input::kKeyReleased, input::kKeyStart1, input::kKeyReleased}) {
    if (slot) slot->Write(input::KeyMask{value}.Serialize());
    parts_.loop.Sleep(kCoinPause);
  }
}

void TFrmCheck::btx10Click() {
  CoinSequence(input::kKeyCoin1);
}

void TFrmCheck::Btx11Click() {
  CoinSequence(input::kKeyCoin2);
}

// --- shared memory by hand ---

void TFrmCheck::SpeedButton1Click() {
  if (!parts_.openShm) throw std::runtime_error("No shared memory available");
  // The new view replaces any earlier one held in shm_.
  shm_ = parts_.openShm();
}

void TFrmCheck::SpeedButton2Click() {
  if (!shm_) return;  // no view yet: nothing to show
  std::array<std::uint8_t, PatchBlock::kSize> bytes;
  // The whole block is read from offset 0. If it does not parse, the live images stay untouched.
  shm_->Read(0, bytes);
  const std::optional<PatchBlock> block = PatchBlock::Parse(bytes);
  if (!block) return;
  for (int k = 1; k <= kRegions; ++k) {
    Regions.Live(k).Update(
        [&](platform::Bitmap& b) { DrawPatch(block->Header, block->PatchOf(k), b); });
  }
  Repaint();
}

void TFrmCheck::ClearStartRegionCorner() {
  Regions.Live(kStartRegion).Update([](platform::Bitmap& b) {
    // Only the kPatchSide square at the top-left of the start region's live image turns white.
    b.FillRect(0, 0, PatchBlock::kPatchSide, PatchBlock::kPatchSide, platform::kWhite);
  });
  Repaint();
}

}  // namespace emulink
