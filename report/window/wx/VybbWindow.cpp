#include "report/window/wx/VybbWindow.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/filedlg.h>
#include <wx/mdi.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "forms/wx/VyDoc.h"
#include "forms/wx/VyDocTemplate.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"

using vy::FromWx;
using vy::GbkCharLen;
using vy::ToWx;

wxIMPLEMENT_DYNAMIC_CLASS(CVybbWxDoc, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CVybbView, wxView);

namespace {

void ReportCreateFailure() { vy::ui::MessageBox("建立空文档失败。", vy::ui::Buttons::Ok, vy::ui::Icon::Warning); }

wxColour ToColour(uint32_t bgr) { return wxColour(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

std::string CutReportTitle(const std::string& title) {
  if (title.size() <= 30) return title;
  size_t pos = 0;
  while (pos < title.size()) {
    const size_t len = std::max<size_t>(1, GbkCharLen(title, pos));
    if (pos + len > 28) break;
    pos += len;
  }
  return title.substr(0, pos) + "...";
}

// --- Document -----------------------------------------------------------------

std::string CVybbWxDoc::TitleText() const {
  if (m_bInDb) {
    if (m_nNo < 0) return "新报表";
    if (m_bSubTable) return vy::Format("(%d)%s\\%s", m_nNo, m_data.sNa.c_str(), m_sSubNo.c_str());
    return vy::Format("(%d)%s", m_nNo, m_data.sNa.c_str());
  }
  if (m_sMotherPath.empty()) return "新报表文件";
  const std::string& path = m_bSubTable ? m_sSubPath : m_sMotherPath;
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void CVybbWxDoc::RenewTitle() {
  const std::string title = CutReportTitle(TitleText());
  SetTitle(ToWx(title));
  if (!m_bInDb && !m_sMotherPath.empty()) SetFilename(ToWx(m_bSubTable ? m_sSubPath : m_sMotherPath), false);
  for (wxView* v : GetViewsVector())
    if (wxWindow* f = v->GetFrame()) f->SetLabel(ToWx(title));
}

std::string CVybbWxDoc::SaveQuestion() const {
  if (!IsModified()) return std::string();
  if (m_bInDb) {
    if (m_nNo < 0) return "新建报表存盘吗？";
    const std::string sub = m_bSubTable ? "\\" + m_sSubNo : std::string();
    if (!m_changes.empty())
      return vy::Format("当前报表：\n\n  (%d)%s%s\n\n    的行栏数已被改变，存盘吗？", m_nNo, m_data.sNa.c_str(), sub.c_str());
    return vy::Format("当前报表：\n\n  (%d)%s%s\n\n    已被改变，存盘吗？", m_nNo, m_data.sNa.c_str(), sub.c_str());
  }
  if (m_sMotherPath.empty()) return "新建报表存盘吗？";
  if (!m_changes.empty()) return "当前报表：\n\n  " + m_sMotherPath + "\n\n    的行栏数已被改变，存盘吗？";
  if (m_bSubTable) return "当前报表：\n\n  " + m_sMotherPath + "\n  " + m_sSubPath + "\n\n    已被改变，存盘吗？";
  return "当前报表：\n\n  " + m_sMotherPath + "\n\n    已被改变，存盘吗？";
}

bool CVybbWxDoc::SaveModified() {
  if (!IsModified()) return true;
  switch (vy::ui::MessageBox(SaveQuestion(), vy::ui::Buttons::YesNoCancel, vy::ui::Icon::Question)) {
    case vy::ui::Answer::Cancel: return false;
    case vy::ui::Answer::Yes: return DoFileSave();
    default: return true;
  }
}

bool CVybbWxDoc::DoFileSave() {
  if (m_bInDb) {
    const int count = m_nNo < 0 || !Db() ? 0 : GetSqlInt(Db(), vy::Format("Select Count(*) From bbInfo Where nNo=%d", m_nNo));
    return SaveReportAs(std::string(), count < 1 ? -1 : m_nNo);
  }
  if (!m_bSubTable) {
    struct stat s {};
    if (m_sMotherPath.empty() || stat(m_sMotherPath.c_str(), &s) != 0 || access(m_sMotherPath.c_str(), W_OK) != 0)
      return SaveReportAs(std::string(), -1);
  }
  return SaveReportAs(m_sMotherPath, -1);
}

bool CVybbWxDoc::SaveReportAs(const std::string& path, int number) {
  if (m_bInDb) {
    m_bIncremental = true;
    // The registration dialog for a new number comes with the report
    // tree's registration; until then a new report cannot be stored.
    if (number < 0) return false;
    if (!m_changes.empty()) {
      if (!SaveWithSubTables()) return false;
      m_saved = m_data;
      m_bIncremental = true;
      return true;
    }
    m_nNo = number;
    if (!m_data.SaveReportChanges(m_saved, m_bIncremental, std::string(), m_nNo, m_bSubTable ? m_sSubNo : "", Db()))
      return false;
    AfterDatabaseSave();
    m_saved = m_data;
    m_bIncremental = true;
    return true;
  }
  std::string target = path;
  if (target.empty()) {
    wxFileDialog dlg(nullptr, wxString(), wxString(), wxString(), ToWx("岱湖帆报表文件(*.QVT)|*.QVT"),
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() != wxID_OK) return false;
    target = FromWx(dlg.GetPath());
    m_sMotherPath = target;
    m_nEditPart = 0;
    m_bSubTable = false;
  } else if (!m_changes.empty()) {
    if (!SaveWithSubTables()) return false;
    m_saved = m_data;
    m_bIncremental = true;
    return true;
  }
  if (!WriteReportFiles(true)) return false;
  m_saved = m_data;
  m_bIncremental = true;
  RenewTitle();
  return true;
}

bool CVybbWxDoc::OnCloseDocument() {
  const bool ok = wxDocument::OnCloseDocument();
  return ok;
}

void CVybbWxDoc::SetStorageMode(bool inDb) {
  m_bInDb = inDb;
  RenewTitle();
}

std::string CVybbWxDoc::DefaultTextFileName() const {
  std::string home = wxGetHomeDir().ToStdString();
  if (m_data.sNa.empty()) return home + "/" + "××表.TXT";
  if (!m_sSubNo.empty()) {
    std::string sub = m_sSubNo;
    std::replace(sub.begin(), sub.end(), '\\', '-');
    return home + "/" + m_data.sNa + "(" + sub + m_data.sTitle + ").TXT";
  }
  return home + "/" + m_data.sNa + ".TXT";
}

bool CVybbWxDoc::WriteText(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string out;
  for (int r = 0; r < m_data.nRowNum; ++r) {
    for (int c = 0; c < m_data.nColNum; ++c) {
      if (c) out += '\t';
      const std::string t = GetCellPart(c, r, 0);
      out += IsBlank(t) ? GetCellPart(c, r, 3) : t;
    }
    out += '\n';
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

// --- Frame --------------------------------------------------------------------

CVybbChildFrm::CVybbChildFrm(wxMDIParentFrame* parent) : CVyChildFrm(parent, wxID_ANY, wxString()) {
  m_nResourceId = CBbDataType::kResourceId;
  // An MDI child under GTK has no frame status bar of its own.
  m_pStatusBar = new wxStatusBar(this, wxID_ANY, wxSTB_DEFAULT_STYLE);
  m_pStatusBar->SetFieldsCount(kStatusPanes);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_pStatusBar, 0, wxEXPAND);
  SetSizer(sizer);
}

void CVybbChildFrm::SetSheet(wxWindow* sheet) {
  m_pSheet = sheet;
  GetSizer()->Insert(0, sheet, 1, wxEXPAND);
  Layout();
}

// --- Sheet window -------------------------------------------------------------

CVybbSheetWnd::CVybbSheetWnd(wxWindow* parent, CVybbWxDoc* doc)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxWANTS_CHARS),
      m_doc(doc) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CVybbSheetWnd::OnPaint, this);
  Bind(wxEVT_SCROLLWIN_TOP, &CVybbSheetWnd::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_BOTTOM, &CVybbSheetWnd::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_LINEUP, &CVybbSheetWnd::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_LINEDOWN, &CVybbSheetWnd::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_PAGEUP, &CVybbSheetWnd::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CVybbSheetWnd::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CVybbSheetWnd::OnScroll, this);
  Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CVybbSheetWnd::OnScroll, this);
  Bind(wxEVT_SIZE, &CVybbSheetWnd::OnSize, this);
}

int CVybbSheetWnd::ColumnPixels(int col) const {
  const auto& w = m_doc->m_data.arColWidth;
  const double units = col >= 0 && size_t(col) < w.size() ? std::max(0, w[size_t(col)]) : 0;
  const double px = units * m_doc->ScreenFactor() * m_doc->m_fScrX * 0.01;
  return int(std::min(px, 100000.0));
}

int CVybbSheetWnd::RowPixels(int row) const {
  const auto& h = m_doc->m_data.arRowHeight;
  const double units = row >= 0 && size_t(row) < h.size() ? std::max(0, h[size_t(row)]) : 0;
  const double px = units * m_doc->ScreenFactor() * m_doc->m_fScrY * 0.01;
  return int(std::min(px, 100000.0));
}

int64_t CVybbSheetWnd::ColumnStart(int col) const {
  int64_t x = 0;
  for (int c = 0; c < col; ++c) x += ColumnPixels(c);
  return x;
}

int64_t CVybbSheetWnd::RowStart(int row) const {
  int64_t y = 0;
  for (int r = 0; r < row; ++r) y += RowPixels(r);
  return y;
}

void CVybbSheetWnd::ScrollTo(int firstCol, int firstRow) {
  m_firstCol = std::clamp(firstCol, 0, std::max(0, m_doc->m_data.nColNum - 1));
  m_firstRow = std::clamp(firstRow, 0, std::max(0, m_doc->m_data.nRowNum - 1));
  UpdateScrollbars();
  // GTK paints only in paint events.
  Refresh(false);
}

void CVybbSheetWnd::UpdateScrollbars() {
  SetScrollbar(wxHORIZONTAL, m_firstCol, 1, std::max(1, m_doc->m_data.nColNum));
  SetScrollbar(wxVERTICAL, m_firstRow, 1, std::max(1, m_doc->m_data.nRowNum));
}

void CVybbSheetWnd::OnScroll(wxScrollWinEvent& e) {
  const bool horz = e.GetOrientation() == wxHORIZONTAL;
  int pos = horz ? m_firstCol : m_firstRow;
  const wxEventType t = e.GetEventType();
  if (t == wxEVT_SCROLLWIN_TOP) pos = 0;
  else if (t == wxEVT_SCROLLWIN_BOTTOM) pos = horz ? m_doc->m_data.nColNum : m_doc->m_data.nRowNum;
  else if (t == wxEVT_SCROLLWIN_LINEUP) --pos;
  else if (t == wxEVT_SCROLLWIN_LINEDOWN) ++pos;
  else if (t == wxEVT_SCROLLWIN_PAGEUP) pos -= 10;
  else if (t == wxEVT_SCROLLWIN_PAGEDOWN) pos += 10;
  else pos = e.GetPosition();
  if (horz) ScrollTo(pos, m_firstRow);
  else ScrollTo(m_firstCol, pos);
}

void CVybbSheetWnd::OnSize(wxSizeEvent& e) {
  UpdateScrollbars();
  Refresh(false);
  e.Skip();
}

void CVybbSheetWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  DrawCells(dc, GetClientSize());
}

