#pragma once
// The updater's one form. It has no input: three timers drive it from its start. Every 5 s it
// asks the front-end to close; at 7 s it starts the update disc's batch file; 20 s later it
// forces a restart of the machine, and asks again every 20 s for as long as it still runs. All
// members are for the main thread.

#include <cstdint>
#include <string>

#include "platform/EventLoop.h"
#include "platform/PlainWindow.h"
#include "platform/Reboot.h"
#include "updater/UpdaterHost.h"
#include "updater/WinReboot.h"

namespace updater {

// The front-end's main window class; window classes compare without regard to case.
inline constexpr const char* kFrontEndClass = "TdbgFrm";
inline constexpr const char* kBatchFile = "d:\\zarn.bat";
inline constexpr std::uint32_t kRebootFlags = platform::EWX_REBOOT | platform::EWX_FORCE;

inline constexpr platform::Millis kCloseRequestInterval = 5000;  // Timer2
inline constexpr platform::Millis kBatchDelay = 7000;            // Timer1
inline constexpr platform::Millis kRebootInterval = 20000;       // Timer3

struct Rgb {
  std::uint8_t r, g, b;
};

// The form's label: its text is centred in its box, in a bold sans-serif font.
struct TLabel {
  std::string Caption;
  int Left, Top, Width, Height;
  int FontPixels;
  bool Bold;
  Rgb FontColor;
};

struct Form1Parts {
  platform::EventLoop& loop;
  UpdaterHost& host;
  platform::PowerControl& power;
};

class TForm1 final {
 public:
  enum class State { Waiting, Updating, Rebooting };

  // Creating the form starts Timer2 and Timer1.
  explicit TForm1(Form1Parts parts);

  const std::string Caption = "Velmora : Service Pack Update For Ludrix System Machine";
  const int ClientWidth = 421;
  const int ClientHeight = 271;
  // The window opens centred on the screen.
  const TLabel Label1{"Please Wait", 100, 40, 207, 44, 37, true, Rgb{0, 0, 255}};

  platform::Timer Timer2;  // close request to the front-end, repeating
  platform::Timer Timer1;  // the batch file, once
  platform::Timer Timer3;  // the forced reboot, repeating once armed
  TWinReboot WReboot;

  void Timer2Timer();
  void Timer1Timer();
  void Timer3Timer();

  State CurrentState() const { return state_; }

 private:
  UpdaterHost& host_;
  State state_ = State::Waiting;
};

// The window that shows the form: its caption, size and label.
platform::PlainWindowSpec WindowSpec(const TForm1& form);

}  // namespace updater
