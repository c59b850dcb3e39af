/*
 * Builds the main MDI frame and the tiled picture window that can take the place of its document
 * area. CreateFrame makes the menus, then the bars, then loads the background and binds the
 * handlers; the background needs the picture window and the dock manager that CreateBars creates.
 * Commands the frame does not handle itself pass through TryAfter to the application's handler.
 * Idle time keeps the document area and the lock-key fields current. Closing stores the template
 * box's layout once, or is put off while a dialog, popup menu or long step is running.
 */
#include "shell/wx/VyMainFrm.h"

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <vector>

#include "controls/Dib.h"
#include "controls/wx/VyBar.h"
#include "controls/wx/VyEndRequest.h"
#include "controls/wx/VyIcons.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/ControlIds.h"
#include "res/ShellIds.h"
#include "shell/VyApp.h"
#include "shell/wx/VyTemplateBox.h"

using namespace shellid;

namespace {

wxString W(const char* gbk) { return vy::ToWx(gbk); }
// Menu items take ids below 0x7FFF.
constexpr int M(int command) { return vyid::ToMenuId(command); }

// The three caption icons of the docking bars: hide, minimize when docked
// left or right, minimize when docked top or bottom.
void MakeCaptionImages(wxImageList& list) {
  // The list keeps a mask for its images: the green every bitmap is cleared to is also the mask
  // colour given to Add, so only the black strokes show.
  list.Create(13, 13, true, 3);
  for (int i = 0; i < 3; ++i) {
    wxBitmap bmp(13, 13);
    {
      // The DC lives only in this inner block. Its destruction deselects the bitmap, which has to
      // happen before Add reads it.
      wxMemoryDC dc(bmp);
      dc.SetBackground(wxBrush(wxColour(0, 255, 0)));
      dc.Clear();
      dc.SetPen(wxPen(*wxBLACK, 2));
      if (i == 0) {
        dc.DrawLine(3, 3, 10, 10);
        dc.DrawLine(10, 3, 3, 10);
      } else if (i == 1) {
        dc.DrawLine(8, 3, 4, 6);
        dc.DrawLine(4, 6, 8, 10);
      } else {
        dc.DrawLine(3, 5, 6, 9);
        dc.DrawLine(6, 9, 10, 5);
      }
    }
    list.Add(bmp, wxColour(0, 255, 0));
  }
}

wxBitmap Art(const wxArtID& id) { return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, wxSize(16, 16)); }

// A GBK path as the file system's name, and back.
wxString NativeWx(const std::string& path) { return wxString::FromUTF8(vy::NativePath(path)); }
std::string FromNativeWx(const wxString& path) { return vy::FromNativePath(path.utf8_string()); }

}  // namespace

// --- CMdiClient -----------------------------------------------------------------

CMdiClient::CMdiClient(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE) {
  // With this style the system does not erase the background, so HandlePaint has to cover the
  // whole client area itself, with or without a picture.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CMdiClient::HandlePaint, this);
  Bind(wxEVT_SIZE, &CMdiClient::HandleSize, this);
}

// The result is carried through loading, conversion and the size test, and m_picture is replaced
// only when all three succeed. There is no early return, so every Freeze is matched by its Thaw.
bool CMdiClient::SetPicture(const std::string& path) {
  Freeze();
  CDib dib;
  bool ok = dib.LoadFile(path);
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  if (ok) ok = dib.ToRgb(rgb, w, h) && w > 0 && h > 0;
  if (ok) {
    // wxImage frees the pixels it is given with free().
    auto* pixels = static_cast<unsigned char*>(malloc(rgb.size()));
    // wxImage expects w * h * 3 bytes, three per pixel with no padding between rows. The temporary
    // image owns the buffer and releases it once the bitmap has been made from it.
    std::copy(rgb.begin(), rgb.end(), pixels);
    m_picture = wxBitmap(wxImage(w, h, pixels));
  }
  Thaw();
  Refresh();
  return ok;
}

void CMdiClient::HandlePaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  if (!HasPicture()) {
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE)));
    dc.Clear();
    return;
  }
  const int w = m_picture.GetWidth(), h = m_picture.GetHeight();
  // Whole tiles are drawn and the window clips the last ones: a client area 1000 wide with a
  // picture 400 wide gets tiles at 0, 400 and 800. The steps cannot be zero, because HasPicture
  // requires a positive width and height.
  for (int x = 0; x < size.x; x += w)
    for (int y = 0; y < size.y; y += h) dc.DrawBitmap(m_picture, x, y, false);
}

