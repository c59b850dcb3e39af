/*
 * Takes the user through three wizard pages that save a document's grid as a text file: tick the
 * columns, look at the preview, give the file name. The ticks on the first page are the only input
 * to the text. Each time the second page is shown, the preview and the file text are built
 * together from the ticks, and finishing the third page writes that stored file text. The column
 * choice and the folder are remembered only after a successful write.
 */
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "common/AppAccess.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyEdit.h"
#include "forms/GridRules.h"
#include "forms/SaveAsText.h"
#include "forms/TemplateDesign.h"
#include "forms/VyDocData.h"
#include "forms/wx/TemplateDesign.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"

using namespace designid;
namespace ui = vy::ui;

namespace {

wxString W(const std::string& gbk) { return vy::ToWx(gbk); }

// The output column list: its context menu keeps only what follows 全选.
class CVyOutputColumnList : public CVyListCtrl {
 public:
  CVyOutputColumnList(wxWindow* parent, CSaveAsTextSheet* sheet)
      : CVyListCtrl(parent, IDC_OUTPUT_LIST, wxDefaultPosition, wxSize(560, 260),
                    wxLC_REPORT | wxLC_HRULES | wxLC_VRULES),
        m_pSheet(sheet) {}
  void PrepareContextMenu(wxMenu* menu) override {
    // Removing position 0 again and again takes off the first nine entries, because the rest move
    // up each time. The count check ends the loop early on a shorter menu.
    for (int i = 0; i < 9 && menu->GetMenuItemCount(); ++i) menu->Destroy(menu->FindItemByPosition(0));
  }
  CSaveAsTextSheet* m_pSheet;
};

// The body must already be a child of its wizard page, since the page is found through GetParent.
// When another window is given, it goes on top and takes the spare height, and the body keeps its
// own height below it.
wxWizardPageSimple* Page(wxWizard* wizard, int id, wxWindow* body, wxWindow* other = nullptr) {
  auto* page = static_cast<wxWizardPageSimple*>(body->GetParent());
  (void)id;
  auto* s = new wxBoxSizer(wxVERTICAL);
  if (other) s->Add(other, 1, wxEXPAND | wxALL, 4);
  s->Add(body, other ? 0 : 1, wxEXPAND | wxALL, 4);
  page->SetSizer(s);
  (void)wizard;
  return page;
}

const char* const kHelp[] = {"\r\n\t操 作 提 示\r\n\r\n", "    请在本页对话框下方的编辑框中录入即将生成的文本文件的",
                             "全路径名，然后单击“完成”按扭即可。\r\n",
                             "    这里生成的文本文件可以用桌面的文本编辑器（或其他",
                             "能打开文本文件的程序）来打开。\r\n"};

}  // namespace

CVyTextPreview::CVyTextPreview(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxVListBox(parent, id, wxDefaultPosition, size, wxBORDER_SUNKEN) {
  SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
  // The height comes from the font set just before, so this must follow SetFont. OnMeasureItem
  // returns it for each row.
  m_nLineHeight = GetCharHeight() + 2;
}

// Stores where each line begins, so that a row can be drawn without copying the whole text.
// "a\nb\n" gives the starts 0 and 2: a final line break adds no empty row, and an empty text has
// no rows.
void CVyTextPreview::SetText(std::string text) {
  m_text = std::move(text);
  m_starts.clear();
  for (size_t pos = 0; pos < m_text.size();) {
    m_starts.push_back(pos);
    const size_t end = m_text.find('\n', pos);
    pos = end == std::string::npos ? m_text.size() : end + 1;
  }
  SetItemCount(m_starts.size());
  ScrollToRow(0);
  Refresh();
}

std::string CVyTextPreview::GetLine(size_t line) const {
  if (line >= m_starts.size()) return std::string();
  const size_t start = m_starts[line];
  size_t end = m_text.find('\n', start);
  if (end == std::string::npos) end = m_text.size();
  if (end > start && m_text[end - 1] == '\r') --end;
  std::string out;
  for (size_t i = start; i < end; ++i) {
    // A tab fills up to the next multiple of 8: after 5 bytes it adds 3 blanks, after 8 it adds 8.
    // The count is in bytes, so a two-byte GBK character counts as two columns.
    if (m_text[i] == '\t')
      out.append(8 - out.size() % 8, ' ');
    else
      out += m_text[i];
  }
  return out;
}

void CVyTextPreview::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  dc.SetFont(GetFont());
  dc.SetTextForeground(GetForegroundColour());
  dc.DrawText(W(GetLine(n)), rect.x + 2, rect.y + 1);
}

