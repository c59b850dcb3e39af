#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/mdi.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "controls/Dib.h"
#include "controls/wx/VyDlg.h"
#include "controls/wx/VyEndRequest.h"
#include "controls/wx/VyListCtrl.h"
#include "controls/wx/VyPrintLayout.h"
#include "controls/wx/VyTreeCtrl.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "res/ShellIds.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace shellid;

// A module with a settings popup of its own.
class MenuModule : public CStandInFormModule {
 public:
  MenuModule() : CStandInFormModule(12, 316, "设置模块") { menu_.Append(vyid::ToMenuId(44000), "x"); }
  // The menu is a member of the module, so whoever shows it must detach it again and not delete
  // it.
  wxMenu* GetSetupMenu() override { return &menu_; }
  int opened = 0;
  // Only counts the calls, so a test can tell whether the command reached the module.
  void OpenDocument() override { ++opened; }

 private:
  wxMenu menu_;
};

class TestApp : public CStandInVydlApp {
 public:
  // Has to be set before InitInstance, as Start does, to take effect when the modules are
  // registered.
  bool withMenuModule = false;
  void RegisterModules() override {
    CStandInVydlApp::RegisterModules();
    if (withMenuModule) (new MenuModule)->Register();
  }
  // These tests are about the frame; the sign-in has tests of its own.
  bool SignIn(const std::string&) override { return true; }
};

// A list and a tree whose clipboard commands say what they did.
class ClipList : public CVyListCtrl {
 public:
  ClipList(wxWindow* parent, std::vector<std::string>* done) : CVyListCtrl(parent, wxID_ANY), done_(done) {}
  void OnEditCopy() override { done_->push_back("list copy"); }
  void OnEditPaste() override { done_->push_back("list paste"); }

 private:
  std::vector<std::string>* done_;
};

// Overrides copy but not paste, so a paste sent to the tree leaves no entry.
class ClipTree : public CVyTreeCtrl {
 public:
  ClipTree(wxWindow* parent, std::vector<std::string>* done) : CVyTreeCtrl(parent), done_(done) {}
  void OnEditCopy() override { done_->push_back("tree copy"); }

 private:
  std::vector<std::string>* done_;
};

// Runs the action once, from inside whatever loop is running then.
class Later : public wxTimer {
 public:
  // The timer starts on construction and fires once. The object must stay in scope until then,
  // since destroying a wxTimer stops it.
  Later(int ms, std::function<void()> act) : act_(std::move(act)) { StartOnce(ms); }
  void Notify() override { act_(); }

 private:
  std::function<void()> act_;
};

// Takes several rounds because handling one event may post another. The idle pass is also where
// wxWidgets deletes windows that were closed, so frame() turns null only after it.
void Flush() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

class MainFrame : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    // The registry has to be read again after each change of data directory, or values of the
    // previous one would remain in memory.
    vy::reg::Reload();
  }
  void TearDown() override {
    // Stop comes before the directory is released, because closing the frame saves its layout
    // there.
    Stop();
    dir_.reset();
    vy::reg::Reload();
  }

  // Starts the program as it starts at a workstation.
  bool Start(bool withMenuModule = false, std::vector<std::string> args = {}) {
    app_ = std::make_unique<TestApp>();
    app_->withMenuModule = withMenuModule;
    windows_ = std::make_unique<CVyWxAppWindows>(std::move(args));
    // The application reaches its windows through this plain pointer, so it must be set before
    // InitInstance and the windows must live until ExitInstance is done.
    app_->m_pWindows = windows_.get();
    // False means that the program decided to end during its start, as it does for a print
    // request.
    const bool ok = app_->InitInstance();
    Flush();
    return ok;
  }
  // Closes the main window and exits as the program does.
  void Stop() {
    // Makes a second call harmless: tests may stop the program themselves and TearDown calls Stop
    // again.
    if (!app_) return;
    // The forced close cannot be vetoed; the frame may also be gone already, when a test has
    // closed it.
    if (CVyMainFrm* f = frame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
  }
  CVyMainFrm* frame() const { return windows_ ? windows_->GetMainFrame() : nullptr; }
  // Usable only while the main window exists, since frame() is not tested for null here.
  CVyTemplateBox* box() const { return frame()->GetTemplateBox(); }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
};

