// The report child frame: its menu, toolbar, report bar with the three
// boxes, status bar and accelerators, and the document commands it
// handles. The two bars dock on any side of the frame.
#include <wx/accel.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <functional>
#include <set>

#include "controls/wx/VyBar.h"
#include "controls/wx/VyIcons.h"
#include "forms/wx/VyDoc.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "report/window/wx/VybbCommands.h"
#include "report/window/wx/VybbIds.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "res/ShellIds.h"
#include "shell/VyApp.h"

using namespace rptid;

namespace {

// M turns a command number into the id given to wx, and C turns an event's id back. Menus, tools
// and accelerators are built with M, so a handler must pass GetId() through C before comparing it
// with an ID_ constant.
constexpr int M(int command) { return vyid::ToMenuId(command); }
int C(int id) { return vyid::FromMenuId(id); }
wxString W(const char* gbk) { return vy::ToWx(gbk); }

// A button picture of the program's set, at the screen's scale.
wxBitmapBundle P(const char* name) { return VyIconBundle(name); }

// The commands the frame handles itself (the view's and the format
// commands are routed before these).
const std::set<int>& HandledHere() {
  // OnCommand and OnUpdate both consult this set. A new case in OnCommand's switch is reached only
  // if its id is listed here as well; without that the event is skipped and OnUpdate greys the
  // item.
  static const std::set<int> ids = {ID_FILE_CLOSE,       ID_FILE_SAVE,       ID_FILE_SAVE_AS,  ID_SAVE_AS_TEXT,
                                    ID_SAVE_FORMAT_FILE, ID_SAVE_FORMAT_DB,  ID_VIEW_TOOLBAR,  ID_VIEW_REPORT_BAR,
                                    ID_VIEW_STATUS_BAR,  ID_WINDOW_NEW,      ID_WINDOW_CASCADE, ID_WINDOW_TILE,
                                    ID_WINDOW_ARRANGE,   ID_HELP,            shellid::ID_CONTEXT_HELP, ID_APP_ABOUT,
                                    ID_NEXT_PANE,        ID_PREV_PANE,       ID_EDIT_COPY,     ID_EDIT_CUT,
                                    ID_EDIT_PASTE,       ID_EDIT_UNDO,       ID_EDIT_REDO};
  return ids;
}

// Handled by the main frame (forwarded).
const std::set<int>& HandledByMain() {
  // OnCommand skips these ids because they are not in HandledHere, and TryAfter then passes them
  // to the MDI parent. OnUpdate looks here too, so that the parent decides whether they are
  // enabled.
  static const std::set<int> ids = {shellid::ID_FILE_NEW, shellid::ID_FILE_OPEN, shellid::ID_APP_EXIT,
                                    ID_CALCULATOR,        ID_TEMPLATE_BOX,       ID_OUT_BOX,
                                    shellid::ID_HELP_FINDER, ID_FILE_PRINT_SETUP};
  return ids;
}

// A horizontal bar docked at the left or right turns vertical.
bool IsSideDock(const wxAuiPaneInfo& p) {
  // A floating bar is not docked, so it counts as lying. FollowDockSides therefore turns a bar
  // that stood at the left back to horizontal once it is torn off.
  return p.IsOk() && p.IsDocked() && (p.dock_direction == wxAUI_DOCK_LEFT || p.dock_direction == wxAUI_DOCK_RIGHT);
}

// The builders below return a bare menu; BuildMenu appends it to the menu bar, which then owns it.
wxMenu* FileMenu() {
  auto* m = new wxMenu;
  m->Append(M(shellid::ID_FILE_NEW), W("新建(&N)\tCtrl+N"));
  m->Append(M(shellid::ID_FILE_OPEN), W("打开(&O)...\tCtrl+O"));
  m->Append(M(ID_FILE_CLOSE), W("关闭(&C)\tCtrl+F4"));
  m->AppendSeparator();
  m->Append(M(ID_FILE_SAVE), W("保存(&S)\tCtrl+S"));
  m->Append(M(ID_FILE_SAVE_AS), W("另存为(&A)..."));
  m->Append(M(ID_SAVE_AS_TEXT), W("保存成文本文档 ..."));
  m->AppendSeparator();
  m->Append(M(ID_FILE_PRINT), W("打印(&P)...\tCtrl+P"));
  m->Append(M(ID_FILE_PRINT_PREVIEW), W("打印预览(&V)"));
  m->Append(M(ID_FILE_PRINT_SETUP), W("打印设置(&R)..."));
  m->Append(M(ID_FILE_PAGE_SETUP), W("打印页面设置(&L)..."));
  m->AppendSeparator();
  m->Append(M(shellid::ID_APP_EXIT), W("退出(&X)\tAlt+F4"));
  return m;
}

// The check items start without a mark. The marks are set through update events, so nothing here
// has to know the state of the document.
wxMenu* EditMenu() {
  auto* m = new wxMenu;
  m->Append(M(ID_EDIT_UNDO), W("撤消(&U)\tCtrl+Z"));
  m->Append(M(ID_EDIT_REDO), W("恢复撤消(&R)\tCtrl+Y"));
  m->AppendSeparator();
  m->Append(M(ID_EDIT_CUT), W("剪切(&T)\tCtrl+X"));
  m->Append(M(ID_EDIT_COPY), W("复制(&C)\tCtrl+C"));
  m->Append(M(ID_EDIT_PASTE), W("粘贴(&P)\tCtrl+V"));
  m->AppendSeparator();
  m->AppendCheckItem(M(ID_EDIT_MOTHER), W("母表正文编辑状态\tF2"));
  m->AppendCheckItem(M(ID_EDIT_SUB), W("子表正文编辑状态\tF3"));
  m->AppendCheckItem(M(ID_EDIT_FETCH), W("取数公式编辑状态\tF4"));
  m->AppendCheckItem(M(ID_EDIT_AUDIT), W("审核公式编辑状态"));
  m->AppendSeparator();
  m->AppendCheckItem(M(ID_ROW_PRINT), W("逐行打印状态(&H)"));
  m->AppendCheckItem(M(ID_COL_PRINT), W("逐栏打印状态(&L)"));
  m->AppendSeparator();
  // These two act as a pair: OnUpdate ticks one or the other from the document's m_bInDb, and
  // neither while the frame has no document.
  m->AppendCheckItem(M(ID_SAVE_FORMAT_DB), W("表保存格式：数据库"));
  m->AppendCheckItem(M(ID_SAVE_FORMAT_FILE), W("表保存格式：文件"));
  return m;
}

// None of these ids is in HandledHere. They work only if one of the three routers tried first in
// OnCommand and OnUpdate takes them; otherwise the item is greyed.
wxMenu* FormatMenu() {
  auto* m = new wxMenu;
  m->Append(M(ID_FORMAT_FONT), W("字体 ..."));
  m->Append(M(ID_FORMAT_LINES), W("表线、背景色 ..."));
  m->Append(M(ID_FORMAT_LAYOUT), W("单元格版面 ..."));
  m->Append(M(ID_FORMAT_NUMBER), W("单元格数值格式..."));
  m->AppendSeparator();
  m->Append(M(ID_INSERT_ROWS), W("增加行、栏 ..."));
  m->Append(M(ID_DELETE_ROWS), W("删除行、栏 ..."));
  m->Append(M(ID_ROW_COL_SIZE), W("设置行高、栏宽 ..."));
  return m;
}

// The calculator belongs to the set forwarded to the main frame; the other entries rely on the
// routers that OnCommand tries before its own switch.
wxMenu* FillMenu() {
  auto* m = new wxMenu;
  m->Append(M(ID_REPORT_CALC), W("报表计算(&R)...\tF5"));
  m->Append(M(ID_REPORT_AUDIT), W("报表审核(&S)...\tF7"));
  m->Append(M(ID_REPORT_SUM), W("报表汇总(&H)...\tF8"));
  m->AppendSeparator();
  m->Append(M(ID_REPORT_VARS), W("变量表..."));
  m->Append(M(ID_REPORT_PASSWORD), W("报表加密..."));
  m->AppendSeparator();
  m->Append(M(ID_CALCULATOR), W("计算器(D)...\tF12"));
  return m;
}

// The marks follow whether the bar's window is shown, so they stay right however the bar was
// hidden.
wxMenu* ViewMenu() {
  auto* m = new wxMenu;
  m->AppendCheckItem(M(ID_VIEW_TOOLBAR), W("工具栏(&T)"));
  m->AppendCheckItem(M(ID_VIEW_REPORT_BAR), W("对话栏(&D)"));
  m->AppendCheckItem(M(ID_VIEW_STATUS_BAR), W("状态栏(&S)"));
  return m;
}

wxMenu* WindowMenu() {
  auto* m = new wxMenu;
  m->Append(M(ID_WINDOW_NEW), W("新建窗口(&N)"));
  m->Append(M(ID_WINDOW_CASCADE), W("层叠(&C)"));
  m->Append(M(ID_WINDOW_TILE), W("平铺(&T)"));
  m->Append(M(ID_WINDOW_ARRANGE), W("排列图标(&A)"));
  return m;
}

wxMenu* HelpMenu() {
  auto* m = new wxMenu;
  m->Append(M(shellid::ID_HELP_FINDER), W("帮助主题(&H)"));
  m->AppendSeparator();
  m->Append(M(ID_APP_ABOUT), W("关于报表软件(&A)..."));
  return m;
}

}  // namespace

