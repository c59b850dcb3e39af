// The card-book dialog with a move through the clipboard from another
// account set, and the version list with its own month box, on real
// windows. With VY_SHOTS set the steps are saved as screenshots.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <cstdlib>

#include "business/model/DlKBook.h"
#include "business/model/DlModules.h"
#include "business/model/wx/KBookDlg.h"
#include "business/model/wx/VersionDlg.h"
#include "common/wx/Clipboard.h"
#include "controls/VyListCtrl.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "tests/business/model/BusinessFixture.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/controls/wx/VyIconTestUtil.h"

namespace {

constexpr const char* kSource = "dld00022026";

void Pump() {
  for (int i = 0; i < 6; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

void Shot(const std::string& name, wxWindow* w) {
  if (std::getenv("VY_SHOTS")) SaveScreenshot(name, w);
}

// Acts on every showing of an item dialog; each act ends the showing, so
// a modal one found is always a new one (the dialogs may share an address).
class ItemDialogs : public wxTimer {
 public:
  explicit ItemDialogs(std::function<void(CKBookItemDlg*)> act) : act_(std::move(act)) { Start(30); }
  ~ItemDialogs() override { Stop(); }
  void Notify() override {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<CKBookItemDlg*>(w); d && d->IsModal()) {
        act_(d);
        return;
      }
  }

 private:
  std::function<void(CKBookItemDlg*)> act_;
};

class MasterWindows : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    SetRights({"0054", "0065", "1002"});
  }
  void TearDown() override {
    src_.reset();
    BusinessTest::TearDown();
  }
  // The other account set: office 11 with book 11001 of one customer.
  void MakeSource() {
    CreateYear(kSource);
    src_ = std::make_unique<CVyDatabase>();
    ASSERT_TRUE(src_->OpenEx(std::string("DSN=MQIS;DATABASE=") + kSource));
    CDlParams p;
    CreateBusinessTables(src_.get(), p);
    for (const char* sql : {"INSERT INTO PWR(OPNO,PWR) VALUES('101','0065')",
                            "INSERT INTO Depart(KNO,NA) VALUES('11','东城所')",
                            "INSERT INTO KBook(KNO,NA) VALUES('11001','东一本')",
                            "INSERT INTO UserClass(KNO,NA) VALUES('01','居民')",
                            "INSERT INTO Elnet(T,KNO,NA) VALUES('202601','0101','一号线')"})
      ASSERT_TRUE(src_->ExecSQL(sql)) << sql;
    AddCustomer("200001", "1100101", 0, 0, "202601", "", "", "", src_.get());
    AddCharge("200001", "1100101", "202601", 120, 0, src_.get());
  }
  void Cut(const std::string& database, const std::vector<std::string>& numbers, wxWindow* owner) {
    ASSERT_TRUE(PutClipboardText(MakeListClipboardText(true, database, numbers), kKBookClipboardFormat, owner));
  }
  std::vector<std::string> Items(CVyListCtrl* l) {
    std::vector<std::string> out;
    for (long i = 0; i < l->GetItemCount(); ++i)
      out.push_back(l->GetItemString(i, 0) + (l->GetItemState(i, wxLIST_STATE_SELECTED) ? "*" : ""));
    return out;
  }
  std::unique_ptr<CVyDatabase> src_;
};

TEST_F(MasterWindows, CardBookCommandOpensTheDialogWhichClosesWithoutOffices) {
  InstallKBookDialog();
  SetRights({"0053"});
  EXPECT_FALSE(IsDlSetupCommandEnabled(44304));
  SetRights({"0054"});
  ASSERT_TRUE(IsDlSetupCommandEnabled(44304));
  Messages().Push(Ans::Ok);
  EXPECT_TRUE(RunDlSetupCommand(44304));
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"尚未录入营业机构表！"});
  SetDlSetupAction(44304, nullptr);
}