void CMdiClient::HandleSize(wxSizeEvent& e) {
  e.Skip();
  if (HasPicture()) Refresh();
}

// --- CVyMainFrm -------------------------------------------------------------------

CVyMainFrm::CVyMainFrm() = default;

// CreateMenus makes four menus, so a count of five means that the popup was inserted, at index 1.
// Remove detaches it without deleting it; left in place, it would be deleted together with the
// menu bar.
CVyMainFrm::~CVyMainFrm() {
  // The settings popup belongs to its module, not to the menu bar.
  if (wxMenuBar* bar = GetMenuBar(); bar && bar->GetMenuCount() == 5) bar->Remove(1);
  // The dock manager has to let go of the frame while the frame still exists, so UnInit comes
  // before the delete. The pointer is null when CreateFrame failed before reaching the dock.
  if (m_dock) {
    m_dock->UnInit();
    delete m_dock;
  }
}

// wxFRAME_NO_WINDOW_MENU keeps wxWidgets from adding its own Window menu. The destructor relies on
// this when it takes a fifth menu for the settings popup.
bool CVyMainFrm::CreateFrame(const wxString& title) {
  if (!Create(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(1024, 720),
              wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU))
    return false;
  wxIconBundle icons;
  for (int size : {16, 32, 48, 64}) {
    wxIcon icon;
    icon.CopyFromBitmap(VyIcon("app", size));
    icons.AddIcon(icon);
  }
  SetIcons(icons);
  CreateMenus();
  if (!CreateBars()) return false;
  LoadBackground();
  Bind(wxEVT_CLOSE_WINDOW, &CVyMainFrm::HandleClose, this);
  Bind(wxEVT_IDLE, &CVyMainFrm::HandleIdle, this);
  Bind(wxEVT_CONTEXT_MENU, &CVyMainFrm::HandleContextMenu, this);
  // Binding needs the same M() conversion as the menu items, or the ids would not match. The
  // shared handlers turn the id back with FromMenuId to tell the four bars apart.
  for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_TEMPLATE_BOX, ID_OUT_BOX}) {
    Bind(wxEVT_MENU, &CVyMainFrm::HandleToggleBar, this, M(id));
    Bind(wxEVT_UPDATE_UI, &CVyMainFrm::HandleUpdateToggleBar, this, M(id));
  }
  Bind(wxEVT_MENU, &CVyMainFrm::HandleBackground, this, M(ID_FRAME_BACKGROUND));
  for (int id : {ID_HELP, ID_HELP_FINDER, ID_HELP_INDEX, ID_CONTEXT_HELP})
    Bind(wxEVT_MENU, &CVyMainFrm::HandleHelp, this, M(id));
  Bind(wxEVT_MENU, &CVyMainFrm::HandleOpenCommand, this, M(ID_OPEN_COMMAND));
  Bind(wxEVT_MENU, &CVyMainFrm::HandleNextPane, this, M(ID_NEXT_PANE));
  Bind(wxEVT_MENU, &CVyMainFrm::HandleNextPane, this, M(ID_PREV_PANE));
  // The frame's own menus have no copy or paste items. These bindings serve the tool bar buttons,
  // and the handlers skip events from other sources.
  for (int id : {ID_EDIT_COPY, ID_EDIT_PASTE}) {
    Bind(wxEVT_MENU, &CVyMainFrm::HandleClipboardTool, this, M(id));
    Bind(wxEVT_UPDATE_UI, &CVyMainFrm::HandleUpdateClipboardTool, this, M(id));
  }
  return true;
}

