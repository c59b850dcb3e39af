// The window of a form document: an MDI child frame with its own tool bar
// and status bar ("操作：" with the operator), the menu bar of form windows
// (文件, 编辑, 设置, 查看, 窗口, 帮助) and a client area for its view. The
// document and view see the frame's commands first, as in every
// document window; what none of them handles goes on to the main frame.
#pragma once
#include <wx/docview.h>

#include "controls/wx/VyChildFrm.h"

class wxStatusBar;
class wxToolBar;
class wxPanel;

class CFormChildFrm : public CVyChildFrm, public wxDocChildFrameAnyBase {
 public:
  explicit CFormChildFrm(wxMDIParentFrame* parent);
  ~CFormChildFrm() override;

  // What the frame's creation adds: the document and view it belongs to,
  // the status bar, the tool bar, the operator pane and the keys; false
  // when a bar cannot be made.
  virtual bool CreateBars(wxDocument* doc, wxView* view);
  // Builds the menu bar once the first view exists (only once).
  virtual void BuildFrameMenu();

  wxStatusBar* GetFrameStatusBar() const { return m_pStatusBar; }
  wxToolBar* GetFrameToolBar() const { return m_pToolBar; }
  // Where a view puts its window; the window fills it.
  wxPanel* GetClientArea() const { return m_pClient; }

 protected:
  bool TryBefore(wxEvent& event) override;
  bool TryAfter(wxEvent& event) override;
  // A further view of the document (beside the frame's own) goes with the
  // frame: unhooked from it and deleted; the pointer is cleared first.
  template <class View>
  static void DeleteFurtherView(View*& view) {
    if (View* v = view) {
      view = nullptr;
      v->SetFrame(nullptr);
      delete v;
    }
  }

 private:
  void HandleClose(wxCloseEvent& e);
  void HandleMainClose(wxCloseEvent& e);
  void HandleActivate(wxActivateEvent& e);
  void HandleToggleBar(wxCommandEvent& e);
  void HandleUpdateToggleBar(wxUpdateUIEvent& e);
  void HandleWindowCommand(wxCommandEvent& e);
  void HandleClientSize(wxSizeEvent& e);

  wxStatusBar* m_pStatusBar = nullptr;
  wxToolBar* m_pToolBar = nullptr;
  wxPanel* m_pClient = nullptr;
  bool m_bMenuBuilt = false;
  bool m_bForwarding = false;
};
