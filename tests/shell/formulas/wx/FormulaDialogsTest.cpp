// The variable, relation check and special print dialogs on real windows.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "common/wx/Clipboard.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyPrintLayout.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/formulas/RelCheck.h"
#include "shell/formulas/VarList.h"
#include "shell/formulas/wx/FormulaIds.h"
#include "shell/formulas/wx/RelCheckDlg.h"
#include "shell/formulas/wx/SpecialPrintDlg.h"
#include "shell/formulas/wx/VyVarListDlg.h"
#include "tests/shell/formulas/FormulaFixture.h"

namespace {

using Dialogs = FormulaTest;
using vy::ui::Answer;
using vy::test::Messages;

// Puts text into a control as if it had been typed. ASSERT_TRUE leaves only this helper, so a
// wrong id is reported with its number while the calling test goes on.
void SetText(wxWindow* dlg, int id, const char* text) {
  auto* t = wxDynamicCast(dlg->FindWindow(id), wxTextCtrl);
  ASSERT_TRUE(t) << id;
  t->SetValue(vy::ToWx(text));
}

TEST_F(Dialogs, RelationCheckShowsEachTopicsStatus) {
  // The table is empty before the dialog exists; the count of 3 further down shows that
  // constructing the dialog creates the system variables.
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From VYVAR"), 0);
  for (const VyCheckTopic& t : std::initializer_list<VyCheckTopic>{
           {1, "成立", "1=1"}, {2, "不成立", "0.05"}, {3, "出错", "\"x\""}, {4, "本月", "#y=4"}})
    ASSERT_EQ(SaveCheckTopic(&db(), true, 0, t), "");
  CVyCheckDlg dlg(nullptr);
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From VYVAR Where nSoft=0"), 3);
  CVyCheckList* list = dlg.GetList();
  ASSERT_EQ(list->GetItemCount(), 4);
  EXPECT_EQ(dlg.m_statuses, (std::vector<int>{0, 0, 0, 0}));
  // The combo index is the month minus one, so selection 3 below means April and makes #y=4 hold.
  EXPECT_EQ(vy::FromWx(dlg.GetMonthCombo()->GetString(3)), "4  月");

  dlg.GetMonthCombo()->SetSelection(3);
  // With no row selected, a run tests all topics.
  dlg.RunCheck();
  EXPECT_EQ(dlg.m_statuses, (std::vector<int>{kCheckHolds, kCheckBroken, kCheckFailed, kCheckHolds}));
  // The row's image index is the status value itself.
  wxListItem item;
  item.SetId(1);
  item.SetMask(wxLIST_MASK_IMAGE);
  ASSERT_TRUE(list->GetItem(item));
  EXPECT_EQ(item.GetImage(), kCheckBroken);

  // Only the selected topics are tested again; the others keep their image.
  ASSERT_EQ(SaveCheckTopic(&db(), false, 1, {1, "成立", "0"}), "");
  ASSERT_EQ(SaveCheckTopic(&db(), false, 2, {2, "不成立", "2"}), "");
  // Rereads the topics but keeps the statuses, as the untested rows show after the next run.
  list->FillList(false);
  list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  // January would break topic 4, and topic 1 now reads 0. Both still show as holding afterwards,
  // which proves that only the selected topic 2 was evaluated.
  dlg.GetMonthCombo()->SetSelection(0);
  dlg.RunCheck();
  EXPECT_EQ(dlg.m_statuses, (std::vector<int>{kCheckHolds, kCheckHolds, kCheckFailed, kCheckHolds}));
  EXPECT_EQ(list->SelectedNumbers(), std::vector<int>{2});

  // Deleting a topic keeps the others' images, matched by number.
  Messages().Push(Answer::Yes);
  // The queued Yes confirms the deletion of topic 2, still selected from the run. The failed
  // status of topic 3 must then move up from index 2 to 1 together with its number.
  list->OnItemDelete();
  EXPECT_EQ(dlg.m_numbers, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(dlg.m_statuses, (std::vector<int>{kCheckHolds, kCheckFailed, kCheckHolds}));

  // Copy and paste append behind the highest number.
  list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  // Rows 0 and 1 are now topics 1 and 3. Their copies become 5 and 6, behind the highest number 4,
  // and the selection moves to them.
  list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  list->OnEditCopy();
  list->OnEditPaste();
  EXPECT_EQ(dlg.m_numbers, (std::vector<int>{1, 3, 4, 5, 6}));
  EXPECT_EQ(list->SelectedNumbers(), (std::vector<int>{5, 6}));
}

// Permission 0004 allows editing topics and 0003 allows running the check. Each is set alone, so
// that neither can stand in for the other.
TEST_F(Dialogs, RelationCheckRights) {
  ASSERT_EQ(SaveCheckTopic(&db(), true, 0, {1, "成立", "1"}), "");
  CVyCheckDlg dlg(nullptr);
  CVyCheckList* list = dlg.GetList();
  // A selected row keeps the commands below from being disabled merely for lack of a selection.
  list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  app->m_session.m_sPermissions = "0004 ";
  EXPECT_FALSE(list->IsCommandEnabled(ID_ITEM_OPEN));
  EXPECT_TRUE(list->IsCommandEnabled(ID_ITEM_MODIFY));
  dlg.RunCheck();  // the OK button needs 0003 as well
  EXPECT_EQ(dlg.m_statuses, std::vector<int>{kCheckNotTested});

  app->m_session.m_sPermissions = "0003 ";
  for (int c : {ID_ITEM_ADD, ID_ITEM_MODIFY, ID_ITEM_DELETE, ID_EDIT_CUT})
    EXPECT_FALSE(list->IsCommandEnabled(c)) << c;
  // The clipboard holds a valid topic in the list's own format, so the paste can fail only for the
  // missing right.
  PutClipboardText("甲\n1\n", kCheckClipboardFormat);
  list->OnEditPaste();  // refused without 0004
  // The handlers are called directly, past any greyed menu item, so they have to test the right
  // themselves.
  list->OnItemDelete();
  dlg.EditVariables();  // nothing opens
  EXPECT_EQ(LoadCheckTopics(&db()).size(), 1u);
  dlg.RunCheck();
  EXPECT_EQ(dlg.m_statuses, std::vector<int>{kCheckHolds});
}

TEST_F(Dialogs, TopicDialogRefusesANumberInUse) {
  ASSERT_EQ(SaveCheckTopic(&db(), true, 0, {7, "甲", "1"}), "");
  ASSERT_EQ(SaveCheckTopic(&db(), true, 0, {8, "乙", "2"}), "");
  // The constructor proposes the highest number plus one, 8 + 1 = 9.
  CVyCheckTopicDlg add(true, 0, nullptr);
  EXPECT_EQ(add.m_strNumber, "9");
  CVyCheckTopicDlg dlg(false, 8, nullptr);
  // Fills the controls from the members without showing the dialog, so that the test can type into
  // them and call Confirm itself.
  dlg.InitDialog();
  SetText(&dlg, fmid::IDC_TOPIC_NUMBER, "7");
  Messages().Push(Answer::Ok);
  dlg.Confirm();
  EXPECT_EQ(Messages().Texts().back(), "此序号的主题已存在！");
  // After the refusal the dialog is still usable, and topic 8 may be saved under its own number.
  SetText(&dlg, fmid::IDC_TOPIC_NUMBER, "8");
  SetText(&dlg, fmid::IDC_TOPIC_TEXT, "乙改");
  dlg.Confirm();
  EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
  VyCheckTopic t;
  ASSERT_TRUE(LoadCheckTopic(&db(), 8, &t));
  EXPECT_EQ(t.topic, "乙改");
  // The answer must be queued first, because ShowModal reports the missing topic and returns
  // wxID_CANCEL without waiting for input.
  Messages().Push(Answer::Ok);
  CVyCheckTopicDlg missing(false, 99, nullptr);
  EXPECT_EQ(missing.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(Messages().Texts().back(), "无此主题！");
}

TEST_F(Dialogs, VariableListPasteDeleteAndDefaults) {
  CVyVarTable table;
  CVyVarListDlg dlg(table, nullptr);
  CVyVarListCtrl* list = dlg.GetList();
  list->OnDefaults();  // an empty table: no question
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetItemString(0, 0), "#z");
  EXPECT_EQ(list->GetItemString(1, 2), "数值");

  // SelectOnly clears any other selection; the next line adds row 1 to it, so two variables are
  // copied.
  list->SelectOnly(0);
  list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  list->OnEditCopy();
  // Changes the table after the copy, so that an overwrite can be seen.
  list->m_table.m_items[0].m_strExp = "changed";
  // Both copied names exist, so the paste asks twice. Yes restores "zw()" in the first row, No
  // leaves the second alone, and the table stays at 3.
  Messages().Push({Answer::Yes, Answer::No});
  list->OnEditPaste();
  EXPECT_EQ(list->m_table.GetSize(), 3);
  EXPECT_EQ(list->m_table.GetAt(0).m_strExp, "zw()");
  EXPECT_EQ(Messages().Texts().front(), "变量“#z”已存在，覆盖它吗？");
  EXPECT_EQ(Messages().Shown().front().caption, "黄牌警告：");

  // An over-long pasted variable is refused, not lost at the save.
  PutClipboardText(MakeVarClipboardText({{"#long", std::string(201, '1'), 4, ""}, {"#ok", "1", 4, ""}}),
                   kVarClipboardFormat);
  // Answers the refusal of #long, whose expression is one byte over the limit of 200. The paste
  // goes on and still adds #ok as the fourth row.
  Messages().Push(Answer::Ok);
  list->OnEditPaste();
  EXPECT_EQ(list->m_table.GetSize(), 4);
  EXPECT_EQ(list->m_table.GetAt(3).m_strVar, "#ok");

  list->SelectOnly(3);
  list->OnItemDelete();
  // Deleting the last row, 3, selects the row that is last now.
  EXPECT_EQ(list->GetFirstSelected(), 2);
  list->OnSelectAll();
  list->OnItemDelete();
  EXPECT_EQ(list->GetItemCount(), 0);
  // With no row left, modify and delete have nothing to act on.
  dlg.UpdateButtons();
  EXPECT_FALSE(dlg.FindWindow(fmid::IDC_VAR_MODIFY)->IsEnabled());
  EXPECT_FALSE(dlg.FindWindow(fmid::IDC_VAR_DELETE)->IsEnabled());
}

TEST_F(Dialogs, VariableEditorChecks) {
  CVyVarTable table;
  table.Add({"#a", "1", 4, ""});
  CVyVarEditDlg dlg("新增变量", "", &table, nullptr);
  // A lone # is what the name box starts with; confirmed unchanged, it is refused as a name.
  dlg.m_strName = "#";
  dlg.InitDialog();
  EXPECT_TRUE(wxDynamicCast(dlg.FindWindow(fmid::IDC_VAR_AUTO), wxRadioButton)->GetValue());
  Messages().Push(Answer::Ok);
  dlg.Confirm();
  EXPECT_NE(dlg.GetReturnCode(), wxID_OK);
  SetText(&dlg, fmid::IDC_VAR_NAME, "#a");
  Messages().Push(Answer::Ok);
  dlg.Confirm();
  EXPECT_EQ(Messages().Texts().back(), "变量名“#a”已被使用！");
  SetText(&dlg, fmid::IDC_VAR_NAME, "#b");
  // 201 characters are one more than the expression may have.
  SetText(&dlg, fmid::IDC_VAR_EXP, std::string(201, '9').c_str());
  Messages().Push(Answer::Ok);
  dlg.Confirm();
  EXPECT_EQ(Messages().Texts().back(), "变量值不能长于200个字节！");
  SetText(&dlg, fmid::IDC_VAR_EXP, "\"x\"");
  dlg.Confirm();
  EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
  EXPECT_EQ(dlg.m_strName, "#b");
  // Type 100 is what the automatic radio button stands for, which was preset and never changed.
  EXPECT_EQ(dlg.GetType(), 100);
}

// A module that supplies one print item with two fields of its own.
class PrintModule : public CVyDataType {
 public:
  // Counts how often the module was asked for the fields of item 12.
  int defaultsAsked = 0;
  // The call has two uses: with code -1 it lists the module's print items in codes and names, and
  // with an item's code it writes that item's default fields straight into the database.
  void GetSpecialPrintItems(int mode, int code, std::vector<int>* codes, std::vector<std::string>* names,
                            CVyDatabase* db) override {
    if (mode != 0) return;
    if (code == -1) {
      codes->push_back(12);
      names->push_back("收据");
      return;
    }
    if (code != 12) return;
    ++defaultsAsked;
    for (int n : {1, 2}) {
      CVyPrintField f;
      f.number = n;
      f.name = n == 1 ? "户名" : "金额";
      // Gives x = 100 and 200; the second appears in the list as (200,0).
      f.x = 100 * n;
      f.Save(12, db);
    }
  }
};

TEST_F(Dialogs, SpecialPrintItemPaperFieldsAndGrid) {
  auto* module = new PrintModule;
  app->AddModule(module, nullptr);
  // Constructing the dialog selects the first item and, as it has no fields yet, asks the module
  // for the defaults once.
  CVySpecPrintDlg dlg(&db(), nullptr);
  EXPECT_EQ(vy::FromWx(dlg.GetItemCombo()->GetValue()), "12   收据");
  CVyPrintFieldList* list = dlg.GetList();
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(module->defaultsAsked, 1);
  EXPECT_EQ(list->GetItemString(1, 2), "(200,0)");
  EXPECT_EQ(vy::FromWx(dlg.GetPaperCombo()->GetValue()), "2100 x 2970 A4纸");

  // The button works in two steps: the first press opens the paper box for typing, and the next
  // one takes over the size. A refused size leaves the box open for another try.
  dlg.OnPaperButton();
  EXPECT_TRUE(dlg.IsEditingPaper());
  dlg.GetPaperCombo()->SetValue("400 x 3000");
  Messages().Push(Answer::Ok);
  dlg.OnPaperButton();
  EXPECT_EQ(Messages().Texts().back(), "纸张太小！");
  dlg.GetPaperCombo()->SetValue("2500x3000");
  dlg.OnPaperButton();
  EXPECT_FALSE(dlg.IsEditingPaper());
  EXPECT_EQ(vy::FromWx(dlg.GetPaperCombo()->GetValue()), "2500 x 3000 自定义");

  // A module's field can neither be deleted nor renumbered; user fields can.
  list->SelectNumber(1);
  EXPECT_FALSE(list->IsCommandEnabled(ID_ITEM_DELETE));
  // The arguments are the item 12, no old number, and true for a new field; the dialog then
  // proposes 1000, the first user number.
  CVyPrintFieldDlg add(&db(), 12, 0, true, CVyPrintField(), nullptr);
  add.InitDialog();
  EXPECT_EQ(add.m_nNumber, 1000);
  SetText(&add, fmid::IDC_PF_NUMBER, "999");
  Messages().Push(Answer::Ok);
  add.Confirm();
  EXPECT_EQ(Messages().Texts().back(), "用户自定义字域的序号应不小于1000！");
  SetText(&add, fmid::IDC_PF_NUMBER, "1000");
  SetText(&add, fmid::IDC_PF_NAME, "备注");
  add.Confirm();
  EXPECT_EQ(add.GetReturnCode(), wxID_OK);
  // The field dialog saves to the database only, so the list has to be read again before 1000 can
  // be selected.
  list->FillList();
  list->SelectNumber(1000);
  EXPECT_TRUE(list->IsCommandEnabled(ID_ITEM_DELETE));
  list->OnItemDelete();
  EXPECT_EQ(list->GetItemCount(), 2);
  CVyPrintFieldDlg own(&db(), 12, 1, false, CVyPrintField(), nullptr);
  own.InitDialog();
  EXPECT_FALSE(wxDynamicCast(own.FindWindow(fmid::IDC_PF_NUMBER), wxTextCtrl)->IsEditable());

  // The trial grid: squares every 5 mm from 5 mm in, on a page of one dot
  // per tenth of a millimetre.
  CVyCoordGridLayout grid;
  wxBitmap bmp(2100, 2970, 24);
  {
    // The inner block ends the life of the DC, which releases the bitmap before it is converted to
    // an image.
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    ASSERT_TRUE(grid.RenderPage(dc, 1, wxSize(2100, 2970), wxSize(210, 297)));
  }
  const wxImage page = bmp.ConvertToImage();
  auto dark = [&page](int x, int y) { return page.GetRed(x, y) < 128; };
  // The first point lies on the left edge of the first square and the second on the bottom right
  // corner of the grid. The light ones are the middle of the first square and a point beyond the
  // last line.
  EXPECT_TRUE(dark(50, 75));
  EXPECT_TRUE(dark(2000, 2400));
  EXPECT_FALSE(dark(75, 75));
  EXPECT_FALSE(dark(2050, 2500));
}

}  // namespace
