/*
 * Ties report documents to the wx document/view classes: window titles, the save question, saving
 * to the database or to a file, text export, and the MDI frames that show a report. OpenReport
 * fills a document, copies its data to m_saved and hands it to AddFrame, which builds a frame with
 * its view and binds the close handler that later takes them apart. Database saves pass m_saved
 * along with the present data, so it is renewed after each successful save. InstallReportWindows
 * registers the callbacks through which CVybbDoc and CBbDataType reach the dialogs, status bar and
 * report tree used here.
 */
#include "report/window/wx/VybbWindow.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/mdi.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "controls/wx/VyBusyWnd.h"
#include "forms/SaveAsText.h"
#include "forms/wx/VyDoc.h"
#include "forms/wx/VyDocTemplate.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "report/sheet/ReportPassword.h"
#include "report/sheet/ReportTree.h"
#include "report/sheet/wx/VybbDialogs.h"
#include "report/sheet/wx/VybbTree.h"
#include "report/window/wx/VybbView.h"
#include "shell/VyApp.h"

using vy::FromWx;
using vy::GbkCharLen;
using vy::ToWx;

wxIMPLEMENT_DYNAMIC_CLASS(CVybbWxDoc, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CVybbWxView, wxView);

namespace {

void ReportCreateFailure() { vy::ui::MessageBox("建立空文档失败。", vy::ui::Buttons::Ok, vy::ui::Icon::Warning); }

// An empty string counts as blank too, since all_of is true for an empty range; WriteText relies
// on this for cells without text.
bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

// Lengths are GBK bytes. A title of up to 30 bytes stays whole; a longer one keeps the whole
// characters that fit in 28 bytes, plus three dots. Sixteen two-byte characters (32 bytes) become
// fourteen and the dots, 31 bytes. One ASCII letter before fifteen two-byte characters (31 bytes)
// keeps 1 + 13 x 2 = 27 bytes, because the next character would end at 29.
std::string CutReportTitle(const std::string& title) {
  if (title.size() <= 30) return title;
  size_t pos = 0;
  while (pos < title.size()) {
    // At least one byte is taken each round, so the loop ends whatever length is reported for a
    // damaged character.
    const size_t len = std::max<size_t>(1, GbkCharLen(title, pos));
    if (pos + len > 28) break;
    pos += len;
  }
  return title.substr(0, pos) + "...";
}

// --- Document -----------------------------------------------------------------

std::string CVybbWxDoc::TitleText() const {
  // A negative number marks a database report that has not been given one yet. With number 12,
  // name N and sub table 3 the title is "(12)N\3".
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
  // The false keeps wx from notifying the views, which would set the frame labels themselves; the
  // loop below sets them with the window numbers.
  if (!m_bInDb && !m_sMotherPath.empty()) SetFilename(ToWx(m_bSubTable ? m_sSubPath : m_sMotherPath), false);
  // Several windows on one report are told apart by their number.
  const wxList& views = GetViews();
  // Numbers follow the present order of the views and are dealt out afresh on each call. When one
  // of three windows closes, the other two become :1 and :2, and a single remaining window loses
  // its suffix.
  int n = 0;
  for (wxView* v : GetViewsVector())
    if (wxWindow* f = v->GetFrame())
      f->SetLabel(ToWx(views.GetCount() > 1 ? vy::Format("%s:%d", title.c_str(), ++n) : title));
}

// Returns an empty string for an unmodified document. Entries in m_changes select the wording
// about changed rows and columns, ahead of the plain "changed" question.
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

// False means the caller must not go on closing: the operator cancelled, or chose to save and the
// save failed or was itself cancelled. Answering No returns true and lets the changes go.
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
    // The report's row may have been deleted since it was opened. A count below 1, which also
    // covers a new report or no database, passes -1, so SaveReportAs asks for a new number.
    const int count = m_nNo < 0 || !Db() ? 0 : GetSqlInt(Db(), vy::Format("Select Count(*) From bbInfo Where nNo=%d", m_nNo));
    return SaveReportAs(std::string(), count < 1 ? -1 : m_nNo);
  }
  // An empty path makes SaveReportAs ask for a file name; this happens for a new report and for a
  // file that is missing or cannot be written. A sub table goes straight to the save under its
  // mother's path.
  if (!m_bSubTable) {
    struct stat s {};
    // Read-only by its attributes (which bind the administrator too) or
    // not writable for this user.
    if (m_sMotherPath.empty() || stat(m_sMotherPath.c_str(), &s) != 0 || (s.st_mode & 0222) == 0 ||
        access(m_sMotherPath.c_str(), W_OK) != 0)
      return SaveReportAs(std::string(), -1);
  }
  return SaveReportAs(m_sMotherPath, -1);
}

