// The page setup dialog of a form (850) on its working record.
#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/VyPageSet.h"
#include "controls/wx/VyListCtrl.h"
#include "res/CommandIds.h"
#include "forms/wx/PageSetupDlg.h"
#include "platform/text/wx/WxText.h"
#include "tests/forms/FormsFixture.h"
#include "tests/forms/wx/DialogSteps.h"

namespace {

using formtest::Press;
using formtest::Steps;

using namespace pagesetupid;

// Finds the dialog by its type among the top-level windows. The IsModal check makes it null until
// ShowModal has begun, and a step that gets null returns false without touching any control.
CVyPageSetupDlg* OpenDialog() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<CVyPageSetupDlg*>(w); d && d->IsModal()) return d;
  return nullptr;
}

std::string Field(CVyPageSetupDlg* d, int f) { return vy::FromWx(d->m_fields[f]->GetValue()); }
// Row and column count from 0. The text mask has to be set before GetItem, which fills in just the
// parts of the item that the mask asks for.
std::string Cell(CVyPageSetupDlg* d, int row, int col) {
  wxListItem item;
  item.SetId(row);
  item.SetColumn(col);
  item.SetMask(wxLIST_MASK_TEXT);
  static_cast<wxListCtrl*>(d->FindWindow(IDC_FONT_LIST))->GetItem(item);
  return vy::FromWx(item.GetText());
}

// Lengths are in tenths of a millimetre, so 2970 is shown as 297.0. The longer side is the width
// because the record holds the sheet as printed, and PageCopies 0 goes with landscape here. The
// field mode "3" is the key that Save and Load get later.
CVyPageSet LandscapeA4() {
  CVyPageSet set;
  set.PageWidth = 2970;
  set.PageLength = 2100;
  set.PageCopies = 0;
  set.m_sFieldMode = "3";
  return set;
}

TEST_F(FormsTest, PageSetupOpensLandscapeUprightAndChecksOk) {
  CVyPageSet set = LandscapeA4();
  std::vector<std::string> shown;
  std::string width, length, spacing;
  bool landscape = false, spinRefused = false;
  std::string afterSpin;
  Steps s;
  s.steps = {[&] {
    CVyPageSetupDlg* d = OpenDialog();
    if (!d) return false;
    // The record has width 2970 and length 2100, yet the fields show the sheet upright, 210.0 by
    // 297.0, with the landscape button carrying the turn.
    width = Field(d, kPageWidth), length = Field(d, kPageLength), spacing = Field(d, kPageSpacing);
    landscape = d->m_landscape->GetValue();
    // Down on a margin of 0.0 is refused; up works.
    d->m_fields[kPageLeft]->ChangeValue("0.0");
    // Spin returns whether it moved the value. From 0.0 a step down would go negative and is
    // refused, while a step up gives 0.1.
    spinRefused = !d->Spin(kPageLeft, false);
    d->Spin(kPageLeft, true);
    afterSpin = Field(d, kPageLeft);
    // A width of 9.9 is refused, the dialog stays.
    d->m_fields[kPageWidth]->ChangeValue("9.9");
    // The answer is queued before the press because the message comes up inside Press.
    Messages().Push(Ans::Ok);
    Press(d, wxID_OK);
    shown = Messages().Texts();
    EXPECT_EQ(Messages().Shown().back().caption, "岱湖帆软件-页面设置");
    d->m_fields[kPageWidth]->ChangeValue("210.0");
    d->m_fields[kPageLeft]->ChangeValue("25.0");
    d->m_fields[kPageTop]->ChangeValue("30.5");
    Press(d, wxID_OK);
    return true;
  }};
  // The steps have to be started first: the next call does not return until one of them closes the
  // dialog. They leave what they saw in the locals, which are checked afterwards.
  s.Start(50);
  ASSERT_TRUE(OpenPageSetupDialog(set, 183, nullptr));
  EXPECT_EQ(width, "210.0");
  EXPECT_EQ(length, "297.0");
  EXPECT_EQ(spacing, "2.5");
  EXPECT_TRUE(landscape);
  EXPECT_EQ(shown, std::vector<std::string>{"无效的页面宽度，\r\r输入另一个数。"});
  EXPECT_TRUE(spinRefused);
  EXPECT_EQ(afterSpin, "0.1");
  // Landscape stored as printed, with the new margins.
  EXPECT_EQ(set.PageCopies, 0);
  // The 210.0 typed as upright width comes back as PageLength 2100 and the untouched 297.0 as
  // PageWidth 2970, so OK undoes the turn made on opening. Margins are not exchanged: 25.0 becomes
  // 250 and 30.5 becomes 305.
  EXPECT_EQ(set.PageWidth, 2970);
  EXPECT_EQ(set.PageLength, 2100);
  EXPECT_EQ(set.PageLeft, 250);
  EXPECT_EQ(set.PageTop, 305);

  // Stored under the form's key and read again as it was.
  ASSERT_TRUE(set.Save(&db(), 183, "3"));
  CVyPageSet again;
  again.Load(&db(), 183, "3");
  EXPECT_TRUE(again == set);
}

