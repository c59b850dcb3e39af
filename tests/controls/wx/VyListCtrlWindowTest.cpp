/*
 * Drives a CVyListCtrl subclass with key events, commands and menu queries, and checks selection,
 * clipboard, search and view changes. NamesList records the item commands that reach it in calls
 * instead of acting on them, so tests can tell a command that was refused from one that was
 * carried out. Copy and cut in one list and paste in another meet through the system clipboard,
 * which the fixture empties after each test. Searches depend on state left in the list, namely the
 * search text, column and last found item, so the order of the keys matters.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menu.h>

#include "common/wx/Clipboard.h"
#include "controls/wx/VyListCtrl.h"
#include "platform/registry/Registry.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

// A list as the system derives them: its own name and clipboard format,
// and item commands that record what arrived.
class NamesList : public CVyListCtrl {
 public:
  // InitList is called here and not left to the base constructor, because the overrides of this
  // class take effect only once the base part is built. By then name_ is set too.
  NamesList(wxWindow* parent, long style = wxLC_REPORT, std::string name = "N1")
      : CVyListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 200), style), name_(std::move(name)) {
    InitList();
    InsertColumns({80, 120, 100}, {"户号", "户名", "地址"});
    for (auto& row : std::vector<std::vector<std::string>>{
             {"0001", "电费", "一路"}, {"0002", "张三", "二路"}, {"0003", "赵四", "三路"}, {"0004", "收费", "四路"}})
      AppendItem(row);
  }
  std::string GetListName() const override { return name_; }
  // Shared by all lists of this class, so a text copied from one can be offered to another.
  int GetClipboardFormat() const override { return 0x204; }
  void OnItemAdd() override { calls.push_back("add"); }
  void OnItemOpen() override { calls.push_back("open"); }
  // Removes no row, so the tests can go on using the same four items after a delete.
  void OnItemDelete() override { calls.push_back("delete"); }
  void OnEditPaste() override {
    bool cut = false;
    std::vector<std::string> texts;
    // The count says whether there was anything to paste; the flag tells cut items from copied
    // ones.
    const int n = ReadClipboard(texts, &cut);
    pasted = texts;
    calls.push_back(n ? (cut ? "paste cut" : "paste copy") : "paste none");
  }
  std::vector<std::string> calls, pasted;

 private:
  std::string name_;
};

class ListTest : public testing::Test {
 protected:
  void SetUp() override {
    dlg = new wxDialog(nullptr, wxID_ANY, vy::ToWx("列表测试"));
    list = new NamesList(dlg);
    dlg->Show();
    // Lets the dialog get on screen before the first key is sent.
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  }
  void TearDown() override {
    // The clipboard outlives the dialog; left filled, it would enable Paste in a later test that
    // expects it disabled.
    if (wxTheClipboard->Open()) {
      wxTheClipboard->Clear();
      wxTheClipboard->Close();
    }
    dlg->Destroy();
  }
  void Key(int key, int mods = 0) { vytest::SendKey(list, wxEVT_KEY_DOWN, key, mods); }
  void Char(char c) { vytest::SendKey(list, wxEVT_CHAR, c, 0, list, wxChar(c)); }
  // Clears the old selection first, so the list ends up with just these items; an empty list
  // deselects everything.
  void Select(std::initializer_list<long> items) {
    for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (long i : items) list->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  std::vector<long> Selected() {
    std::vector<long> s;
    list->GetSelectedItems(s);
    return s;
  }

  wxDialog* dlg = nullptr;
  NamesList* list = nullptr;
};

}  // namespace

TEST_F(ListTest, KeysBecomeCommandsThatTheRulesAllow) {
  Key('N', wxMOD_CONTROL);
  Key(WXK_DELETE);  // nothing selected: delete does not apply
  Select({1});
  Key(WXK_DELETE);
  wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
  activated.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(activated);
  // One "delete" for two presses of the key: the first came with nothing selected and was not
  // passed on.
  EXPECT_EQ(list->calls, (std::vector<std::string>{"add", "delete", "open"}));

  Key('A', wxMOD_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<long>{0, 1, 2, 3}));
  Select({0, 2});
  Key('R', wxMOD_CONTROL);
  // Of the items 0 to 3, inverting {0, 2} leaves {1, 3}.
  EXPECT_EQ(Selected(), (std::vector<long>{1, 3}));

  auto* single = new NamesList(dlg, wxLC_REPORT | wxLC_SINGLE_SEL);
  EXPECT_FALSE(single->IsCommandEnabled(ID_EDIT_SELECT_ALL));
  EXPECT_FALSE(single->IsCommandEnabled(ID_ITEM_INVERT));
  single->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  vytest::SendKey(single, wxEVT_KEY_DOWN, 'A', wxMOD_CONTROL);
  std::vector<long> s;
  single->GetSelectedItems(s);
  EXPECT_EQ(s, (std::vector<long>{1})) << "a single-selection list never selects all";
}

TEST_F(ListTest, ContextMenuEnabledItemByItem) {
  wxMenu* menu = list->GetContextMenu();
  ASSERT_NE(menu, nullptr);
  auto on = [menu](int command) { return menu->IsEnabled(vyid::ToMenuId(command)); };
  // With nothing selected, the commands that need an item must be off while Add and Find stay on.
  Select({});
  menu = list->GetContextMenu();
  EXPECT_TRUE(on(ID_ITEM_ADD));
  EXPECT_FALSE(on(ID_ITEM_OPEN));
  EXPECT_FALSE(on(ID_EDIT_COPY));
  EXPECT_FALSE(on(ID_EDIT_PASTE)) << "nothing of this list's format on the clipboard";
  EXPECT_FALSE(on(ID_EDIT_REPEAT)) << "no search text yet";
  EXPECT_FALSE(on(ID_FILE_PRINT)) << "no print title";
  EXPECT_TRUE(on(ID_EDIT_FIND));
  Select({2});
  menu = list->GetContextMenu();
  EXPECT_TRUE(on(ID_ITEM_OPEN));
  EXPECT_TRUE(list->IsCommandEnabled(ID_ITEM_NEXT)) << "exactly one selected";
  EXPECT_TRUE(on(ID_EDIT_CUT));
  EXPECT_EQ(vy::FromWx(menu->FindItem(vyid::ToMenuId(ID_ITEM_INVERT))->GetItemLabel()), "反向选择(F)\tCtrl+R");
}

TEST_F(ListTest, CopyCutAndPasteBetweenLists) {
  auto* other = new NamesList(dlg, wxLC_REPORT, "N2");
  Select({0, 3});
  Key('C', wxMOD_CONTROL);
  std::string text;
  ASSERT_TRUE(GetClipboardText(text, 0x204));
  // The first line is 复制 and the name of the source list; after it comes the first column of each
  // selected item, one to a line.
  EXPECT_EQ(text, "复制N1\n0001\n0004\n");
  EXPECT_TRUE(other->IsCommandEnabled(ID_EDIT_PASTE));
  vytest::SendKey(other, wxEVT_KEY_DOWN, 'V', wxMOD_CONTROL);
  EXPECT_EQ(other->calls, (std::vector<std::string>{"paste copy"}));
  EXPECT_EQ(other->pasted, (std::vector<std::string>{"0001", "0004"}));
  // Taken from the first line of the clipboard text, so the receiving list knows where the items
  // came from.
  EXPECT_EQ(other->m_strSourceName, "N1");
  EXPECT_EQ(list->GetItemCount(), 4) << "the copying list keeps its items";

  Select({1});
  Key(WXK_DELETE, wxMOD_SHIFT);  // cut
  vytest::SendKey(other, wxEVT_KEY_DOWN, WXK_HOME, wxMOD_SHIFT);  // Shift+Home pastes
  EXPECT_EQ(other->calls.back(), "paste cut");
  EXPECT_EQ(other->pasted, (std::vector<std::string>{"0002"}));
  // Pasting a cut takes the text off the clipboard, whereas copied items may be pasted again.
  EXPECT_FALSE(IsClipboardFormatAvailable(0x204)) << "cut items are pasted once";
  EXPECT_FALSE(other->IsCommandEnabled(ID_EDIT_PASTE));

  // A list without a name produces texts that no list accepts.
  auto* nameless = new NamesList(dlg, wxLC_REPORT, "");
  // This list has the same clipboard format, so what makes the paste fail is the empty name in the
  // text.
  nameless->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  nameless->SendCommand(ID_EDIT_COPY);
  other->SendCommand(ID_EDIT_PASTE);
  EXPECT_EQ(other->calls.back(), "paste none");
}

TEST_F(ListTest, FindWithHistoryThenFindNext) {
  // The history is stored under the title of the dialog holding the list. It is deleted first, so
  // entries of an earlier run cannot show up in the comparison below.
  const std::string key = FindHistoryKey("列表测试");
  vy::reg::DeleteKey(key);
  std::vector<std::string> shown;
  {
    vytest::ModalWatcher watch([&](wxDialog* d) {
      shown.push_back(vy::FromWx(d->GetTitle()));
      shown.push_back(vy::FromWx(d->FindWindow(vyid::IDC_FIND_NOTE)->GetLabel()));
      auto* combo = wxDynamicCast(d->FindWindow(vyid::IDC_FIND_TEXT), wxComboBox);
      combo->SetValue("");
      vytest::Press(d, wxID_OK);  // an empty text keeps the dialog open
      shown.push_back(d->IsModal() ? "open" : "closed");
      combo->SetValue(vy::ToWx("路"));
      vytest::Press(d, wxID_OK);
    });
    Select({});
    // Queued before the key, because the message comes up while the key is still being handled.
    vy::test::Messages().Push(vy::ui::Answer::Ok);  // column 1 holds no 路
    Key('F', wxMOD_CONTROL);
    EXPECT_EQ(watch.Seen(), 1);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"在列表框中查找", "注：在第 2 栏中查找", "open"}));
  // The text is remembered although nothing was found; the empty one tried first is not.
  EXPECT_EQ(LoadFindHistory(key), (std::vector<std::string>{"路"}));
  ASSERT_EQ(vy::test::Messages().Texts().size(), 1u);
  EXPECT_EQ(vy::test::Messages().Texts()[0], "没有查找到含 “路”的项！");
  vy::test::Messages().Clear();

  // The addresses are in column 2 and each holds 路, so F3 visits every row. From last found 0 it
  // goes to 1, then 2, 3 and round to 0.
  list->m_nSearchColumn = 2;
  list->m_strSearch = "路";
  list->m_bPinyinSearch = false;
  list->m_nLastFound = 0;
  Key(WXK_F3);
  EXPECT_EQ(Selected(), (std::vector<long>{1})) << "starts after the last found";
  Key(WXK_F3);
  Key(WXK_F3);
  Key(WXK_F3);
  EXPECT_EQ(Selected(), (std::vector<long>{0})) << "wraps to the first item";
  list->m_strSearch = "无";
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  Key(WXK_F3);
  EXPECT_EQ(vy::test::Messages().Texts().back(), "没有查找到含 “无”的项！");
  EXPECT_EQ(list->m_nLastFound, 0) << "the last found item stays";
}

TEST_F(ListTest, TypingSearchesThePinyinInitials) {
  // The initials of the rows are DF, ZS, ZS and SF. Starting after row 0, Z stops at row 1.
  list->m_nLastFound = 0;
  Char('z');
  EXPECT_EQ(Selected(), (std::vector<long>{1}));  // 张三
  Char('s');
  // Typed letters are gathered in upper case, and each new one searches on from after the last
  // found item. That is why ZS moves to row 2 though row 1 fits as well.
  EXPECT_EQ(list->m_strSearch, "ZS");
  EXPECT_EQ(Selected(), (std::vector<long>{2})) << "ZS from after 张三: 赵四";
  Char('1');
  EXPECT_EQ(list->m_strSearch, "") << "a digit empties the search text";
  Char('s');
  Char('f');
  EXPECT_EQ(Selected(), (std::vector<long>{3}));  // 收费
}

TEST_F(ListTest, SelectByTextsAndChecks) {
  EXPECT_EQ(list->SelectItemByText("0003"), 2);
  EXPECT_EQ(list->SelectItemByText("0009"), -1);
  // "00025" sorts between "0002" and "0003", so the item at index 2 is taken.
  EXPECT_EQ(list->SelectItemByText("00025", true), 2) << "the first label not less than the text";
  EXPECT_EQ(list->SelectItemByText("9", true), 3) << "the last item when none is";
  Select({});
  // Counts the items selected, not the texts given: of the four, one is a duplicate and one
  // matches nothing.
  EXPECT_EQ(list->SelectItemsByTexts({"0001", "0004", "0001", "x"}), 2);
  EXPECT_EQ(Selected(), (std::vector<long>{0, 3}));
  list->SetItemCheck(1, true);
  EXPECT_TRUE(list->GetItemCheck(1));
  EXPECT_FALSE(list->GetItemCheck(0));
  // The view commands change the style of the window itself, so the flags show which view is on.
  list->SendCommand(ID_VIEW_LIST);
  EXPECT_TRUE(list->HasFlag(wxLC_LIST));
  list->SendCommand(ID_VIEW_DETAILS);
  EXPECT_TRUE(list->HasFlag(wxLC_REPORT));
}
