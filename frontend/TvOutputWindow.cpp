/*
 * Opens the named TV backend and the default registry file and hands them, with the event loop and
 * the quit callback, to the TV-output window logic, whose messages are shown as non-fatal errors
 * whatever icon or button they ask for.
 */
#include "frontend/TvOutputWindow.h"

#include "platform/ErrorReport.h"

namespace frontend {

TvOutputWindow::TvOutputWindow(const std::string& backendName, platform::EventLoop& loop,
                               std::function<void()> quit)
    : backend_(platform::OpenTvBackend(backendName)), registry_(platform::Registry::DefaultFile()) {
  tvout::TMainServices services{
      .backend = *backend_,
      .registry = registry_,
      .loop = &loop,
      .lockFile = {},
      .showMessage = [](const std::string& text, tvout::MessageIcon,
                        tvout::MessageButton) { platform::ShowError(text, platform::Fatal::No); },
      .terminate = std::move(quit),
      .broadcastDisplayChange = {}};
  window_ = std::make_unique<tvout::TMain>(std::move(services));
}

}  // namespace frontend
