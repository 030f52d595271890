/*
 * Checks Form and Desktop together on a virtual-clock event loop. Each form owns a window handle
 * that receives posted messages, and the desktop keeps a z-order in which stay-on-top forms sit
 * above plain ones. Activation, key delivery and modal loops follow Show, Hide and Close.
 * ProbeForm appends "name:event" strings to a log the test owns, so tests compare the exact order
 * of activations, messages, keys and closes. Modal tests end ShowModal from timers that fire
 * inside the modal loop, and the clock shows how much virtual time passed.
 */
#include "skin/Form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "skin/Desktop.h"

namespace skin {
namespace {

// Because it is WM_USER plus one, the log records it as "msg1".
constexpr std::uint32_t kCloseMe = platform::WM_USER + 1;

// A screen that records what reaches it and closes itself on a posted message.
class ProbeForm final : public Form {
 public:
  ProbeForm(Desktop& d, platform::EventLoop& loop, std::string name, std::vector<std::string>& log)
      : Form(d, loop), name_(std::move(name)), log_(log) {}
  // Logs the message number relative to WM_USER. For kCloseMe it also closes the form, which is
  // how tests end a modal loop by message.
  void WndProc(const platform::Message& m) override {
    log_.push_back(name_ + ":msg" + std::to_string(m.msg - platform::WM_USER));
    if (m.msg == kCloseMe) Close();
  }
  std::function<void()> onActivate;

 protected:
  void OnActivate() override {
    log_.push_back(name_ + ":activate");
    if (onActivate) onActivate();
  }
  void OnKeyPress(char key) override { log_.push_back(name_ + ":key" + std::string(1, key)); }
  void OnClose() override { log_.push_back(name_ + ":close"); }