TEST_F(MasterWindows, CardBooksAreSetUpAndMovedInFromAnotherAccountSet) {
  MakeSource();
  Exec("INSERT INTO Depart(KNO,NA) VALUES('12','西城所')");
  Exec("INSERT INTO Depart(KNO,NA) VALUES('13','南城所')");
  Exec("INSERT INTO KBook(KNO,NA) VALUES('13001','南一本')");
  Exec("INSERT INTO UserClass(KNO,NA) VALUES('01','居民')");
  Exec("INSERT INTO Elnet(T,KNO,NA) VALUES('202601','0101','一号线')");
  CKBookDlg dlg(IDD_KBOOK, 0, nullptr);
  dlg.m_rec.KNO = "13001";
  std::vector<std::string> seen;
  int items = 0;
  ItemDialogs adds([&](CKBookItemDlg* item) {
    seen.push_back(vy::FromWx(item->GetTitle()) + ":" + item->m_sOffice + "/" +
                   vy::FromWx(item->m_ledger->GetValue()));
    if (items++ == 0) {
      item->m_ledger->ChangeValue("5");
      item->m_name->ChangeValue(vy::ToWx("西五本"));
      Shot("kbook-add", item);
      vytest::Press(item, wxID_OK);
    } else {
      vytest::Press(item, wxID_CANCEL);
    }
  });
  vytest::ModalWatcher watch([&](wxDialog* d) {
    if (d != &dlg) return;
    CKBookListCtrl* list = dlg.m_list;
    seen.push_back(vy::FromWx(dlg.m_combo->GetValue()));
    seen.push_back(Items(list).empty() ? "-" : Items(list)[0]);
    EXPECT_TRUE(vytest::ShowsPicture(list, 0, "cardbook"));
    // Office 12: an empty list, then a book of its own.
    dlg.m_combo->SetSelection(0);
    wxCommandEvent closed(wxEVT_COMBOBOX_CLOSEUP, IDC_KBOOK_DEPART);
    dlg.m_combo->ProcessWindowEvent(closed);
    seen.push_back(vy::Format("%d", list->GetItemCount()));
    list->SendCommand(ID_ITEM_ADD);
    // A cut in the other account set moves its book here as 12001.
    Cut(kSource, {"11001"}, list);
    EXPECT_TRUE(list->IsCommandEnabled(ID_EDIT_PASTE));
    EXPECT_FALSE(list->IsCommandEnabled(ID_EDIT_COPY));
    list->SendCommand(ID_EDIT_PASTE);
    for (const auto& s : Items(list)) seen.push_back(s);
    Shot("kbook-moved", &dlg);
    // Forged clipboards: an unknown year file, and a source in which the
    // operator has no right to move.
    Messages().Push(Ans::Ok);
    Cut("dld00772026", {"11002"}, list);
    list->SendCommand(ID_EDIT_PASTE);
    ASSERT_TRUE(src_->ExecSQL("DELETE FROM PWR"));
    ASSERT_TRUE(src_->ExecSQL("INSERT INTO KBook(KNO,NA) VALUES('11003','东三本')"));
    Messages().Push(Ans::Ok);
    Cut(kSource, {"11003"}, list);
    list->SendCommand(ID_EDIT_PASTE);
    // A cut is pasted once.
    list->SendCommand(ID_EDIT_PASTE);
    vytest::Press(d, wxID_CANCEL);
  });
  dlg.ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"13 南城所", "13001*", "0", "增加卡本:12/001", "增加卡本:12/006",
                                            "12001*", "12005"}));
  EXPECT_EQ(Messages().Texts(),
            (std::vector<std::string>{"剪贴板中的代码来自“dld00772026”，它不是本服务器上的年度数据库，不能粘贴！",
                                      "在源账套中没有移动卡本的权限，不能执行此操作！"}));
  EXPECT_EQ(Str("SELECT KO FROM UserInfo"), "1200101");
  EXPECT_EQ(GetSqlInt(src_.get(), "SELECT Count(*) FROM UserInfo"), 0);
  EXPECT_EQ(GetSqlInt(src_.get(), "SELECT Count(*) FROM DlDf"), 0);
  EXPECT_EQ(GetSqlInt(src_.get(), "SELECT Count(*) FROM KBook"), 1);
}

// 新增 is shown again with the name entered last, as the other code tables
// are; the list's menu keeps 剪切 and 粘贴 and loses 复制 and 全选.
TEST_F(MasterWindows, CardBookAddKeepsTheLastNameAndItsMenuHasNoCopyOrSelectAll) {
  Exec("INSERT INTO Depart(KNO,NA) VALUES('12','西城所')");
  CKBookDlg dlg(IDD_KBOOK, 0, nullptr);
  std::vector<std::string> seen;
  int items = 0;
  ItemDialogs adds([&](CKBookItemDlg* item) {
    seen.push_back(vy::FromWx(item->m_ledger->GetValue()) + "/" + vy::FromWx(item->m_name->GetValue()));
    if (items++ == 0) {
      item->m_name->ChangeValue(vy::ToWx("西一本"));
      vytest::Press(item, wxID_OK);
    } else {
      vytest::Press(item, wxID_CANCEL);
    }
  });
  std::string menu;
  vytest::ModalWatcher watch([&](wxDialog* d) {
    if (d != &dlg) return;
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL})
      menu += dlg.m_list->GetContextMenu()->FindItem(vyid::ToMenuId(id)) ? "1" : "0";
    dlg.m_list->SendCommand(ID_ITEM_ADD);
    vytest::Press(d, wxID_CANCEL);
  });
  dlg.ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"001/", "002/西一本"}));
  EXPECT_EQ(menu, "1010");
}