void CVyMainFrm::CreateMenus() {
  auto* file = new wxMenu;
  file->Append(M(ID_SIGN_IN), W("操作环境注册 ...\tAlt+1"));
  file->Append(M(ID_CHANGE_PASSWORD), W("设置或更改口令"));
  file->AppendSeparator();
  file->Append(M(ID_FILE_NEW), W("新建(&N)\tCtrl+N"), W("建立新文档"));
  file->Append(M(ID_FILE_OPEN), W("打开(&O)...\tCtrl+O"), W("打开一个现有文档"));
  file->AppendSeparator();
  file->Append(M(ID_CALCULATOR), W("计算器(D)...\tF12"), W("调用岱湖帆计算器"));
  file->Append(M(ID_RELATION_CHECK), W("数据关系检测..."));
  file->AppendSeparator();
  file->Append(M(ID_FILE_PRINT_SETUP), W("打印设置(&R)..."), W("改变打印机及打印选项"));
  file->Append(M(ID_SPECIAL_PRINT), W("特殊打印设置 ..."));
  file->AppendSeparator();
  file->Append(M(ID_APP_EXIT), W("退出(&X)\tAlt+F4"), W("退出应用程序；提示保存文档"));
  file->FindItem(M(ID_SIGN_IN))->SetHelp(W("更换操作员或账套"));
  file->FindItem(M(ID_CHANGE_PASSWORD))->SetHelp(W("操作员口令更改"));

  auto* system = new wxMenu;
  system->Append(M(ID_YEAR_FILE_INFO), W("年度文件信息 ..."), W("账套信息修改"));
  system->Append(M(ID_CARRY_OVER), W("年末转账..."), W("年终结转"));
  system->Append(M(ID_BUSINESS_MONTHS), W("设置业务月 ..."), W("设置业务月"));
  system->AppendSeparator();
  system->Append(M(ID_OPERATORS), W("操作员及操作权限 ..."), W("对操作员及其操作员权限进行管理"));
  system->AppendSeparator();
  system->Append(M(ID_BACKUP), W("数据备份 ..."));
  system->Append(M(ID_RESTORE), W("数据恢复 ..."));
  system->AppendSeparator();
  system->Append(M(ID_INTERFACE_EXPORT), W("导出标准接口数据 ..."));
  system->Append(M(ID_INTERFACE_IMPORT), W("导入标准接口数据 ..."));
  system->AppendSeparator();
  system->Append(M(ID_SQL_MAINTENANCE), W("SQL语言数据维护 ..."));

  auto* view = new wxMenu;
  view->AppendCheckItem(M(ID_VIEW_TOOLBAR), W("工具栏(&T)"));
  view->AppendCheckItem(M(ID_VIEW_STATUS_BAR), W("状态栏(&S)"));
  view->AppendCheckItem(M(ID_TEMPLATE_BOX), W("模板框(&G)\tAlt+2"), W("显示或隐藏模板框"));
  view->AppendCheckItem(M(ID_OUT_BOX), W("信息框(&I)\tAlt+3"), W("显示或隐藏信息框"));

  auto* help = new wxMenu;
  help->Append(M(ID_HELP), W("帮助主题(&H)\tF1"), W("获得联机帮助"));

  auto* bar = new wxMenuBar;
  bar->Append(file, W("文件(&F)"));
  bar->Append(system, W("系统(&X)"));
  bar->Append(view, W("查看(&V)"));
  bar->Append(help, W("帮助(&H)"));
  SetMenuBar(bar);

  // Ctrl+S, Shift+F1, F6 and Shift+F6 have no item in the menus above and work through this table
  // alone. The other keys repeat the shortcut in an item's text, so a change has to be made in
  // both places, and in HandleContextMenu where it shows the same item.
  wxAcceleratorEntry keys[] = {
      {wxACCEL_ALT, '1', M(ID_SIGN_IN)},      {wxACCEL_ALT, '2', M(ID_TEMPLATE_BOX)},
      {wxACCEL_ALT, '3', M(ID_OUT_BOX)},      {wxACCEL_CTRL, 'N', M(ID_FILE_NEW)},
      {wxACCEL_CTRL, 'O', M(ID_FILE_OPEN)},   {wxACCEL_CTRL, 'S', M(ID_FILE_SAVE)},
      {wxACCEL_NORMAL, WXK_F1, M(ID_HELP)},   {wxACCEL_SHIFT, WXK_F1, M(ID_CONTEXT_HELP)},
      {wxACCEL_NORMAL, WXK_F12, M(ID_CALCULATOR)}, {wxACCEL_NORMAL, WXK_F6, M(ID_NEXT_PANE)},
      {wxACCEL_SHIFT, WXK_F6, M(ID_PREV_PANE)},
  };
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
}