 private:
  std::string name_;
  // A reference to the test's log, so the log must outlive the form. The fixture member does,
  // because fixture members are built before the test body's locals.
  std::vector<std::string>& log_;
};

class FormTest : public testing::Test {
 protected:
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  Desktop desktop;
  std::vector<std::string> log;
};

// A message posted to b is delivered only when ProcessPending runs, and it reaches b alone.
TEST_F(FormTest, EachFormIsAWindowOnTheLoop) {
  ProbeForm a(desktop, loop, "a", log);
  ProbeForm b(desktop, loop, "b", log);
  EXPECT_NE(a.Handle(), platform::kNoWindow);
  EXPECT_NE(a.Handle(), b.Handle());
  EXPECT_TRUE(loop.PostMessage(b.Handle(), platform::WM_USER + 5, 0, 0));
  loop.ProcessPending();
  EXPECT_EQ(log, (std::vector<std::string>{"b:msg5"}));
}

// main is stay-on-top and menu is plain, so main stays above menu even though menu was shown later
// and is active. Making menu stay-on-top lifts it over main. Showing input puts it above both.
// Showing main again moves it to the front among the stay-on-top forms.
TEST_F(FormTest, StackingKeepsStayOnTopFormsAboveAndShowBringsToFront) {
  ProbeForm main(desktop, loop, "main", log);
  ProbeForm menu(desktop, loop, "menu", log);
  ProbeForm input(desktop, loop, "input", log);
  main.SetStayOnTop(true);
  main.Show();
  menu.Show();
  EXPECT_EQ(desktop.TopVisible(), &main) << "a plain form stays under a stay-on-top one";
  EXPECT_EQ(desktop.ActiveForm(), &menu) << "but the form shown last is active";
  menu.SetStayOnTop(true);
  EXPECT_EQ(desktop.TopVisible(), &menu);
  input.SetStayOnTop(true);
  input.Show();
  EXPECT_EQ(desktop.ZOrder(), (std::vector<Form*>{&main, &menu, &input}));
  main.Show();
  EXPECT_EQ(desktop.ZOrder(), (std::vector<Form*>{&menu, &input, &main}));
}

// test's activation handler makes it stay-on-top and full-size, so it ends above main. A second
// Show on the active form logs nothing. Hide hands activation back to main, which logs a second
// "main:activate".
TEST_F(FormTest, ActivationFollowsShowAndHide) {
  ProbeForm main(desktop, loop, "main", log);
  ProbeForm test(desktop, loop, "test", log);
  // Screens make themselves stay-on-top when activated.
  test.onActivate = [&] {
    test.SetStayOnTop(true);
    test.SetBounds(0, 0, 640, 480);
  };
  main.SetStayOnTop(true);
  main.SetBounds(0, 0, 650, 480);
  main.Show();
  test.Show();
  EXPECT_EQ(desktop.TopVisible(), &test);
  test.Show();  // already active: no second activation
  test.Hide();
  EXPECT_EQ(desktop.ActiveForm(), &main);
  EXPECT_EQ(log, (std::vector<std::string>{"main:activate", "test:activate", "main:activate"}));
}

// DeliverKeyPress returns false when no form is shown. Otherwise the key goes to the active form,
// which changes once test is hidden.
TEST_F(FormTest, KeysGoToTheActiveForm) {
  ProbeForm main(desktop, loop, "main", log);
  ProbeForm test(desktop, loop, "test", log);
  EXPECT_FALSE(desktop.DeliverKeyPress('x')) << "no form shown";
  main.Show();
  test.Show();
  desktop.DeliverKeyPress('8');
  test.Hide();
  desktop.DeliverKeyPress('S');
  EXPECT_EQ(log, (std::vector<std::string>{"main:activate", "test:activate", "test:key8",
                                           "main:activate", "main:keyS"}));
}

// At 500 the timer checks that menu is visible, modal and active, then posts kCloseMe. The close
// ends ShowModal with kModalCancel, hides menu and reactivates main. A clock reading of exactly
// 500 shows the loop advanced virtual time straight to the timer.
TEST_F(FormTest, ShowModalRunsUntilClosedAndHidesAgain) {
  ProbeForm main(desktop, loop, "main", log);
  ProbeForm menu(desktop, loop, "menu", log);
  main.Show();
  platform::Timer closer(loop, 500, true);
  closer.OnTimer = [&] {
    closer.SetEnabled(false);
    EXPECT_TRUE(menu.Visible());
    EXPECT_TRUE(menu.Modal());
    EXPECT_EQ(desktop.ActiveForm(), &menu);
    loop.PostMessage(menu.Handle(), kCloseMe, 0, 0);
  };
  int result = menu.ShowModal();
  EXPECT_EQ(result, kModalCancel);
  EXPECT_FALSE(menu.Visible());
  EXPECT_FALSE(menu.Modal());
  EXPECT_EQ(desktop.ActiveForm(), &main);
  EXPECT_EQ(clock.Now(), 500);
  EXPECT_EQ(log, (std::vector<std::string>{"main:activate", "menu:activate", "menu:msg1",
                                           "menu:close", "main:activate"}));
}

// SetModalResult ends the loop and ShowModal returns that value. Hide ends it with kModalCancel.
// The timer gets a new handler and is enabled again before the second run.
TEST_F(FormTest, ModalResultOrHideEndsTheModalLoop) {
  ProbeForm menu(desktop, loop, "menu", log);
  platform::Timer t(loop, 100, true);
  t.OnTimer = [&] { menu.SetModalResult(kModalOk); };
  EXPECT_EQ(menu.ShowModal(), kModalOk);
  t.OnTimer = [&] { menu.Hide(); };
  t.SetEnabled(true);
  EXPECT_EQ(menu.ShowModal(), kModalCancel);
  EXPECT_FALSE(menu.Visible());
}

// At 100 the outer form's timer opens settings modally. A timer local to that handler closes
// settings 100 later. The inner ShowModal then returns while test stays visible and active, and
// closing test ends the outer loop at 200.
TEST_F(FormTest, NestedModalFormsReturnInOrder) {
  ProbeForm test(desktop, loop, "test", log);
  ProbeForm settings(desktop, loop, "settings", log);
  int inner = -1;
  platform::Timer open(loop, 100, true);
  open.OnTimer = [&] {
    open.SetEnabled(false);
    platform::Timer close(loop, 100, true);
    close.OnTimer = [&] { settings.Close(); };
    inner = settings.ShowModal();
    EXPECT_TRUE(test.Visible()) << "the outer form stays open under the inner one";
    EXPECT_EQ(desktop.ActiveForm(), &test);
    test.Close();
  };
  EXPECT_EQ(test.ShowModal(), kModalCancel);
  EXPECT_EQ(inner, kModalCancel);
  EXPECT_EQ(clock.Now(), 200);
}

// A posted quit ends the modal loop with kModalNone and hides the form. The quit stays posted
// afterwards, so QuitPosted still reports it.
TEST_F(FormTest, QuitEndsAModalLoop) {
  ProbeForm menu(desktop, loop, "menu", log);
  platform::Timer quit(loop, 100, true);
  quit.OnTimer = [&] { loop.PostQuit(3); };
  EXPECT_EQ(menu.ShowModal(), kModalNone);
  EXPECT_FALSE(menu.Visible());
  EXPECT_TRUE(loop.QuitPosted());
}

// Close on a form that is not modal just hides it, and with no other form shown nothing is active.
TEST_F(FormTest, CloseHidesAPlainForm) {
  ProbeForm input(desktop, loop, "input", log);
  input.Show();
  input.Close();
  EXPECT_FALSE(input.Visible());
  EXPECT_EQ(desktop.ActiveForm(), nullptr);
}

// Destroying a shown form takes it out of the z-order and hands activation to the form beneath it.
TEST_F(FormTest, DestroyedFormLeavesTheDesktop) {
  ProbeForm main(desktop, loop, "main", log);
  main.Show();
  {
    ProbeForm temp(desktop, loop, "temp", log);
    temp.Show();
    EXPECT_EQ(desktop.ActiveForm(), &temp);
  }
  EXPECT_EQ(desktop.ZOrder(), (std::vector<Form*>{&main}));
  EXPECT_EQ(desktop.ActiveForm(), &main);
}

}  // namespace
}  // namespace skin