// Every business entry is greyed for the administrator: the main window
// says whom to sign in as, once per sign-in, and no more for another one.
TEST_F(MainFrame, AdministratorSignInSaysWhoDoesTheBusiness) {
  ASSERT_TRUE(Start());
  CVySession& s = app_->m_session;
  {
    // The year database has to be created through a connection of its own before the session can
    // open it.
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012026"));
  }
  ASSERT_TRUE(s.m_db.OpenEx("DSN=MQIS;DATABASE=dld00012026"));
  wxStatusBar* bar = frame()->GetStatusBar();
  // Signs the operator in, lets the window react and returns the first status field, where the
  // hint appears.
  auto signIn = [&](const char* op) {
    s.SetSignIn("dld00012026", op);
    windows_->UpdateFrameTitle();
    return vy::FromWx(bar->GetStatusText(0));
  };
  EXPECT_EQ(signIn("101"), kAdministratorHint);
  bar->SetStatusText("x", 0);  // a menu's help passing by
  // A second update for the same sign-in must not write the hint again, so the "x" stays.
  windows_->UpdateFrameTitle();
  EXPECT_EQ(vy::FromWx(bar->GetStatusText(0)), "x");
  // Puts the hint back by hand, so that the sign-in of 102 has something to clear.
  bar->SetStatusText(vy::ToWx(kAdministratorHint), 0);
  EXPECT_EQ(signIn("102"), "");
  EXPECT_EQ(signIn("101"), kAdministratorHint);
  s.m_db.Close();
}