void CVybbSheetWnd::DrawCells(wxDC& dc, const wxSize& size) const {
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const CVybbData& d = m_doc->m_data;
  int y = 0;
  for (int r = m_firstRow; r < d.nRowNum && y < size.y; ++r) {
    const int h = RowPixels(r);
    int x = 0;
    for (int c = m_firstCol; c < d.nColNum && x < size.x; ++c) {
      const int w = ColumnPixels(c);
      if (w > 0 && h > 0) DrawCell(dc, c, r, wxRect(x, y, w, h));
      x += w;
    }
    y += h;
  }
  y = 0;
  for (int r = m_firstRow; r < d.nRowNum && y < size.y; ++r) {
    const int h = RowPixels(r);
    int x = 0;
    for (int c = m_firstCol; c < d.nColNum && x < size.x; ++c) {
      const int w = ColumnPixels(c);
      if (w > 0 && h > 0) DrawCellLines(dc, c, r, wxRect(x, y, w, h));
      x += w;
    }
    y += h;
  }
}

void CVybbSheetWnd::DrawCell(wxDC& dc, int col, int row, const wxRect& r) const {
  const VyCellDrawInfo info = m_doc->GetCellDrawInfo(col, row);
  bool selected = m_doc->IsCellSelected(col, row);
  uint32_t back = info.back;
  if (selected) back = ~back & 0xFFFFFF;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToColour(back)));
  dc.DrawRectangle(r);
  std::string text = m_doc->StripCodes(m_doc->GetCellShownText(col, row, true, true));
  if (text.empty()) return;
  dc.SetTextForeground(selected ? *wxWHITE : *wxBLACK);
  wxFont font(wxFontInfo(std::max(6, r.height * 2 / 3 * 72 / 96)).FaceName("Noto Sans CJK SC"));
  dc.SetFont(font);
  const int h = info.align.first % 4;
  const int v = info.align.second % 4;
  int a = h == 1 ? wxALIGN_CENTER_HORIZONTAL : h == 2 ? wxALIGN_RIGHT : wxALIGN_LEFT;
  a |= v == 0 ? wxALIGN_CENTER_VERTICAL : v == 2 ? wxALIGN_BOTTOM : wxALIGN_TOP;
  dc.SetClippingRegion(r);
  dc.DrawLabel(ToWx(text), r.Deflate(2, 1), a);
  dc.DestroyClippingRegion();
}

