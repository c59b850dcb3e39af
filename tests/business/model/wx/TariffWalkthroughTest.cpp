// A new office's first tariff: from a fresh year file of this year, the
// tariff classes and the band through 设置, then the January tariff sheet
// and the power-factor table through the entries of the 电量电费 tab.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <ctime>

#include "business/model/wx/CodeTableDlg.h"
#include "business/model/wx/TariffDlg.h"
#include "business/model/wx/VydlApp.h"
#include "common/VyDatabase.h"
#include "forms/wx/VyTemplateList.h"
#include "forms/wx/FormDataType.h"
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
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;

namespace {

// The year names the database and the expected month, so both follow the clock of the machine.
int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// Signs operator 101 into a fresh year file of this year, with the rights
// of the tariff clerk.
class ClerkApp : public CVydlApp {
 public:
  // Ignores its argument. It creates the year's database if it is absent, connects the session to
  // it, sets the rights, and only then completes the sign-in, which needs the filled session. Any
  // failed open or create returns false. For 2026 the name is dld00012026.
  bool SignIn(const std::string&) override {
    const std::string name = vy::Format("dld0001%d", ThisYear());
    CVyDatabase master;
    if (!master.OpenEx("DSN=MQIS")) return false;
    // Remembered before the database is created, because the system tables are made only in a new
    // one; an existing database is used as it stands.
    const bool fresh = !DatabaseExists(&master, name);
    if (fresh && !master.ExecSQL("Create Database " + name)) return false;
    CVySession& s = m_session;
    s.m_db.Close();
    if (!s.m_db.OpenEx("DSN=MQIS;DATABASE=" + name)) return false;
    if (fresh) CreateSystemTables(&s.m_db);
    // Rights left in an existing database are removed, so the operator has exactly the four listed
    // below.
    s.m_db.ExecSQL("DELETE FROM PWR");
    for (const char* r : {"0056", "0057", "1001", "1002"})
      s.m_db.ExecSQL(std::string("INSERT INTO PWR(OPNO,PWR) VALUES('101','") + r + "')");
    s.SetSignIn(name, "101");
    s.m_nYear = ThisYear();
    s.SetOperatorName("李四");
    return CompleteSignIn(*this);
  }
};

template <class D>
class EveryShowing : public wxTimer {
 public:
  // Repeats every 30 ms, so a dialog that is shown again for the next row is caught without a new
  // timer.
  explicit EveryShowing(std::function<void(D*)> act) : act_(std::move(act)) { Start(30); }
  ~EveryShowing() override { Stop(); }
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

void Shot(const std::string& name, wxWindow* w) {
  if (std::getenv("VY_SHOTS")) SaveScreenshot(name, w);
}

using vytest::Flush;

class TariffWalkthrough : public testing::Test {
 protected:
  // The data folder comes before the registry reload, so that settings are read from it. The
  // windows object is handed over before InitInstance, and a failed start keeps the test body from
  // running.
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    app_ = std::make_unique<ClerkApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
  }
  // Takes things down in reverse: the frame closes while the application still exists, and Flush
  // lets its delayed destruction finish. The application holds a plain pointer to the windows
  // object, so that object is released only after ExitInstance. The frame may be null if the start
  // failed.
  void TearDown() override {
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    vy::reg::Reload();
  }
  CVyMainFrm* frame() const { return windows_->GetMainFrame(); }
  CVyDatabase& db() { return app_->m_session.m_db; }
  // Turns the program's command number into a menu id and sends it to the frame like a menu
  // choice. ProcessEvent is synchronous, so this returns after the dialog opened by the command
  // has closed.
  void Fire(int command) {
    wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(command));
    e.SetEventObject(frame());
    frame()->GetEventHandler()->ProcessEvent(e);
  }
  // Opens the entry of the 电量电费 tab by its name, as a double click does.
  void OpenEntry(const std::string& name) { vytest::OpenEntry(*windows_, *app_, 1, name); }
  // Adds the rows through a code table's add dialog, one showing each.
  void AddCodes(int command, const std::vector<std::vector<std::string>>& rows, const std::string& shot) {
    // Counts the rows entered. Three rows take three presses of OK, and the fourth showing is
    // cancelled to end the series.
    size_t next = 0;
    EveryShowing<CCodeItemDlg> items([&](CCodeItemDlg* d) {
      if (next == rows.size()) {
        vytest::Press(d, wxID_CANCEL);
        return;
      }
      // Fills the boxes from the left; boxes beyond the values given keep their content.
      for (size_t i = 0; i < rows[next].size(); ++i) d->m_edits[i]->ChangeValue(vy::ToWx(rows[next][i]));
      ++next;
      vytest::Press(d, wxID_OK);
    });
    // Passes over dialogs that are not code tables, so the add dialogs are left to the timer
    // above.
    vytest::ModalWatcher tables([&](wxDialog* d) {
      auto* table = dynamic_cast<CCodeTableDlg*>(d);
      if (!table) return;
      table->m_list->SendCommand(ID_ITEM_ADD);
      Shot(shot, d);
      vytest::Press(d, wxID_CANCEL);
    });
    Fire(command);
    // Fails when the table never opened or the series ended early.
    EXPECT_EQ(next, rows.size());
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<ClerkApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
};

TEST_F(TariffWalkthrough, ClassesBandThenTheJanuaryTariffAndThePowerFactorTable) {
  // The order matters: the tariff sheet takes its rows from the classes, and the power-factor
  // table needs a band.
  AddCodes(44306, {{"1", "居民生活"}, {"2", "一般工商业"}, {"3", "农业生产"}}, "walk-tariff-classes");
  AddCodes(44307, {{"0.9"}}, "walk-band");
  frame()->GetTemplateBox()->SelectModule(1);
  Flush();
  Shot("walk-main-window", frame());

  // The tariff sheet: bad texts first, each with its message.
  int step = 0;
  std::vector<std::string> refused;
  // Each step is one row of the sheet. Refused texts leave the editor open, so several tries fit
  // into one step.
  EveryShowing<CElPriceItemDlg> prices([&](CElPriceItemDlg* d) {
    auto ok = [&](int kind, const char* text, bool bad) {
      d->m_kind->SetSelection(kind);
      d->m_price->ChangeValue(text);
      // An answer is queued for a refusal only; an unused one would stay behind for a later
      // message.
      if (bad) Messages().Push(Ans::Ok);
      vytest::Press(d, wxID_OK);
      if (bad) refused.push_back(Messages().Texts().back());
    };
    switch (step++) {
      case 0:
        ok(0, "0", true);
        ok(0, "0.5200", false);
        break;
      case 1:
        ok(1, "0.45", true);
        // Three quantities stand against two prices, so they cannot be paired.
        ok(1, "100,200,300,0.45,0.50", true);
        // Equal break points are refused as well: the second has to be greater than the first.
        ok(1, "100,100,0.45,0.50", true);
        // Three quantities, 0, 180 and 400, are followed by three prices, so the halves match.
        ok(1, "0,180,400,0.4883,0.5383,0.7883", false);
        break;
      default: ok(2, "0,500,01,02", false);
    }
  });
  std::string tariff;
  vytest::ModalWatcher editor([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CElPriceDlg*>(d);
    if (!dlg) return;
    for (long i = 0; i < dlg->m_list->GetItemCount(); ++i) {
      const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
      // Leaves only row i selected, so the modify command acts on one class at a time.
      for (long j = 0; j < dlg->m_list->GetItemCount(); ++j) dlg->m_list->SetItemState(j, i == j ? both : 0, both);
      dlg->m_list->SendCommand(ID_ITEM_MODIFY);
    }
    // Read while the dialog is open; the label cannot be reached once OpenEntry has returned.
    tariff = vy::FromWx(dlg->m_month->GetLabel());
    Shot("walk-tariff-sheet", d);
    vytest::Press(d, wxID_CANCEL);
  });
  OpenEntry("电价表");
  EXPECT_EQ(tariff, vy::Format("%d年01月", ThisYear()));
  EXPECT_EQ(refused, (std::vector<std::string>{"价格不合适!", "没有对电量、电价进行分段!", "对电量、电价的分段不成对!",
                                               "电量分段的后端点数必须大于前端点数!"}));
  // The class was typed as 2 and is found as 02, so codes are padded to two digits. The price text
  // is stored unchanged.
  EXPECT_EQ(GetSqlString(&db(), "Select PRI From ElPrice Where KNO='02'"), "0,180,400,0.4883,0.5383,0.7883");
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From ElPrice"), 3);

  // The power-factor table of band 0.9.
  const std::vector<std::pair<const char*, const char*>> rows = {{"0.7", "10"}, {"0.8", "5"}, {"0.9", "0"},
                                                                 {"0.95", "-0.75"}};
  size_t next = 0;
  EveryShowing<CParamItemDlg> factors([&](CParamItemDlg* d) {
    if (next == rows.size()) {
      vytest::Press(d, wxID_CANCEL);
      return;
    }
    d->m_edits[0]->ChangeValue(rows[next].first);
    d->m_edits[1]->ChangeValue(rows[next].second);
    ++next;
    vytest::Press(d, wxID_OK);
  });
  // The timer and watcher of the tariff sheet are still alive here, but they look for other dialog
  // classes and stay idle.
  vytest::ModalWatcher table([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CLLiPercentDlg*>(d);
    if (!dlg) return;
    dlg->m_list->SendCommand(ID_ITEM_ADD);
    Shot("walk-power-factor", d);
    vytest::Press(d, wxID_CANCEL);
  });
  OpenEntry("功率因数调整电费比率表");
  // The band is compared within a small tolerance, so the result does not depend on an exact 0.9.
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From LLiPercent Where abs(Dci-0.9)<0.00001"), 4);
  // One sheet for the tariff and one for the power factors; entering several rows adds no further
  // sheets.
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From DirSheet"), 2);
  EXPECT_FALSE(IsDocumentWindowOpen());
}

}  // namespace