// --- Report bar -----------------------------------------------------------------------

CVyReportBar::CVyReportBar(wxWindow* parent)
    : wxToolBar(parent, M(ID_VIEW_REPORT_BAR), wxDefaultPosition, wxDefaultSize, wxTB_FLAT | wxTB_HORIZONTAL) {}

// Second step after the constructor: fills the bar from left to right in the order of the calls
// and realizes it last. A false result makes OnCreate of the frame fail.
bool CVyReportBar::Build() {
  SetToolBitmapSize(wxSize(16, 16));
  VyLogFont lf;
  lf.height = 12;
  m_font = ReportFont(lf);
  // A control on a toolbar must be a child of that toolbar, hence this as the parent. The boxes
  // keep their plain IDC_ ids, without M.
  auto box = [this](int id, int width, long style, const char* tip) {
    // With wxTE_PROCESS_ENTER the box reports the Enter key as an event of its own, so a typed
    // value can be applied.
    auto* c = new wxComboBox(this, id, wxString(), wxDefaultPosition, wxSize(width, -1), 0, nullptr,
                             style | wxTE_PROCESS_ENTER);
    c->SetToolTip(W(tip));
    // If the font could not be made, the box keeps the toolkit's default font.
    if (m_font.IsOk()) c->SetFont(m_font);
    AddControl(c);
    return c;
  };
  // Font names are sorted by the control. The size box has no wxCB_SORT, since sorting as text
  // would put 10 before 9.
  m_pFontName = box(IDC_FONT_NAME, 110, wxCB_DROPDOWN | wxCB_SORT, "设置字体");
  AddSeparator();
  m_pFontSize = box(IDC_FONT_SIZE, 47, wxCB_DROPDOWN, "设置字体大小");
  AddSeparator();
  struct Item {
    int id;
    const char* picture;
    const char* tip;
    bool check;
  };
  // An id of 0 stands for a separator. The flag marks the buttons that can stay pressed to show a
  // state; the three line commands carry out one action and have no state to show.
  const Item items[] = {
      {ID_BOLD, "bold", "字体加粗", true},
      {ID_ITALIC, "italic", "斜体字", true},
      {ID_UNDERLINE, "underline", "加下划线", true},
      {0, nullptr, nullptr, false},
      {ID_ALIGN_LEFT, "align-left", "居左", true},
      {ID_ALIGN_CENTER, "align-center", "居中", true},
      {ID_ALIGN_RIGHT, "align-right", "居右", true},
      {ID_ALIGN_SPREAD, "align-spread", "分散居中", true},
      {0, nullptr, nullptr, false},
      {ID_SPAN_LEFT, "span-left", "跨栏居左", true},
      {ID_SPAN_CENTER, "span-center", "跨栏居中", true},
      {ID_SPAN_RIGHT, "span-right", "跨栏居右", true},
      {ID_SPAN_SPREAD, "span-spread", "跨栏分散居中", true},
      {0, nullptr, nullptr, false},
      {ID_ROWS_TOP, "rows-top", "跨行靠上", true},
      {ID_VCENTER, "vcenter", "垂直居中", true},
      {ID_ROWS_BOTTOM, "rows-bottom", "跨行靠下", true},
      {ID_ROWS_CENTER, "rows-center", "跨行居中", true},
      {0, nullptr, nullptr, false},
      {ID_FRAME_THICK_GRID_THIN, "lines-thick-thin", "框粗网细", false},
      {ID_FRAME_THICK_NO_GRID, "lines-thick-none", "框粗网无", false},
      {ID_ALL_THIN, "lines-thin-thin", "框网皆细", false},
      {0, nullptr, nullptr, false},
  };
  for (const Item& it : items) {
    if (!it.id) {
      AddSeparator();
      continue;
    }
    // The same text serves as label and as tooltip. The label is not drawn, as the bar lacks the
    // wxTB_TEXT style.
    AddTool(M(it.id), W(it.tip), P(it.picture), W(it.tip), it.check ? wxITEM_CHECK : wxITEM_NORMAL);
  }
  // Added after the loop because the order of adding is the order on the bar. The zoom is
  // read-only: it is picked from the list and cannot be typed.
  m_pZoom = box(IDC_ZOOM, 55, wxCB_READONLY, "显示百分比");
  // Realize comes after the last control, because tools added later would not be laid out until it
  // is called again.
  return m_pFontName && m_pFontSize && m_pZoom && Realize();
}

