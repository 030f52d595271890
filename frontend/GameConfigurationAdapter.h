#pragma once
// The main form's view of the game configuration tool: GameConfiguration implemented by the
// tool itself, which lives in the emulator-link subsystem.

#include <string>

#include "emulink/FrmCheck.h"
#include "frontend/DbgFrm.h"

namespace frontend {

class GameConfigurationAdapter final : public GameConfiguration {
 public:
  explicit GameConfigurationAdapter(emulink::TFrmCheck& tool) : tool_(tool) {}

  void PrepareRecognition(const std::string& nameFile) override {
    tool_.PrepareRecognition(nameFile);
  }
  int StartUpSeconds() const override { return tool_.StartUpSeconds(); }
  void ShowOverlay(int slot, const std::string& text) override { tool_.ShowOverlay(slot, text); }
  void HideOverlay() override { tool_.HideOverlay(); }
  void BtcompareClick() override { tool_.BtcompareClick(); }
  void ClearStartRegionCorner() override { tool_.ClearStartRegionCorner(); }

 private:
  emulink::TFrmCheck& tool_;
};

}  // namespace frontend