bool CVyMainFrm::CreateBars() {
  // Window ids stop at 32767: the bars' control ids are the commands that
  // show and hide them.
  wxStatusBar* status = CreateStatusBar(4, wxSTB_DEFAULT_STYLE);
  if (!status) return false;
  // Field 0 takes the remaining width (-1) and shows help texts and the administrator hint; field
  // 1 shows the operator, fields 2 and 3 Caps Lock and Num Lock. If the text measures 28 pixels, a
  // lock field is 44 wide and the operator field 220.
  const int lockWidth = status->GetTextExtent(W("数字")).x + 16;
  const int widths[4] = {-1, 5 * lockWidth, lockWidth, lockWidth};
  status->SetStatusWidths(4, widths);

  wxToolBar* tools = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL);
  if (!tools) return false;
  tools->AddTool(M(ID_FILE_NEW), W("新建"), Art(wxART_NEW), W("新建"));
  tools->AddTool(M(ID_FILE_OPEN), W("打开"), Art(wxART_FILE_OPEN), W("打开"));
  tools->AddSeparator();
  tools->AddTool(M(ID_EDIT_COPY), W("复制"), Art(wxART_COPY), W("复制"));
  tools->AddTool(M(ID_EDIT_PASTE), W("粘贴"), Art(wxART_PASTE), W("粘贴"));
  tools->AddSeparator();
  tools->AddTool(M(ID_CALCULATOR), W("计算器"), Art(wxART_EXECUTABLE_FILE), W("计算器"));
  tools->AddSeparator();
  tools->AddTool(M(ID_CONTEXT_HELP), W("帮助"), Art(wxART_HELP), W("帮助"));
  // Realize has to follow the last AddTool; tools added later would not appear without another
  // call.
  tools->Realize();

  // Both boxes below are given the address of this list, so it is filled before either is created.
  MakeCaptionImages(m_captionImages);
  m_dock = new CVyDockBar(this, GetClientWindow());
  m_pClient = new CMdiClient(this);
  // The pane starts hidden, in step with m_bShowingPicture being false at first.
  // UpdateDocumentArea finds it again by the name "picture".
  m_dock->AddPane(m_pClient, wxAuiPaneInfo().Name("picture").CenterPane().PaneBorder(false).Hide());

  m_pTemplateBox = new CVyTemplateBox;
  m_pTemplateBox->SetImageList(&m_captionImages);
  if (!m_pTemplateBox->Create(this, ID_TEMPLATE_BOX, "文档模板目录", wxSize(250, 200))) return false;
  m_pTemplateBox->DockAt(AFX_IDW_DOCKBAR_LEFT);

  m_pOutBox = new COutBox;
  m_pOutBox->SetImageList(&m_captionImages);
  if (!m_pOutBox->Create(this, ID_OUT_BOX, "信息框", wxSize(150, 100))) return false;
  m_pOutBox->ShowBar(false);
  m_pOutBox->DockAt(AFX_IDW_DOCKBAR_BOTTOM);
  return true;
}

// Goes by the active child, whereas UpdateDocumentArea looks for any window at all in the client
// area.
bool CVyMainFrm::IsDocumentWindowOpen() const { return GetActiveChild() != nullptr; }

// Reached when neither the frame nor an earlier handler took the event, or when a handler skipped
// it. Only menu commands and their enabling queries are offered to the application.
// ProcessEventLocally keeps the event from travelling on from that handler, so an unhandled one
// comes back here and continues on the normal route.
bool CVyMainFrm::TryAfter(wxEvent& event) {
  if (m_appHandler && (event.GetEventType() == wxEVT_MENU || event.GetEventType() == wxEVT_UPDATE_UI) &&
      m_appHandler->ProcessEventLocally(event))
    return true;
  return wxMDIParentFrame::TryAfter(event);
}

