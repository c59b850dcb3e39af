/*
 * Drives the supply-network dialog, its item editor, its version chooser and the network table on
 * real windows, over a new year file of 2026. Dialogs are modal, so a test first installs watchers
 * that act on a dialog once it shows, and queues the answers to message boxes; then it opens the
 * dialog, and the call returns after a watcher has closed it. What the watchers see is collected
 * in strings that are compared after the dialog is gone, together with the database rows. The
 * fixture starts and stops the program around the tests and supplies the first sheet, two
 * transformer models and a card book.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/menu.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "business/model/DlEditors.h"
#include "business/model/DlModules.h"
#include "business/model/DlParams.h"
#include "business/model/DlSchema.h"
#include "business/model/Elnet.h"
#include "business/model/wx/ElnetDlg.h"
#include "business/model/wx/ElnetDoc.h"
#include "business/model/wx/VersionDlg.h"
#include "business/model/wx/VydlApp.h"
#include "common/VyDatabase.h"
#include "common/wx/Clipboard.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/SignIn.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;

namespace {

// Signs into a new year file of 2026 as operator 102 with the rights given.
class NetApp : public CVydlApp {
 public:
  // The year file has to be created through the master connection before the session can open it,
  // and its system tables have to exist before the rights of operator 102 go into PWR. A false
  // return from here makes the sign-in fail, which SetUp sees through InitInstance.
  bool SignIn(const std::string&) override {
    CVyDatabase master;
    if (!master.OpenEx("DSN=MQIS") || !master.ExecSQL("Create Database dld00012026")) return false;
    CVySession& s = m_session;
    if (!s.m_db.OpenEx("DSN=MQIS;DATABASE=dld00012026")) return false;
    CreateSystemTables(&s.m_db);
    for (const char* r : {"0051", "0910"}) s.m_db.ExecSQL(std::string("INSERT INTO PWR(OPNO,PWR) VALUES('102','") + r + "')");
    s.SetSignIn("dld00012026", "102");
    s.m_nYear = 2026;
    s.SetOperatorName("张三");
    return CompleteSignIn(*this);
  }
};

using vytest::EachShowing;
using vytest::Flush;

// Without VY_SHOTS nothing is saved and the result is empty, so no check may depend on it.
std::string Shot(const std::string& name, wxWindow* w) {
  if (!std::getenv("VY_SHOTS")) return std::string();
  return SaveScreenshot(name, w);
}

// Turns the list into one comparable string of code and name, such as "01 东站;02 西站;". An empty
// list gives an empty string.
std::string Items(CVyListCtrl* list) {
  std::string s;
  for (long i = 0; i < list->GetItemCount(); ++i) s += list->GetItemString(i, 0) + " " + list->GetItemString(i, 1) + ";";
  return s;
}

// Selects the one item of that code.
void Pick(CVyListCtrl* list, const std::string& code) {
  // The old selection is cleared first, because the commands sent afterwards work on what is
  // selected and a second selected row would change their result.
  for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  list->SelectItemByText(code);
}

// Fixture that owns the data folder, the application and its windows. The application holds just a
// raw pointer to the windows, so the order in SetUp and TearDown matters.
class ElnetWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The folder comes first, so that the registry reload and the application's start already work
    // on the test's own data.
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    app_ = std::make_unique<NetApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    // The windows have to be attached before InitInstance, which signs in and starts the program
    // with them.
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    // Sheet class 0 is the supply network, and this row is its sheet of January 2026. Tests that
    // need a newer sheet add one for 202603.
    Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202601','102')");
    Exec("INSERT INTO Byq(KNO,NA) VALUES('01','S9')");
    Exec("INSERT INTO Byq(KNO,NA) VALUES('02','S11')");
    Exec("INSERT INTO KBook(KNO,NA) VALUES('11001','卡本')");
    // Messages from the start are dropped, since tests compare the whole message log or expect it
    // to be empty.
    Messages().Clear();
  }
  void TearDown() override {
    // The chooser is set through a free function and not held by the fixture, so a lambda
    // installed by one test would otherwise outlive it.
    SetDlVersionChooser(nullptr);
    // The frame is closed and its pending events are run while the application still exists;
    // ExitInstance then runs before either object is destroyed.
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    // Reloaded once more after the folder object is gone, so that values read from this test's
    // folder do not stay for the next one.
    vy::reg::Reload();
  }
  CVyDatabase& db() { return app_->m_session.m_db; }
  CVyMainFrm* frame() const { return windows_->GetMainFrame(); }
  // The assertion leaves just this helper: a failed statement marks the test as failed, but the
  // test itself goes on.
  void Exec(const std::string& sql) { ASSERT_TRUE(db().ExecSQL(sql)) << sql; }
  int Count(const std::string& sql) { return GetSqlInt(&db(), sql); }
  // Adds one network row. The code grows by two digits a level: 01 is a substation, 0102 a line of
  // it, 010201 a transformer on that line. A non-zero ronl also fills model 01, the maker and the
  // date; with 0 these stay empty.
  void Node(const char* t, const char* code, const char* name, int ronl = 0) {
    Exec(vy::Format("Insert Into Elnet(T,KNO,NA,ADR,SPE,RONL,SCC,T0) Values('%s','%s','%s','%s路','%s',%d,'%s','%s')", t,
                    code, name, name, ronl ? "01" : "", ronl, ronl ? "某厂" : "", ronl ? "20190601" : ""));
  }
  // The event is handled synchronously. When the command opens a modal dialog, Fire returns after
  // that dialog has closed, so watchers must be in place before the call.
  void Fire(int command) {
    wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(command));
    e.SetEventObject(frame());
    frame()->GetEventHandler()->ProcessEvent(e);
  }

  // Declared so that destruction without TearDown would also run windows, application, folder.
  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<NetApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
};

// Walks one network through its whole life: two substations, two lines, a transformer, a line
// copied beside itself, the other moved to the second substation and then deleted. Later steps
// rely on the codes that earlier ones produced.
TEST_F(ElnetWindow, MaintainsTheNetworkFromTheSetupCommand) {
  DisplayLock lock;  // the clipboard
  std::vector<std::string> seen;
  // Records title, parent code and proposed segment, for example "增加线路:01/02" for the second line
  // under 01. The suffix appears when the model list is shown, which is the case for transformers.
  auto caption = [&](CElnetEditDlg* e) {
    seen.push_back(vy::FromWx(e->GetTitle()) + ":" + e->m_parentEdit->CurrentText() + "/" +
                   e->m_segmentEdit->CurrentText() + (e->m_modelList->IsShown() ? " +型号" : ""));
  };
  // The name is captured by value because the handler runs long after store has returned; the
  // other captures are locals of the test and outlive the watchers.
  auto store = [&](const char* name) {
    return [&, name](CElnetEditDlg* e) {
      caption(e);
      e->m_nameEdit->ChangeValue(vy::ToWx(name));
      e->m_addressEdit->ChangeValue(vy::ToWx(std::string(name) + "路"));
      vytest::Press(e, wxID_OK);
    };
  };
  // The editor comes up again after an item is stored, so a series of additions ends with a
  // cancel. It records nothing, which is why that extra showing is absent from the expected list.
  auto cancel = [](CElnetEditDlg* e) { vytest::Press(e, wxID_CANCEL); };
  // The handlers are used in order of showing: three for the substations, three for the lines and
  // two for the transformer, eight in total.
  EachShowing<CElnetEditDlg> editors({
      store("东站"), store("西站"), cancel,
      [&](CElnetEditDlg* e) {
        // Recorded before store adds its caption, so the label stands ahead of "增加线路:01/01" in the
        // expected list.
        seen.push_back(vy::FromWx(e->m_addressLabel->GetLabel()));
        store("东一线")(e);
      },
      store("东二线"), cancel,
      [&](CElnetEditDlg* e) {
        caption(e);
        auto refused = [&](const char* message) {
          // The answer has to be queued before OK is pressed, because the message box appears
          // while Press is still running.
          Messages().Push(Ans::Ok);
          vytest::Press(e, wxID_OK);
          seen.push_back(Messages().Texts().empty() ? std::string("-") : Messages().Texts().back());
          seen.push_back(e->IsModal() ? "open" : "closed");
          (void)message;
        };
        // The inputs are corrected one at a time, so each refusal shows the next check: segment
        // 00, then no model, then the date. Segment 5 is accepted and stored as two digits, giving
        // code 010205.
        e->m_segmentEdit->ChangeValue("00");
        e->m_nameEdit->ChangeValue(vy::ToWx("一号变"));
        refused("代码不合适!");
        e->m_segmentEdit->ChangeValue("5");
        refused("未选择变压器型号!");
        // Index 1 is the second model, S11, stored in SPE as code 02.
        e->m_modelList->SetSelection(1);
        e->m_capacityEdit->ChangeValue("315");
        e->m_makerEdit->ChangeValue(vy::ToWx("某厂"));
        e->m_dateEdit->ChangeValue("18991231");
        refused("变压器生产时间不合适!");
        e->m_dateEdit->ChangeValue("20200101");
        Shot("elnet-editor-transformer", e);
        vytest::Press(e, wxID_OK);
      },
      cancel,
  });
  vytest::ModalWatcher network([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CElnetDlg*>(d);
    // The item editors are modal dialogs too; they are left to the handlers above.
    if (!dlg) return;
    CVyCodeList* list = dlg->GetList();
    seen.push_back(vy::FromWx(dlg->GetTitle()) + " " + vy::FromWx(dlg->m_monthText->GetLabel()) + " " +
                   vy::FromWx(dlg->m_cancel->GetLabel()));
    // OnAdd returns after the editor was cancelled, so the list read next already holds both new
    // substations.
    dlg->OnAdd();
    seen.push_back(Items(list));
    Shot("elnet-substations-over-main", nullptr);
    Pick(list, "01");
    dlg->OnEnterLevel();
    dlg->OnAdd();
    // Inside a level the cancel button reads 后退 and goes up one level; it closes the dialog at the
    // top level only. The later presses of wxID_CANCEL count on this.
    seen.push_back(vy::FromWx(dlg->m_parentText->GetLabel()) + " " + vy::FromWx(dlg->m_cancel->GetLabel()));
    Pick(list, "0102");
    dlg->OnEnterLevel();
    dlg->OnAdd();
    seen.push_back(Items(list) + vy::Format("%d", list->GetColumnCount()));
    Shot("elnet-transformers", dlg);

    // Customers of two card books with their charge records on the new
    // transformer.
    Exec("INSERT INTO UserInfo(HO,KO,WO,T0) VALUES('00000001','1100101','010205','202601')");
    // The second customer has no start month and no charge record. Both have to follow the
    // transformer, hence the count of 2 for UserInfo and 1 for the other tables at the end.
    Exec("INSERT INTO UserInfo(HO,KO,WO,T0) VALUES('00000002','1100102','010205','')");
    Exec("INSERT INTO DLDF(HO,KO,MT,WO) VALUES('00000001','1100101','202601','010205')");
    Exec("INSERT INTO DLDFPer(HO,KO,MT,WO) VALUES('00000001','1100101','202601','010205')");
    Exec("INSERT INTO Dlrpt2(KO,KNO,MT) VALUES('11001','010205','01')");

    vytest::Press(dlg, wxID_CANCEL);  // back to the lines of 01
    Pick(list, "0102");
    list->SendCommand(ID_EDIT_COPY);
    // The copy gets the next code, 0103, and a name starting with 复件. Its transformer comes along
    // as 010305, which is checked after the dialog has closed.
    list->SendCommand(ID_EDIT_PASTE);  // onto itself
    seen.push_back(Items(list));
    Shot("elnet-copied-line", dlg);

    Pick(list, "0102");
    list->SendCommand(ID_EDIT_CUT);
    vytest::Press(dlg, wxID_CANCEL);  // top level
    Pick(list, "02");
    dlg->OnEnterLevel();
    // The moved line keeps its own segment under the new parent: 0102 becomes 0202, and its
    // transformer 010205 becomes 020205.
    list->SendCommand(ID_EDIT_PASTE);
    seen.push_back(Items(list));
    Shot("elnet-moved-line", dlg);

    // The only line of 02, with customers: its transformer takes its place.
    Pick(list, "0202");
    // Yes answers the question that the deletion asks. Removing 0202 lifts 020205 one level, to
    // 0205.
    Messages().Push(Ans::Yes);
    dlg->OnDelete();
    seen.push_back(Items(list));
    // The first press goes from the lines of 02 to the top level, the second closes the dialog.
    vytest::Press(dlg, wxID_CANCEL);
    vytest::Press(dlg, wxID_CANCEL);
  });
  Fire(44301);
  EXPECT_EQ(network.Seen(), 1);
  EXPECT_EQ(editors.Done(), 8u);
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "供电网络 2026年01月 &X.关闭", "增加变电站:/01", "增加变电站:/02", "01 东站;02 西站;", "终点地址：",
                "增加线路:01/01", "增加线路:01/02", "01  东站 &X.后退", "增加变压器:0102/01 +型号", "代码不合适!",
                "open", "未选择变压器型号!", "open", "变压器生产时间不合适!", "open", "010205 一号变;7",
                "0101 东一线;0102 东二线;0103 复件：东二线;", "0202 东二线;", "0205 一号变;"}));
  // The copied transformer kept the model, maker and date typed for the original, although the
  // original has since been moved and lifted.
  EXPECT_EQ(GetSqlString(&db(), "Select Rtrim(SPE)+'/'+Rtrim(SCC)+'/'+T0 From Elnet Where KNO='010305'"), "02/某厂/20200101");
  EXPECT_EQ(Count("Select RONL From Elnet Where KNO='010305'"), 315);
  // The move took the transformer and everything attached to it along;
  // the delete lifted them: the old codes are left nowhere.
  for (const char* t : {"Elnet Where KNO", "UserInfo Where WO", "DLDF Where WO", "DLDFPer Where WO", "Dlrpt2 Where KNO"}) {
    // The list entries end in the name of the code column, so that one query text fits tables that
    // call it KNO or WO.
    EXPECT_EQ(Count(std::string("Select Count(*) From ") + t + " Like '0102%'"), 0) << t;
    EXPECT_EQ(Count(std::string("Select Count(*) From ") + t + " Like '0205%'"), std::string(t) == "UserInfo Where WO" ? 2 : 1)
        << t;
  }
}

// The dialog opens on the latest sheet, 202603, which can be edited; choosing the January sheet
// turns editing off. The rest tries the modes in which the dialog just picks a node.
TEST_F(ElnetWindow, OlderSheetIsReadOnlyAndThePickersChoose) {
  Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202603','102')");
  for (const char* t : {"202601", "202603"}) {
    Node(t, "01", "东站");
    Node(t, "0101", "东一线");
    Node(t, "0102", "东二线");
    Node(t, "010201", "一号变", 315);
    Node(t, "02", "西站");
  }
  // The version list stands in with its answer: the sheet of January.
  SetDlVersionChooser([](int cl, const std::string& shown, CDirSheetRec& chosen) {
    // An unexpected class or month is answered as a cancelled choice. The month shown would then
    // stay at March and the comparison would fail.
    if (cl != 0 || shown != "202603") return false;
    chosen.T = "202601";
    return true;
  });
  std::vector<std::string> seen;
  bool editorShown = false;
  EachShowing<CElnetEditDlg> editors({[&](CElnetEditDlg* e) {
    // No editor should come up on the older sheet. If one does, it is cancelled so that the test
    // fails instead of hanging.
    editorShown = true;
    vytest::Press(e, wxID_CANCEL);
  }});
  {
    CElnetDlg dlg(&db(), 0, "", frame());
    vytest::ModalWatcher watch([&](wxDialog* d) {
      if (d != &dlg) return;
      CVyCodeList* list = dlg.GetList();
      Pick(list, "01");
      wxMenu* menu = list->GetContextMenu();
      seen.push_back(vy::FromWx(menu->FindItemByPosition(0)->GetItemLabelText()) +
                     (menu->FindItemByPosition(0)->IsEnabled() ? "+" : "-") +
                     vy::FromWx(menu->FindItemByPosition(1)->GetItemLabelText()));
      seen.push_back(vy::FromWx(dlg.m_monthText->GetLabel()) + (dlg.m_buttons[0]->IsEnabled() ? " editable" : ""));
      list->SendCommand(vyid::ToMenuId(ID_CHOOSE_SHEET));
      seen.push_back(vy::FromWx(dlg.m_monthText->GetLabel()) + (dlg.m_buttons[0]->IsEnabled() ? " editable" : "") +
                     (dlg.m_buttons[2]->IsEnabled() ? " deletable" : ""));
      Shot("elnet-older-sheet", &dlg);
      Pick(list, "01");
      // Add and delete go through the list's commands, modify straight to its handler. None may
      // open an editor, ask a question or change the list.
      list->SendCommand(ID_ITEM_ADD);
      list->SendCommand(ID_ITEM_DELETE);
      dlg.OnModify();
      seen.push_back(Items(list));
      vytest::Press(&dlg, wxID_CANCEL);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  }
  EXPECT_FALSE(editorShown);
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(seen, (std::vector<std::string>{"网络表目录...+新增(N)...", "2026年03月 editable", "2026年01月",
                                            "01 东站;02 西站;"}));
  // Five nodes in each of two sheets, so nothing was added or deleted.
  EXPECT_EQ(Count("Select Count(*) From Elnet"), 10);

  // Mode 1: Enter opens a substation with lines and chooses a leaf line.
  {
    CElnetDlg pick(&db(), 1, "", frame());
    vytest::ModalWatcher watch([&](wxDialog* d) {
      if (d != &pick) return;
      Pick(pick.GetList(), "01");
      // 01 has lines, so the first OK opens it and the dialog stays; 0101 has nothing below it, so
      // the second OK chooses it.
      vytest::Press(&pick, wxID_OK);
      seen.push_back(Items(pick.GetList()));
      Pick(pick.GetList(), "0101");
      vytest::Press(&pick, wxID_OK);
    });
    EXPECT_EQ(pick.ShowModal(), wxID_OK);
    EXPECT_EQ(pick.m_strCurrent, "0101");
    EXPECT_EQ(pick.m_sheet.T, "202603");
  }
  // Started at a transformer, mode 1 shows its line's level; mode 3
  // chooses a substation.
  {
    CElnetDlg pick(&db(), 1, "010201", frame());
    vytest::ModalWatcher watch([&](wxDialog* d) {
      if (d != &pick) return;
      seen.push_back(pick.m_strCurrent + ":" + pick.GetList()->SelectedCode());
      // Three presses are needed to leave: from 0102 up to 01, from there to the top level, and
      // then out.
      vytest::Press(&pick, wxID_CANCEL);
      seen.push_back(pick.m_strCurrent + (pick.IsModal() ? " open" : ""));
      vytest::Press(&pick, wxID_CANCEL);
      vytest::Press(&pick, wxID_CANCEL);
    });
    EXPECT_EQ(pick.ShowModal(), wxID_CANCEL);
  }
  {
    CElnetDlg pick(&db(), 3, "", frame());
    vytest::ModalWatcher watch([&](wxDialog* d) {
      if (d != &pick) return;
      Pick(pick.GetList(), "02");
      vytest::Press(&pick, wxID_OK);
    });
    EXPECT_EQ(pick.ShowModal(), wxID_OK);
    EXPECT_EQ(pick.m_strCurrent, "02");
  }
  // The first four entries were compared above, so this check starts at the fifth.
  EXPECT_EQ(std::vector<std::string>(seen.begin() + 4, seen.end()),
            (std::vector<std::string>{"0101 东一线;0102 东二线;", "0102:010201", "01 open"}));
}

// Pastes from clipboard text that names another year file, so the source rows have to be read from
// that database and not from the one shown.
TEST_F(ElnetWindow, PastesASubtreeCopiedInTheYearFileBefore) {
  DisplayLock lock;  // the clipboard
  {
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012025"));
    CVyDatabase prev;
    ASSERT_TRUE(prev.OpenEx("DSN=MQIS;DATABASE=dld00012025"));
    CDlParams p;
    CreateBusinessTables(&prev, p);
    // The subtree of 0102 is three rows, the line and two transformers; 01 is its parent and must
    // not be pasted.
    for (const char* c : {"01", "0102", "010201", "010202"})
      ASSERT_TRUE(prev.ExecSQL(std::string("Insert Into Elnet(T,KNO,NA) Values('202501','") + c + "','旧" + c + "')"));
  }
  Node("202601", "01", "东站");
  Node("202601", "02", "西站");
  std::vector<std::string> seen;
  CElnetDlg dlg(&db(), 0, "", frame());
  vytest::ModalWatcher watch([&](wxDialog* d) {
    if (d != &dlg) return;
    CVyCodeList* list = dlg.GetList();
    Pick(list, "02");
    dlg.OnEnterLevel();
    // What the network window of the 2025 year file put on the clipboard,
    // then two forged texts.
    auto paste = [&](const std::string& text) {
      // The text holds the action with the source database, the code and the sheet month, one to a
      // line. The list is read after each paste, so a text that has no effect repeats the previous
      // entry.
      PutClipboardText(text, kElnetClipboardFormat, list);
      list->SendCommand(ID_EDIT_PASTE);
      seen.push_back(Items(list));
    };
    paste("复制dld00012025\n0102\n202501\n");
    paste("复制dld00012025\n01'; Delete From Elnet--\n202501\n");
    // An answer is queued for the third text alone: the second, whose code is no node code, is
    // dropped without a message.
    Messages().Push(Ans::Ok);
    paste("复制master\n0102\n202501\n");
    vytest::Press(&dlg, wxID_CANCEL);
    vytest::Press(&dlg, wxID_CANCEL);
  });
  dlg.ShowModal();
  EXPECT_EQ(seen, (std::vector<std::string>{"0202 旧0102;", "0202 旧0102;", "0202 旧0102;"}));
  EXPECT_EQ(Messages().Texts(),
            (std::vector<std::string>{"剪贴板中的代码来自“master”，它不是本服务器上的年度数据库，不能粘贴！"}));
  // T is text, so the plus joins the strings. The result shows that the smallest and largest month
  // are both 202601: the pasted rows took the month of the sheet shown, not 202501 of their
  // source.
  EXPECT_EQ(GetSqlString(&db(), "Select Max(T)+Min(T) From Elnet"), "202601202601");
  EXPECT_EQ(Count("Select Count(*) From Elnet Where KNO Like '0202%'"), 3);
  // The two substations added here plus the three pasted rows.
  EXPECT_EQ(Count("Select Count(*) From Elnet"), 5);
}

TEST_F(ElnetWindow, NetworkSheetsListOpensTheProgramsVersionList) {
  Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202603','102')");
  Node("202601", "01", "东站");
  Node("202603", "01", "东站");
  std::string seen;
  EachShowing<CVyVersionDlg> versions({[&](CVyVersionDlg* d) {
    seen += "versions;";
    vytest::Press(d, wxID_CANCEL);
  }});
  {
    CElnetDlg dlg(&db(), 0, "", frame());
    vytest::ModalWatcher watch([&](wxDialog* d) {
      if (d != &dlg) return;
      Pick(dlg.GetList(), "01");
      dlg.GetList()->SendCommand(vyid::ToMenuId(ID_CHOOSE_SHEET));
      seen += vy::FromWx(dlg.m_monthText->GetLabel());
      vytest::Press(&dlg, wxID_CANCEL);
    });
    dlg.ShowModal();
  }
  EXPECT_EQ(seen, "versions;2026年03月");
}

TEST_F(ElnetWindow, FirstSheetIsStartedWhenTheWindowOpens) {
  Exec("DELETE FROM DirSheet");
  // The first sheet starts in January of the current year, in that year's
  // data only.
  const int year = wxDateTime::Now().GetYear();
  // Sign-in set the year to 2026. Setting it to the clock's year lets the test hold in whatever
  // year it runs.
  app_->m_session.m_nYear = year;
  SetDlVersionChooser(nullptr);
  std::string month;
  {
    CElnetDlg dlg(&db(), 0, "", frame());
    vytest::ModalWatcher watch([&](wxDialog* d) {
      if (d != &dlg) return;
      month = vy::FromWx(dlg.m_monthText->GetLabel()) + (dlg.m_bEditable ? " editable" : "");
      // No version list installed: its item stays greyed.
      wxMenuItem* versions = dlg.GetList()->GetContextMenu()->FindItemByPosition(0);
      month += " " + vy::FromWx(versions->GetItemLabelText()) + (versions->IsEnabled() ? "+" : "-");
      vytest::Press(&dlg, wxID_CANCEL);
    });
    dlg.ShowModal();
  }
  EXPECT_EQ(month, vy::Format("%d年01月 editable 网络表目录...-", year));
  // Month and operator are joined by the query: in 2026 the text is 202601 followed by 102.
  EXPECT_EQ(GetSqlString(&db(), "Select T+OPNO From DirSheet Where Cl='0'"), vy::Format("%d01102", year));
  EXPECT_TRUE(Messages().Shown().empty());
}

// Opens the table from the template box, passes through the query and its picker, then checks the
// document's rows, the note, the context menu, refresh and the printed PDF.
TEST_F(ElnetWindow, NetworkTableOfOneSubstationShowsAndPrints) {
  Node("202601", "01", "东站");
  Node("202601", "0101", "东一线");
  Node("202601", "010101", "一号变", 315);
  // A transformer with capacity 0, whose capacity and model cells are expected to be empty.
  Node("202601", "010102", "二号变", 0);
  Node("202601", "02", "西站");
  Node("202601", "0201", "西一线");
  std::vector<std::string> seen;
  // The query: an unknown code is refused, then ">>" picks substation 01.
  EachShowing<CElnetQueryDlg> queries({[&](CElnetQueryDlg* q) {
    seen.push_back(vy::FromWx(q->GetTitle()) + ":" + vy::FromWx(q->m_sheets->GetStringSelection()));
    q->m_codeEdit->ChangeValue("09");
    Messages().Push(Ans::Ok);
    vytest::Press(q, wxID_OK);
    seen.push_back(Messages().Texts().back());
    // The picker runs modally inside this press and is served by the handler below; when Press
    // returns, the chosen code is already in the query.
    vytest::Press(q, 1191);
    seen.push_back(q->m_strCode + "/" + q->m_strMonth);
    Shot("elnet-query", q);
    vytest::Press(q, wxID_OK);
  }});
  EachShowing<CElnetDlg> pickers({[&](CElnetDlg* p) {
    seen.push_back(vy::Format("mode %d:", p->m_nMode) + Items(p->GetList()));
    Pick(p->GetList(), "01");
    // One OK is enough although 01 has lines: mode 3 takes the substation itself, where mode 1
    // would open it.
    vytest::Press(p, wxID_OK);
  }});
  {
    CVyTemplateBox* box = frame()->GetTemplateBox();
    box->SelectModule(0);
    auto* list = dynamic_cast<CFormDataType*>(app_->GetModuleAt(0))->GetTemplateList();
    ASSERT_EQ(list->GetItemString(0, 0), "供电网络表");
    const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // Sending the event does not select the row, so the selection and focus that a double click
    // leaves are set by hand.
    list->SetItemState(0, both, both);
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    e.SetEventObject(list);
    e.m_itemIndex = 0;
    // The query dialog runs inside this call, so both watchers have finished before the results
    // are compared.
    list->GetEventHandler()->ProcessEvent(e);
    Flush();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"查询供电网络:202601 102", "网络节点代码“09”不存在！", "mode 3:01 东站;02 西站;",
                                            "01/202601"}));
  const auto docs = GetVyDocManager()->GetDocumentsVector();
  ASSERT_EQ(docs.size(), 1u);
  auto* doc = dynamic_cast<CElnetDoc*>(docs[0]);
  ASSERT_TRUE(doc);
  auto* view = dynamic_cast<CElnetView*>(doc->GetFirstView());
  ASSERT_TRUE(view && view->GetGridWindow());
  EXPECT_EQ(doc->m_strName, "东站");
  EXPECT_EQ(doc->QueryParams(), (std::vector<std::string>{"01"}));
  std::string rows;
  // Code, capacity and model. The model is shown by its name, S9, although the node stores 01;
  // substation 02 and its line are absent because the query asked for 01.
  for (const auto& r : doc->m_Rows) rows += r[0] + "," + r[3] + "," + r[4] + ";";
  EXPECT_EQ(rows, "01,,;0101,,;010101,315,S9;010102,,;");
  CVyFormHeadNote note;
  note.sNote = "起用时间";
  view->GetNoteValue(note);
  EXPECT_EQ(note.sWords, "起用时间：2026年01月");
  wxMenu menu;
  for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_SELECT_ALL}) menu.Append(vyid::ToMenuId(id), "x");
  view->AddContextCommands(&menu);
  ASSERT_EQ(menu.GetMenuItemCount(), 5u);
  // Position 0 held the cut item before the call, so a separator there shows that the view does
  // more than append to the menu.
  EXPECT_TRUE(menu.FindItemByPosition(0)->IsSeparator());
  EXPECT_EQ(menu.FindItemByPosition(3)->GetId(), vyid::ToMenuId(ID_REFRESH));

  // 刷新 reads the sheet again.
  Exec("DELETE FROM Elnet WHERE KNO Like '0101%'");
  EXPECT_TRUE(view->RunCommand(ID_REFRESH));
  // The line and its two transformers are gone from the file, which leaves the substation's row.
  EXPECT_EQ(doc->GetRowCount(), 1);

  Exec("Insert Into Elnet(T,KNO,NA,ADR,SPE,RONL,SCC,T0) Values('202601','0101','东一线','东一线路','',0,'','')");
  Exec("Insert Into Elnet(T,KNO,NA,ADR,SPE,RONL,SCC,T0) Values('202601','010101','一号变','城东','01',315,'某厂','20190601')");
  view->RunCommand(ID_REFRESH);
  view->GetGridWindow()->GetParent()->SetSize(1100, 600);
  Flush();
  Shot("elnet-table", view->GetGridWindow()->GetParent());
  const std::string pdf = vy::test::TempDir() + "/elnet.pdf";
  ASSERT_TRUE(view->PrintToPdf(pdf));
  const std::string text = vy::test::TempDir() + "/elnet.txt";
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
  std::ifstream in(text);
  std::stringstream s;
  s << in.rdbuf();
  // The expected words are GBK like the program's strings, so the extracted text is converted
  // before the search.
  const std::string words = vy::Utf8ToGbk(s.str());
  for (const char* w : {"供电网络表", "变", "压", "器", "容量", "规格型号", "生产厂家", "出厂日期", "一号变", "东站"})
    EXPECT_NE(words.find(w), std::string::npos) << w;
  // The page image is an extra for viewing; its outcome does not affect the test.
  if (const char* dir = std::getenv("VY_SHOTS"))
    std::system(("pdftoppm -png -r 60 -f 1 -l 1 '" + pdf + "' '" + std::string(dir) + "/elnet-table-pdf'").c_str());
}

}  // namespace
