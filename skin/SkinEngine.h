#pragma once
// The skin engine of a screen: loads a skin (definition text plus images in one folder), keeps
// its object tree, finds objects by name, and runs command texts on them. It never draws; the
// renderer reads the objects and the engine's generation counter tells the display when
// something changed. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "skin/SkinDefinition.h"
#include "skin/SkinObject.h"

namespace skin {

class SkinEngine final {
 public:
  // The clock times FadeImage cross-fades; it must outlive the engine.
  explicit SkinEngine(const platform::Clock& clock);
  ~SkinEngine();
  SkinEngine(const SkinEngine&) = delete;
  SkinEngine& operator=(const SkinEngine&) = delete;

  // Loads <folder>/<name>.skin (the file name matched without regard to case); images are the
  // folder's PNG files. Throws SkinError and then holds no skin. Not from inside a command's
  // custom action: the objects it runs on would go away.
  void Load(const std::filesystem::path& folder, const std::string& name);
  // Loads a definition text; images, if any, are looked up in folder.
  void LoadFromText(std::string_view text, const std::filesystem::path& folder = {},
                    const std::string& fileName = "<text>");
  void Unload();

  bool HasSkin() const { return root_ != nullptr; }
  // The implicit root object (the whole screen); null when no skin is loaded.
  SkinObject* Root() const { return root_.get(); }
  // The first object named name, ignoring case, depth first through the whole tree (the root
  // itself has no name); null when there is none.
  SkinObject* Find(std::string_view name) const;
  // Every object but the root, parents before children, in definition order (drawing order).
  const std::vector<SkinObject*>& Objects() const { return order_; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  Color DisabledColor() const { return disabledColor_; }
  const std::filesystem::path& Folder() const { return folder_; }
  const platform::Clock& Clock() const { return clock_; }

  // Runs obj's command text for the event; Hover and Leave also run on its children, depth
  // first. A null obj does nothing.
  void RunEvent(SkinObject* obj, Event e);
  // Runs event k (1 Hover, 2 Leave, 3 Click, 4 RightClick); other k do nothing. Labels show
  // value k of a small set this way.
  void RunEventByIndex(SkinObject* obj, int k);
  // Runs one command text on obj. Malformed commands are skipped; action(n) calls
  // OnCustomAction with n. A null obj runs only the actions.
  void RunCommand(SkinObject* obj, std::string_view text);

  // Called by action(n) commands, on the main thread, while the command text runs.
  std::function<void(int)> OnCustomAction;

  // Counts every change of anything drawn; the display redraws when it moves or while a fade
  // runs.
  std::uint64_t Generation() const { return generation_; }
  // Asks for a redraw of the whole screen.
  void Repaint() { ++generation_; }
  // True while any visible object cross-fades at the clock's current time.
  bool Fading() const;
  // Loads count (each Load or Unload adds one) so caches of a skin's images know when to drop.
  std::uint64_t LoadCount() const { return loads_; }

 private:
  friend class SkinObject;
  void Build(const SkinDefinition& def);
  void RunEventOn(SkinObject* obj, Event e, bool withChildren);
  static SkinObject* FindIn(SkinObject* node, std::string_view name);

  const platform::Clock& clock_;
  std::unique_ptr<SkinObject> root_;
  std::vector<std::unique_ptr<SkinObject>> objects_;
  std::vector<SkinObject*> order_;
  std::filesystem::path folder_;
  int width_ = 0;
  int height_ = 0;
  Color disabledColor_{128, 128, 128, 255};
  std::uint64_t generation_ = 0;
  std::uint64_t loads_ = 0;
};

}  // namespace skin