void CVybbSheetWnd::DrawCellLines(wxDC& dc, int col, int row, const wxRect& r) const {
  const VyCellDrawInfo info = m_doc->GetCellDrawInfo(col, row);
  const wxPoint p[5] = {r.GetTopLeft(), r.GetTopRight() + wxPoint(1, 0), r.GetBottomRight() + wxPoint(1, 1),
                        r.GetBottomLeft() + wxPoint(0, 1), r.GetTopLeft()};
  // left, top, right, bottom
  const int seg[4][2] = {{3, 0}, {0, 1}, {1, 2}, {3, 2}};
  for (int i = 0; i < 4; ++i) {
    const int style = info.line[size_t(i)];
    if (style <= 0) continue;
    const wxPenStyle ps = style == 3 ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID;
    dc.SetPen(wxPen(ToColour(info.color[size_t(i)]), style == 2 ? 2 : 1, ps));
    dc.DrawLine(p[seg[i][0]], p[seg[i][1]]);
  }
}

// --- View ---------------------------------------------------------------------

bool CVybbView::OnCreate(wxDocument* doc, long) {
  auto* d = wxDynamicCast(doc, CVybbWxDoc);
  wxWindow* frame = GetFrame();
  if (!d || !frame) return false;
  m_sheet = new CVybbSheetWnd(frame, d);
  if (auto* f = dynamic_cast<CVybbChildFrm*>(frame)) f->SetSheet(m_sheet);
  return true;
}

