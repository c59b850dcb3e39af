/*
 * Runs the tariff, power-factor and loss-table editors in real modal loops over tables filled by
 * each test. ShowModal blocks the test body, so a modal watcher acts on the sheet dialog, and an
 * EveryShowing timer acts on the row editors that the sheet's commands open in a nested loop. Both
 * callbacks append to one list of strings, which records what happened in order and is compared
 * after the outer loop has ended. Answers to message boxes are queued before the press that raises
 * them. Expected months are built from the current year, which the fixture also puts into the
 * session.
 */
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <ctime>

#include "business/model/wx/TariffDlg.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "tests/business/model/BusinessFixture.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"

namespace {

// tm_year counts from 1900, so 126 gives 2026. The local time zone decides the year.
int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// Acts on every modal showing of a dialog class, also one object shown
// again from inside its own loop; each act must end the showing or change
// what it acts on.
template <class D>
class EveryShowing : public wxTimer {
 public:
  // Start without the one-shot flag keeps ticking every 30 ms, so one object serves a whole series
  // of showings while the test body is blocked.
  explicit EveryShowing(std::function<void(D*)> act) : act_(std::move(act)) { Start(30); }
  ~EveryShowing() override { Stop(); }
  // Acts on the first modal dialog of class D and returns at once: the act may close or destroy
  // windows, which changes the list being walked.
  void Notify() override {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<D*>(w); d && d->IsModal()) {
        act_(d);
        return;
      }
  }

 private:
  std::function<void(D*)> act_;
};

// Screenshots for looking at by eye, only when a folder is asked for.
void Shot(const std::string& name, wxWindow* w) {
  // Whether the variable is set decides; an empty value counts as set too.
  if (std::getenv("VY_SHOTS")) SaveScreenshot(name, w);
}

// Writes both state bits on every row, so an earlier selection is cleared. An item outside the
// list, such as -1, leaves nothing selected.
void Select(CVyListCtrl* list, long item) {
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, i == item ? both : 0, both);
}

// Gives each entry as label, then + for enabled or - for disabled, then |; an enabled 删除 becomes
// "删除+|". Separators are left out.
std::string MenuTexts(wxMenu* m) {
  std::string s;
  for (wxMenuItem* item : m->GetMenuItems())
    if (!item->IsSeparator()) s += vy::FromWx(item->GetItemLabelText()) + (item->IsEnabled() ? "+" : "-") + "|";
  return s;
}

// The version chooser is global and outlives a test, so it is reset both before and after each
// one.
class ParamEditorWindow : public BusinessTest {
 protected:
  // The base set-up comes first, because app_ is used right after it.
  void SetUp() override {
    BusinessTest::SetUp();
    app_->m_session.m_nYear = ThisYear();
    // The program's chooser, when another test started the application.
    SetDlVersionChooser(nullptr);
  }
  // A test's chooser captures that test's locals by reference, so it must be gone before another
  // test can call it.
  void TearDown() override {
    SetDlVersionChooser(nullptr);
    BusinessTest::TearDown();
  }
  // The six-character month key used in the T columns, such as 202601.
  std::string Jan() const { return vy::Format("%d01", ThisYear()); }
  // Joins cells with commas and ends each row with a semicolon; an empty list gives an empty
  // string. Commas inside a price are not escaped, so "02,一般工商业,分段,0,200,0.45,0.50" is still four
  // columns.
  std::string Shown(CVyListCtrl* list) const {
    std::string s;
    for (long i = 0; i < list->GetItemCount(); ++i) {
      for (int c = 0; c < list->GetColumnCount(); ++c) s += list->GetItemString(i, c) + (c + 1 < list->GetColumnCount() ? "," : "");
      s += ";";
    }
    return s;
  }
};

