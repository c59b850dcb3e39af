#include "forms/wx/FormChildFrm.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDoc.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "res/FormIds.h"
#include "res/ShellIds.h"
#include "shell/VyApp.h"

namespace {

constexpr int M(int command) { return vyid::ToMenuId(command); }
wxString W(const char* gbk) { return vy::ToWx(gbk); }
wxBitmap Art(const wxArtID& id) { return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, wxSize(16, 16)); }

// Popup 0 and 1 of the form window menu.
wxMenu* FormFileMenu() {
  auto* m = new wxMenu;
  m->Append(M(formid::ID_FILE_SAVE), W("保存(&S)\tCtrl+S"));
  m->Append(M(formid::ID_FILE_SAVE_AS), W("另存为(&L)"));
  m->Append(M(formid::ID_FILE_CLOSE), W("关闭(&C)\tCtrl+F4"));
  m->AppendSeparator();
  m->Append(M(formid::ID_DOC_PROPERTIES), W("文档属性(&B)..."));
  m->Append(M(formid::ID_SAVE_AS_TEXT), W("保存为文本文档 ..."));
  m->AppendSeparator();
  m->Append(M(ID_FILE_PRINT), W("打印(&P)...\tCtrl+P"));
  m->Append(M(ID_FILE_PAGE_SETUP), W("打印页面设置 ..."));
  m->Append(M(ID_FILE_PRINT_SETUP), W("打印设置(&R)..."));
  m->AppendSeparator();
  m->Append(M(shellid::ID_APP_EXIT), W("退出(&X)"));
  return m;
}

wxMenu* FormEditMenu() {
  auto* m = new wxMenu;
  m->Append(M(ID_EDIT_CUT), W("剪切(&T)\tCtrl+X"));
  m->Append(M(ID_EDIT_COPY), W("复制(&C)\tCtrl+C"));
  m->Append(M(ID_EDIT_PASTE), W("粘贴(&P)\tCtrl+V"));
  m->AppendSeparator();
  m->Append(M(ID_EDIT_FIND), W("查找(&F)...\tCtrl+F"));
  m->Append(M(ID_EDIT_REPEAT), W("查找下一个(&E)\tF3"));
  m->AppendSeparator();
  m->Append(M(ID_CALCULATOR), W("计算器(D)...\tF12"));
  return m;
}

// Popup 2 of the main frame menu, its bar commands turned to the frame's.
wxMenu* FormViewMenu() {
  auto* m = new wxMenu;
  m->AppendCheckItem(M(formid::ID_VIEW_TOOLBAR), W("工具栏(&G)"));
  m->AppendCheckItem(M(formid::ID_VIEW_STATUS_BAR), W("状态栏(&S)"));
  m->AppendCheckItem(M(ID_TEMPLATE_BOX), W("模板框(&G)\tAlt+2"));
  m->AppendCheckItem(M(ID_OUT_BOX), W("信息框(&I)\tAlt+3"));
  return m;
}

wxMenu* FormWindowMenu() {
  auto* m = new wxMenu;
  m->Append(M(formid::ID_WINDOW_CASCADE), W("层叠(&C)"));
  m->Append(M(formid::ID_WINDOW_TILE_HORZ), W("平铺(&T)"));
  m->Append(M(formid::ID_WINDOW_ARRANGE), W("排列图标(&A)"));
  return m;
}

wxMenu* FormHelpMenu() {
  auto* m = new wxMenu;
  m->Append(M(ID_HELP), W("帮助主题(&H)\tF1"));
  return m;
}

}  // namespace

CFormChildFrm::CFormChildFrm(wxMDIParentFrame* parent) : CVyChildFrm(parent, wxID_ANY, wxString()) {
  Bind(wxEVT_CLOSE_WINDOW, &CFormChildFrm::HandleClose, this);
  Bind(wxEVT_ACTIVATE, &CFormChildFrm::HandleActivate, this);
  for (int id : {formid::ID_VIEW_TOOLBAR, formid::ID_VIEW_STATUS_BAR}) {
    Bind(wxEVT_MENU, &CFormChildFrm::HandleToggleBar, this, M(id));
    Bind(wxEVT_UPDATE_UI, &CFormChildFrm::HandleUpdateToggleBar, this, M(id));
  }
  for (int id : {formid::ID_WINDOW_CASCADE, formid::ID_WINDOW_TILE_HORZ, formid::ID_WINDOW_ARRANGE})
    Bind(wxEVT_MENU, &CFormChildFrm::HandleWindowCommand, this, M(id));
  // The application's exit closes the document as its own close box does.
  if (parent) parent->Bind(wxEVT_CLOSE_WINDOW, &CFormChildFrm::HandleMainClose, this);
}

void CFormChildFrm::HandleMainClose(wxCloseEvent& e) {
  if (!Close(!e.CanVeto()) && e.CanVeto()) {
    e.Veto();
    return;
  }
  e.Skip();
}

CFormChildFrm::~CFormChildFrm() {
  if (wxMDIParentFrame* parent = GetMDIParent())
    parent->Unbind(wxEVT_CLOSE_WINDOW, &CFormChildFrm::HandleMainClose, this);
  // Once this window is gone, the main frame may have no form window left.
  wxWindow* main = GetMDIParent();
  if (wxTheApp && main && !main->IsBeingDeleted())
    wxTheApp->CallAfter([] {
      if (GetApp()) RestoreMainFrameAfterForms();
    });
}

