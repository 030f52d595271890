#pragma once
// The game configuration tool, caption "Game Configuration": where the recognition of one game
// is set up, and the owner of the two records sent to the emulator. This is its logic and state
// without a window: every button and event handler as a function, every control as a value.
// The main form creates it hidden at the very start and uses PrepareRecognition, ShowOverlay,
// HideOverlay, BtcompareClick (the capture start), StartUpSeconds and ClearStartRegionCorner.
//
// Per game it keeps, in the recognition folder, NAMEFILE".xy" (the CaptureRecord as it was
// saved) and NAMEFILE"t1.bmp".."t7.bmp" (the reference images, 20x20 at 32 bits).
//
// Handles in the CaptureRecord: another process cannot draw into our pictures, so the live
// handle of region k is the number k (0: region not captured), which tells the emulator which
// patches of "SHM" to keep writing, and the view window is this tool's window handle.
//
// Everything here runs on the user-interface thread. The screen watch uses Regions from its own
// thread; see RegionControls.h.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "emulink/EmulatorChannels.h"
#include "emulink/Records.h"
#include "emulink/RegionControls.h"
#include "emulink/WatchFlags.h"
#include "platform/Bitmap.h"
#include "platform/EventLoop.h"
#include "platform/Mailslot.h"
#include "platform/Message.h"
#include "platform/SharedMemory.h"

namespace emulink {

// An up-down control: a position held within Min..Max.
class UpDown final {
 public:
  constexpr UpDown(int min, int max, int position) : min_(min), max_(max) { SetPosition(position); }
  constexpr int Position() const { return position_; }
  constexpr void SetPosition(int p) { position_ = p < min_ ? min_ : p > max_ ? max_ : p; }
  constexpr int Min() const { return min_; }
  constexpr int Max() const { return max_; }

 private:
  int min_, max_, position_ = 0;
};

// What the tool needs from outside; every member must outlive the tool.
struct FrmCheckParts {
  platform::EventLoop& loop;                // its window, and the pauses of the coin buttons
  platform::MailslotOpener& mailslots;      // records and key masks to the emulator
  WatchFlags& watch;                        // the screen watch's flags
  std::filesystem::path recognitionFolder;  // where the per-game files are read and written
  SharedBlockOpener openShm;                // CreateMem's view of "SHM"; null: CreateMem fails
};

class TFrmCheck final : public platform::MessageTarget {
 public:
  static constexpr const char* kCaption = "Game Configuration";
  static constexpr int kViewWidth = 507;  // the view panel Cimp7
  static constexpr int kViewHeight = 380;
  static constexpr int kMinRegionSide = 2;
  static constexpr int kMaxRegionSide = PatchBlock::kPatchSide;
  static constexpr platform::Millis kCoinPause = 300;
  // Put in at a launch when the stored values are too small.
  static constexpr std::int32_t kDefaultViewWidth = 303;
  static constexpr std::int32_t kDefaultViewHeight = 224;
  static constexpr std::int32_t kMinStartUpTime = 2;
  static constexpr std::int32_t kMaxOffset = 50;

  // Main thread. Registers the tool's (hidden) window with the loop.
  explicit TFrmCheck(FrmCheckParts parts);
  ~TFrmCheck() override;
  TFrmCheck(const TFrmCheck&) = delete;
  TFrmCheck& operator=(const TFrmCheck&) = delete;

  platform::Hwnd Handle() const { return hwnd_; }
  void WndProc(const platform::Message& m) override;

  // --- controls ---
  RegionControls Regions;  // live images, reference images, indicators of regions 1-7
  platform::Bitmap Cimp7{kViewWidth, kViewHeight};    // what the view panel shows; white
  UpDown UpDown1{kMinRegionSide, kMaxRegionSide, 2};  // region height
  UpDown UpDown2{kMinRegionSide, kMaxRegionSide, 2};  // region width
  UpDown UpDown3{-kMaxOffset, kMaxOffset, 2};         // offset X
  UpDown UpDown4{-kMaxOffset, kMaxOffset, 2};         // offset Y
  std::string EdTime = "5";
  std::string EdWidth2 = "302";
  std::string EdHeight2 = "224";
  // The region the next click on the view panel places (the selector that is down).
  int SelectedRegion = 1;

