#pragma once
// The screen's forms in stacking order and the active form. Forms in the stay-on-top group lie
// above the others; within a group the form shown last lies on top. The active form is the one
// shown (activated) last that is still visible: it receives typed keys. The display draws the
// desktop bottom to top. Main thread only.

#include <cstdint>
#include <vector>

namespace skin {

class Form;

class Desktop final {
 public:
  Desktop() = default;
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  ~Desktop();

  // Every form, bottom first.
  std::vector<Form*> ZOrder() const;
  // The topmost visible form, or null.
  Form* TopVisible() const;
  // The form that receives keys, or null.
  Form* ActiveForm() const { return active_; }
  // Hands a typed character to the active form's OnKeyPress. Returns false when no form is
  // active.
  bool DeliverKeyPress(char key);

  // Counts changes of the stacking, visibility and bounds of forms.
  std::uint64_t Generation() const { return generation_; }

 private:
  friend class Form;
  void Add(Form* f);
  void Remove(Form* f);
  void BringToFront(Form* f);
  void Activate(Form* f);
  // After the active form was hidden: the topmost visible form becomes active.
  void ActivateNext();
  void Changed() { ++generation_; }

  std::vector<Form*> forms_;  // show order, oldest first
  Form* active_ = nullptr;
  std::uint64_t generation_ = 0;
};

}  // namespace skin
