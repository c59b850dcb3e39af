/*
 * Runs a tree control in a shown frame, with hand-made key events and simulated mouse input, and
 * checks copying and pasting a node's path, grayed commands, double clicks and the context menu.
 * TestTree overrides the command hooks to log into calls, and the tests compare that log as a
 * whole, so an extra call fails as surely as a missing one. Fixture builds a tree three levels
 * deep and expands the parents, so that the leaves have a place on screen to click.
 */
#include "controls/wx/VyTreeCtrl.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "common/wx/Clipboard.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "tests/controls/wx/VyBarScreenshot.h"

namespace {
class TestTree : public CVyTreeCtrl {
 public:
  using CVyTreeCtrl::CVyTreeCtrl;
  std::vector<std::string> calls;
  // Kept as a field so that a test can rename the tree while it runs.
  std::string name = "T1";
  std::string GetTreeName() const override { return name; }
  // The copy test reads the clipboard with this same number, so the two must change together.
  int GetClipboardFormat() const override { return 0x2F1; }
  void OnItemOpen() override { calls.push_back("open " + GetLabel(GetSelection())); }
  void OnItemDelete() override { calls.push_back("delete"); }
  void OnItemAdd() override { calls.push_back("add"); }
  void OnEditPaste() override {
    std::vector<std::string> t;
    bool cut = false;
    // Logs only when something was read, so a paste that finds nothing leaves no entry.
    if (ReadClipboard(t, &cut)) calls.push_back("paste " + std::to_string(t.size()) + (cut ? " cut" : " copy"));
  }
};

struct Fixture {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(0, 0), wxSize(420, 360));
  TestTree* tree = new TestTree(frame, wxID_ANY);
  wxTreeItemId root, a, b;
  Fixture() {
    tree->InitTree();
    root = tree->AddRoot(vy::ToWx("供电局"));
    a = tree->AppendItem(root, vy::ToWx("营业所"));
    b = tree->AppendItem(a, vy::ToWx("抄表本 01"));
    tree->AppendItem(a, vy::ToWx("抄表本 02"));
    tree->Expand(root);
    tree->Expand(a);
    frame->Show();
    PumpEvents(200);
  }
  ~Fixture() {
    frame->Destroy();
    PumpEvents(30);
  }
  // Hands the event straight to the tree's handler, so keyboard focus plays no part and the
  // handler has run by the time this returns. Only Ctrl and Shift are carried over from mods.
  void Key(int code, int mods = 0) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = code;
    e.m_controlDown = (mods & wxMOD_CONTROL) != 0;
    e.m_shiftDown = (mods & wxMOD_SHIFT) != 0;
    e.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(e);
  }
};
}  // namespace

TEST(VyTreeCtrlWx, CopyCutAndPasteThePathOnce) {
  DisplayLock lock;
  Fixture f;
  f.tree->SelectItem(f.b);
  f.Key('C', wxMOD_CONTROL);
  std::string text;
  ASSERT_TRUE(GetClipboardText(text, 0x2F1));
  // A header of 复制 and the tree's name comes first, then the labels from the root down to the
  // selected leaf.
  EXPECT_EQ(text, "复制T1\n供电局\n营业所\n抄表本 01\n");
  f.Key('V', wxMOD_CONTROL);
  f.Key(WXK_DELETE, wxMOD_SHIFT);  // cut
  f.Key(WXK_HOME, wxMOD_SHIFT);    // paste
  f.Key('V', wxMOD_CONTROL);       // the cut was emptied by the first read
  // Three paste keys leave two entries. The 3 counts the labels of the path, without the header
  // line.
  EXPECT_EQ(f.tree->calls, (std::vector<std::string>{"paste 3 copy", "paste 3 cut"}));
  EXPECT_EQ(f.tree->m_strSourceName, "T1");

  // A one-byte name copies but never reads back.
  f.tree->name = "T";
  f.tree->InitTree();
  f.Key('C', wxMOD_CONTROL);
  std::vector<std::string> t;
  EXPECT_FALSE(f.tree->ReadClipboard(t, nullptr));
}