  // --- state ---
  CaptureRecord Capture;
  OverlayRecord Overlay;
  int RegionWidth = 2;   // W, common to all seven regions
  int RegionHeight = 2;  // H

  // The NAMEFILE of the game on which the catalogue cursor stands, for Save. When not set, Save
  // uses the game of the last PrepareRecognition.
  std::function<std::string()> CurrentNameFile;
  // Called after the pictures or indicators changed, for a window that shows them.
  std::function<void()> OnRepaint;

  // --- buttons and events. Those that throw carry the message the operator sees. ---
  void BtcompareClick();   // Start: capture the live regions
  void BtStopCompClick();  // Stop Check
  void Button1Click();     // Start All; throws for an edit without a whole number
  void BtStopAllClick();   // Stop All
  void EdWidth2Change();   // view size and start-up time from the edits; throws like Start All
  void SbPlayer1Click(int tag);     // a region selector: tags 1-6, 8 for the start region
  void Cimp7MouseUp(int x, int y);  // a click on the view panel, in panel pixels
  void UpDown1MouseUp();            // region size from UpDown1 (height) and UpDown2 (width)
  void UpDown3MouseUp();            // offsets from UpDown3 and UpDown4
  // Save: the reference images and the record of the current game. Throws when an edit holds
  // no whole number, the game name is not a plain one, or a file cannot be written; the ".xy"
  // file is written only after all seven images.
  void BtSaveClick();
  void BtFireClick();        // System Test: key mask 2048 once
  void btx10Click();         // coin 1: 1, 0, 2, 0 with 300 ms pauses (blocks 1.2 s)
  void Btx11Click();         // Coin 2: 0x2001, 0, 2, 0 likewise
  void BtMsg1Click();        // the test text in slot 1
  void BtMsg1_Click();       // removes it
  void SpeedButton1Click();  // CreateMem; throws when the block cannot be made
  void SpeedButton2Click();  // GetMem; nothing without a view

  // --- operations for the main form ---
  // Reads NAMEFILE".xy" into Capture; false, with Capture unchanged, when the file is missing or
  // not one record. Throws std::invalid_argument for a name that is not a plain game name.
  bool LoadRecognition(const std::string& nameFile);
  // Before a launch: the game's record and reference images, Stop All, the region size from
  // rectangle 1, the limits put in, and finally Match1..Match6 set and Match7 cleared. Missing
  // files keep the previous game's data. Throws std::invalid_argument for a name that is not a
  // plain game name, before anything changes.
  void PrepareRecognition(const std::string& nameFile);
  // Slot 1 (the prompt) or 2 (the credits) shown with text, the other slot hidden with its text
  // kept; texts are cut to 100 characters.
  void ShowOverlay(int slot, const std::string& text);
  // Hides slot 1 and clears its text.
  void HideOverlay();
  // The start-up time of the prepared game, in seconds.
  int StartUpSeconds() const { return Capture.StartUpTime; }
  // Whitens the top-left 10x10 pixels of live image 7, so the start region cannot match on the
  // previous game's picture.
  void ClearStartRegionCorner();

  // The files of a game in the recognition folder.
  std::filesystem::path RecognitionFile(const std::string& nameFile) const;
  std::filesystem::path ReferenceFile(const std::string& nameFile, int region) const;

 private:
  void SendCapture();
  void SendOverlay();
  void SendKeyMask(std::uint32_t value);
  void CoinSequence(std::uint32_t coinValue);
  void ResizeLiveImages();
  void Repaint();

  FrmCheckParts parts_;
  platform::Hwnd hwnd_ = platform::kNoWindow;
  std::string prepared_name_;
  std::unique_ptr<platform::SharedBlock> shm_;  // the tool's own view (CreateMem)
};

}  // namespace emulink