// --- Frame ------------------------------------------------------------------------------

CVybbChildFrm::CVybbChildFrm(wxMDIParentFrame* parent) : CVyChildFrm(parent, wxID_ANY, wxString()) {
  m_nResourceId = CBbDataType::kResourceId;
  // Menu items, tools and accelerator keys all arrive as command events, so one handler serves the
  // three of them.
  Bind(wxEVT_MENU, &CVybbChildFrm::OnCommand, this);
  Bind(wxEVT_TOOL, &CVybbChildFrm::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &CVybbChildFrm::OnUpdate, this);
  Bind(wxEVT_IDLE, &CVybbChildFrm::OnIdleStatus, this);
  // The application's exit closes the report as its own close box does.
  if (parent) parent->Bind(wxEVT_CLOSE_WINDOW, &CVybbChildFrm::HandleMainClose, this);
}

// The parent holds a binding to this frame, so it is removed before the frame goes; the main frame
// outlives a report that is closed by itself.
CVybbChildFrm::~CVybbChildFrm() {
  if (wxMDIParentFrame* parent = GetMDIParent()) parent->Unbind(wxEVT_CLOSE_WINDOW, &CVybbChildFrm::HandleMainClose, this);
  delete m_pDock;  // before the bars it manages go
}

// Runs when the main frame is asked to close. If this report refuses and the event may be vetoed,
// the exit is called off and no further handler sees the event. If it may not be vetoed, Close is
// forced and the event goes on. A frame already being deleted just lets it pass.
void CVybbChildFrm::HandleMainClose(wxCloseEvent& e) {
  if (!IsBeingDeleted() && !Close(!e.CanVeto()) && e.CanVeto()) {
    e.Veto();
    return;
  }
  e.Skip();
}

