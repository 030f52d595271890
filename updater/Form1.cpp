#include "updater/Form1.h"

#include "platform/Message.h"

namespace updater {

TForm1::TForm1(Form1Parts parts)
    : Timer2(parts.loop, kCloseRequestInterval, true),
      Timer1(parts.loop, kBatchDelay, true),
      Timer3(parts.loop, kRebootInterval, false),
      WReboot(parts.power),
      host_(parts.host) {
  Timer2.OnTimer = [this] { Timer2Timer(); };
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer3.OnTimer = [this] { Timer3Timer(); };
}

void TForm1::Timer2Timer() {
  // Asked again every time, whether or not a front-end answered before: one started late, or
  // started again, is closed too.
  if (const auto frontEnd = host_.FindWindow(kFrontEndClass)) {
    host_.PostMessage(*frontEnd, platform::WM_QUIT, 0, 0);
  }
}

void TForm1::Timer1Timer() {
  // A missing or failing batch file changes nothing: the reboot still comes.
  host_.WinExec(kBatchFile, ShowCommand::Maximized);
  Timer1.SetEnabled(false);
  Timer3.SetEnabled(true);
  state_ = State::Updating;
}

void TForm1::Timer3Timer() {
  // A refused reboot leaves Timer3 running, so the request comes again in 20 s.
  state_ = State::Rebooting;
  WReboot.ExitWindows(kRebootFlags);
}

platform::PlainWindowSpec WindowSpec(const TForm1& form) {
  const TLabel& l = form.Label1;
  platform::PlainWindowSpec spec;
  spec.caption = form.Caption;
  spec.width = form.ClientWidth;
  spec.height = form.ClientHeight;
  spec.label = platform::PlainLabel{
      l.Caption, l.Left,       l.Top,  l.Width,
      l.Height,  l.FontPixels, l.Bold, {l.FontColor.r, l.FontColor.g, l.FontColor.b}};
  return spec;
}

}  // namespace updater
