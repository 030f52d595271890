#pragma once
// The base of every screen: a window on the main thread's event loop (it has a handle that
// messages are posted to), shown plainly or modally, stacked on a Desktop, holding the skin
// engine and the widgets it shows. A form only keeps state; the display draws it.
//
// Derived screens override WndProc for their window messages, OnActivate and OnKeyPress. All
// members are for the main thread.

#include <cstdint>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Message.h"
#include "skin/Geometry.h"
#include "skin/SkinEngine.h"
#include "skin/Widget.h"

namespace skin {

class Desktop;

// Modal results, as a modal form reports how it was closed.
constexpr int kModalNone = 0;
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;

class Form : public platform::MessageTarget {
 public:
  Form(Desktop& desktop, platform::EventLoop& loop);
  ~Form() override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  platform::Hwnd Handle() const { return hwnd_; }
  platform::EventLoop& Loop() const { return loop_; }
  Desktop& Screen() const { return desktop_; }

  bool Visible() const { return visible_; }
  // Makes the form visible, brings it to the top of its group and activates it.
  void Show();
  // Hides the form; a modal form's loop then ends with kModalCancel.
  void Hide();
  // Shows the form and runs a nested message loop until the form is closed (Close, a modal
  // result, Hide) or a quit is posted; hides it again and returns the modal result (kModalNone
  // after a quit, and at once when the form is already in its own modal loop).
  int ShowModal();
  bool Modal() const { return modal_; }
  int ModalResult() const { return modalResult_; }
  // A non-zero result ends the modal loop.
  void SetModalResult(int result) { modalResult_ = result; }
  // Runs OnClose, then ends the modal loop with kModalCancel, or hides a form that is not modal.
  void Close();

  bool StayOnTop() const { return stayOnTop_; }
  void SetStayOnTop(bool on);
  const Rect& Bounds() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height);
  // Drawn under the skin over the form's bounds.
  Color BackgroundColor() const { return background_; }
  void SetBackgroundColor(Color c);

  SkinEngine& Skin() { return skin_; }
  const SkinEngine& Skin() const { return skin_; }
  // Widgets are drawn over the skin in the order added. The form does not own them.
  void AddWidget(Widget& w);
  void RemoveWidget(Widget& w);
  const std::vector<Widget*>& Widgets() const { return widgets_; }

  // Messages posted to Handle().
  void WndProc(const platform::Message& m) override;

 protected:
  // The form became the active form (shown, or back on top after the one above it went away).
  virtual void OnActivate() {}
  // A character typed while the form is active.
  virtual void OnKeyPress(char key) { (void)key; }
  // Close was asked for.
  virtual void OnClose() {}

 private:
  friend class Desktop;
  Desktop& desktop_;
  platform::EventLoop& loop_;
  platform::Hwnd hwnd_ = platform::kNoWindow;
  SkinEngine skin_;
  std::vector<Widget*> widgets_;
  Rect bounds_{0, 0, 640, 480};
  Color background_ = kBlack;
  bool visible_ = false;
  bool stayOnTop_ = false;
  bool modal_ = false;
  int modalResult_ = kModalNone;
};

}  // namespace skin