// The sheet starts with one row per tariff class and no price. Step counts the openings of the row
// editor and so must follow the order in which the watcher below opens rows 0, 1 and 2.
TEST_F(ParamEditorWindow, JanuaryTariffSheetWithSingleSegmentedAndCompositePrices) {
  Exec("Insert Into ElPriceCl(KNO,NA) Values('01','居民生活')");
  Exec("Insert Into ElPriceCl(KNO,NA) Values('02','一般工商业')");
  Exec("Insert Into ElPriceCl(KNO,NA) Values('03','农业生产')");
  SetRights({"1002"});
  std::vector<std::string> seen;
  int step = 0;
  EveryShowing<CElPriceItemDlg> items([&](CElPriceItemDlg* d) {
    // Recorded once per opening. A refused text and its correction are entered within the same
    // tick, so they add no second title.
    seen.push_back(vy::FromWx(d->GetTitle()) + ":" + vy::FromWx(d->m_price->GetValue()));
    auto ok = [&](int kind, const char* text) {
      d->m_kind->SetSelection(kind);
      d->m_price->ChangeValue(text);
      vytest::Press(d, wxID_OK);
    };
    switch (step++) {
      case 0:  // 居民生活: a single price, first refused
        // Queued first, because the message box is answered inside the press itself.
        Messages().Push(Ans::Ok);
        ok(0, "0.12345");
        // The dialog is still modal after a refusal, so the next text goes into the same showing.
        seen.push_back(Messages().Texts().back() + (d->IsModal() ? " open" : " closed"));
        ok(0, "0.5200");
        break;
      case 1: {  // 一般工商业: segmented, with a break point that is no whole number
        Messages().Push(Ans::Ok);
        ok(1, "100,200.5,0.45,0.50");
        long from = 0, to = 0;
        // After the refusal the offending part of the text is selected; cutting it out by the
        // selection gives "200.5".
        d->m_price->GetSelection(&from, &to);
        seen.push_back(Messages().Texts().back() + " " + vy::FromWx(d->m_price->GetValue().Mid(from, to - from)));
        Shot("tariff-row-refused", d);
        Messages().Push(Ans::Ok);
        // The break points fall from 200 to 100, which is refused because they must rise.
        ok(1, "200,100,0.45,0.50");
        seen.push_back(Messages().Texts().back());
        Messages().Push(Ans::Ok);
        ok(1, "100,0.45");
        seen.push_back(Messages().Texts().back());
        // Empty fields are dropped on saving: ",0,,200,0.45,0.50," is stored as "0,200,0.45,0.50".
        ok(1, ",0,,200,0.45,0.50,");
        break;
      }
      default:  // 农业生产: composite over the other two classes
        ok(2, "0,500,01,02");
        break;
    }
  });
  CElPriceDlg dlg(nullptr);
  // Handles the sheet only; row editors are left to the timer above. Each SendCommand returns
  // after the nested editor has closed, so the list can be read straight afterwards.
  vytest::ModalWatcher editors([&](wxDialog* d) {
    if (d != &dlg) return;
    CParamTableList* list = dlg.m_list;
    seen.push_back(vy::FromWx(dlg.GetTitle()) + " " + vy::FromWx(dlg.m_month->GetLabel()) + " " + Shown(list));
    // Selected before the menu is read, so that the menu is built with a row to act on.
    Select(list, 0);
    seen.push_back(MenuTexts(list->GetContextMenu()));
    list->SendCommand(ID_ITEM_MODIFY);
    Select(list, 1);
    // Row 1 goes through open instead of modify, which shows that both commands lead to the same
    // row editor.
    list->SendCommand(ID_ITEM_OPEN);
    Select(list, 2);
    list->SendCommand(ID_ITEM_MODIFY);
    // The number added at the end is the selected row: 2 means the row edited last is still
    // selected.
    seen.push_back(Shown(list) + vy::Format("%ld", list->GetFirstSelected()));
    Shot("tariff-sheet", &dlg);
    vytest::Press(d, wxID_CANCEL);
  });
  dlg.ShowModal();
  const std::string month = vy::Format("%d年01月", ThisYear());
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "电价表 " + month + " 01,居民生活,单一,;02,一般工商业,单一,;03,农业生产,单一,;",
                      "电价表目录...-|打开(O)...+|修改(S)...+|删除+|全选-|反向选择(F)-|查找+|查找下一个-|帮助+|计算器+|"
                      "打印 ...+|打印页面设置 ...+|打印机设置 ...+|大图标+|小图标+|列表+|详细资料+|",
                      "电价表(01):", "价格不合适! open",
                      "电价表(02):", "电量必须是整数! 200.5", "电量分段的后端点数必须大于前端点数!",
                      "对电量、电价的分段不成对!",
                      "电价表(03):",
                      "01,居民生活,单一,0.5200;02,一般工商业,分段,0,200,0.45,0.50;03,农业生产,复合,0,500,01,02;2",
                  }));
  // The price is kept as typed text, so "0.5200" keeps its zeros. CL holds the kind by its
  // position in the box: 0 single, 1 segmented, 2 composite.
  EXPECT_EQ(Rows("ElPrice", "T,KNO,CL,PRI"), Jan() + "|01|0|0.5200|\n" + Jan() + "|02|1|0,200,0.45,0.50|\n" + Jan() +
                                                 "|03|2|0,500,01,02|\n");
  // Each refusal has to appear with the stop icon; the text is printed to tell which one did not.
  for (const auto& m : Messages().Shown()) EXPECT_EQ(m.icon, vy::ui::Icon::Stop) << m.text;
}