TEST_F(FormsTest, PageSetupFontsColoursDefaultsAndCancel) {
  CVyPageSet set = LandscapeA4();
  const CVyPageSet before = set;
  std::string face, colourName, row2;
  uint32_t offered = 1;
  std::vector<std::string> labels;
  int selectedAfterSelectAll = -1;
  std::string lengthAfterDefaults;
  bool portraitAfterDefaults = false;
  Steps s;
  s.steps = {[&] {
    CVyPageSetupDlg* d = OpenDialog();
    if (!d) return false;
    // The page head's font: the dialog is offered its font and colour.
    d->m_chooseFont = [&](VyFontChoice& f, uint32_t& c) {
      // The colour goes in and out through the same reference, so the offered value is copied
      // before the choice overwrites it.
      offered = c;
      f.face = "楷体";
      f.weight = 700;
      f.italic = true;
      c = 0x800000;  // RGB(0, 0, 128)
      return true;
    };
    auto* list = static_cast<wxListCtrl*>(d->FindWindow(IDC_FONT_LIST));
    // EditFont works on the selected row, so row 1, the page head, is selected first.
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    d->EditFont();
    face = Cell(d, 1, 1);
    colourName = Cell(d, 1, 6);
    row2 = Cell(d, 1, 2);
    // The list offers no adding, deleting or clipboard commands and refuses them.
    auto* vyList = dynamic_cast<CVyListCtrl*>(list);
    // Without a menu the labels stay empty, and the check on them after the dialog fails instead
    // of passing for want of entries.
    if (wxMenu* menu = vyList ? vyList->GetContextMenu() : nullptr)
      for (wxMenuItem* item : menu->GetMenuItems())
        if (!item->IsSeparator()) labels.push_back(vy::FromWx(item->GetItemLabelText()));
    if (vyList) {
      // Row 1 is still selected from above and the list has at least two rows, so a select-all
      // that worked would give a count of 2 or more, not 1.
      vyList->SendCommand(ID_EDIT_SELECT_ALL);
      selectedAfterSelectAll = list->GetSelectedItemCount();
    }
    d->m_chooseColour = [](uint32_t& c) {
      c = 0x0000FF;
      return true;
    };
    // Font, line colour and defaults are all changed before the cancel, so that there is something
    // for the caller's record to be spared.
    d->EditLineColour(true);
    d->SetDefaults();
    lengthAfterDefaults = Field(d, kPageLength);
    portraitAfterDefaults = d->m_portrait->GetValue();
    Press(d, wxID_CANCEL);
    return true;
  }};
  s.Start(50);
  EXPECT_FALSE(OpenPageSetupDialog(set, 183, nullptr));
  EXPECT_EQ(offered, before.HeadColor);
  ASSERT_FALSE(labels.empty());
  for (const char* gone : {"新增(N)...", "删除(R)", "剪切(T)", "复制(C)", "粘贴(P)", "全选(A)"})
    EXPECT_EQ(std::find(labels.begin(), labels.end(), gone), labels.end()) << gone;
  EXPECT_NE(std::find(labels.begin(), labels.end(), "修改(S)..."), labels.end());
  EXPECT_EQ(selectedAfterSelectAll, 1);
  EXPECT_EQ(face, "楷体");
  EXPECT_EQ(colourName, "藏青色");
  EXPECT_EQ(row2, "粗斜");
  EXPECT_EQ(lengthAfterDefaults, "297.0");
  EXPECT_TRUE(portraitAfterDefaults);
  // Cancel keeps the caller's record.
  EXPECT_TRUE(set == before);

  // The working copy itself holds what the dialog wrote.
  CVyPageSet copy = LandscapeA4();
  // Built directly on the record, the dialog writes into it through the pointer, without
  // OpenPageSetupDialog in between.
  CVyPageSetupDlg dlg(&copy, 183, nullptr);
  dlg.m_chooseColour = [](uint32_t& c) {
    c = 0x00FF00;
    return true;
  };
  Steps t;
  t.steps = {[&] {
    // The dialog exists before ShowModal, so the step tests for the modal state rather than for
    // the window.
    if (!dlg.IsModal()) return false;
    dlg.EditLineColour(false);
    Press(&dlg, wxID_OK);
    return true;
  }};
  t.Start(50);
  ASSERT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_EQ(copy.FormLine, 0x00FF00u);
  // The turn to upright and back leaves the width at 2970 when no size was edited.
  EXPECT_EQ(copy.PageWidth, 2970);
}

}  // namespace
