// The menu page: the ten game buttons filled from the catalogue for the current page, the page
// decorations, and the highlight that also selects the preview.

#include <optional>
#include <string>

#include "frontend/DbgFrm.h"
#include "frontend/catalogue/GameCatalogue.h"

namespace frontend {

namespace {

std::string ButtonName(int n) {
  return "BUT_" + std::to_string(n);
}

}  // namespace

void TDbgFrm::RunOn(const char* objectName, skin::Event e) {
  skin::SkinEngine& ske = Skin();
  if (skin::SkinObject* obj = ske.Find(objectName)) ske.RunEvent(obj, e);
}

void TDbgFrm::RunCommandOn(const char* objectName, const std::string& command) {
  skin::SkinEngine& ske = Skin();
  if (skin::SkinObject* obj = ske.Find(objectName)) ske.RunCommand(obj, command);
}

void TDbgFrm::FillPage() {
  platform::CatalogTable& tb = parts_.table;
  skin::SkinEngine& ske = Skin();
  const std::optional<MenuPage> page = PageFor(PageStart);
  if (!page) return;  // PageStart only ever holds a page's value
  tb.SelectIndex(page->index);
  if (!ske.HasSkin()) return;
  OpenPage(tb, PageStart);

  for (int n = 1; n <= 10; ++n) {
    skin::SkinObject* button = ske.Find(ButtonName(n));
    if (!button) continue;  // a missing button does not move the view
    button->SetCaption(ButtonCaption(tb));
    ske.RunEvent(button, skin::Event::Leave);
    tb.Next();
  }

  HighlightButton(Highlight);

  const skin::Event banner =
      page->banners == TopTenBanners::Shown ? skin::Event::Hover : skin::Event::Leave;
  RunOn("TOPTEN", banner);
  RunOn("TOPTENDN", banner);
  if (skin::SkinObject* digit = ske.Find("PAGE")) ske.RunEventByIndex(digit, page->pageEvent);
}

void TDbgFrm::HighlightButton(int n) {
  if (Highlight > 0) UnhighlightButton(Highlight);
  Highlight = n;
  // The hover text shows the lit button and raises the action that starts the preview.
  skin::SkinEngine& ske = Skin();
  if (skin::SkinObject* button = ske.Find(ButtonName(n))) ske.RunEvent(button, skin::Event::Hover);
}

void TDbgFrm::UnhighlightButton(int n) {
  skin::SkinEngine& ske = Skin();
  if (skin::SkinObject* button = ske.Find(ButtonName(n))) ske.RunEvent(button, skin::Event::Leave);
}

}  // namespace frontend
