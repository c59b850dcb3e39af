#include "controls/wx/VyBusyWnd.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "controls/wx/VyProgressWnd.h"
#include "tests/controls/wx/VyBarScreenshot.h"

TEST(VyBusyWndWx, HeldAroundALongOperationAndHiddenBeforeMessages) {
  DisplayLock lock;
  {
    CVyBusyWnd busy;
    PumpEvents(100);
    EXPECT_TRUE(busy.IsShown());
    EXPECT_TRUE(wxIsBusy());
    CVyBusyWnd::HideAll();  // what a message box does first
    EXPECT_FALSE(busy.IsShown());
    busy.Show();
    EXPECT_TRUE(busy.IsShown());
    SaveScreenshot("busy-window", busy.GetWindow());
  }
  EXPECT_FALSE(wxIsBusy());
}

TEST(VyBusyWndWx, ProgressStepsToItsRange) {
  DisplayLock lock;
  wxFrame* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(600, 400));
  main->Show();
  CVyProgressWnd p(main);
  ASSERT_TRUE(p.Create(3, main));
  p.ShowProgress();
  EXPECT_EQ(p.m_nPos, 1);
  for (int i = 0; i < 5; ++i) {
    p.Step();
    PumpEvents(30);
  }
  EXPECT_EQ(p.m_nPos, 3);
  SaveScreenshot("progress", &p);
  p.HideProgress();
  EXPECT_FALSE(p.IsShown());
  main->Destroy();
}

// A step that may stop: the stop button, and a request to end the program,
// both stop it; a plain busy window has no button and stops only for the
// request.
TEST(VyBusyWndWx, StopButtonAndEndRequestStopTheStep) {
  DisplayLock lock;
  {
    CVyBusyWnd plain;
    EXPECT_EQ(nullptr, plain.GetWindow()->FindWindow(wxID_STOP));
    EXPECT_FALSE(plain.Stopped());
    vy::MarkEndRequested();
    EXPECT_TRUE(plain.Stopped());
    vy::ClearEndRequest();
  }
  CVyBusyWnd busy(true);
  PumpEvents(50);
  EXPECT_FALSE(busy.Stopped());
  wxWindow* stop = busy.GetWindow()->FindWindow(wxID_STOP);
  ASSERT_NE(nullptr, stop);
  SaveScreenshot("busy-window-stop", busy.GetWindow());
  wxCommandEvent click(wxEVT_BUTTON, wxID_STOP);
  click.SetEventObject(stop);
  stop->GetEventHandler()->ProcessEvent(click);
  EXPECT_TRUE(busy.Stopped());
}