// The order matters: the bars must exist before they become panes, and the menu, bars and keys
// before their commands are collected. The document's panes come later, in OnCreateClient, which
// needs the dock made here.
bool CVybbChildFrm::OnCreate() {
  if (!CreateStatusBar() || !CreateToolBar() || !CreateReportBar()) return false;
  // The bars dock as the main window's bars do; the status bar stays at
  // the bottom.
  m_pDock = new CVyDockBar(this, nullptr);
  // A floated bar is moved by its frame's title bar:
  // without a title the frame has none, and the bar stays where it fell.
  auto bar = [](const char* name, const char* title, int row) {
    // ToolbarPane resets the pane's flags to its own defaults, so the flags wanted here have to
    // follow it. The gripper is the handle for dragging, and DestroyOnClose(false) keeps the
    // window alive while its pane is hidden.
    return wxAuiPaneInfo().Name(name).Caption(vy::ToWx(title)).ToolbarPane().Top().Row(row).Gripper(true)
        .PaneBorder(false).CloseButton(false).Dockable(true).Floatable(true).Movable(true).Resizable(false)
        .DestroyOnClose(false);
  };
  // Each bar gets a row of its own at the top, 0 and 1, so they start one below the other.
  m_pDock->AddPane(m_pToolBar, bar("toolbar", "工具栏", 0).BestSize(m_pToolBar->GetBestSize()));
  m_pDock->AddPane(m_pReportBar, bar("reportbar", "对话栏", 1).BestSize(m_pReportBar->GetBestSize()));
  // The status bar spans the frame's width at its own height.
  const int statusHeight = m_pStatusBar->GetBestSize().y;
  // Minimum and best height are equal, so the bar keeps one height; the width of -1 leaves the
  // width to the docking manager. It can be neither dragged nor floated.
  m_pDock->AddPane(m_pStatusBar, wxAuiPaneInfo().Name("status").Bottom().Layer(10).CaptionVisible(false)
                                     .PaneBorder(false).CloseButton(false).Dockable(false).Floatable(false)
                                     .Movable(false).Resizable(true).DockFixed(true)
                                     .MinSize(wxSize(-1, statusHeight)).BestSize(wxSize(-1, statusHeight)));
  m_pDock->Update();
  BuildMenu();
  // Some commands have two keys, such as Ctrl+C and Ctrl+Insert for copying, and some have a key
  // but no menu text for it, such as F6 for the next pane.
  const wxAcceleratorEntry keys[] = {
      {wxACCEL_ALT, '2', M(ID_TEMPLATE_BOX)},        {wxACCEL_ALT, '3', M(ID_OUT_BOX)},
      {wxACCEL_CTRL, 'C', M(ID_EDIT_COPY)},          {wxACCEL_CTRL, 'N', M(shellid::ID_FILE_NEW)},
      {wxACCEL_CTRL, 'O', M(shellid::ID_FILE_OPEN)}, {wxACCEL_CTRL, 'P', M(ID_FILE_PRINT)},
      {wxACCEL_CTRL, 'S', M(ID_FILE_SAVE)},          {wxACCEL_CTRL, 'V', M(ID_EDIT_PASTE)},
      {wxACCEL_ALT, WXK_BACK, M(ID_EDIT_UNDO)},      {wxACCEL_SHIFT, WXK_DELETE, M(ID_EDIT_CUT)},
      {wxACCEL_NORMAL, WXK_F1, M(ID_HELP)},          {wxACCEL_SHIFT, WXK_F1, M(shellid::ID_CONTEXT_HELP)},
      {wxACCEL_NORMAL, WXK_F12, M(ID_CALCULATOR)},   {wxACCEL_NORMAL, WXK_F2, M(ID_EDIT_MOTHER)},
      {wxACCEL_NORMAL, WXK_F3, M(ID_EDIT_SUB)},      {wxACCEL_NORMAL, WXK_F4, M(ID_EDIT_FETCH)},
      {wxACCEL_CTRL, WXK_F4, M(ID_FILE_CLOSE)},      {wxACCEL_ALT, WXK_F4, M(shellid::ID_APP_EXIT)},
      {wxACCEL_NORMAL, WXK_F5, M(ID_REPORT_CALC)},   {wxACCEL_NORMAL, WXK_F6, M(ID_NEXT_PANE)},
      {wxACCEL_SHIFT, WXK_F6, M(ID_PREV_PANE)},      {wxACCEL_NORMAL, WXK_F7, M(ID_REPORT_AUDIT)},
      {wxACCEL_NORMAL, WXK_F8, M(ID_REPORT_SUM)},    {wxACCEL_CTRL, WXK_INSERT, M(ID_EDIT_COPY)},
      {wxACCEL_SHIFT, WXK_INSERT, M(ID_EDIT_PASTE)}, {wxACCEL_CTRL, 'X', M(ID_EDIT_CUT)},
      {wxACCEL_CTRL, 'Y', M(ID_EDIT_REDO)},          {wxACCEL_CTRL, 'Z', M(ID_EDIT_UNDO)},
  };
  // The table copies the entries, so the local array may go out of scope; it is read once more
  // below.
  SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));
  // The commands of the menu, the bars and the keys.
  std::function<void(wxMenu*)> collect = [&](wxMenu* menu) {
    // Goes down into submenus. The item that opens a submenu is not a command and is left out, as
    // are separators.
    for (wxMenuItem* item : menu->GetMenuItems()) {
      if (item->GetSubMenu()) collect(item->GetSubMenu());
      else if (!item->IsSeparator()) m_commands.insert(C(item->GetId()));
    }
  };
  // Reads the finished menu bar, so BuildMenu must have run. OnUpdate greys only ids found in
  // m_commands, which makes this collection decide what the frame may disable.
  for (size_t i = 0; i < GetMenuBar()->GetMenuCount(); ++i) collect(GetMenuBar()->GetMenu(i));
  // IsButton leaves out the separators and the font, size and zoom boxes. Their ids stay unknown
  // to OnUpdate, which therefore does not grey the boxes.
  for (wxToolBar* bar : {m_pToolBar, static_cast<wxToolBar*>(m_pReportBar)})
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
      if (const wxToolBarToolBase* tool = bar->GetToolByPos(int(i)); tool && tool->IsButton())
        m_commands.insert(C(tool->GetId()));
  // Adds the commands that are reached by key alone, such as ID_NEXT_PANE and ID_PREV_PANE.
  for (const wxAcceleratorEntry& k : keys) m_commands.insert(C(k.GetCommand()));
  return true;
}

