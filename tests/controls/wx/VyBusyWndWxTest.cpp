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