// In database mode only number counts, and a negative one opens the number dialog; in file mode
// only path counts, and an empty one opens the file chooser. Returns false on cancel or failure,
// and m_saved then keeps its old contents.
bool CVybbWxDoc::SaveReportAs(const std::string& path, int number) {
  wxWindow* parent = static_cast<wxWindow*>(GetMainWindowHandle());
  if (m_bInDb) {
    m_bIncremental = true;
    if (number < 0) {
      // A new number for the report or its sub table (a new sub table
      // among the children of the open one's parent).
      const std::string parentSub = m_bSubTable ? m_data.util.GetFileDir(m_sSubNo) : std::string();
      CVybbSaveDlg dlg(m_bSubTable ? 2 : 0, m_nNo, parentSub, parent, Db());
      if (dlg.ShowModal() != wxID_OK) return false;
      const CVybbSaveForm& f = dlg.Form();
      if (m_bSubTable) {
        m_nNo = f.m_sub.nNo;
        m_sSubNo = f.m_sub.sSubNo;
        m_data.sTitle = f.m_sub.sNa;
      } else {
        m_nNo = f.m_mother.nNo;
        m_data.sNa = f.m_mother.sNa;
        m_data.srptNo = f.m_mother.srptNo;
      }
      m_bIncremental = false;  // the new number gets every part
      // The shared code below sets m_nNo from number, so the number just chosen must be carried
      // over or the -1 would overwrite it.
      number = m_nNo;
    } else if (!m_changes.empty()) {
      // Reached only when the report keeps its number: pending entries in m_changes are saved
      // through SaveWithSubTables in place of SaveReportChanges.
      bool ok;
      {
        CVyBusyWnd busy;
        ok = SaveWithSubTables();
      }
      if (!ok) return false;
      m_saved = m_data;
      m_bIncremental = true;
      return true;
    }
    m_nNo = number;
    bool ok;
    {
      // The inner block destroys the busy window as soon as the save returns, before the result is
      // handled.
      CVyBusyWnd busy;
      ok = m_data.SaveReportChanges(m_saved, m_bIncremental, std::string(), m_nNo, m_bSubTable ? m_sSubNo : "", Db());
    }
    if (!ok) return false;
    AfterDatabaseSave();
    m_saved = m_data;
    m_bIncremental = true;
    return true;
  }
  std::string target = path;
  if (target.empty()) {
    if (!ChooseSaveFile("岱湖帆报表文件(*.QVT)|*.QVT", &target)) return false;
    if (m_data.util.GetFileExt(target).empty()) target += ".QVT";
    // The passwords are asked for before the document takes the new path, so cancelling here
    // leaves it on its old file.
    if (!AskFilePasswords()) return false;
    m_sMotherPath = target;
    m_nEditPart = 0;
    // From here on the document stands for the mother file: TitleText and RenewTitle then use
    // m_sMotherPath, not m_sSubPath.
    m_bSubTable = false;
  } else {
    if (!AskFilePasswords()) return false;
    if (!m_changes.empty()) {
      bool ok;
      {
        CVyBusyWnd busy;
        ok = SaveWithSubTables();
      }
      if (!ok) return false;
      m_saved = m_data;
      m_bIncremental = true;
      return true;
    }
  }
  bool ok;
  {
    CVyBusyWnd busy;
    ok = WriteReportFiles(true);
  }
  if (!ok) return false;
  m_saved = m_data;
  m_bIncremental = true;
  RenewTitle();
  return true;
}

namespace {

// A function-local static is built on first use, so a chooser can be set at any point of start-up.
// While it is empty, ChooseSaveFile shows the file dialog.
CVybbWxDoc::SaveFileChooser& SaveChooser() {
  static CVybbWxDoc::SaveFileChooser f;
  return f;
}

}  // namespace