bool CVybbChildFrm::CreateStatusBar() {
  // An MDI child under GTK has no frame status bar: the bar is a child.
  m_pStatusBar = new wxStatusBar(this, M(shellid::AFX_IDW_STATUS_BAR), wxSTB_DEFAULT_STYLE);
  // The number of fields must be set before the widths and styles, which are given for the same
  // count.
  m_pStatusBar->SetFieldsCount(kStatusPanes);
  // The lock panes are sized by the wider of their two texts plus 16 pixels, so they fit whatever
  // font the bar uses.
  const int lock = std::max(m_pStatusBar->GetTextExtent(W("大写")).x, m_pStatusBar->GetTextExtent(W("数字")).x) + 16;
  // The -1 gives the message pane all the width left over. For a text 30 wide, lock is 46 and the
  // two panes before the lock panes are 46 * 5 / 2 = 115 wide.
  const int widths[kStatusPanes] = {-1, lock * 5 / 2, lock * 5 / 2, lock, lock};
  const int styles[kStatusPanes] = {wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL, wxSB_SUNKEN, wxSB_SUNKEN};
  m_pStatusBar->SetStatusWidths(kStatusPanes, widths);
  m_pStatusBar->SetStatusStyles(kStatusPanes, styles);
  return true;
}

// Works from a table as the report bar does, with 0 as the separator mark, and reports whether the
// finished bar could be realized.
bool CVybbChildFrm::CreateToolBar() {
  m_pToolBar = new wxToolBar(this, M(shellid::AFX_IDW_TOOLBAR), wxDefaultPosition, wxDefaultSize,
                             wxTB_FLAT | wxTB_HORIZONTAL);
  m_pToolBar->SetToolBitmapSize(wxSize(16, 16));
  struct Button {
    int id;
    wxBitmapBundle image;
    const char* tip;
  };
  const Button buttons[] = {
      {shellid::ID_FILE_NEW, P("new"), "新建"},
      {shellid::ID_FILE_OPEN, P("open"), "打开"},
      {ID_FILE_SAVE, P("save"), "保存"},
      {0, {}, nullptr},
      {ID_EDIT_MOTHER, P("edit-mother"), "母表状态"},
      {ID_EDIT_SUB, P("edit-sub"), "子表状态"},
      {ID_EDIT_FETCH, P("edit-fetch"), "取数公式状态"},
      {ID_EDIT_AUDIT, P("edit-audit"), "审核公式状态"},
      {0, {}, nullptr},
      {ID_ROW_PRINT, P("print-rows"), "逐行打印"},
      {ID_COL_PRINT, P("print-cols"), "逐栏打印"},
      {0, {}, nullptr},
      {ID_FILE_PRINT_PREVIEW, P("preview"), "打印预览"},
      {ID_FILE_PRINT, P("print"), "打印"},
      {0, {}, nullptr},
      {ID_REPORT_CALC, P("report-calc"), "报表计算"},
      {ID_REPORT_AUDIT, P("report-audit"), "报表审核"},
      {ID_REPORT_SUM, P("report-sum"), "报表汇总"},
      {ID_CALCULATOR, P("calculator"), "计算器"},
      {0, {}, nullptr},
      {ID_EDIT_CUT, P("cut"), "剪切"},
      {ID_EDIT_COPY, P("copy"), "复制"},
      {ID_EDIT_PASTE, P("paste"), "粘贴"},
      {0, {}, nullptr},
      {ID_EDIT_UNDO, P("undo"), "撤消"},
      {ID_EDIT_REDO, P("redo"), "恢复撤消"},
      {0, {}, nullptr},
      {ID_APP_ABOUT, P("about"), "关于报表软件"},
      {shellid::ID_CONTEXT_HELP, P("help"), "帮助"},
      {0, {}, nullptr},
      {ID_FRAME_THICK, P("frame-thick"), "框粗"},
      {ID_FRAME_THIN, P("frame-thin"), "框细"},
      {0, {}, nullptr},
      {ID_GRID_THICK, P("grid-thick"), "网粗"},
      {ID_GRID_THIN, P("grid-thin"), "网细"},
      {ID_GRID_NONE, P("grid-none"), "去掉网格线"},
      {ID_FRAME_NONE, P("frame-none"), "去掉边框线"},
  };
  for (const Button& b : buttons) {
    if (!b.id) {
      m_pToolBar->AddSeparator();
      continue;
    }
    // The edit states and print orders show their check marks.
    const bool check = (b.id >= ID_EDIT_MOTHER && b.id <= ID_EDIT_FETCH) || b.id == ID_ROW_PRINT || b.id == ID_COL_PRINT;
    // The edit states are matched as a range of numbers, from ID_EDIT_MOTHER to ID_EDIT_FETCH.
    // Renumbering those ids, or placing another one between them, changes which buttons can show a
    // check mark.
    m_pToolBar->AddTool(M(b.id), W(b.tip), b.image, W(b.tip), check ? wxITEM_CHECK : wxITEM_NORMAL);
  }
  return m_pToolBar->Realize();
}

