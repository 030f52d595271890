#include "skin/Form.h"

#include <algorithm>

#include "skin/Desktop.h"

namespace skin {

Form::Form(Desktop& desktop, platform::EventLoop& loop)
    : desktop_(desktop), loop_(loop), skin_(loop.clock()) {
  hwnd_ = loop_.Register(this);
  desktop_.Add(this);
}

Form::~Form() {
  desktop_.Remove(this);
  loop_.Unregister(hwnd_);
}

void Form::Show() {
  bool wasVisible = visible_;
  visible_ = true;
  desktop_.BringToFront(this);
  if (!wasVisible) desktop_.Changed();
  desktop_.Activate(this);
}

void Form::Hide() {
  if (modal_ && modalResult_ == kModalNone) modalResult_ = kModalCancel;
  if (!visible_) return;
  visible_ = false;
  desktop_.Changed();
  if (desktop_.ActiveForm() == this) desktop_.ActivateNext();
}

int Form::ShowModal() {
  if (modal_) return kModalNone;  // already in its own modal loop further up the stack
  modal_ = true;
  modalResult_ = kModalNone;
  // Leaves the modal state and hides the form however the loop ends (an exception from a
  // handler included), so the screen below gets the keys again.
  struct Restore {
    Form& f;
    ~Restore() {
      f.modal_ = false;
      f.Hide();
    }
  } restore{*this};
  Show();
  loop_.RunModal([this] { return modalResult_ == kModalNone && visible_; });
  return modalResult_;
}

void Form::Close() {
  OnClose();
  if (modal_) {
    if (modalResult_ == kModalNone) modalResult_ = kModalCancel;
  } else {
    Hide();
  }
}

void Form::SetStayOnTop(bool on) {
  if (on == stayOnTop_) return;
  stayOnTop_ = on;
  // Joining the stay-on-top group puts the form on top of it.
  if (on) desktop_.BringToFront(this);
  desktop_.Changed();
}

void Form::SetBounds(int left, int top, int width, int height) {
  Rect r{left, top, width, height};
  if (r == bounds_) return;
  bounds_ = r;
  desktop_.Changed();
}

void Form::SetBackgroundColor(Color c) {
  background_ = c;
  desktop_.Changed();
}

void Form::AddWidget(Widget& w) {
  widgets_.push_back(&w);
  desktop_.Changed();
}

void Form::RemoveWidget(Widget& w) {
  std::erase(widgets_, &w);
  desktop_.Changed();
}

void Form::WndProc(const platform::Message&) {}

}  // namespace skin