void CVybbWxDoc::SetSaveFileChooser(SaveFileChooser f) { SaveChooser() = std::move(f); }

// path goes both ways: on entry it holds the suggestion, split at the last slash into folder and
// name, and after OK in the dialog the chosen path. Cancelling the dialog leaves it unchanged.
bool CVybbWxDoc::ChooseSaveFile(const std::string& filter, std::string* path) {
  if (SaveChooser()) return SaveChooser()(filter, path);
  const size_t slash = path->find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path->substr(0, slash);
  const std::string name = slash == std::string::npos ? *path : path->substr(slash + 1);
  wxFileDialog dlg(static_cast<wxWindow*>(GetMainWindowHandle()), wxString(), ToWx(dir), ToWx(name), ToWx(filter),
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dlg.ShowModal() != wxID_OK) return false;
  *path = FromWx(dlg.GetPath());
  return true;
}

bool CVybbWxDoc::AskFilePasswords() {
  // The dialog appears only when at least one of the two passwords is a hash; otherwise the save
  // goes on without a question.
  if (!IsReportPasswordHash(m_data.sWritePsd) && !IsReportPasswordHash(m_data.sReadPsd)) return true;
  // The hashes stay in the database; the file gets what the operator
  // types now. Confirming without a change counts as Cancel.
  CVybbSetPsdDlg dlg(TitleText(), m_data.sReadPsd, m_data.sWritePsd, static_cast<wxWindow*>(GetMainWindowHandle()));
  if (dlg.ShowModal() != wxID_OK) return false;
  // An edit left untouched keeps its hash, which a report file cannot
  // hold: that password is left out of the file.
  auto clear = [](const std::string& p) { return IsReportPasswordHash(p) ? std::string() : p; };
  m_data.sReadPsd = clear(dlg.NewReadPassword());
  m_data.sWritePsd = clear(dlg.NewWritePassword());
  return true;
}

bool CVybbWxDoc::CanSave() const { return m_data.nRowNum > 0 && m_data.nColNum > 0 && !m_bReadOnly; }