wxCoord CVyTextPreview::OnMeasureItem(size_t) const { return m_nLineHeight; }

CSaveAsTextSheet::CSaveAsTextSheet(CVyDocData& doc, wxWindow* parent) : m_doc(doc) {
  // The toolkit reads this style when the dialog is created, so it has to be set before Create.
  SetExtraStyle(wxDIALOG_EX_CONTEXTHELP);
  Create(parent, wxID_ANY, W("保存为文本文档"));
  // The wizard's own labels, whatever catalogue the toolkit has.
  m_nextLabel = W("下一步(&N) >");
  m_finishLabel = W("完成(&F)");
  if (wxWindow* b = FindWindow(wxID_BACKWARD)) b->SetLabel(W("< 上一步(&B)"));
  if (wxWindow* b = FindWindow(wxID_FORWARD)) b->SetLabel(m_nextLabel);
  if (wxWindow* b = FindWindow(wxID_CANCEL)) b->SetLabel(W("取消"));

  m_pPage1 = new wxWizardPageSimple(this);
  auto* list = new CVyOutputColumnList(m_pPage1, this);
  m_pColumns = list;
  list->InitList();
  list->EnableCheckBoxes(true);
  // The titles must stay in the order in which ColumnRowTexts returns its values, because each row
  // is appended as it comes.
  static const std::vector<std::string> titles = {"栏序",     "栏名称",     "栏公式",     "栏类型",
                                                  "值类型",   "对齐方式",   "显示宽度",   "编辑宽度",
                                                  "至少小数位", "至多小数位", "放缩因子"};
  list->InsertColumns(std::vector<int>(titles.size(), 70), titles);
  const std::vector<bool> chosen = LoadTextChoice(doc);
  // List row c stands for shown column c, and m_ShowIndex leads from there to its formula. Chosen
  // relies on this order, so the rows must not be sorted or filtered.
  for (int c = 0; c < TextColumnCount(doc); ++c) {
    const CVyFormFormula& f = doc.m_FormDef.m_Formulas[size_t(doc.m_ShowIndex[size_t(c)])];
    std::vector<std::string> texts = ColumnRowTexts(f, c + 1, false);
    // A title broken over header lines reads as one line here.
    std::string title;
    for (const std::string& line : vygrid::SplitBlockText(texts[1])) title += line;
    texts[1] = title;
    const long item = list->AppendItem(texts);
    list->SetItemCheck(item, chosen[size_t(c)]);
  }
  // Every title and value reads whole: a column is at least as wide as its
  // widest text (the first also holds the check box).
  for (int c = 0; c < static_cast<int>(titles.size()); ++c) {
    int width = list->GetTextExtent(W(titles[size_t(c)])).x;
    for (long i = 0; i < list->GetItemCount(); ++i) width = std::max(width, list->GetTextExtent(list->GetItemText(i, c)).x);
    width += c == 0 ? 40 : 16;
    if (list->GetColumnWidth(c) < width) list->SetColumnWidth(c, width);
  }
  // Bound after the rows are filled, so setting the stored ticks does not run UpdateButtons for
  // each row. The first page being shown does that once.
  list->Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent&) { UpdateButtons(); });
  list->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent&) { UpdateButtons(); });
  Page(this, IDD_TEXT_PAGE1, list);

  m_pPage2 = new wxWizardPageSimple(this);
  m_pPreview = new CVyTextPreview(m_pPage2, IDC_PREVIEW, wxSize(560, 260));
  Page(this, IDD_TEXT_PAGE2, m_pPreview);

  m_pPage3 = new wxWizardPageSimple(this);
  std::string help;
  for (const char* h : kHelp) help += h;
  m_pHelp = new wxTextCtrl(m_pPage3, IDC_TEXT_HELP, W(help), wxDefaultPosition, wxSize(560, 200),
                           wxTE_MULTILINE | wxTE_READONLY);
  m_pFile = new CVyEdit(m_pPage3, IDC_TEXT_FILE, wxString(), wxDefaultPosition, wxSize(560, -1));
  m_pFile->SetInputClass("STRING NOT ?*\"<>|", 260);
  m_pFile->ChangeValue(W(DefaultTextFileName(doc, GetLocalDb())));
  Page(this, IDD_TEXT_PAGE3, m_pFile, m_pHelp);

  wxWizardPageSimple::Chain(m_pPage1, m_pPage2);
  wxWizardPageSimple::Chain(m_pPage2, m_pPage3);
  // Every page in the page area, so that the button row is laid out below
  // each of them, not only below the first.
  for (wxWizardPageSimple* page : {m_pPage1, m_pPage2, m_pPage3}) GetPageAreaSizer()->Add(page);

  Bind(wxEVT_WIZARD_PAGE_SHOWN, [this](wxWizardEvent& e) {
    if (e.GetPage() == m_pPage1) UpdateButtons();
    // Rebuilt on every entry, so ticks changed after going back are picked up and the file text
    // matches the same choice as the preview.
    if (e.GetPage() == m_pPage2) {
      std::string preview;
      BuildTextOutput(m_doc, Chosen(), &preview, &m_sFileText);
      m_pPreview->SetText(std::move(preview));
    }
    e.Skip();
  });
  Bind(wxEVT_WIZARD_BEFORE_PAGE_CHANGED, [this](wxWizardEvent& e) {
    // A failed save keeps the wizard open on this page with the name still in the field. Going
    // back is not held up, because the direction is then false.
    if (e.GetPage() == m_pPage3 && e.GetDirection() && !Finish()) e.Veto();
  });
}