// With product P, edition E, unit U, database D and an active document C the title reads
// "P(E)：U(D) - C"; with no database open the second parentheses stay empty. The title is set only
// when it differs, so repeated calls cost little.
void CVyMainFrm::UpdateFrameTitle() {
  CVyApp* app = GetApp();
  if (!app) return;
  CVySession& s = app->m_session;
  std::string title = vy::Format("%s(%s)：", app->m_sProductTitle.c_str(), app->m_sEdition.c_str()) +
                      s.GetUnitName() + "(" + (s.m_db.IsOpen() ? s.m_db.GetDatabaseName() : std::string()) + ")";
  wxString text = vy::ToWx(title);
  if (wxMDIChildFrame* child = GetActiveChild()) text += " - " + child->GetTitle();
  if (GetTitle() != text) SetTitle(text);
  wxStatusBar* status = GetStatusBar();
  if (!status) return;
  status->SetStatusText(vy::ToWx("操作：" + s.GetOperatorNo() + "," + s.GetOperatorName()), 1);
  // Operator 101 only administers, so every business entry is greyed for
  // it: a new office is told once whom to sign in as.
  const std::string signIn = s.IsSignedIn() ? s.m_db.GetDatabaseName() + "/" + s.GetOperatorNo() : std::string();
  // The key joins database and operator, such as "D/101", so the hint is decided once per sign-in
  // and later calls leave field 0 alone. Signing out makes the key empty, and the next sign-in as
  // 101 shows the hint again.
  if (signIn == m_sHintedSignIn) return;
  m_sHintedSignIn = signIn;
  const wxString hint = vy::ToWx(kAdministratorHint);
  // For other operators field 0 is cleared only if it still holds the hint, so a menu's help text
  // there is not wiped.
  if (s.IsSignedIn() && s.GetOperatorNo() == "101")
    status->SetStatusText(hint, 0);
  else if (status->GetStatusText(0) == hint)
    status->SetStatusText(wxString(), 0);
}

void CVyMainFrm::LoadBackground() {
  const std::string path = MainFramePicturePath(GetExePath());
  // A missing picture is not an error: the frame simply keeps its plain document area. The path is
  // converted for the wx file test only; SetPicture takes it in its GBK form.
  if (path.empty() || !wxFileExists(NativeWx(path))) return;
  m_pClient->SetPicture(path);
  UpdateDocumentArea();
}

// Choosing the background file itself counts as success without copying, since it would be copied
// onto itself. The comparison ignores case by raising both paths to upper case. An empty target
// path also ends here with true.
bool CVyMainFrm::ChangeBackgroundTo(const std::string& chosen) {
  const std::string target = MainFramePicturePath(GetExePath());
  if (target.empty() || vy::GbkUpper(chosen) == vy::GbkUpper(target)) return true;
  if (!wxCopyFile(NativeWx(chosen), NativeWx(target), true)) {
    vy::ui::Stop("拷贝文件失败！");
    return false;
  }
  m_pClient->SetPicture(target);
  UpdateDocumentArea();
  m_pClient->Refresh();
  return true;
}

void CVyMainFrm::UpdateDocumentArea() {
  if (!m_dock) return;
  // The picture stands in for the document area while it holds no window.
  const bool picture = m_pClient && m_pClient->HasPicture() && GetClientWindow() &&
                       GetClientWindow()->GetChildren().IsEmpty();
  // This runs at every idle time, so an unchanged state returns before the costly new layout.
  if (picture == m_bShowingPicture) return;
  m_bShowingPicture = picture;
  // The two panes always change in opposite directions, and Update applies both at once. When the
  // first document opens, the client area has a child, so "picture" is hidden and "centre" shown.
  m_dock->GetPane("picture").Show(picture);
  m_dock->GetPane("centre").Show(!picture);
  m_dock->Update();
}

// The flag is set before the work, so the state is stored at most once, also when closing follows
// an explicit call. Nothing is stored without a template box.
void CVyMainFrm::SaveState() {
  CVyApp* app = GetApp();
  if (m_bStateSaved || !app || !m_pTemplateBox) return;
  m_bStateSaved = true;
  // The size stored is the one remembered for the side where the box is docked now.
  const int dock = m_pTemplateBox->GetDockBarId();
  const VyBarSize size = m_pTemplateBox->m_sizes.StoredSize(dock);
  app->SaveMainFrameState(size.cx, size.cy, dock, m_pTemplateBox->GetSelectedIndex(),
                          m_pTemplateBox->GetTabCount());
}

