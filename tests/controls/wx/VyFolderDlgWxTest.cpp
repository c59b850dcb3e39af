/*
 * Opens the folder dialog on a temporary folder, types the path of a missing subfolder, answers
 * the question with Yes and checks that OK returns and creates it.
 */
#include "controls/wx/VyFolderDlg.h"

#include <gtest/gtest.h>
#include <wx/dirctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "controls/VyFilePath.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;

TEST(VyFolderDlgWx, TypedMissingFolderIsCreatedOnOk) {
  DisplayLock lock;
  const std::string dir = vy::test::TempDir();
  CVyFolderDlg dlg(dir, nullptr);
  wxTimer t;
  int step = 0;
  t.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    // The timer ticks on while ShowModal blocks; the counter lets only the first tick act.
    if (step++ == 0) {
      EXPECT_EQ(dlg.m_edit->GetValue(), wxString(dir));
      SaveScreenshot("folder-dialog", &dlg);
      dlg.m_edit->SetValue(dir + "/backup/2024");
      // Queued before OK, because the question comes up while that event is processed.
      Messages().Push(vy::ui::Answer::Yes);
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      ok.SetEventObject(dlg.FindWindow(wxID_OK));
      dlg.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    }
  });
  t.Start(300);
  ASSERT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_EQ(dlg.GetFolder(), dir + "/backup/2024");
  EXPECT_TRUE(IsFolder(dir + "/backup/2024"));
}