void CVybbWxDoc::OnSaveAsText() {
  // The working folder is noted here and put back at the end, whether the text was written, failed
  // or was cancelled.
  const std::string folder = FromWx(wxGetCwd());
  std::string target = DefaultTextFileName();
  if (ChooseSaveFile("文本文档(*.TXT;*.XLS)|*.TXT;*.XLS", &target)) {
    if (m_data.util.GetFileExt(target).empty()) target += ".txt";
    bool ok;
    {
      CVyBusyWnd busy;
      ok = WriteText(target);
    }
    // The operator learns that nothing was written.
    if (!ok) vy::ui::MessageBox("不能创建文件：\n" + target, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    else RememberTextFolder(target, GetLocalDb());
  }
  wxSetWorkingDirectory(ToWx(folder));
}

bool CVybbWxDoc::OnCloseDocument() {
  const bool ok = wxDocument::OnCloseDocument();
  return ok;
}

// The title is built differently for database and file reports, so it has to be renewed with the
// mode.
void CVybbWxDoc::SetStorageMode(bool inDb) {
  m_bInDb = inDb;
  RenewTitle();
}

// The folder is joined without a separator, so it must already end in one. Name N, sub number 1\2
// and title T give "N(1-2T).txt"; the backslash is replaced because it separates folders in some
// file systems.
std::string CVybbWxDoc::DefaultTextFileName() const {
  // The folder a text was last saved in, shared with the form documents.
  const std::string folder = DefaultTextFolder(GetLocalDb());
  if (m_data.sNa.empty()) return folder + "××表.txt";
  if (!m_sSubNo.empty()) {
    std::string sub = m_sSubNo;
    std::replace(sub.begin(), sub.end(), '\\', '-');
    return folder + m_data.sNa + "(" + sub + m_data.sTitle + ").txt";
  }
  return folder + m_data.sNa + ".txt";
}

// Writes one line per row with tabs between the cells, using part 3 of a cell when its part 0 is
// blank. A sheet without rows gives an empty file and still counts as success.
bool CVybbWxDoc::WriteText(const std::string& path) const {
  FILE* f = std::fopen(vy::NativePath(path).c_str(), "wb");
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
  // fclose stands first so that the file is closed even after a short write. Its result matters as
  // well, because buffered data may fail to reach the disk only at this point.
  return std::fclose(f) == 0 && ok;
}

// --- View ---------------------------------------------------------------------

bool CVybbWxView::OnCreate(wxDocument* doc, long) {
  // The frame must already be set on the view, as AddFrame does; without it, or with another kind
  // of document or frame, creation fails and AddFrame undoes its work.
  auto* d = wxDynamicCast(doc, CVybbWxDoc);
  auto* frame = dynamic_cast<CVybbChildFrm*>(GetFrame());
  if (!d || !frame) return false;
  m_splitter = frame->OnCreateClient(d);
  return m_splitter != nullptr;
}

void CVybbWxView::OnUpdate(wxView*, wxObject*) {
  if (!m_splitter) return;
  m_splitter->RedrawAllPanes(true);
  if (CVybbView* pane = m_splitter->GetPane(0, 0)) pane->FillReportBarBoxes();
}

bool CVybbWxView::OnClose(bool deleteWindow) {
  if (!GetDocument()->Close()) return false;
  Activate(false);
  if (deleteWindow) m_splitter = nullptr;
  return true;
}

// --- Template -----------------------------------------------------------------

CVybbDocTemplate::CVybbDocTemplate()
    : wxDocTemplate(GetVyDocManager(), wxString(), wxString(), wxString(), "QVT", "CVybbDoc", "CVybbView",
                    CLASSINFO(CVybbWxDoc), CLASSINFO(CVybbWxView), wxTEMPLATE_INVISIBLE) {}

CVybbDocTemplate::~CVybbDocTemplate() {
  if (wxDocManager* m = GetDocumentManager()) m->DisassociateTemplate(this);
}

// Returns null when there is no main MDI frame, the data cannot be loaded or the frame cannot be
// built. A negative number in the database, or an empty path for a file, starts a new report.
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
  // Asked before the new document and frame are added, so the answer concerns only windows that
  // were open earlier.
  const bool first = !IsDocumentWindowOpen();
  GetVyDocManager()->AddDocument(doc);
  CVybbChildFrm* frame = AddFrame(doc);
  if (!frame) {
    GetVyDocManager()->RemoveDocument(doc);
    delete doc;
    return nullptr;
  }
  doc->RenewTitle();
  if (first) {
    HideMainFrameBars();
    if (CVyApp* app = GetApp()) app->ShowTemplateBox(false);
  }
  if (makeVisible) {
    frame->Show();
    frame->ActivateFrame();
  }
  // Done even when makeVisible is false: the panes are filled and the frame is remembered as the
  // last one, though it was not shown here.
  ShowNewFrame(frame);
  return doc;
}

// Shared by OpenReport and NewWindow; the caller shows the frame. The view gets its document and
// frame before OnCreate, which looks the frame up. A failing step reports to the operator,
// releases what was built and returns null.
CVybbChildFrm* CVybbDocTemplate::AddFrame(CVybbWxDoc* doc) {
  auto* parent = wxDynamicCast(static_cast<wxWindow*>(GetMainWindowHandle()), wxMDIParentFrame);
  if (!parent) {
    ReportCreateFailure();
    return nullptr;
  }
  auto* frame = new CVybbChildFrm(parent);
  if (!frame->OnCreate()) {
    ReportCreateFailure();
    frame->Destroy();
    return nullptr;
  }
  auto* view = new CVybbWxView;
  view->SetDocument(doc);
  view->SetFrame(frame);
  frame->m_pDoc = doc;
  if (!view->OnCreate(doc, wxDOC_NEW)) {
    ReportCreateFailure();
    view->SetFrame(nullptr);
    delete view;
    frame->m_pDoc = nullptr;
    frame->Destroy();
    return nullptr;
  }
  frame->Bind(wxEVT_CLOSE_WINDOW, [frame, view, doc](wxCloseEvent& e) {
    // Another window on the document: only this one goes.
    const bool last = doc->GetViewsVector().size() <= 1;
    // Only the last window of a document asks about saving. A close that cannot be vetoed skips
    // the question, as the answer could no longer stop it.
    if (last && e.CanVeto() && !doc->SaveModified()) {
      e.Veto();
      return;
    }
    if (last) doc->wxDocument::OnCloseDocument();
    // Destroy deletes the frame only later, and it may still receive events until then, so its
    // links to the document and view are cut first.
    frame->m_pDoc = nullptr;
    view->SetFrame(nullptr);
    delete view;
    if (last) {
      GetVyDocManager()->RemoveDocument(doc);
      delete doc;  // the document goes with its last view
    } else {
      doc->RenewTitle();
    }
    frame->Destroy();
    // The frame is deleted at idle time: restore once it is gone.
    wxTheApp->CallAfter([] {
      if (GetApp()) RestoreMainFrameAfterForms();
    });
  });
  return frame;
}

