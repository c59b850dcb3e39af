#include "controls/wx/VyEndRequest.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/printdlg.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyDlg.h"
#include "platform/ui/wx/WxMessages.h"
#include "tests/controls/wx/VyBarScreenshot.h"

namespace {

// Runs the action once, from inside whatever loop is running then.
class Later : public wxTimer {
 public:
  Later(int ms, std::function<void()> act) : act_(std::move(act)) { StartOnce(ms); }
  void Notify() override { act_(); }

 private:
  std::function<void()> act_;
};

// The end handling installed with a finish that counts its runs.
class EndRequest : public testing::Test {
 protected:
  void SetUp() override {
    vy::ClearEndRequest();
    vy::InstallEndHandling([this] { ++finished_; });
  }
  void TearDown() override {
    vy::RemoveEndHandling();
    vy::ClearEndRequest();
  }
  int finished_ = 0;
};

vy::ui::Message Question(const std::string& text) {
  vy::ui::Message m;
  m.text = text;
  m.buttons = vy::ui::Buttons::YesNo;
  m.icon = vy::ui::Icon::Question;
  return m;
}

// What became of a popup menu shown while the request came.
struct MenuRun {
  bool shown = false;     // the menu was on screen when the request came
  int finishes = -1;      // finishes run before the code that showed it returned
  bool forced = false;    // still open long after the request
};

// Shows a popup menu on the window as a list shows its context menu (its
// loop runs inside the showing code) and asks the program to end while it
// is open.
MenuRun PopupAndEnd(wxWindow* w, const int& finished) {
  MenuRun run;
  wxMenu menu;
  menu.Append(wxID_HIGHEST + 1, "item");
  Later request(200, [&] {
    run.shown = menu.m_popupShown;
    vy::RequestProgramEnd();
  });
  // So that a menu left open fails the test instead of hanging it.
  Later watchdog(4000, [&] {
    if (!menu.m_popupShown) return;
    run.forced = true;
    menu.m_popupShown = false;
  });
  w->PopupMenu(&menu, 10, 10);
  run.finishes = finished;
  return run;
}

}  // namespace

TEST_F(EndRequest, ClosesAPopupMenuFirstAndEndsOnlyOnceItsCodeHasReturned) {
  DisplayLock lock;
  wxFrame frame(nullptr, wxID_ANY, "frame", wxPoint(50, 50), wxSize(300, 200));
  frame.Show();
  PumpEvents(100);
  for (bool inDialog : {false, true}) {
    SCOPED_TRACE(inDialog ? "in a dialog" : "in a window");
    vy::RemoveEndHandling();
    vy::ClearEndRequest();
    finished_ = 0;
    vy::InstallEndHandling([this] { ++finished_; });
    MenuRun run;
    if (inDialog) {
      CVyDlg dlg(900, &frame, 128, "dialog");
      Later show(50, [&] { run = PopupAndEnd(&dlg, finished_); });
      EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    } else {
      run = PopupAndEnd(&frame, finished_);
    }
    EXPECT_TRUE(run.shown);
    EXPECT_FALSE(run.forced);
    EXPECT_EQ(run.finishes, 0);
    PumpEvents(200);
    EXPECT_EQ(finished_, 1);
  }
}

TEST_F(EndRequest, EndsNestedDialogsInnermostFirstThenFinishesAfterTheLongStep) {
  DisplayLock lock;
  vy::ui::WxMessages boxes;
  std::vector<std::string> order;
  auto step = std::make_unique<vy::CVyLongStep>();
  CVyDlg outer(900, nullptr, 128, "outer");
  int innerCode = 0, outerCode = 0;
  vy::ui::Answer asked = vy::ui::Answer::Yes, afterwards = vy::ui::Answer::Yes;
  std::unique_ptr<Later> t1, t2, t3;
  t1 = std::make_unique<Later>(50, [&] {
    CVyDlg inner(901, &outer, 128, "inner");
    t2 = std::make_unique<Later>(50, [&] {
      // The request comes while the box asks its question.
      t3 = std::make_unique<Later>(50, [&] {
        EXPECT_TRUE(vy::IsModalDialogOpen());
        vy::RequestProgramEnd();
      });
      asked = boxes.Show(Question("question"));
      order.push_back("box");
      // What the code shows after the request is answered unseen.
      afterwards = boxes.Show(Question("afterwards"));
    });
    innerCode = inner.ShowModal();
    order.push_back("inner");
  });
  outerCode = outer.ShowModal();
  order.push_back("outer");

  EXPECT_EQ(asked, vy::ui::Answer::No);
  EXPECT_EQ(afterwards, vy::ui::Answer::No);
  EXPECT_EQ(innerCode, wxID_CANCEL);
  EXPECT_EQ(outerCode, wxID_CANCEL);
  EXPECT_EQ(order, (std::vector<std::string>{"box", "inner", "outer"}));
  EXPECT_FALSE(vy::IsModalDialogOpen());
  // A dialog shown now is not shown at all.
  CVyDlg late(902, nullptr, 128, "late");
  EXPECT_EQ(late.ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(late.IsShown());

  // The finish waits for the long step.
  PumpEvents(100);
  EXPECT_EQ(finished_, 0);
  EXPECT_TRUE(vy::IsLongStepRunning());
  step.reset();
  PumpEvents(100);
  EXPECT_EQ(finished_, 1);
  // Asked again, it does not run twice.
  vy::RequestProgramEnd();
  PumpEvents(50);
  EXPECT_EQ(finished_, 1);
}

TEST_F(EndRequest, TheDialogOfABusyStepWaitsForItButTheStepsQuestionIsEnded) {
  DisplayLock lock;
  vy::ui::WxMessages boxes;
  CVyDlg dlg(900, nullptr, 128, "backup");
  bool keptDuringStep = false;
  vy::ui::Answer asked = vy::ui::Answer::Yes;
  // The dialog's button runs the step under the busy window.
  Later button(50, [&] {
    CVyBusyWnd busy;
    EXPECT_TRUE(vy::IsLongStepRunning());
    Later request(100, [] { vy::RequestProgramEnd(); });
    asked = boxes.Show(Question("continue?"));
    // The step yields now and then, as the carry-over does.
    PumpEvents(100);
    keptDuringStep = dlg.IsModal() && dlg.IsShown();
    EXPECT_EQ(finished_, 0);
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(asked, vy::ui::Answer::No);
  EXPECT_TRUE(keptDuringStep);
  EXPECT_FALSE(vy::IsLongStepRunning());
  PumpEvents(50);
  EXPECT_EQ(finished_, 1);
}

TEST_F(EndRequest, EndsADialogTheToolkitRunsItself) {
  DisplayLock lock;
  // GTK runs the page set-up dialog in its own loop.
  wxPageSetupDialogData data;
  wxPageSetupDialog dlg(nullptr, &data);
  Later request(300, [] { vy::RequestProgramEnd(); });
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  PumpEvents(50);
  EXPECT_EQ(finished_, 1);
}
