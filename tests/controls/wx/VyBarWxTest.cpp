/*
 * Puts two dockable bars into a real MDI frame and checks where they sit, how large they are and
 * what mouse and commands do to them. Each test takes the display lock, builds a Frame, acts on a
 * bar through its methods or a simulated mouse, and pumps events before it reads geometry. The
 * pumping matters, because docking, moves and clicks take effect through the event loop. The
 * expected numbers come from the sizes given when the Frame makes its bars.
 */
#include "controls/wx/VyBar.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/mdi.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "controls/wx/VyButton.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "tests/controls/wx/VyBarScreenshot.h"

namespace {
// The caption icons: a cross and two arrows.
wxImageList* CaptionIcons() {
  auto* list = new wxImageList(13, 13, true, 3);
  for (int i = 0; i < 3; ++i) {
    wxBitmap b(13, 13);
    wxMemoryDC dc(b);
    dc.SetBackground(*wxLIGHT_GREY_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(*wxBLACK, 2));
    if (i == 0) {
      dc.DrawLine(3, 3, 10, 10);
      dc.DrawLine(10, 3, 3, 10);
    } else {
      dc.DrawLine(3, 6, 10, 6);
      // The second and third icons differ in the upright stroke: at x 3 for i = 1, at x 6 for i =
      // 2.
      dc.DrawLine(i == 1 ? 3 : 6, 3, i == 1 ? 3 : 6, 10);
    }
    // The bitmap has to leave the DC before the image list reads it.
    dc.SelectObject(wxNullBitmap);
    list->Add(b);
  }
  // The caller owns the list; Frame deletes it.
  return list;
}

class TestBar : public CVyBar {
 public:
  wxListBox* list = nullptr;
  int layouts = 0;

 protected:
  void OnWindowPosChanged() override {
    ++layouts;
    // Make creates the list after the bar, so a position change during Create still finds a null
    // pointer here.
    if (list) list->SetSize(GetContentRect());
  }
};

// The icons pointer has an initializer, so the list exists before the constructor body calls Make.
// The bars keep using it, which is why the destructor frees it last.
struct Frame {
  wxMDIParentFrame* frame;
  CVyDockBar* dock;
  TestBar* box;
  TestBar* info;
  wxImageList* icons = CaptionIcons();
  Frame() {
    frame = new wxMDIParentFrame(nullptr, wxID_ANY, "bars", wxPoint(0, 0), wxSize(900, 650));
    dock = new CVyDockBar(frame, nullptr);
    box = Make(ID_TEMPLATE_BOX, "文档模板目录", wxSize(250, 200));
    info = Make(ID_OUT_BOX, "信息框", wxSize(150, 100));
    box->DockAt(AFX_IDW_DOCKBAR_LEFT);
    info->DockAt(AFX_IDW_DOCKBAR_BOTTOM);
    frame->Show();
    PumpEvents(300);
  }
  TestBar* Make(int id, const char* title, wxSize s) {
    auto* b = new TestBar;
    b->SetImageList(icons);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(b->Create(frame, id, title, s));
    b->list = new wxListBox(b, wxID_ANY);
    b->list->Append(vy::ToWx(title));
    // Every bar starts at the top; the constructor then docks it at its final side, so that path
    // is run as well.
    b->DockAt(AFX_IDW_DOCKBAR_TOP);
    return b;
  }
  ~Frame() {
    delete dock;
    frame->Destroy();
    // Destroy defers the deletion of a top-level window, so events must run before the icons go.
    PumpEvents(50);
    delete icons;
  }
};
}  // namespace