// Updates only the views belonging to this frame, so opening a second window does not redraw the
// first.
void CVybbDocTemplate::ShowNewFrame(CVybbChildFrm* frame) {
  for (wxView* v : frame->m_pDoc->GetViewsVector())
    if (v->GetFrame() == frame) v->OnUpdate(nullptr, nullptr);
  if (CVybbView* pane = frame->Pane()) pane->SetFocus();
  m_pLastFrame = frame;
}

CVybbChildFrm* CVybbDocTemplate::NewWindow(CVybbWxDoc* doc) {
  if (!doc) return nullptr;
  CVybbChildFrm* frame = AddFrame(doc);
  if (!frame) return nullptr;
  // Renewed after the frame is added, so both windows get numbers: a lone "T" becomes "T:1" beside
  // the new "T:2".
  doc->RenewTitle();
  frame->Show();
  frame->ActivateFrame();
  ShowNewFrame(frame);
  return frame;
}

namespace {

// The report frames open now.
std::vector<CVybbWxDoc*> OpenReportDocuments() {
  // One entry per document, however many windows show it; documents of other kinds fail the cast
  // and are left out.
  std::vector<CVybbWxDoc*> docs;
  if (wxDocManager* m = GetVyDocManager())
    for (wxDocument* d : m->GetDocumentsVector())
      if (auto* r = wxDynamicCast(d, CVybbWxDoc)) docs.push_back(r);
  return docs;
}

}  // namespace

// The callbacks look up the main window each time they run, so they can be installed before it
// exists.
void InstallReportWindows() {
  CBbDataType::SetTemplateFactory([] { return std::unique_ptr<CVybbDocTemplateHook>(new CVybbDocTemplate); });
  CVybbDoc::SetPasswordCheck([](const std::string& stored, const std::string& what) {
    CVybbPsdDlg dlg(what, stored, static_cast<wxWindow*>(GetMainWindowHandle()));
    return dlg.ShowModal() == wxID_OK;
  });
  CVybbDoc::SetProgressText([](const std::string& text) {
    auto* main = wxDynamicCast(static_cast<wxWindow*>(GetMainWindowHandle()), wxMDIParentFrame);
    auto* frame = main ? dynamic_cast<CVybbChildFrm*>(main->GetActiveChild()) : nullptr;
    if (frame && frame->m_pStatusBar) {
      frame->m_pStatusBar->SetStatusText(vy::ToWx(text), 0);
      // Paints the text at once, since a long operation does not return to the event loop that
      // would otherwise repaint the bar.
      frame->m_pStatusBar->Update();
    }
  });
  CVybbDoc::SetAfterDatabaseSave([](CVybbDoc& doc) {
    // The report tree selects the saved report after its refill.
    auto* module = dynamic_cast<CBbDataType*>(GetModule(CBbDataType::kModuleIndex));
    auto* tree = module ? dynamic_cast<CVybbTree*>(module->GetPage()) : nullptr;
    if (!tree) return;
    // The key must be in m_path before FillTree runs, because the refill takes its selection from
    // there.
    SplitReportKey(tree->m_path, doc.m_nNo, doc.m_bSubTable ? doc.m_sSubNo : std::string());
    tree->FillTree();
  });
  CVybbDoc::SetOpenDocuments([] {
    std::vector<CVybbDoc*> docs;
    for (CVybbWxDoc* d : OpenReportDocuments()) docs.push_back(d);
    return docs;
  });
}
