/*
 * Runs the font dialog and its colour popup for real and checks the codes, font and colour they
 * hand back. ShowModal blocks the test body, so the work is put in a Steps timer started
 * beforehand, whose ticks go on inside the modal loops. Values seen while a dialog is open are
 * kept in locals and checked after it has closed.
 */
#include "controls/wx/VyFontDlg.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>

#include "controls/wx/VyColorPopup.h"
#include "platform/text/wx/WxText.h"
#include "tests/controls/wx/VyBarScreenshot.h"

namespace {
// Builds the expected result string by passing each letter through FontCode and joining what comes
// back, in the order given.
std::string Codes(const char* letters) {
  std::string s;
  for (const char* p = letters; *p; ++p) s += FontCode(*p);
  return s;
}
// Runs the steps one per tick while modal dialogs are open.
struct Steps : wxTimer {
  std::vector<std::function<bool()>> steps;  // a step returns false to be tried again
  size_t next = 0;
  void Notify() override {
    // Past the last step a tick does nothing, so the timer may go on running until the dialog has
    // closed.
    if (next < steps.size() && steps[next]()) ++next;
  }
};
// Null while no colour popup is on screen; steps use that to wait for it to appear or to go.
wxWindow* OpenPopup() {
  for (wxWindow* w : wxTopLevelWindows)
    if (dynamic_cast<CVyColorPopup*>(w) && w->IsShown()) return w;
  return nullptr;
}
// Runs the button's handler before returning. The id must exist in the dialog, as the lookup is
// not checked.
void Press(wxWindow* dlg, int id) {
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(dlg->FindWindow(id));
  dlg->FindWindow(id)->GetEventHandler()->ProcessEvent(e);
}
VyFontChoice Font() {
  VyFontChoice f;
  f.face = "WenQuanYi Micro Hei";
  f.height = 12;
  f.weight = 700;
  return f;
}
}  // namespace

TEST(VyFontDlgWx, MixedBoldAndColourOpenAsKeepAndStayUnset) {
  DisplayLock lock;
  CVyFontDlg dlg(Font(), 0x0000FF, Codes("HQ"), nullptr);
  Steps s;
  bool keepShown = false, sizeSelected = false;
  s.steps = {[&] {
               keepShown = dlg.m_keep->GetValue();
               sizeSelected = dlg.m_sizes->GetStringSelection() == "12";
               SaveScreenshot("font-dialog", &dlg);
               return true;
             },
             [&] {
               Press(&dlg, wxID_OK);
               return true;
             }};
  s.Start(300);
  ASSERT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_TRUE(keepShown);
  EXPECT_TRUE(sizeSelected);
  VyFontChoice f = Font();
  // A colour the dialog was never given: finding it unchanged afterwards shows that GetLogFont
  // does not write a colour left as it was.
  VyColorRef c = 0x123456;
  std::string result;
  dlg.GetLogFont(f, c, result);
  EXPECT_EQ(result, Codes("BDF"));
  EXPECT_EQ(c, 0x123456u);
}

TEST(VyFontDlgWx, NewSizeAndAColourFromThePopup) {
  DisplayLock lock;
  CVyFontDlg dlg(Font(), 0x808080, "", nullptr);
  Steps s;
  wxUIActionSimulator sim;
  s.steps = {[&] {
               dlg.m_sizes->SetStringSelection("20");
               // SetStringSelection changes the list without sending an event, so the dialog is
               // told by hand, as a user's click would do. The radio button below needs the same.
               wxCommandEvent e(wxEVT_LISTBOX, dlg.m_sizes->GetId());
               e.SetEventObject(dlg.m_sizes);
               e.SetInt(dlg.m_sizes->GetSelection());
               dlg.m_sizes->GetEventHandler()->ProcessEvent(e);
               // Underline on, from its tab.
               dlg.m_tabs->SetSelection(2);
               dlg.m_on->SetValue(true);
               wxCommandEvent r(wxEVT_RADIOBUTTON, dlg.m_on->GetId());
               r.SetEventObject(dlg.m_on);
               dlg.m_on->GetEventHandler()->ProcessEvent(r);
               const wxRect b = dlg.m_colourButton->GetScreenRect();
               // The click follows on the next tick, so the toolkit can handle the move first.
               sim.MouseMove(b.GetPosition() + wxPoint(b.width / 2, b.height / 2));
               return true;
             },
             [&] {
               sim.MouseClick();
               return true;
             },
             [&] {
               auto* popup = dynamic_cast<CVyColorPopup*>(OpenPopup());
               // The popup may not be up yet; returning false tries this step again on the next
               // tick.
               if (!popup) return false;
               SaveScreenshot("colour-popup");
               sim.MouseMove(popup->CellCentreOnScreen(5));  // 红色
               return true;
             },
             [&] {
               sim.MouseClick();
               return true;
             },
             [&] {
               // OK waits until the popup has gone and its colour has reached the dialog.
               if (OpenPopup()) return false;
               SaveScreenshot("font-dialog-changed", &dlg);
               Press(&dlg, wxID_OK);
               return true;
             }};
  s.Start(250);
  ASSERT_EQ(dlg.ShowModal(), wxID_OK);
  // Fails if the dialog closed before the last step was done.
  EXPECT_EQ(s.next, s.steps.size());
  VyFontChoice f = Font();
  VyColorRef c = 0;
  std::string result;
  dlg.GetLogFont(f, c, result);
  EXPECT_EQ(result, Codes("PQGBCF"));
  EXPECT_EQ(f.height, 20);
  EXPECT_TRUE(f.underline);
  // Red sits in the low byte of the colour value, so the red cell gives 0x0000FF.
  EXPECT_EQ(c, 0x0000FFu);
}

TEST(VyFontDlgWx, PopupKeepAndCancel) {
  DisplayLock lock;
  CVyColorPopup keep(0xFF0000, 10, 10, 20, nullptr);
  EXPECT_EQ(keep.m_nHighlight, 13);
  Steps s;
  s.steps = {[&] {
    // This button closes the popup with wxID_OK, so m_bPicked is what tells keeping from picking a
    // colour.
    Press(&keep, 1008);  // 保持原状
    return true;
  }};
  s.Start(200);
  ASSERT_EQ(keep.ShowModal(), wxID_OK);
  EXPECT_FALSE(keep.m_bPicked);

  CVyFontState state(Font(), 0x808080, "");
  state.PopupResult(keep.m_bPicked, VyColorRef(keep.m_crPicked));
  EXPECT_FALSE(state.ColourGiven());

  // Near the bottom of the screen it opens above its anchor.
  const int bottom = wxGetDisplaySize().y - 5;
  CVyColorPopup low(-1, 10, bottom, 20, nullptr);
  Steps t;
  int top = 0;
  t.steps = {[&] {
    top = low.GetScreenPosition().y;
    Press(&low, wxID_CANCEL);
    return true;
  }};
  t.Start(200);
  EXPECT_EQ(low.ShowModal(), wxID_CANCEL);
  // On a screen 1080 high the anchor is at 1075, so the popup's top must lie above 1055.
  EXPECT_LT(top, bottom - 20);
}