void CVyMainFrm::HandleClose(wxCloseEvent& e) {
  // Deleting the frame under an open dialog, a popup menu (a log-out may
  // close the window while one is open) or a running step would free what
  // they still use: the program ends the way a signal ends it, which closes
  // the frame again once they are over.
  if (e.CanVeto() && (vy::IsModalDialogOpen() || vy::IsPopupMenuOpen() || vy::IsLongStepRunning())) {
    e.Veto();
    vy::RequestProgramEnd();
    return;
  }
  // Saving has to come first: Skip passes the event to the default handling, which destroys the
  // frame. A close that cannot be vetoed comes straight here, even with a dialog open.
  SaveState();
  e.Skip();
}

void CVyMainFrm::HandleIdle(wxIdleEvent& e) {
  e.Skip();
  UpdateDocumentArea();
  if (wxStatusBar* status = GetStatusBar()) {
    // For lock keys wxGetKeyState tells whether the lock is on, not whether the key is held. The
    // fields are written only when their text changes, which avoids repainting them at each idle
    // time.
    const wxString caps = wxGetKeyState(WXK_CAPITAL) ? W("大写") : wxString();
    const wxString num = wxGetKeyState(WXK_NUMLOCK) ? W("数字") : wxString();
    if (status->GetStatusText(2) != caps) status->SetStatusText(caps, 2);
    if (status->GetStatusText(3) != num) status->SetStatusText(num, 3);
  }
}

void CVyMainFrm::HandleContextMenu(wxContextMenuEvent& e) {
  wxPoint pt = e.GetPosition();
  // A menu asked for from the keyboard carries no position, so the mouse position is used instead.
  if (pt == wxDefaultPosition) pt = wxGetMousePosition();
  // Requests outside the client area are left to other handlers.
  if (!wxRect(GetClientSize()).Contains(ScreenToClient(pt))) {
    e.Skip();
    return;
  }
  wxMenu menu;
  menu.Append(M(ID_SIGN_IN), W("操作环境注册...\tAlt+1"));
  menu.AppendSeparator();
  menu.AppendCheckItem(M(ID_VIEW_TOOLBAR), W("工具栏(&T)"));
  menu.AppendCheckItem(M(ID_VIEW_STATUS_BAR), W("状态栏(&S)"));
  menu.AppendCheckItem(M(ID_TEMPLATE_BOX), W("模板框(&G)\tAlt+2"));
  menu.AppendCheckItem(M(ID_OUT_BOX), W("信息框(&I)\tAlt+3"));
  menu.AppendSeparator();
  menu.Append(M(ID_HELP), W("帮助(&H)\tF1"));
  menu.Append(M(ID_CALCULATOR), W("计算器(D)...\tF12"));
  menu.AppendSeparator();
  menu.Append(M(ID_FRAME_BACKGROUND), W("改变框架背景图案..."));
  // PopupMenu returns only after the menu has closed, so a local menu lives long enough. The items
  // share their ids with the menu bar, so the same handlers run them and set their check marks.
  PopupMenu(&menu, ScreenToClient(pt));
}

void CVyMainFrm::HandleToggleBar(wxCommandEvent& e) {
  switch (vyid::FromMenuId(e.GetId())) {
    case ID_VIEW_TOOLBAR:
      if (wxToolBar* t = GetToolBar()) {
        t->Show(!t->IsShown());
        // The tool bar and status bar are placed by the frame, not by the dock manager. The size
        // event makes the frame lay out again, which fills or frees their space.
        SendSizeEvent();
      }
      break;
    case ID_VIEW_STATUS_BAR:
      if (wxStatusBar* s = GetStatusBar()) {
        s->Show(!s->IsShown());
        SendSizeEvent();
      }
      break;
    case ID_TEMPLATE_BOX:
      m_pTemplateBox->ShowBar(!m_pTemplateBox->IsBarShown());
      break;
    case ID_OUT_BOX:
      m_pOutBox->ShowBar(!m_pOutBox->IsBarShown());
      break;
    default:
      break;
  }
}

// The check marks are read from the windows themselves, so they stay right when a bar is hidden by
// some other way than these commands.
void CVyMainFrm::HandleUpdateToggleBar(wxUpdateUIEvent& e) {
  switch (vyid::FromMenuId(e.GetId())) {
    case ID_VIEW_TOOLBAR: e.Check(GetToolBar() && GetToolBar()->IsShown()); break;
    case ID_VIEW_STATUS_BAR: e.Check(GetStatusBar() && GetStatusBar()->IsShown()); break;
    case ID_TEMPLATE_BOX: e.Check(m_pTemplateBox && m_pTemplateBox->IsBarShown()); break;
    case ID_OUT_BOX: e.Check(m_pOutBox && m_pOutBox->IsBarShown()); break;
    default: break;
  }
}