bool CFormChildFrm::CreateBars(wxDocument* doc, wxView* view) {
  wxDocChildFrameAnyBase::Create(doc, view, this);
  m_pStatusBar = new wxStatusBar(this, M(shellid::AFX_IDW_STATUS_BAR), wxSTB_DEFAULT_STYLE);
  if (!m_pStatusBar) return false;
  m_pStatusBar->SetFieldsCount(4);
  const int lockWidth = m_pStatusBar->GetTextExtent(W("数字")).x + 16;
  const int widths[4] = {-1, 5 * lockWidth, lockWidth, lockWidth};
  m_pStatusBar->SetStatusWidths(4, widths);

  m_pToolBar = new wxToolBar(this, M(shellid::AFX_IDW_TOOLBAR), wxDefaultPosition, wxDefaultSize,
                             wxTB_FLAT | wxTB_HORIZONTAL);
  if (!m_pToolBar) return false;
  m_pToolBar->AddTool(M(formid::ID_FILE_SAVE), W("保存"), Art(wxART_FILE_SAVE), W("保存"));
  m_pToolBar->AddTool(M(ID_FILE_PRINT), W("打印"), Art(wxART_PRINT), W("打印"));
  m_pToolBar->AddSeparator();
  m_pToolBar->AddTool(M(ID_EDIT_COPY), W("复制"), Art(wxART_COPY), W("复制"));
  m_pToolBar->AddTool(M(ID_EDIT_PASTE), W("粘贴"), Art(wxART_PASTE), W("粘贴"));
  m_pToolBar->AddSeparator();
  m_pToolBar->AddTool(M(formid::ID_FILE_CLOSE), W("关闭"), Art(wxART_CLOSE), W("关闭"));
  m_pToolBar->Realize();

  m_pClient = new wxPanel(this, wxID_ANY);
  m_pClient->Bind(wxEVT_SIZE, &CFormChildFrm::HandleClientSize, this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_pToolBar, 0, wxEXPAND);
  sizer->Add(m_pClient, 1, wxEXPAND);
  sizer->Add(m_pStatusBar, 0, wxEXPAND);
  SetSizer(sizer);

  if (CVyApp* app = GetApp())
    m_pStatusBar->SetStatusText(
        vy::ToWx("操作：" + app->m_session.GetOperatorNo() + "," + app->m_session.GetOperatorName()), 1);

  wxAcceleratorEntry keys[] = {
      {wxACCEL_CTRL, 'S', M(formid::ID_FILE_SAVE)},
      {wxACCEL_CTRL, WXK_F4, M(formid::ID_FILE_CLOSE)},
      {wxACCEL_CTRL, 'P', M(ID_FILE_PRINT)},
  };
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
  return true;
}

void CFormChildFrm::BuildFrameMenu() {
  if (m_bMenuBuilt) return;
  m_bMenuBuilt = true;
  auto* bar = new wxMenuBar;
  bar->Append(FormFileMenu(), W("文件(&F)"));
  bar->Append(FormEditMenu(), W("编辑(&E)"));
  auto* doc = dynamic_cast<CVyDoc*>(m_childDocument);
  if (auto* module = doc ? dynamic_cast<CFormDataType*>(GetModule(doc->m_nModuleIndex)) : nullptr)
    if (wxMenu* setup = module->CreateSetupMenu()) bar->Append(setup, W("设置(&S)"));
  bar->Append(FormViewMenu(), W("查看(&V)"));
  bar->Append(FormWindowMenu(), W("窗口(&W)"));
  bar->Append(FormHelpMenu(), W("帮助(&H)"));
  SetMenuBar(bar);
}

bool CFormChildFrm::TryBefore(wxEvent& event) { return TryProcessEvent(event) || CVyChildFrm::TryBefore(event); }

bool CFormChildFrm::TryAfter(wxEvent& event) {
  if (CVyChildFrm::TryAfter(event)) return true;
  // The main frame's commands (template box, help, exit) from this menu.
  const wxEventType t = event.GetEventType();
  if (m_bForwarding || (t != wxEVT_MENU && t != wxEVT_UPDATE_UI)) return false;
  wxWindow* main = GetMDIParent();
  if (!main) return false;
  m_bForwarding = true;
  const bool done = main->ProcessWindowEventLocally(event);
  m_bForwarding = false;
  return done;
}

void CFormChildFrm::HandleClose(wxCloseEvent& e) {
  if (CloseView(e)) Destroy();
}

void CFormChildFrm::HandleActivate(wxActivateEvent& e) {
  e.Skip();
  if (m_childView) m_childView->Activate(e.GetActive());
}

void CFormChildFrm::HandleToggleBar(wxCommandEvent& e) {
  wxWindow* bar = vyid::FromMenuId(e.GetId()) == formid::ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(m_pToolBar)
                                                                         : static_cast<wxWindow*>(m_pStatusBar);
  if (!bar) return;
  bar->Show(!bar->IsShown());
  Layout();
}

void CFormChildFrm::HandleUpdateToggleBar(wxUpdateUIEvent& e) {
  wxWindow* bar = vyid::FromMenuId(e.GetId()) == formid::ID_VIEW_TOOLBAR ? static_cast<wxWindow*>(m_pToolBar)
                                                                         : static_cast<wxWindow*>(m_pStatusBar);
  e.Check(bar && bar->IsShown());
}

void CFormChildFrm::HandleWindowCommand(wxCommandEvent& e) {
  wxMDIParentFrame* main = GetMDIParent();
  if (!main) return;
  switch (vyid::FromMenuId(e.GetId())) {
    case formid::ID_WINDOW_CASCADE: main->Cascade(); break;
    case formid::ID_WINDOW_TILE_HORZ: main->Tile(wxHORIZONTAL); break;
    default: main->ArrangeIcons(); break;
  }
}

void CFormChildFrm::HandleClientSize(wxSizeEvent& e) {
  e.Skip();
  // The view's window fills the client area.
  const wxWindowList& children = m_pClient->GetChildren();
  if (!children.IsEmpty()) children.GetFirst()->GetData()->SetSize(m_pClient->GetClientSize());
}
