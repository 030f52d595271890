/*
 * Keeps forms in show order and derives the stacking from it on demand. Form calls the private
 * members, and each change to the stacking bumps the generation.
 */
#include "skin/Desktop.h"

#include <algorithm>

#include "skin/Form.h"

namespace skin {

Desktop::~Desktop() = default;

std::vector<Form*> Desktop::ZOrder() const {
  std::vector<Form*> order = forms_;
  // stable_partition moves stay-on-top forms to the end and keeps show order inside each group.
  std::stable_partition(order.begin(), order.end(), [](Form* f) { return !f->StayOnTop(); });
  return order;
}

Form* Desktop::TopVisible() const {
  std::vector<Form*> order = ZOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if ((*it)->Visible()) return *it;
  }
  return nullptr;
}

bool Desktop::DeliverKeyPress(char key) {
  if (active_ == nullptr) return false;
  active_->OnKeyPress(key);
  return true;
}

void Desktop::Add(Form* f) {
  forms_.push_back(f);
  Changed();
}

void Desktop::Remove(Form* f) {
  std::erase(forms_, f);
  Changed();
  if (active_ == f) {
    active_ = nullptr;
    ActivateNext();
  }
}

void Desktop::BringToFront(Form* f) {
  auto it = std::find(forms_.begin(), forms_.end(), f);
  // A form not on the desktop, or already last, changes nothing and bumps no generation.
  if (it == forms_.end() || it + 1 == forms_.end()) return;
  forms_.erase(it);
  forms_.push_back(f);
  Changed();
}

void Desktop::Activate(Form* f) {
  if (f == active_) return;
  active_ = f;
  if (f) f->OnActivate();
}

void Desktop::ActivateNext() {
  Activate(TopVisible());
}

}  // namespace skin