// The constructor makes an empty bar; it has no tools until Build has run.
bool CVybbChildFrm::CreateReportBar() {
  m_pReportBar = new CVyReportBar(this);
  return m_pReportBar->Build();
}

// The bar owns the menus and SetMenuBar hands the bar to the frame, so nothing is deleted here.
void CVybbChildFrm::BuildMenu() {
  auto* bar = new wxMenuBar;
  bar->Append(FileMenu(), W("文件(&F)"));
  bar->Append(EditMenu(), W("编辑(&E)"));
  bar->Append(FormatMenu(), W("格式(&F)"));
  bar->Append(FillMenu(), W("填制(R)"));
  bar->Append(ViewMenu(), W("查看(&V)"));
  bar->Append(WindowMenu(), W("窗口(&W)"));
  bar->Append(HelpMenu(), W("帮助(&H)"));
  SetMenuBar(bar);
}

// Must come after OnCreate, since m_pDock is used without a test. The splitter becomes the centre
// pane, which takes the space the docked bars leave. Until this call m_pSplitter is null and
// Pane() returns null.
CVybbSplitter* CVybbChildFrm::OnCreateClient(CVybbWxDoc* doc) {
  m_pSplitter = new CVybbSplitter(this, doc);
  m_pDock->AddPane(m_pSplitter, wxAuiPaneInfo().Name("centre").CenterPane().PaneBorder(false));
  m_pDock->Update();
  return m_pSplitter;
}

// Hides or shows through the docking manager, not by the window alone, so that the space is laid
// out again. A window the manager doesn't know yields a pane that is not IsOk and is left as it
// is.
void CVybbChildFrm::ShowBar(wxWindow* bar, bool show) {
  if (!bar || !m_pDock) return;
  wxAuiPaneInfo& p = m_pDock->GetPane(bar);
  if (!p.IsOk() || p.IsShown() == show) return;
  p.Show(show);
  m_pDock->Update();
}

// Called at idle time, so it must cost nothing while no bar has moved: a bar whose style already
// matches its side is passed over. m_bTurning keeps a nested call out while the layout is being
// changed.
void CVybbChildFrm::FollowDockSides() {
  if (!m_pDock || m_bTurning || IsBeingDeleted()) return;
  m_bTurning = true;
  bool changed = false;
  for (wxToolBar* bar : {m_pToolBar, static_cast<wxToolBar*>(m_pReportBar)}) {
    wxAuiPaneInfo& p = m_pDock->GetPane(bar);
    const bool vertical = IsSideDock(p);
    // A bar just dropped at the left has vertical true and no wxTB_VERTICAL flag, so it is turned;
    // at the next idle the two agree and the loop moves on.
    if (vertical == bar->HasFlag(wxTB_VERTICAL)) continue;
    // Both direction bits are cleared before one is set, so the other styles, such as the flat
    // look, are kept.
    long style = bar->GetWindowStyleFlag() & ~(wxTB_VERTICAL | wxTB_HORIZONTAL);
    bar->SetWindowStyleFlag(style | (vertical ? wxTB_VERTICAL : wxTB_HORIZONTAL));
    // The tools are laid out for the new direction only when the bar is realized again.
    bar->Realize();
    // The docking manager set the lying bar's size as its minimum.
    bar->SetMinSize(wxDefaultSize);
    // The cached best size still belongs to the old direction. Without this, the sizes set on the
    // pane below would have width and height of the former layout.
    bar->InvalidateBestSize();
    // p is a reference into the manager's own list, so the new sizes take effect at the Update
    // after the loop, one for both bars.
    p.BestSize(bar->GetBestSize()).MinSize(bar->GetBestSize());
    changed = true;
  }
  if (changed) m_pDock->Update();
  m_bTurning = false;
}

CVybbView* CVybbChildFrm::Pane() const { return m_pSplitter ? m_pSplitter->GetPane(0, 0) : nullptr; }

