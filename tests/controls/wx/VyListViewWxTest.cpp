/*
 * Drives a real list control in a shown frame, through direct commands and simulated mouse and
 * keyboard input, and checks searching, selection, clipboard text and menu state. BookList
 * supplies three fixed rows and logs its modify calls. Fixture builds frame and list anew for each
 * test and pumps events, so the window is up before row positions are read. The DisplayLock is
 * declared ahead of the fixture and so outlives it.
 */
#include "controls/wx/VyListView.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "common/wx/Clipboard.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;

namespace {
class BookList : public CVyListView {
 public:
  using CVyListView::CVyListView;
  // First column of the first selected row at the time of each modify call, in call order.
  std::vector<std::string> opened;
  void GetColumns(std::vector<int>& w, std::vector<std::string>& t) override {
    w = {80, 80, 80};
    t = {"本号", "名称", "抄表员"};
  }
  void FillList() override {
    AppendItem({"01", "城东", "张三"});
    AppendItem({"02", "城西", "李四"});
    AppendItem({"03", "城南", "王五"});
  }
  std::string GetListName() const override { return "dld00012005"; }
  void OnItemModify() override { opened.push_back(GetItemString(GetFirstSelected(), 0)); }
};

struct Fixture {
  // Allocated with new but never deleted here: the destructor calls Destroy, and the list goes
  // with its parent frame.
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "books", wxPoint(0, 0), wxSize(400, 300));
  BookList* list = new BookList(frame);
  Fixture() {
    list->OnInitialUpdate();
    frame->Show();
    PumpEvents(150);
  }
  ~Fixture() {
    frame->Destroy();
    PumpEvents(30);
  }
  // Gives screen coordinates, which the simulator needs. x counts from the row's left edge: with
  // columns 80 wide, 10 falls in the first and 170 in the third.
  wxPoint ItemPoint(long i, int x = 10) {
    wxRect r;
    list->GetItemRect(i, r);
    return list->ClientToScreen(wxPoint(r.x + x, r.y + r.height / 2));
  }
};
}  // namespace

TEST(VyListViewWx, FindNextWrapsAndReportsAMiss) {
  DisplayLock lock;
  Fixture f;
  EXPECT_FALSE(f.list->IsCommandEnabled(ID_EDIT_REPEAT));
  f.list->m_nFindColumn = 2;
  f.list->m_strFindText = "张";
  f.list->m_nFindPosition = 0;
  f.list->RunCommand(ID_EDIT_REPEAT);  // wraps past the end back to item 0
  EXPECT_EQ(f.list->GetFirstSelected(), 0);
  EXPECT_EQ(f.list->GetSelectedItemCount(), 1);
  f.list->m_strFindText = "赵";
  // The answer must be queued before the command runs, because the miss brings up a message box.
  Messages().Push(vy::ui::Answer::Ok);
  f.list->RunCommand(ID_EDIT_REPEAT);
  EXPECT_EQ(Messages().Texts().back(), "没有查找到含 “赵”的项！");
  EXPECT_EQ(f.list->GetFirstSelected(), 0);
}

TEST(VyListViewWx, ClicksKeysAndTheClipboard) {
  DisplayLock lock;
  Fixture f;
  wxUIActionSimulator sim;
  sim.MouseMove(f.ItemPoint(0));
  sim.MouseClick();
  PumpEvents(50);
  sim.MouseMove(f.ItemPoint(2));
  // Key code 0 with a modifier presses Ctrl alone, and it stays down over both clicks until KeyUp.
  sim.KeyDown(0, wxMOD_CONTROL);
  sim.MouseClick();
  PumpEvents(50);
  EXPECT_EQ(f.list->GetSelectedItemCount(), 2);
  sim.MouseMove(f.ItemPoint(0));
  sim.MouseClick();  // Ctrl+click on a selected item deselects it
  sim.KeyUp(0, wxMOD_CONTROL);
  PumpEvents(50);
  EXPECT_FALSE(f.list->IsSelected(0));
  EXPECT_TRUE(f.list->IsSelected(2));

  // Only row 2 was selected, so inverting leaves rows 0 and 1, which are the two lines copied
  // below.
  f.list->RunCommand(ID_ITEM_INVERT);
  EXPECT_TRUE(f.list->IsSelected(0));
  EXPECT_FALSE(f.list->IsSelected(2));
  f.list->OnEditCopy();
  std::string text;
  ASSERT_TRUE(GetClipboardText(text, 0x200));
  EXPECT_EQ(text, "复制dld00012005\n01\n02\n");
  std::vector<std::string> items;
  bool cut = true;
  EXPECT_EQ(f.list->ReadClipboard(items, &cut), 2);
  EXPECT_FALSE(cut);

  // Enter opens (through modify, by default).
  f.list->SetFocus();
  f.list->Select(1);
  f.list->Focus(1);
  for (long i : {0L, 2L}) f.list->Select(i, false);
  PumpEvents(50);
  sim.Char(WXK_RETURN);
  PumpEvents(100);
  EXPECT_EQ(f.list->opened, (std::vector<std::string>{"02"}));
}

TEST(VyListViewWx, MenuRulesAndTheColumnUnderTheMouse) {
  DisplayLock lock;
  Fixture f;
  for (long i = 0; i < 3; ++i) f.list->Select(i, false);
  wxMenu* m = f.list->GetContextMenu();
  EXPECT_FALSE(m->IsEnabled(vyid::ToMenuId(ID_ITEM_OPEN)));
  EXPECT_TRUE(m->IsEnabled(vyid::ToMenuId(ID_EDIT_SELECT_ALL)));
  EXPECT_TRUE(m->IsEnabled(vyid::ToMenuId(ID_ITEM_ADD)));
  EXPECT_EQ(m->FindItem(vyid::ToMenuId(ID_FILE_PRINT)), nullptr);

  // A find started from a menu opened over the third column searches it.
  f.list->m_menuPoint = f.ItemPoint(1, 170);
  f.list->m_bMenuByMouse = true;
  wxTimer t;
  t.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) d->EndModal(wxID_CANCEL);
  });
  // The find dialog is modal and holds up RunCommand, so the timer that cancels it has to be armed
  // first.
  t.StartOnce(300);
  f.list->RunCommand(ID_EDIT_FIND);
  EXPECT_EQ(f.list->m_nFindColumn, 2);
}