void CVyMainFrm::HandleBackground(wxCommandEvent&) {
  const std::string target = MainFramePicturePath(GetExePath());
  if (target.empty()) return;
  const wxString native = NativeWx(target);
  wxFileDialog dlg(this, W("选择框架背景图案"), wxPathOnly(native), wxFileNameFromPath(native),
                   W("位图文件(*.bmp)|*.bmp"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dlg.ShowModal() != wxID_OK) return;
  // The dialog returns a wx path, while ChangeBackgroundTo compares and converts GBK paths.
  ChangeBackgroundTo(FromNativeWx(dlg.GetPath()));
}

// The handler does not skip, so the help commands end here and are not offered to the
// application's handler.
void CVyMainFrm::HandleHelp(wxCommandEvent&) {
  // No help file comes with the program.
}

// Sends the command again as ID_FILE_OPEN, so it takes the full route of the menu item, including
// TryAfter.
void CVyMainFrm::HandleOpenCommand(wxCommandEvent&) {
  wxCommandEvent open(wxEVT_MENU, M(ID_FILE_OPEN));
  open.SetEventObject(this);
  ProcessWindowEvent(open);
}

void CVyMainFrm::HandleNextPane(wxCommandEvent& e) {
  if (vyid::FromMenuId(e.GetId()) == ID_NEXT_PANE)
    ActivateNext();
  else
    ActivatePrevious();
}

// The tool bar's copy and paste are the focused window's: the first window
// from it outwards inside this frame that has the command decides. The
// active document window has been asked before (the MDI frame sends it
// these first).
wxWindow* CVyMainFrm::ClipboardCommandWindow(int menuId, bool* enabled) {
  *enabled = false;
  // The chain runs from the focused window outwards, so the innermost window is asked first.
  std::vector<wxWindow*> chain;
  wxWindow* w = wxWindow::FindFocus();
  for (; w && w != this; w = w->GetParent()) {
    // A dialog's windows are its own, not the frame's.
    if (dynamic_cast<wxDialog*>(w)) return nullptr;
    chain.push_back(w);
  }
  // The loop ends at null when nothing has the focus or the focus lies outside this frame; then no
  // window is offered the command.
  if (w != this) return nullptr;
  for (wxWindow* c : chain) {
    // A window without a handler for the query is passed over. One that handles it but sets no
    // enabled state counts as enabled. The query must stay local: it names the tool bar as its
    // source, so if it climbed to the frame, HandleUpdateClipboardTool would accept it and ask
    // again without end.
    wxUpdateUIEvent ask(menuId);
    ask.SetEventObject(GetToolBar());
    if (!c->ProcessWindowEventLocally(ask)) continue;
    *enabled = !ask.GetSetEnabled() || ask.GetEnabled();
    return c;
  }
  return nullptr;
}

void CVyMainFrm::HandleUpdateClipboardTool(wxUpdateUIEvent& e) {
  // Queries from elsewhere, such as a menu, are skipped so that they can still reach the
  // application's handler.
  if (!GetToolBar() || e.GetEventObject() != GetToolBar()) {
    e.Skip();
    return;
  }
  bool enabled = false;
  ClipboardCommandWindow(e.GetId(), &enabled);
  // With no window to take the command, enabled stays false and the button is greyed.
  e.Enable(enabled);
}

void CVyMainFrm::HandleClipboardTool(wxCommandEvent& e) {
  if (!GetToolBar() || e.GetEventObject() != GetToolBar()) {
    e.Skip();
    return;
  }
  // Asked again: the button's state is only as fresh as the last idle time.
  bool enabled = false;
  wxWindow* target = ClipboardCommandWindow(e.GetId(), &enabled);
  if (!target || !enabled) return;
  // The command is sent under the same id with the target as its source, and processed locally so
  // that it does not climb back to the frame.
  wxCommandEvent run(wxEVT_MENU, e.GetId());
  run.SetEventObject(target);
  target->ProcessWindowEventLocally(run);
}