// Reached when the frame's own handlers have skipped an event. Only menu and update events with an
// id from HandledByMain go on to the main frame; the others return false and are left unhandled.
bool CVybbChildFrm::TryAfter(wxEvent& event) {
  if (CVyChildFrm::TryAfter(event)) return true;
  // The main frame's commands (new, open, exit, boxes, calculator, help).
  const wxEventType t = event.GetEventType();
  // The MDI parent offers menu events to its active child first, so a forwarded event can come
  // straight back. The flag stops that round trip from recurring without end.
  if (m_bForwarding || (t != wxEVT_MENU && t != wxEVT_UPDATE_UI)) return false;
  if (!HandledByMain().count(C(event.GetId()))) return false;
  wxWindow* main = GetMDIParent();
  if (!main) return false;
  m_bForwarding = true;
  const bool done = main->ProcessWindowEventLocally(event);
  m_bForwarding = false;
  return done;
}

void CVybbChildFrm::OnCommand(wxCommandEvent& e) {
  // The routers are asked in turn and the first to take the event ends it. An id that a router
  // claims therefore never reaches the switch below.
  if (CVybbView::HandleFormatCommand(this, e)) return;
  if (HandleRunCommand(*this, e)) return;
  const int id = C(e.GetId());
  if (OnSizePrintCommand(*this, id)) return;  // sizes, page setup, printing
  if (!HandledHere().count(id)) {
    // Skipping lets the event travel on to TryAfter, which forwards the main frame's commands.
    e.Skip();
    return;
  }
  // Accelerators fire greyed commands too.
  if ((id == ID_FILE_SAVE || id == ID_FILE_SAVE_AS || id == ID_SAVE_AS_TEXT) && !(m_pDoc && m_pDoc->CanSave())) return;
  auto toggle = [this](wxWindow* bar) {
    if (bar) ShowBar(bar, !bar->IsShown());
  };
  // Editing commands go to the pane with the focus, which matters when the window is split. If the
  // focus is in a box of the report bar or in a pane of another document, the top left pane is
  // used.
  CVybbView* pane = dynamic_cast<CVybbView*>(FindFocus());
  if (!pane || pane->GetDocument() != m_pDoc) pane = Pane();
  switch (id) {
    case ID_EDIT_COPY:
      if (pane) pane->OnEditCopy();
      break;
    case ID_EDIT_CUT:
      if (pane) pane->OnEditCut();
      break;
    case ID_EDIT_PASTE:
      if (pane) pane->OnEditPaste();
      break;
    case ID_EDIT_UNDO:
      if (pane) pane->OnEditUndo();
      break;
    case ID_EDIT_REDO:
      if (pane) pane->OnEditRedo();
      break;
    // Close raises the ordinary close event, so the handlers of that event can still refuse.
    case ID_FILE_CLOSE: Close(); break;
    // The guard ahead of the switch has returned already if there is no document, so this case and
    // the next two use m_pDoc without a test.
    case ID_FILE_SAVE: m_pDoc->DoFileSave(); break;
    case ID_FILE_SAVE_AS: m_pDoc->OnFileSaveAs(); break;
    case ID_SAVE_AS_TEXT: m_pDoc->OnSaveAsText(); break;
    case ID_SAVE_FORMAT_FILE:
      // False stands for the file and true for the database, the same sense as m_bInDb, from which
      // OnUpdate sets the marks.
      if (m_pDoc) m_pDoc->SetStorageMode(false);
      break;
    case ID_SAVE_FORMAT_DB:
      if (m_pDoc) m_pDoc->SetStorageMode(true);
      break;
    case ID_VIEW_TOOLBAR: toggle(m_pToolBar); break;
    case ID_VIEW_REPORT_BAR: toggle(m_pReportBar); break;
    case ID_VIEW_STATUS_BAR: toggle(m_pStatusBar); break;
    case ID_WINDOW_NEW:
      if (m_pDoc)
        if (auto* t = dynamic_cast<CVybbDocTemplate*>(m_pDoc->GetDocumentTemplate())) t->NewWindow(m_pDoc);
      break;
    case ID_APP_ABOUT: ShowAbout(); break;
    case ID_WINDOW_CASCADE:
      if (GetMDIParent()) GetMDIParent()->Cascade();
      break;
    case ID_WINDOW_TILE:
      if (GetMDIParent()) GetMDIParent()->Tile();
      break;
    case ID_WINDOW_ARRANGE:
      if (GetMDIParent()) GetMDIParent()->ArrangeIcons();
      break;
    case ID_HELP:
    case shellid::ID_CONTEXT_HELP:
      // With the focus in a report pane, an F1 key event is made up and handed to that pane, so
      // the menu command and the key lead to the same handling. With the focus elsewhere the
      // report help is opened directly.
      if (CVybbView* p = dynamic_cast<CVybbView*>(FindFocus())) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_F1;
        p->GetEventHandler()->ProcessEvent(key);
      } else {
        ShowReportHelp(std::string());
      }
      break;
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
      if (m_pSplitter) {
        std::vector<CVybbView*> panes;
        // The panes are listed row by row, so in a window of two by two the order is top left, top
        // right, bottom left, bottom right.
        for (int r = 0; r < m_pSplitter->PaneRows(); ++r)
          for (int c = 0; c < m_pSplitter->PaneCols(); ++c) panes.push_back(m_pSplitter->GetPane(r, c));
        const auto it = std::find(panes.begin(), panes.end(), dynamic_cast<CVybbView*>(FindFocus()));
        // If no pane has the focus, the count starts from the first one, so the next pane is then
        // the second.
        const int at = it == panes.end() ? 0 : int(it - panes.begin());
        const int n = int(panes.size());
        // Stepping back adds n - 1 instead of subtracting 1, which keeps the remainder from going
        // negative. With four panes, back from 0 gives (0 + 3) % 4 = 3, and forward from 3 gives 4
        // % 4 = 0.
        panes[size_t((at + (id == ID_NEXT_PANE ? 1 : n - 1)) % n)]->SetFocus();
      }
      break;
    default: break;
  }
}

