#pragma once
// The TV-output window as the main form sees it: the window's logic with its backend and the
// registry file, present only when a TV backend is configured (--tvout).

#include <memory>
#include <string>

#include "frontend/DbgFrm.h"
#include "platform/PortIo.h"
#include "platform/Registry.h"
#include "tvout/TMain.h"

namespace frontend {

class TvOutputWindow final : public TvOutput {
 public:
  // backendName: "virtual:<chipset>[:<model>]" or "ports". Throws std::invalid_argument for an
  // unknown name. quit asks the program to end (the window's Unload and Close actions).
  TvOutputWindow(const std::string& backendName, platform::EventLoop& loop,
                 std::function<void()> quit);
  void btnAutoDetectClick() override { window_->btnAutoDetectClick(nullptr); }
  void chkNoInterlaceClick() override { window_->chkNoInterlaceClick(); }
  void chkModePALClick() override { window_->chkModePALClick(); }
  void chkModeNTSCClick() override { window_->chkModeNTSCClick(); }
  void chkModeVGAClick() override { window_->chkModeVGAClick(); }
  tvout::TMain& Window() { return *window_; }
  platform::TvBackend& Backend() { return *backend_; }

 private:
  std::unique_ptr<platform::TvBackend> backend_;
  platform::Registry registry_;
  std::unique_ptr<tvout::TMain> window_;
};

}  // namespace frontend