std::vector<bool> CSaveAsTextSheet::Chosen() const {
  std::vector<bool> chosen(size_t(m_pColumns->GetItemCount()), false);
  for (long i = 0; i < m_pColumns->GetItemCount(); ++i) chosen[size_t(i)] = m_pColumns->GetItemCheck(i);
  return chosen;
}

void CSaveAsTextSheet::UpdateButtons() {
  const std::vector<bool> chosen = Chosen();
  const bool any = std::find(chosen.begin(), chosen.end(), true) != chosen.end();
  // Going on needs at least one ticked column and at least one row in the document.
  if (wxWindow* next = FindWindow(wxID_FORWARD)) next->Enable(any && m_doc.GetRowCount() > 0);
}

bool CSaveAsTextSheet::Finish() {
  const std::string path = m_pFile->CurrentText();
  std::string message;
  {
    // The inner block ends the busy window's life before the failure message below appears. On
    // success the message is shown inside the block, so the window is hidden by hand first.
    CVyBusyWnd busy;
    // Whichever step fails, the path check or the write, leaves its reason in message for the box
    // at the end.
    if (CheckTextFilePath(path, &message)) {
      if (WriteTextFile(path, m_sFileText, &message)) {
        busy.Hide();
        ui::MessageBox("保存完毕！", ui::Buttons::Ok, ui::Icon::Information);
        StoreTextChoice(m_doc, Chosen());
        RememberTextFolder(path, GetLocalDb());
        m_bSaved = true;
        return true;
      }
    }
  }
  ui::MessageBox(message, ui::Buttons::Ok, ui::Icon::Stop);
  m_pFile->SetFocus();
  return false;
}

bool CSaveAsTextSheet::Run() {
  RunWizard(m_pPage1);
  // The result tells whether a file was written, not how the wizard was closed.
  return m_bSaved;
}

bool RunSaveAsText(CVyDocData& doc, wxWindow* parent) {
  CSaveAsTextSheet sheet(doc, parent ? parent : wxTheApp->GetTopWindow());
  return sheet.Run();
}