// Asks the routers in the same order as OnCommand, so whoever carries out a command also decides
// whether it is enabled.
void CVybbChildFrm::OnUpdate(wxUpdateUIEvent& e) {
  if (CVybbView::UpdateFormatCommand(this, e)) return;
  if (UpdateRunCommand(*this, e)) return;
  const int id = C(e.GetId());
  // The panes, boxes and scroll bars ask too: only commands are greyed.
  if (!m_commands.count(id)) {
    e.Skip();
    return;
  }
  if (HandledByMain().count(id)) {
    // Left unanswered here so that TryAfter can pass the question to the main frame.
    e.Skip();
    return;
  }
  if (OnSizePrintUpdate(*this, e, id)) return;  // sizes, page setup, printing
  if (!HandledHere().count(id)) {
    // A command that is on a menu, bar or key but that no one above has taken is greyed.
    e.Enable(false);
    return;
  }
  CVybbView* pane = Pane();
  switch (id) {
    case ID_EDIT_COPY: e.Enable(pane && pane->CanCopy()); break;
    case ID_EDIT_CUT: e.Enable(pane && pane->CanCut()); break;
    // Asking the clipboard at every update would run the toolkit's loop:
    // the handler finds out whether there is text.
    case ID_EDIT_PASTE: e.Enable(m_pDoc && !m_pDoc->m_bReadOnly && m_pDoc->m_data.nRowNum > 0 &&
                                 m_pDoc->m_data.nColNum > 0); break;
    case ID_EDIT_UNDO: e.Enable(pane && pane->CanUndo()); break;
    case ID_EDIT_REDO: e.Enable(pane && pane->CanRedo()); break;
    // The same CanSave test stands in OnCommand; the two must stay alike, or a command could look
    // enabled and do nothing.
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_SAVE_AS_TEXT: e.Enable(m_pDoc && m_pDoc->CanSave()); break;
    case ID_SAVE_FORMAT_FILE: e.Check(m_pDoc && !m_pDoc->m_bInDb); break;
    case ID_SAVE_FORMAT_DB: e.Check(m_pDoc && m_pDoc->m_bInDb); break;
    case ID_VIEW_TOOLBAR: e.Check(m_pToolBar && m_pToolBar->IsShown()); break;
    case ID_VIEW_REPORT_BAR: e.Check(m_pReportBar && m_pReportBar->IsShown()); break;
    case ID_VIEW_STATUS_BAR: e.Check(m_pStatusBar && m_pStatusBar->IsShown()); break;
    // The rest of HandledHere, such as closing, window arrangement and help, does not depend on
    // the document's state.
    default: e.Enable(true); break;
  }
}

void CVybbChildFrm::ShowAbout() {
  // Without an application object both texts stay empty and the box still opens.
  const CVyApp* app = GetApp();
  const std::string name = app ? app->m_sProductTitle : std::string();
  const std::string edition = app ? app->m_sEdition : std::string();
  vy::ui::MessageBox(name + "\n\n版本 " + edition, vy::ui::Buttons::Ok, vy::ui::Icon::Information, "关于报表软件");
}

// The event is skipped first, so that the toolkit's own idle work goes on whichever way this
// handler returns.
void CVybbChildFrm::OnIdleStatus(wxIdleEvent& e) {
  e.Skip();
  // A bar dragged to another side has been docked there by now.
  FollowDockSides();
  if (!m_pStatusBar) return;
  // The hint replaces what the message pane said only when it changes.
  if (m_pDoc) {
    // m_sHint remembers the last hint written, not the text now in the pane, so a message put
    // there by other code stays until the hint itself differs.
    const std::string hint = m_pDoc->StatusHint();
    if (hint != m_sHint) {
      m_sHint = hint;
      m_pStatusBar->SetStatusText(W(hint.c_str()), 0);
    }
  }
  // For the lock keys wxGetKeyState tells whether the lock is on, not whether the key is held
  // down.
  const wxString caps = wxGetKeyState(WXK_CAPITAL) ? W("大写") : wxString();
  const wxString num = wxGetKeyState(WXK_NUMLOCK) ? W("数字") : wxString();
  // Idle events come often. The text is written only when it differs, which spares the bar
  // needless repainting.
  if (m_pStatusBar->GetStatusText(3) != caps) m_pStatusBar->SetStatusText(caps, 3);
  if (m_pStatusBar->GetStatusText(4) != num) m_pStatusBar->SetStatusText(num, 4);
}