TEST_F(MainFrame, FreshStartShowsTheMainWindowWithFourModuleTabs) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(frame());
  EXPECT_TRUE(frame()->IsShown());
  // The first start in an empty directory creates the local database.
  EXPECT_TRUE(wxFileExists(wxString::FromUTF8(vy::NativePath(vy::DataDir() + "/vydl.PST"))));
  ASSERT_EQ(box()->GetTabCount(), 4);
  EXPECT_EQ(box()->GetTabText(0), "业扩");
  EXPECT_EQ(box()->GetTabText(1), "电量电费");
  EXPECT_EQ(box()->GetTabText(2), "电费收取");
  EXPECT_EQ(box()->GetTabText(3), "报表");
  EXPECT_EQ(box()->GetSelectedIndex(), 0);
  EXPECT_NE(dynamic_cast<wxListCtrl*>(app_->GetModuleAt(0)->GetPage()), nullptr);
  EXPECT_EQ(app_->GetModuleAt(3)->m_nModuleIndex, 3);
  EXPECT_EQ(GetCurrentModule(), app_->GetModuleAt(0));
  EXPECT_TRUE(box()->IsBarShown());
  EXPECT_EQ(box()->GetDockBarId(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_FALSE(frame()->GetOutBox()->IsBarShown());
  EXPECT_EQ(frame()->GetOutBox()->GetDockBarId(), AFX_IDW_DOCKBAR_BOTTOM);
  ASSERT_TRUE(frame()->GetStatusBar());
  EXPECT_EQ(frame()->GetStatusBar()->GetFieldsCount(), 4);
  EXPECT_EQ(vy::FromWx(frame()->GetStatusBar()->GetStatusText(1)), "操作：101,");
  ASSERT_TRUE(frame()->GetToolBar());
  EXPECT_EQ(frame()->GetToolBar()->GetToolsCount(), 9u);
  EXPECT_EQ(frame()->GetMenuBar()->GetMenuCount(), 4u);
  EXPECT_EQ(vy::FromWx(frame()->GetTitle()), "岱湖帆用电营业管理软件(1.0)：()");
  EXPECT_EQ(GetMainWindowHandle(), frame());
}

TEST_F(MainFrame, TemplateBoxComesBackAtItsSizeAndSideWithItsTab) {
  ASSERT_TRUE(Start());
  // Width 300, height 400, docked on the right; Stop writes these to the local database.
  windows_->DockTemplateBox(300, 400, AFX_IDW_DOCKBAR_RIGHT);
  box()->SelectModule(2);
  Stop();
  CVyCsTab tab;
  {
    // The block closes this connection before the program opens the same file again.
    vy::localdb::Database local;
    local.Open(vy::DataDir() + "/vydl.PST");
    CVyCsTab t(&local);
    // Width, height and dock bar id in one string; 59421 is the right dock bar. The entry below
    // it, -2, is the selected tab.
    EXPECT_EQ(t.GetValue(1201, -1), "300 400 59421");
    EXPECT_EQ(t.GetValue(1201, -2), "2");
    EXPECT_EQ(t.GetValue(1202, 10), "101");
    EXPECT_EQ(t.GetValue(1202, 3), "master");
  }
  ASSERT_TRUE(Start());
  EXPECT_EQ(box()->GetDockBarId(), AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_EQ(box()->m_sizes.vert.cx, 300);
  EXPECT_EQ(box()->GetSize().x, 300);
  EXPECT_EQ(box()->GetSelectedIndex(), 2);
  EXPECT_EQ(GetCurrentModule(), app_->GetModuleAt(2));
}

TEST_F(MainFrame, ClosedUnderAnOpenDialogItEndsTheDialogFirstThenClosesAsUsual) {
  ASSERT_TRUE(Start());
  box()->SelectModule(2);
  // The end request is shared by the whole process, so one left by another test must not count
  // here.
  vy::ClearEndRequest();
  int finishes = 0;
  // What the program's entry installs.
  vy::InstallEndHandling([this, &finishes] {
    ++finishes;
    if (frame()) frame()->Close();
  });
  bool frameKept = false;
  {
    CVyDlg dlg(900, frame(), 128, "dialog");
    // The timer fires inside the dialog's modal loop. Close is refused there, and the dialog is
    // ended with wxID_CANCEL instead.
    Later close(50, [this] { EXPECT_FALSE(frame()->Close()); });
    EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
    // The dialog on this stack outlived nothing it belongs to.
    frameKept = frame() && !frame()->IsBeingDeleted();
  }
  EXPECT_TRUE(frameKept);
  // The installed handler runs only now, after ShowModal has returned, and closes the frame
  // without force.
  Flush();
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(frame(), nullptr);
  // The handler refers to this test and its local counter, so it must be removed before they go.
  vy::RemoveEndHandling();
  vy::ClearEndRequest();
  // The frame is gone already; Stop still runs ExitInstance and releases the objects.
  Stop();
  // The frame's layout was saved on the way out.
  vy::localdb::Database local;
  local.Open(vy::DataDir() + "/vydl.PST");
  CVyCsTab t(&local);
  EXPECT_EQ(t.GetValue(1201, -2), "2");
}

TEST_F(MainFrame, ClosedUnderAPopupMenuItClosesTheMenuFirstThenClosesAsUsual) {
  ASSERT_TRUE(Start());
  vy::ClearEndRequest();
  int finishes = 0;
  vy::InstallEndHandling([this, &finishes] {
    ++finishes;
    if (frame()) frame()->Close();
  });
  bool vetoed = false, frameKept = false, forced = false;
  {
    // The template box's menu, as a right click shows it.
    wxMenu menu;
    menu.Append(wxID_HIGHEST + 1, "x");
    // Fires while PopupMenu is running its own loop, so the close meets an open menu and is
    // refused.
    Later close(200, [&] { vetoed = !frame()->Close(); });
    // So that a menu left open fails the test instead of hanging it.
    Later watchdog(4000, [&] {
      forced = menu.m_popupShown;
      menu.m_popupShown = false;
    });
    box()->PopupMenu(&menu, 10, 10);
    frameKept = frame() && !frame()->IsBeingDeleted();
  }
  EXPECT_TRUE(vetoed);
  EXPECT_TRUE(frameKept);
  EXPECT_FALSE(forced);
  // The close follows from the event loop some time after the menu has gone, so events are pumped
  // for 300 ms before the frame is expected to be deleted.
  for (wxStopWatch run; run.Time() < 300;) {
    wxYield();
    wxMilliSleep(5);
  }
  Flush();
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(frame(), nullptr);
  vy::RemoveEndHandling();
  vy::ClearEndRequest();
}

TEST_F(MainFrame, WiderBoxOnTheSameSideKeepsItsWidth) {
  ASSERT_TRUE(Start());
  // The box is already on the left, so only its width changes; it must be 404 now and again after
  // a restart.
  windows_->DockTemplateBox(404, 200, AFX_IDW_DOCKBAR_LEFT);
  Flush();
  EXPECT_EQ(box()->GetSize().x, 404);
  Stop();
  ASSERT_TRUE(Start());
  EXPECT_EQ(box()->GetDockBarId(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(box()->GetSize().x, 404);
}

TEST_F(MainFrame, FloatingBoxIsDockedAtTheTopNextTime) {
  {
    vy::localdb::Database local;
    ASSERT_TRUE(Start());
    // One complete run creates the rows that the UPDATE statements change; the file is opened only
    // after the program has let go of it.
    Stop();
    local.Open(vy::DataDir() + "/vydl.PST");
    // 59423 is the id of a floating bar, which the next start turns into the top dock. Tab 7 does
    // not exist among four, so the selection falls back to 0.
    local.Execute("UPDATE SYSCSTAB SET CSVAL='300 400 59423' WHERE CS=1201 AND CSN=-1");
    local.Execute("UPDATE SYSCSTAB SET CSVAL='7' WHERE CS=1201 AND CSN=-2");
  }
  ASSERT_TRUE(Start());
  EXPECT_EQ(box()->GetDockBarId(), AFX_IDW_DOCKBAR_TOP);
  EXPECT_EQ(box()->GetSelectedIndex(), 0);
}

TEST_F(MainFrame, SettingsPopupFollowsTheTabWhileNoDocumentIsOpen) {
  ASSERT_TRUE(Start(true));
  wxMenuBar* bar = frame()->GetMenuBar();
  box()->SelectModule(4);
  // The module's popup is inserted at position 1, making five menus, and is taken out again when a
  // tab without one is selected.
  ASSERT_EQ(bar->GetMenuCount(), 5u);
  EXPECT_EQ(vy::FromWx(bar->GetMenuLabel(1)), "设置(&S)");
  box()->SelectModule(1);
  EXPECT_EQ(bar->GetMenuCount(), 4u);

  auto* child = new wxMDIChildFrame(frame(), wxID_ANY, "doc");
  child->Show();
  child->Activate();
  // The child window counts as an open document only after its activation has been processed.
  Flush();
  ASSERT_TRUE(IsDocumentWindowOpen());
  box()->SelectModule(4);
  EXPECT_EQ(bar->GetMenuCount(), 4u);  // the page changes, no popup
  EXPECT_EQ(box()->GetCurrentPage(), app_->GetModuleAt(4)->GetPage());
  child->Destroy();
  Flush();
  ASSERT_FALSE(IsDocumentWindowOpen());
  // Selecting the current tab again must not be skipped as no change: this is how the popup comes
  // back.
  box()->SelectModule(box()->GetSelectedIndex());  // what a closing document does
  EXPECT_EQ(bar->GetMenuCount(), 5u);
}

TEST_F(MainFrame, CommandsAreTestedAgainWhenTheyRun) {
  ASSERT_TRUE(Start(true));
  CVyDatabase& db = app_->m_session.m_db;
  {
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012026"));
  }
  ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=dld00012026"));
  app_->m_session.SetSignIn("dld00012026", "101");
  EXPECT_TRUE(app_->IsCommandEnabled(ID_BACKUP));
  EXPECT_TRUE(app_->IsCommandEnabled(ID_SIGN_IN));

  auto* child = new wxMDIChildFrame(frame(), wxID_ANY, "doc");
  child->Show();
  child->Activate();
  Flush();
  // An open document blocks backup, SQL maintenance and sign-in even for the administrator; the
  // commands in the loop below stay available.
  EXPECT_FALSE(app_->IsCommandEnabled(ID_BACKUP));
  EXPECT_FALSE(app_->IsCommandEnabled(ID_SQL_MAINTENANCE));
  EXPECT_FALSE(app_->IsCommandEnabled(ID_SIGN_IN));
  for (int id : {ID_YEAR_FILE_INFO, ID_CARRY_OVER, ID_BUSINESS_MONTHS, ID_OPERATORS, ID_RESTORE,
                 ID_INTERFACE_EXPORT, ID_INTERFACE_IMPORT})
    EXPECT_TRUE(app_->IsCommandEnabled(id)) << id;
  // RunCommand repeats the test and returns false, so a menu item that is still enabled cannot get
  // past it.
  EXPECT_FALSE(windows_->RunCommand(ID_BACKUP));
  EXPECT_FALSE(windows_->RunCommand(ID_SIGN_IN));
  // An operator holding the codes: backup and SQL maintenance still wait
  // for the document to close; the relation check does not.
  app_->m_session.SetSignIn("dld00012026", "102");
  app_->m_session.m_sPermissions = "0006 0007 0003 ";
  EXPECT_FALSE(app_->IsCommandEnabled(ID_BACKUP));
  EXPECT_FALSE(app_->IsCommandEnabled(ID_SQL_MAINTENANCE));
  EXPECT_TRUE(app_->IsCommandEnabled(ID_RELATION_CHECK));
  EXPECT_FALSE(app_->IsCommandEnabled(ID_OPERATORS));
  app_->m_session.SetSignIn("dld00012026", "101");
  app_->m_session.m_sPermissions = "0001 ";

  // The update handler greys the menu item the same way.
  wxUpdateUIEvent update(vyid::ToMenuId(ID_BACKUP));
  update.SetEventObject(frame());
  frame()->ProcessWindowEvent(update);
  // Shows that a handler did answer, so the state below is its decision and not a default.
  EXPECT_TRUE(update.GetSetEnabled());
  EXPECT_FALSE(update.GetEnabled());
  child->Destroy();
  Flush();
  // A new event is needed because the first one still carries its earlier answer.
  wxUpdateUIEvent again(vyid::ToMenuId(ID_BACKUP));
  again.SetEventObject(frame());
  frame()->ProcessWindowEvent(again);
  EXPECT_TRUE(again.GetEnabled());
}

TEST_F(MainFrame, NewAndOpenOnlyShowAHiddenTemplateBox) {
  ASSERT_TRUE(Start(true));
  box()->SelectModule(4);
  // The cast holds because Start(true) registers MenuModule as the fifth module.
  auto* m = static_cast<MenuModule*>(app_->GetModuleAt(4));
  box()->ShowBar(false);
  // With the box hidden, the first Open only shows it and the counter stays 0; the second one
  // reaches the module. Both count as run.
  EXPECT_TRUE(windows_->RunCommand(ID_FILE_OPEN));
  EXPECT_TRUE(box()->IsBarShown());
  EXPECT_EQ(m->opened, 0);
  EXPECT_TRUE(windows_->RunCommand(ID_FILE_OPEN));
  EXPECT_EQ(m->opened, 1);
}

TEST_F(MainFrame, RenamedTabKeepsItsLabelAcrossStarts) {
  ASSERT_TRUE(Start());
  box()->SelectModule(1);
  box()->ApplyModuleName("抄表");
  EXPECT_EQ(box()->GetTabText(1), "抄表");
  // The value name ends in 10, not in the tab index 1. A missing value reads as "?" and fails the
  // comparison.
  EXPECT_EQ(vy::reg::GetString("Software\\ZuDidad\\vydl\\1.0", "tablabel_10").value_or("?"), "抄表");
  Stop();
  ASSERT_TRUE(Start());
  EXPECT_EQ(app_->GetModuleAt(1)->m_sTabLabel, "抄表");
  EXPECT_EQ(box()->GetTabText(1), "抄表");
  EXPECT_EQ(box()->GetTabText(0), "业扩");
}

TEST_F(MainFrame, ChosenBackgroundIsCopiedBesideTheProgramAndShown) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(frame()->GetMdiClient()->HasPicture());
  const std::string chosen = vy::test::TempDir() + "/blue.bmp";
  // Four by three pixels of three bytes make 36 bytes; setting every third one gives a plain blue
  // picture.
  std::vector<uint8_t> rgb(4 * 3 * 3, 0);
  for (size_t i = 2; i < rgb.size(); i += 3) rgb[i] = 255;
  const std::vector<uint8_t> file = CDib::MakeFile24(4, 3, rgb);
  {
    // The block closes the stream, so the file is complete on disk before it is read.
    std::ofstream out(vy::NativePath(chosen), std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), file.size());
  }
  ASSERT_TRUE(frame()->ChangeBackgroundTo(chosen));
  EXPECT_TRUE(frame()->GetMdiClient()->HasPicture());
  EXPECT_TRUE(wxFileExists(wxString::FromUTF8(vy::NativePath(vy::DataDir() + "/vydl_MainFrm.bmp"))));
  Stop();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(frame()->GetMdiClient()->HasPicture());
}

TEST_F(MainFrame, StartWithAPrintRequestEnds) {
  // With /p InitInstance returns false and the program ends; a file name alone starts it as usual.
  EXPECT_FALSE(Start(false, {"/p", "a.qvt"}));
  EXPECT_TRUE(Start(false, {"a.qvt"}));
}

TEST_F(MainFrame, NoPrinterKeepsThePrinterSettings) {
  ASSERT_TRUE(Start());
  // An empty name stands for no printer; the request must then fail and leave the shared print
  // data as it was.
  VyPrintData().SetPrinterName("");
  const wxPaperSize before = VyPrintData().GetPaperId();
  int res[2] = {-1, -1};
  EXPECT_FALSE(app_->SelectPrinterPaper(2100, 2970, res));
  EXPECT_EQ(VyPrintData().GetPaperId(), before);
  EXPECT_TRUE(VyPrintData().GetPrinterName().empty());
}

}  // namespace

TEST_F(MainFrame, CopyAndPasteButtonsActOnTheFocusedWindow) {
  ASSERT_TRUE(Start());
  std::vector<std::string> done;
  auto* list = new ClipList(box(), &done);
  list->InitList();
  list->InsertColumns({100}, {"name"});
  list->AppendItem({"a"});
  auto* tree = new ClipTree(box(), &done);
  tree->InitTree();
  const wxTreeItemId root = tree->AddRoot("root");
  // The two controls get a real size and do not overlap, so that each can be shown and take the
  // focus.
  list->SetSize(0, 0, 120, 80);
  tree->SetSize(0, 90, 120, 80);
  wxWindow* plain = box()->GetCurrentPage();  // a list without clipboard commands
  wxToolBar* tools = frame()->GetToolBar();
  const int copy = vyid::ToMenuId(ID_EDIT_COPY), paste = vyid::ToMenuId(ID_EDIT_PASTE);

  // Copy needs a selection in the focused control, while the list offers paste without one. For
  // the tree the paste button is enabled, but ClipTree has no paste of its own, so only the copy
  // is recorded.
  const struct {
    const char* what;
    wxWindow* focus;
    std::function<void()> prepare;
    bool copy, paste;          // the buttons' states
    std::vector<std::string> done;  // after pressing copy, then paste
  } cases[] = {
      {"plain list", plain, [] {}, false, false, {}},
      {"list, nothing selected", list, [&] { list->SetItemState(0, 0, wxLIST_STATE_SELECTED); }, false, true,
       {"list paste"}},
      {"list, a row selected", list, [&] { list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED); },
       true, true, {"list copy", "list paste"}},
      {"tree, an item selected", tree, [&] { tree->SelectItem(root); }, true, true, {"tree copy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    c.focus->SetFocus();
    Flush();
    wxWindow* focus = wxWindow::FindFocus();
    // The focus may sit on an inner window of the control, so its parent is accepted as well.
    ASSERT_TRUE(focus == c.focus || (focus && focus->GetParent() == c.focus));
    // Runs the update handlers at once instead of waiting for idle time.
    tools->UpdateWindowUI();
    EXPECT_EQ(tools->GetToolEnabled(copy), c.copy);
    EXPECT_EQ(tools->GetToolEnabled(paste), c.paste);
    // A greyed button pressed all the same (its state is as of the last
    // idle time) does nothing either.
    done.clear();
    // Calls the tool's click handler directly, which passes by the greyed state of the button.
    tools->OnLeftClick(copy, false);
    tools->OnLeftClick(paste, false);
    EXPECT_EQ(done, c.done);
  }
}