TEST(VyTreeCtrlWx, NothingSelectedGraysTheItemCommands) {
  DisplayLock lock;
  Fixture f;
  f.tree->Unselect();
  ASSERT_FALSE(f.tree->GetSelection().IsOk());
  // Emptied so that content left by an earlier test cannot enable the paste command.
  if (wxTheClipboard->Open()) {
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
  }
  wxMenu* m = f.tree->GetContextMenu();
  for (int id : {ID_ITEM_OPEN, ID_ITEM_MODIFY, ID_ITEM_DELETE, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE})
    EXPECT_FALSE(m->IsEnabled(vyid::ToMenuId(id))) << id;
  EXPECT_TRUE(m->IsEnabled(vyid::ToMenuId(ID_ITEM_ADD)));
  // Delete and Ctrl+O need a selection and must log nothing; Ctrl+N adds without one.
  f.Key(WXK_DELETE);
  f.Key('O', wxMOD_CONTROL);
  f.Key('N', wxMOD_CONTROL);
  EXPECT_EQ(f.tree->calls, (std::vector<std::string>{"add"}));
}

TEST(VyTreeCtrlWx, DoubleClickOpensLeavesAndTogglesParents) {
  DisplayLock lock;
  Fixture f;
  wxUIActionSimulator sim;
  wxRect r;
  // With true the rectangle covers just the label, in client coordinates, so it is converted to
  // screen coordinates for the mouse.
  ASSERT_TRUE(f.tree->GetBoundingRect(f.b, r, true));
  sim.MouseMove(f.tree->ClientToScreen(r.GetPosition() + wxPoint(5, r.height / 2)));
  PumpEvents(50);
  sim.MouseDblClick();
  PumpEvents(200);
  ASSERT_TRUE(f.tree->GetBoundingRect(f.a, r, true));
  sim.MouseMove(f.tree->ClientToScreen(r.GetPosition() + wxPoint(5, r.height / 2)));
  PumpEvents(50);
  sim.MouseDblClick();
  PumpEvents(200);
  // The leaf gives the single open entry. The parent gives none and ends up collapsed, as the
  // fixture had expanded it.
  EXPECT_EQ(f.tree->calls, (std::vector<std::string>{"open 抄表本 01"}));
  EXPECT_FALSE(f.tree->IsExpanded(f.a));
}

TEST(VyTreeCtrlWx, RightClickSelectsAndShowsTheMenu) {
  DisplayLock lock;
  Fixture f;
  // Another item is selected first, so the right click has to move the selection to b.
  f.tree->SelectItem(f.a);
  wxRect r;
  ASSERT_TRUE(f.tree->GetBoundingRect(f.b, r, true));
  wxUIActionSimulator sim;
  sim.MouseMove(f.tree->ClientToScreen(r.GetPosition() + wxPoint(5, r.height / 2)));
  PumpEvents(50);
  // While the menu is open: look at it, then choose its item "删除" (the
  // fourth) from the keyboard.
  wxTimer timer;
  bool shot = false;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    SaveScreenshot("tree-context-menu");
    shot = true;
    wxUIActionSimulator keys;
    for (int i = 0; i < 4; ++i) keys.Char(WXK_DOWN);
    keys.Char(WXK_RETURN);
  });
  // Armed before the click, because the open menu waits for input and the keys must come from a
  // handler that runs meanwhile.
  timer.StartOnce(400);
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  // Long enough to cover the 400 ms timer, the key presses and the command that follows.
  PumpEvents(1200);
  EXPECT_TRUE(shot);
  EXPECT_EQ(f.tree->GetSelection(), f.b);
  EXPECT_EQ(f.tree->calls, (std::vector<std::string>{"delete"}));
}