void CVybbView::OnUpdate(wxView*, wxObject*) {
  if (m_sheet) {
    m_sheet->UpdateScrollbars();
    m_sheet->Refresh(false);
  }
}

bool CVybbView::OnClose(bool deleteWindow) {
  if (!GetDocument()->Close()) return false;
  Activate(false);
  if (deleteWindow && m_sheet) m_sheet = nullptr;
  return true;
}

// --- Template -----------------------------------------------------------------

CVybbDocTemplate::CVybbDocTemplate()
    : wxDocTemplate(GetVyDocManager(), wxString(), wxString(), wxString(), "QVT", "CVybbDoc", "CVybbView",
                    CLASSINFO(CVybbWxDoc), CLASSINFO(CVybbView), wxTEMPLATE_INVISIBLE) {}

CVybbDocTemplate::~CVybbDocTemplate() {
  if (wxDocManager* m = GetDocumentManager()) m->DisassociateTemplate(this);
}

CVybbDoc* CVybbDocTemplate::OpenReport(const std::string& path, bool fromDb, int nNo, const std::string& subNo,
                                       bool readOnly, bool makeVisible) {
  auto* parent = wxDynamicCast(static_cast<wxWindow*>(GetMainWindowHandle()), wxMDIParentFrame);
  if (!parent) {
    ReportCreateFailure();
    return nullptr;
  }
  auto* doc = new CVybbWxDoc;
  doc->SetDocumentTemplate(this);
  doc->m_nNo = nNo;
  doc->m_bInDb = fromDb;
  doc->m_sSubNo = subNo;
  doc->m_bReadOnly = readOnly;
  const bool existing = (fromDb && nNo >= 0) || (!fromDb && !path.empty());
  bool ok = true;
  if (existing) {
    wxBusyCursor busy;
    ok = doc->OpenReportData(path);
    if (ok) doc->m_saved = doc->m_data;
  } else {
    doc->ResetNewReport();
    doc->m_saved = doc->m_data;
  }
  if (!ok) {
    delete doc;
    return nullptr;
  }
  const bool first = !IsDocumentWindowOpen();
  GetVyDocManager()->AddDocument(doc);
  auto* frame = new CVybbChildFrm(parent);
  auto* view = new CVybbView;
  view->SetDocument(doc);
  view->SetFrame(frame);
  if (!view->OnCreate(doc, wxDOC_NEW)) {
    ReportCreateFailure();
    delete view;
    frame->Destroy();
    GetVyDocManager()->RemoveDocument(doc);
    delete doc;
    return nullptr;
  }
  frame->Bind(wxEVT_CLOSE_WINDOW, [frame, view, doc](wxCloseEvent& e) {
    if (e.CanVeto() && !doc->SaveModified()) {
      e.Veto();
      return;
    }
    doc->wxDocument::OnCloseDocument();
    view->SetFrame(nullptr);
    delete view;  // the document goes with its last view
    GetVyDocManager()->RemoveDocument(doc);
    delete doc;
    frame->Destroy();
    // The frame is deleted at idle time: restore once it is gone.
    wxTheApp->CallAfter([] { RestoreMainFrameAfterForms(); });
  });
  doc->RenewTitle();
  if (first) {
    HideMainFrameBars();
    if (CVyApp* app = GetApp()) app->ShowTemplateBox(false);
  }
  if (makeVisible) {
    frame->Show();
    frame->ActivateFrame();
  }
  view->OnUpdate(nullptr, nullptr);
  m_pLastFrame = frame;
  return doc;
}

void InstallReportWindows() {
  CBbDataType::SetTemplateFactory([] { return std::unique_ptr<CVybbDocTemplateHook>(new CVybbDocTemplate); });
}