// One add command shows the row editor again after each accepted row until it is cancelled. Steps
// 0 to 2 are that series, and the next step is the modify opened by Enter.
TEST_F(ParamEditorWindow, PowerFactorTableAddsInASeriesAndSwitchesBands) {
  // Two bands, so that switching can be seen: rows are added under 0.9, where the dialog opens,
  // and 0.85 stays empty.
  Exec("Insert Into LLiDir(Dci) Values(0.85)");
  Exec("Insert Into LLiDir(Dci) Values(0.9)");
  SetRights({"1001"});
  std::vector<std::string> seen;
  int step = 0;
  EveryShowing<CParamItemDlg> items([&](CParamItemDlg* d) {
    seen.push_back(vy::FromWx(d->GetTitle()) + ":" + vy::FromWx(d->m_edits[0]->GetValue()) + "/" +
                   vy::FromWx(d->m_edits[1]->GetValue()));
    switch (step++) {
      case 0:
        // An actual power factor of 0.005 is refused and the editor stays open, so the valid pair
        // 0.7 and 10 is typed into the same showing.
        d->m_edits[0]->ChangeValue("0.005");
        Messages().Push(Ans::Ok);
        vytest::Press(d, wxID_OK);
        seen.push_back(Messages().Texts().back() + (d->IsModal() ? " open" : " closed"));
        d->m_edits[0]->ChangeValue("0.7");
        d->m_edits[1]->ChangeValue("10");
        Shot("power-factor-row", d);
        vytest::Press(d, wxID_OK);
        break;
      case 1:  // shown again with the values typed last
        d->m_edits[0]->ChangeValue("0.9");
        d->m_edits[1]->ChangeValue("0");
        vytest::Press(d, wxID_OK);
        break;
      // Cancel ends the series only; the two rows accepted before it stay in the list.
      case 2: vytest::Press(d, wxID_CANCEL); break;
      default:  // 修改 of 0.9: the percentage only
        // The box starts empty although 0 was stored, hence the expected title ending in "0.9/".
        d->m_edits[1]->ChangeValue("-0.5");
        vytest::Press(d, wxID_OK);
    }
  });
  CLLiPercentDlg dlg(nullptr);
  vytest::ModalWatcher editors([&](wxDialog* d) {
    if (d != &dlg) return;
    CParamTableList* list = dlg.m_list;
    seen.push_back(vy::FromWx(dlg.m_selector->GetValue()) + ":" + Shown(list));
    list->SendCommand(ID_ITEM_ADD);
    // The closing 1 is the index of the row added last. Enter acts on the selected row, so the
    // next step depends on it.
    seen.push_back(Shown(list) + vy::Format("%ld", list->GetFirstSelected()));
    vytest::SendKey(list, wxEVT_CHAR_HOOK, WXK_RETURN, 0, list);  // 修改 of the selected 0.9
    seen.push_back(Shown(list));
    Shot("power-factor-table", &dlg);
    // SetSelection sends no event in wxWidgets, so the closing of the drop-down is sent by hand to
    // make the dialog load the other band.
    dlg.m_selector->SetSelection(0);
    wxCommandEvent closed(wxEVT_COMBOBOX_CLOSEUP, dlg.m_selector->GetId());
    dlg.m_selector->GetEventHandler()->ProcessEvent(closed);
    seen.push_back(vy::FromWx(dlg.m_selector->GetValue()) + ":" + Shown(list));
    vytest::Press(d, wxID_CANCEL);
  });
  dlg.ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "0.9:", "功率因数调整电费比率表(力率档次：0.9):/", "实际力率不合适! open",
                      "功率因数调整电费比率表(力率档次：0.9):0.7/10", "功率因数调整电费比率表(力率档次：0.9):0.9/0",
                      "0.7,10;0.9,0;1", "功率因数调整电费比率表(力率档次：0.9):0.9/", "0.7,10;0.9,-0.5;", "0.85:"}));
  // Both rows lie under band 0.900. The second holds -0.500, so the modify replaced the row
  // instead of adding another.
  EXPECT_EQ(Rows("LLiPercent", "T,Dci,LLi,Perc"),
            Jan() + "|0.900|0.7000|10.000|\n" + Jan() + "|0.900|0.9000|-0.500|\n");
}

