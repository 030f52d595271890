/*
 * Loads a skin into an object tree and runs command texts on it. Load finds the file without
 * regard to case and hands its text to LoadFromText, which parses it and lets Build create the
 * root and one SkinObject per definition. Unload and Build both advance the generation counter.
 * objects_ owns the objects, and order_ keeps them in definition order for drawing and for
 * resolving parent indexes. Events run command texts through RunCommand, which passes action
 * commands to OnCustomAction.
 */
#include "skin/SkinEngine.h"

#include <fstream>
#include <sstream>

#include "skin/SkinCommand.h"
#include "skin/TextUtil.h"

namespace skin {

SkinEngine::SkinEngine(const platform::Clock& clock) : clock_(clock) {}

SkinEngine::~SkinEngine() = default;

namespace {

// The entry of folder whose name matches fileName without regard to case (the exact name
// first), or nothing.
std::filesystem::path FindFileNoCase(const std::filesystem::path& folder,
                                     const std::string& fileName) {
  std::error_code ec;
  // Errors go into ec instead of being thrown, so a missing folder gives an empty result.
  if (std::filesystem::is_regular_file(folder / fileName, ec)) return folder / fileName;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (text::EqualsNoCase(entry.path().filename().string(), fileName)) return entry.path();
  }
  return {};
}

}  // namespace

void SkinEngine::Load(const std::filesystem::path& folder, const std::string& name) {
  // The old skin is dropped before the file is read, so a failure below leaves no skin loaded.
  Unload();
  std::filesystem::path file = FindFileNoCase(folder, name + ".skin");
  std::string shown = (folder / (name + ".skin")).string();
  if (file.empty()) throw SkinError(shown, 0, "no such skin file");
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!in) throw SkinError(shown, 0, "cannot read the skin file");
  LoadFromText(buffer.str(), folder, file.string());
}

void SkinEngine::LoadFromText(std::string_view text, const std::filesystem::path& folder,
                              const std::string& fileName) {
  // The old skin goes first; if parsing throws, the engine holds none.
  Unload();
  SkinDefinition def = ParseSkinDefinition(text, fileName);
  folder_ = folder;
  Build(def);
}

void SkinEngine::Unload() {
  order_.clear();
  objects_.clear();
  root_.reset();
  folder_.clear();
  width_ = height_ = 0;
  // Both counters move even when no skin was loaded.
  ++loads_;
  ++generation_;
}

void SkinEngine::Build(const SkinDefinition& def) {
  width_ = def.width;
  height_ = def.height;
  disabledColor_ = def.disabledColor;
  ObjectDefinition rootDef;
  rootDef.kind = ObjectKind::Panel;
  rootDef.rect = Rect{0, 0, def.width, def.height};
  // The root is a panel the size of the screen, with no parent and no name.
  root_ = std::make_unique<SkinObject>(*this, rootDef, nullptr);
  for (const ObjectDefinition& od : def.objects) {
    // The parser has resolved each parent to an object defined above.
    SkinObject* parent = od.parentIndex >= 0 ? order_[od.parentIndex] : root_.get();
    objects_.push_back(std::make_unique<SkinObject>(*this, od, parent));
    SkinObject* obj = objects_.back().get();
    // Each parent's children list gets its objects in definition order, and the event and Find
    // walks follow that order.
    parent->children_.push_back(obj);
    order_.push_back(obj);
  }
  ++generation_;
}

SkinObject* SkinEngine::FindIn(SkinObject* node, std::string_view name) {
  for (SkinObject* child : node->Children()) {
    if (text::EqualsNoCase(child->Name(), name)) return child;
    if (SkinObject* found = FindIn(child, name)) return found;
  }
  return nullptr;
}

SkinObject* SkinEngine::Find(std::string_view name) const {
  if (!root_ || name.empty()) return nullptr;
  return FindIn(root_.get(), name);
}

void SkinEngine::RunEvent(SkinObject* obj, Event e) {
  // Hover and Leave spread to the children; Click and RightClick run only on obj.
  RunEventOn(obj, e, e == Event::Hover || e == Event::Leave);
}

void SkinEngine::RunEventOn(SkinObject* obj, Event e, bool withChildren) {
  if (obj == nullptr) return;
  // Copies: a custom action may change the texts or the children list while they run.
  std::string text = obj->EventText(e);
  RunCommand(obj, text);
  if (!withChildren) return;
  std::vector<SkinObject*> children = obj->Children();
  for (SkinObject* child : children) RunEventOn(child, e, true);
}

void SkinEngine::RunEventByIndex(SkinObject* obj, int k) {
  // k maps directly onto the Event values, which start at 1.
  if (k < 1 || k > 4) return;
  RunEvent(obj, static_cast<Event>(k));
}

void SkinEngine::RunCommand(SkinObject* obj, std::string_view text) {
  for (const Command& c : ParseCommandText(text)) {
    switch (c.kind) {
      case CommandKind::ChangeImage:
        if (obj) obj->ChangeImage(c.image, c.source);
        break;
      case CommandKind::FadeImage:
        if (obj) obj->FadeImage(c.image, c.source, c.durationMs);
        break;
      case CommandKind::Action:
        if (OnCustomAction) OnCustomAction(c.action);
        break;
    }
  }
}

bool SkinEngine::Fading() const {
  platform::Millis now = clock_.Now();
  for (const SkinObject* o : order_) {
    // Every object in order_ is checked against one reading of the clock, so all of them see the
    // same time.
    if (o->FadingAt(now)) return true;
  }
  return false;
}

}  // namespace skin