TEST(VyBarWx, DocksOnEverySideWithItsOwnSizeAndButtons) {
  // Declared before the Frame so that it is released after the windows are gone.
  DisplayLock lock;
  Frame f;
  EXPECT_EQ(f.box->GetDockBarId(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(f.box->GetSize().x, 250);
  EXPECT_EQ(f.info->GetDockBarId(), AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_EQ(f.info->GetSize().y, 200);  // the size given for every state
  SaveScreenshot("bar-docked", f.frame);

  // Left docking: buttons side by side at the top right.
  const int w = f.box->GetClientSize().x;
  // For a client width of 250 the buttons stand at x 233 and 219, 14 pixels apart. The bottom bar
  // below has the same step downwards, from y 3 to 17.
  EXPECT_EQ(f.box->GetHideButton()->GetPosition(), wxPoint(w - 17, 3));
  EXPECT_EQ(f.box->GetMinimizeButton()->GetPosition(), wxPoint(w - 31, 3));
  // Bottom docking: one below the other at the top left.
  EXPECT_EQ(f.info->GetHideButton()->GetPosition(), wxPoint(2, 3));
  EXPECT_EQ(f.info->GetMinimizeButton()->GetPosition(), wxPoint(2, 17));

  f.box->DockAt(AFX_IDW_DOCKBAR_RIGHT);
  PumpEvents();
  EXPECT_EQ(f.box->GetDockBarId(), AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_EQ(f.box->GetSize().x, 250);
  // In a frame 900 wide, a bar of 250 at the right begins near 650; 500 leaves room for borders.
  EXPECT_GT(f.box->GetScreenPosition().x, f.frame->GetScreenPosition().x + 500);
  f.box->DockAt(AFX_IDW_DOCKBAR_TOP);
  PumpEvents();
  EXPECT_TRUE(f.box->IsHorzDocked());
  EXPECT_EQ(f.box->GetSize().y, 200);
}

TEST(VyBarWx, CaptionButtonsFloatHideAndBringBack) {
  DisplayLock lock;
  Frame f;
  // Differs from the 250 given at creation, so the later checks for 180 prove that the width was
  // remembered.
  f.box->SetDockedExtent(180);
  PumpEvents();
  EXPECT_EQ(f.box->GetSize().x, 180);

  // The float button (a real click on it).
  wxUIActionSimulator sim;
  sim.MouseMove(f.box->GetMinimizeButton()->GetScreenRect().GetPosition() + wxPoint(5, 5));
  PumpEvents(50);
  sim.MouseClick();
  PumpEvents(300);
  // Fatal, because ToggleDocking on a bar that is still docked would float it and turn the
  // remaining checks around.
  ASSERT_TRUE(f.box->IsFloating());
  EXPECT_FALSE(f.box->GetHideButton()->IsShown());
  EXPECT_EQ(f.box->GetContentRect().GetPosition(), wxPoint(0, 0));  // no gripper, no edge
  SaveScreenshot("bar-floating");

  // Back into its dock at the remembered width.
  f.box->ToggleDocking();
  PumpEvents();
  EXPECT_EQ(f.box->GetDockBarId(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(f.box->GetSize().x, 180);

  // Hide (43020) and show again.
  wxCommandEvent hide(wxEVT_MENU, vyid::ToMenuId(ID_BAR_HIDE));
  // ProcessEvent runs the handler at once, without a menu or a queue.
  f.box->GetEventHandler()->ProcessEvent(hide);
  PumpEvents();
  EXPECT_FALSE(f.box->IsShown());
  f.box->ShowBar(true);
  PumpEvents();
  EXPECT_TRUE(f.box->IsShown());
  EXPECT_EQ(f.box->GetSize().x, 180);
  EXPECT_EQ(f.box->GetDockBarId(), AFX_IDW_DOCKBAR_LEFT);
}

TEST(VyBarWx, DraggingTheEdgeResizesWithinLimits) {
  DisplayLock lock;
  Frame f;
  // Drag the right edge of the left box 60 pixels to the right.
  const wxRect r = f.box->GetScreenRect();
  wxUIActionSimulator sim;
  // Three pixels inside the border: a box from x 0 with width 250 has its right at 249, so the
  // press lands at 246.
  const wxPoint edge(r.GetRight() - 3, r.y + r.height / 2);
  sim.MouseMove(edge);
  PumpEvents(50);
  sim.MouseDown();
  PumpEvents(50);
  // Six moves of 10 pixels, each pumped, so that the bar sees a drag and not one jump; 250 + 60
  // gives 310.
  for (int dx = 10; dx <= 60; dx += 10) {
    sim.MouseMove(edge + wxPoint(dx, 0));
    PumpEvents(30);
  }
  sim.MouseUp();
  PumpEvents();
  EXPECT_EQ(f.box->GetSize().x, 310);
  // A drag that loses the mouse to another window keeps the size it had.
  const wxRect r2 = f.box->GetScreenRect();
  const wxPoint edge2(r2.GetRight() - 3, r2.y + r2.height / 2);
  sim.MouseMove(edge2);
  PumpEvents(50);
  sim.MouseDown();
  PumpEvents(50);
  sim.MouseMove(edge2 + wxPoint(40, 0));
  PumpEvents(50);
  // Releasing a capture the box does not hold would be a toolkit error, so the test stops here if
  // the drag never began.
  ASSERT_TRUE(f.box->HasCapture());
  wxMouseCaptureLostEvent lost(f.box->GetId());
  // The capture is given up first, so the handler finds the state a real loss leaves behind.
  f.box->ReleaseMouse();
  f.box->GetEventHandler()->ProcessEvent(lost);
  // Lets go of the simulated button, which would otherwise stay down on the shared display.
  sim.MouseUp();
  PumpEvents();
  EXPECT_EQ(f.box->GetSize().x, 310);
  // Never below the minimum.
  f.box->TrackEdge(0, -5000, true);
  PumpEvents();
  // 310 - 5000 is far below zero and ends at 32.
  EXPECT_EQ(f.box->m_sizes.vert.cx, 32);
  // A drag that is not accepted leaves the size.
  f.box->TrackEdge(0, 100, false);
  EXPECT_EQ(f.box->m_sizes.vert.cx, 32);
}

TEST(VyBarWx, SizeAndSideComeBackInANewFrame) {
  DisplayLock lock;
  VyBarSize stored;
  int side;
  {
    // The inner block destroys the first frame, so only the two copied values reach the second
    // one.
    Frame f;
    f.box->DockAt(AFX_IDW_DOCKBAR_RIGHT);
    f.box->SetDockedExtent(300);
    PumpEvents();
    stored = f.box->m_sizes.StoredSize(f.box->GetDockBarId());
    side = f.box->GetDockBarId();
  }
  Frame g;
  // The sizes go in before DockAt, which takes the docked width from them; a new bar would
  // otherwise come up 250 wide.
  g.box->m_sizes.SetAll(stored);
  g.box->DockAt(side);
  PumpEvents();
  EXPECT_EQ(g.box->GetDockBarId(), AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_EQ(g.box->GetSize().x, 300);
}

TEST(VyBarWx, DraggingTheBarFloatsItAndTheFloatingSizeIsKept) {
  DisplayLock lock;
  Frame f;
  const wxRect r = f.info->GetScreenRect();
  // Press on the bar's own area (beside the gripper, below the buttons).
  const wxPoint start(r.x + 10, r.y + r.height - 20);
  wxUIActionSimulator sim;
  sim.MouseMove(start);
  PumpEvents(50);
  sim.MouseDown();
  PumpEvents(50);
  // Twenty steps up and to the right, ending 200 pixels away on both axes and so well clear of the
  // bottom dock.
  for (int d = 10; d <= 200; d += 10) {
    sim.MouseMove(start + wxPoint(d, -d));
    PumpEvents(20);
  }
  sim.MouseUp();
  PumpEvents(300);
  EXPECT_TRUE(f.info->IsFloating());
  // Its floating size survives docking and floating again.
  f.info->ToggleDocking();
  PumpEvents();
  // Taken while docked, then compared after the next float, so a size lost or altered by the round
  // trip shows up.
  const VyBarSize floating = f.info->m_sizes.floating;
  EXPECT_FALSE(f.info->IsFloating());
  f.info->ToggleDocking();
  PumpEvents();
  ASSERT_TRUE(f.info->IsFloating());
  EXPECT_EQ(f.info->m_sizes.floating, floating);
  f.info->ToggleDocking();
  PumpEvents();
  EXPECT_EQ(f.info->GetDockBarId(), AFX_IDW_DOCKBAR_BOTTOM);
}