// The table is dropped while the row editor is open, which makes the save fail. Later the sheet is
// given to another operator, to see that it becomes read-only.
TEST_F(ParamEditorWindow, FailedSaveKeepsTheRowEditorOpenAndReadOnlySheetsOpenNothing) {
  Exec("Insert Into DirSheet(Cl,T,OPNO) Values('4','" + Jan() + "','101')");
  Exec("Insert Into Bh2(T,RL,CuDl0,CuDl1) Values('" + Jan() + "',100,1,1)");
  SetRights({"1004"});
  std::vector<std::string> seen;
  EveryShowing<CParamItemDlg> items([&](CParamItemDlg* d) {
    seen.push_back(vy::FromWx(d->GetTitle()) + ":" + vy::FromWx(d->m_edits[0]->GetValue()) + "/" +
                   vy::FromWx(d->m_edits[1]->GetValue()));
    db().ExecSQL("Drop Table Bh2");
    Messages().Push(Ans::Ok);
    vytest::Press(d, wxID_OK);
    seen.push_back(d->IsModal() ? "open" : "closed");
    // Put back before the editor closes, so that later reads find a table. The row with 100 is not
    // restored, which leaves the sheet empty.
    db().ExecSQL("CREATE TABLE Bh2(T Char(6),RL INT,CuDl0 Numeric(7,4),CuDl1 Numeric(7,4))");
    vytest::Press(d, wxID_CANCEL);
  });
  CBh2Dlg dlg(nullptr);
  vytest::ModalWatcher editors([&](wxDialog* d) {
    if (d != &dlg) return;
    Select(dlg.m_list, 0);
    dlg.m_list->SendCommand(ID_ITEM_MODIFY);
    // Another operator's sheet at the end: read-only, Enter opens nothing.
    Exec("Update DirSheet Set OPNO='102'");
    // The operator was changed in the database behind the dialog, so the editable state has to be
    // worked out again.
    dlg.m_sheet.UpdateEditable();
    wxListEvent enter(wxEVT_LIST_ITEM_ACTIVATED, dlg.m_list->GetId());
    enter.m_itemIndex = 0;
    dlg.m_list->GetEventHandler()->ProcessEvent(enter);
    seen.push_back(MenuTexts(dlg.m_list->GetContextMenu()));
    Messages().Push(Ans::Ok);  // the empty sheet is not his to remove
    vytest::Press(d, wxID_CANCEL);
  });
  dlg.ShowModal();
  // Also proves that Enter opened nothing: another row editor would have added entries. It is an
  // ASSERT because the lines below index the list.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "变耗表(按用电量):100/1.00");
  EXPECT_EQ(seen[1], "open");
  // Only the start of the menu is compared: add, open, modify and delete are all disabled on a
  // read-only sheet.
  EXPECT_EQ(seen[2].find("变耗表(按用电量)目录...-|新增(N)...-|打开(O)...-|修改(S)...-|删除-|"), 0u) << seen[2];
  EXPECT_FALSE(Messages().Texts().empty());
}

// With no sheet stored, opening has to add one, and that is refused outside the current year.
// ShowModal must return by itself here, since no watcher is set up to close the dialog.
TEST_F(ParamEditorWindow, RefusedFirstSheetNeverShowsTheEditor) {
  app_->m_session.m_nYear = ThisYear() - 1;
  SetRights({"1003"});
  Messages().Push(Ans::Ok);
  CBh1Dlg dlg(nullptr);
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"不能增加非当前年度对象！"}));
}