TEST_F(MasterWindows, VersionListStartsMovesAndDeletesVersions) {
  Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','202601','101')");
  Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','01','0','0.5')");
  CVyVersionDlg dlg(2, "202601", nullptr);
  std::vector<std::string> seen;
  vytest::ModalWatcher watch([&](wxDialog* d) {
    if (d != &dlg) return;
    CVyVersionList* list = dlg.m_list;
    seen.push_back(vy::FromWx(dlg.GetTitle()));
    for (const auto& s : Items(list)) seen.push_back(s);
    // With one version it can be moved but not deleted.
    seen.push_back(vy::Format("%d%d%d", list->IsCommandEnabled(ID_ITEM_ADD), list->IsCommandEnabled(ID_ITEM_MODIFY),
                              list->IsCommandEnabled(ID_ITEM_DELETE)));
    // 新增: a row with the operator, the month box over it; Enter ends it.
    list->SendCommand(ID_ITEM_ADD);
    wxTextCtrl* box = list->GetEditBox();
    ASSERT_TRUE(box && box->IsShown());
    seen.push_back(vy::FromWx(box->GetValue()).size() == 6 ? "month" : "?");
    box->ChangeValue("202603");
    Shot("version-new", &dlg);
    Messages().Push(Ans::Yes);
    vytest::SendKey(box, wxEVT_CHAR_HOOK, WXK_RETURN, 0, box);
    Pump();
    for (const auto& s : Items(list)) seen.push_back(s);
    // A bad month removes a new row.
    list->SendCommand(ID_ITEM_ADD);
    list->GetEditBox()->ChangeValue("202613");
    Messages().Push(Ans::Ok);
    vytest::SendKey(list->GetEditBox(), wxEVT_CHAR_HOOK, WXK_ESCAPE, 0, list->GetEditBox());
    Pump();
    seen.push_back(vy::Format("%d", list->GetItemCount()));
    // 修改 of the latest, ended by Esc: the month in the box still counts.
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SendCommand(ID_ITEM_MODIFY);
    list->GetEditBox()->ChangeValue("202605");
    Messages().Push(Ans::Yes);
    vytest::SendKey(list->GetEditBox(), wxEVT_CHAR_HOOK, WXK_ESCAPE, 0, list->GetEditBox());
    Pump();
    EXPECT_TRUE(d->IsModal());
    for (const auto& s : Items(list)) seen.push_back(s);
    Shot("version-moved", &dlg);
    Messages().Push(Ans::Yes);
    list->SendCommand(ID_ITEM_DELETE);
    for (const auto& s : Items(list)) seen.push_back(s);
    vytest::Press(d, wxID_CANCEL);
  });
  // The shown version is still there: cancelled.
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(seen, (std::vector<std::string>{"电价表目录", "202601*", "110", "month", "202601", "202603*", "2",
                                            "202601", "202605*", "202601*"}));
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"真的要启用一个新对象吗?", "时间不合适！", "真的要修改吗?",
                                                          "真的要删除此对象吗?"}));
  EXPECT_EQ(Rows("ElPrice", "T"), "202601|\n");

  // The version shown is gone: closing chooses the latest.
  CVyVersionDlg gone(2, "202605", nullptr);
  vytest::ModalWatcher close([&](wxDialog* d) {
    if (d != &gone) return;
    EXPECT_EQ(gone.m_list->GetSelectedItemCount(), 0);
    vytest::Press(d, wxID_CANCEL);
  });
  EXPECT_EQ(gone.ShowModal(), wxID_OK);
  EXPECT_EQ(gone.m_sheet.T, "202601");
}

TEST_F(MasterWindows, RealKeysInTheMonthBoxEndTheEditNotTheDialog) {
  DisplayLock lock;
  for (const char* t : {"202601", "202603"}) {
    Exec(std::string("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','") + t + "','101')");
    Exec(std::string("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('") + t + "','01','0','0.5')");
  }
  CVyVersionDlg dlg(2, "202603", nullptr);
  std::vector<std::string> seen;
  vytest::ModalWatcher watch([&](wxDialog* d) {
    if (d != &dlg) return;
    CVyVersionList* list = dlg.m_list;
    dlg.Raise();
    PumpEvents(100);
    // A click on the selected row's start month opens the month box.
    wxRect r;
    ASSERT_TRUE(list->GetSubItemRect(1, 0, r));
    wxUIActionSimulator sim;
    sim.MouseMove(list->ClientToScreen(r.GetPosition() + wxPoint(8, r.height / 2)));
    PumpEvents(50);
    sim.MouseClick();
    PumpEvents(200);
    ASSERT_TRUE(list->IsEditing());
    sim.Text("202605");
    PumpEvents(100);
    Shot("version-typed", &dlg);
    Messages().Push(Ans::Yes);
    sim.Char(WXK_ESCAPE);
    PumpEvents(300);
    seen.push_back(d->IsModal() ? "open" : "closed");
    seen.push_back(list->GetItemString(1, 0));
    // Esc outside the box closes; the version shown has moved away.
    sim.Char(WXK_ESCAPE);
    PumpEvents(300);
    if (d->IsModal()) vytest::Press(d, wxID_CANCEL);
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_EQ(seen, (std::vector<std::string>{"open", "202605"}));
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"真的要修改吗?"});
  EXPECT_EQ(dlg.m_sheet.T, "202605");
  EXPECT_EQ(Rows("ElPrice", "T"), "202601|\n202605|\n");
}

}  // namespace