// With sheets for January and July the dialog opens on July, which is editable. Choosing January
// turns it read-only although the same operator owns it.
TEST_F(ParamEditorWindow, VersionListChoosesAnOlderSheetReadOnlyAndKindsRebuildColumns) {
  Exec("Insert Into DirSheet(Cl,T,OPNO) Values('3','" + vy::Format("%d01", ThisYear()) + "','101')");
  Exec("Insert Into DirSheet(Cl,T,OPNO) Values('3','" + vy::Format("%d07", ThisYear()) + "','101')");
  Exec("Insert Into Bh1(T,RN,RL,FeDl0,FeDl1,CuDl0,CuDl1) Values('" + Jan() + "',2,100,720,35,0,0)");
  SetRights({"1003"});
  std::string preset;
  // Takes the place of the version window: it notes what it was called with, fills in the chosen
  // sheet and returns true for accepted.
  SetDlVersionChooser([&](int cl, const std::string& shown, CDirSheetRec& chosen) {
    preset = vy::Format("%d:", cl) + shown;
    chosen.T = Jan();
    chosen.OPNO = "101";
    return true;
  });
  std::vector<std::string> seen;
  CBh1Dlg dlg(nullptr);
  vytest::ModalWatcher editors([&](wxDialog* d) {
    if (d != &dlg) return;
    CParamTableList* list = dlg.m_list;
    seen.push_back(vy::FromWx(dlg.m_month->GetLabel()) + (dlg.m_sheet.m_bEditable ? " editable" : " read-only"));
    list->SendCommand(ID_SHEET_VERSIONS);
    seen.push_back(vy::FromWx(dlg.m_month->GetLabel()) + (dlg.m_sheet.m_bEditable ? " editable" : " read-only"));
    // The third kind rebuilds the list with three columns. The event is sent by hand, as a
    // selection set in code raises none.
    dlg.m_selector->SetSelection(2);
    wxCommandEvent closed(wxEVT_COMBOBOX_CLOSEUP, dlg.m_selector->GetId());
    dlg.m_selector->GetEventHandler()->ProcessEvent(closed);
    seen.push_back(vy::Format("%d:", list->GetColumnCount()) + Shown(list));
    Shot("capacity-table-no-load", &dlg);
    vytest::Press(d, wxID_CANCEL);
  });
  dlg.ShowModal();
  // The 3 here is the sheet class passed to the chooser, while the 3 in the last entry below is
  // the column count.
  EXPECT_EQ(preset, vy::Format("3:%d07", ThisYear()));
  EXPECT_EQ(seen, (std::vector<std::string>{vy::Format("%d年07月 editable", ThisYear()),
                                            vy::Format("%d年01月 read-only", ThisYear()), "3:100,720,35;"}));
}

// Rows come from the meter models, so a model without a stored loss is listed with 0.
TEST_F(ParamEditorWindow, MeterLossesPerModelAndAnEmptyFirstSheetGoneOnEscape) {
  Exec("Insert Into Dnb(KNO,NA,ZL,XL,L0,L1) Values('01','DD862',6,2,5,20)");
  Exec("Insert Into Dnb(KNO,NA,ZL,XL,L0,L1) Values('02','DT862',6,2,5,20)");
  SetRights({"1005"});
  std::vector<std::string> seen;
  EveryShowing<CParamItemDlg> items([&](CParamItemDlg* d) {
    seen.push_back(vy::FromWx(d->GetTitle()) + ":" + vy::FromWx(d->m_edits[0]->GetValue()));
    // The refused -1 and the accepted 12 belong to one showing, so the title is recorded once.
    d->m_edits[0]->ChangeValue("-1");
    Messages().Push(Ans::Ok);
    vytest::Press(d, wxID_OK);
    seen.push_back(Messages().Texts().back());
    d->m_edits[0]->ChangeValue("12");
    vytest::Press(d, wxID_OK);
  });
  // First run: a loss for the second model, then it is deleted again.
  CDnbDlDlg dlg(nullptr);
  vytest::ModalWatcher editors([&](wxDialog* d) {
    if (d != &dlg) return;
    Select(dlg.m_list, 1);
    dlg.m_list->SendCommand(ID_ITEM_MODIFY);
    seen.push_back(Shown(dlg.m_list) + vy::Format("%ld", dlg.m_list->GetFirstSelected()));
    // Deleting removes the stored loss, not the line: 02 goes back to 0 and stays selected.
    dlg.m_list->SendCommand(ID_ITEM_DELETE);
    seen.push_back(Shown(dlg.m_list) + vy::Format("%ld", dlg.m_list->GetFirstSelected()));
    vytest::SendKey(d, wxEVT_CHAR_HOOK, WXK_ESCAPE, 0, dlg.m_list);
  });
  dlg.ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"电能表表损电量(02):0", "表损电量不合适!", "01,DD862,0;02,DT862,12;1",
                                            "01,DD862,0;02,DT862,0;1"}));
  // The sheet made at opening is left without rows: Esc removes it.
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From DirSheet"), 0);
}

}  // namespace
