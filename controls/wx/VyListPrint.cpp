/*
 * Prints a list as a ruled table with title, header and footer lines, and edits the page settings
 * that govern it. The printer works in a fixed order: OnPreparePrinting loads the settings and
 * counts the pages, OnBeginPrinting turns tenths of a millimetre into device dots, and OnPrint
 * draws one page from those numbers. Cell texts are read from the list while drawing, so it must
 * stay alive and unchanged until the job ends. The setup dialog shares only stored settings with
 * the printer, which picks them up at its next print.
 */
#include "controls/wx/VyListPrint.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/fontdlg.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "common/AppAccess.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyListCtrl.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/ControlIds.h"

using namespace vyid;
using S = CVyListPageSettings;

void CVyListPrinter::LoadLayout() {
  // Each print reads the stored rows onto the defaults.
  CVyListPageSettings fresh;
  // The caller's id and title survive the reset; everything else goes back to defaults first, so
  // nothing from an earlier print lingers.
  fresh.printId = m_settings.printId;
  fresh.title = m_settings.title;
  m_settings = fresh;
  if (m_pDb) m_settings.Load(m_pDb);
  m_widths.clear();
  m_aligns.clear();
  m_titles.clear();
  if (m_pList) {
    for (int c = 0; c < m_pList->GetColumnCount(); ++c) {
      wxListItem col;
      col.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
      // Stopping at the first unreadable column keeps widths, alignments and titles the same
      // length.
      if (!m_pList->GetColumn(c, col)) break;
      m_widths.push_back(m_pList->GetColumnWidth(c));
      // Keeps the toolkit's format values 0 left, 1 right and 2 centred, which drawCell tests.
      m_aligns.push_back(int(col.GetAlign()) & 3);
      m_titles.push_back(vy::GbkLeft(vy::FromWx(col.GetText()), 255));
    }
  }
  m_header = SplitLines(m_settings.header);
  m_footer = SplitLines(m_settings.footer);
}

// The layout comes first, since the number of header and footer lines decides how many rows fit on
// a page, and that in turn gives the page count. A false result stops the job.
bool CVyListPrinter::OnPreparePrinting(CVyPrintInfo& info) {
  LoadLayout();
  m_nRowsPerPage = ListRowsPerPage(m_settings, int(m_header.size()), int(m_footer.size()));
  if (m_nRowsPerPage <= 0) {
    vy::ui::MessageBox("纸张长度太小！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  info.minPage = 1;
  info.maxPage = ListPageCount(m_pList ? m_pList->GetItemCount() : 0, m_nRowsPerPage);
  const bool landscape = m_settings.orientation == 1;
  // The settings hold the paper as it is printed, while the printer is asked for the upright
  // sheet. A landscape A4 page stored as 2970 by 2100 is therefore selected as 2100 by 2970.
  const int w = landscape ? m_settings.paperHeight : m_settings.paperWidth;
  const int h = landscape ? m_settings.paperWidth : m_settings.paperHeight;
  if (!SelectPrinterPaper(w, h)) {
    vy::ui::MessageBox("未安装打印机！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  int minX = 0, minY = 0;
  GetPrinterMinMargins(&minX, &minY);
  const char* side = nullptr;
  // A later test overwrites an earlier one, so with several narrow margins the message names just
  // the last. It is only a warning; printing goes on.
  if (m_settings.margins[0] < minX) side = "左";
  if (m_settings.margins[1] < minY) side = "上";
  if (m_settings.margins[2] < minX) side = "右";
  if (m_settings.margins[3] < minY) side = "下";
  if (side) vy::ui::MessageBox(std::string(side) + "边纸边距太小！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  SetPrinterOrientation(landscape);
  m_nPaperWidth = m_settings.paperWidth;
  m_nPaperHeight = m_settings.paperHeight;
  return DoPreparePrinting(info);
}

void CVyListPrinter::OnBeginPrinting(wxDC&, CVyPrintInfo& info) {
  const double fx = info.DotsPerTenthX(), fy = info.DotsPerTenthY();
  int minX = 0, minY = 0;
  GetPrinterMinMargins(&minX, &minY);
  for (int i = 0; i < 4; ++i) {
    m_rowH[i] = int(m_settings.rowHeights[i] * fy);
    // Hundredths of an inch: 2.54 tenths of a millimetre each.
    m_fontH[i] = int(std::abs(m_settings.fonts[i].height) * 2.54 * fy);
  }
  // Margins count from the paper's edge but drawing starts at the printable area, so the
  // unprintable strip is taken off. With a margin of 200, a strip of 50 and fx at 2, m_left is
  // 300.
  m_left = int((m_settings.margins[0] - minX) * fx);
  m_top = int((m_settings.margins[1] - minY) * fy);
  m_right = int((m_settings.margins[2] - minX) * fx);
  m_bottom = int((m_settings.margins[3] - minY) * fy);
  // Takes the strip to be equally wide on opposite sides: a width of 2100 with minX 50 and fx 2
  // gives (2100 - 100) * 2 = 4000 dots.
  m_paperW = int((m_settings.paperWidth - 2 * minX) * fx);
  m_paperH = int((m_settings.paperHeight - 2 * minY) * fy);
  // The list's own column widths are fitted to the room between the margins: 4000 dots less 300 on
  // either side leaves 3400.
  m_dotWidths = ScaleColumnWidths(m_widths, m_paperW - m_left - m_right);
}

namespace {
void DrawClipped(wxDC& dc, const wxString& text, const wxRect& clip, int x, int y) {
  // The clipper restores the clipping when it goes out of scope, so a long text is cut without
  // affecting what is drawn next.
  wxDCClipper clipper(dc, clip);
  dc.DrawText(text, x, y);
}
}  // namespace

void CVyListPrinter::OnPrint(wxDC& dc, CVyPrintInfo& info) {
  const int page = info.currentPage;
  const int pages = info.maxPage;
  const wxFont oldFont = dc.GetFont();
  const wxPen oldPen = dc.GetPen();
  const wxColour oldColour = dc.GetTextForeground();
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // Sets font and text colour together for one section, and must be called before any text of that
  // section is measured or drawn.
  auto useFont = [&](int k) {
    const VyLogFont& f = m_settings.fonts[k];
    dc.SetFont(MakePrintFont(dc, m_fontH[k], f.weight, f.italic, f.underline, f.faceName));
    // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
    const uint32_t c = m_settings.colours[k];
    dc.SetTextForeground(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  };
  const int left = m_left, right = m_paperW - m_right;
  // Centres a line in its row: row height 100 and font height 71 move it down by 14. A font taller
  // than its row starts above it and is clipped.
  auto textY = [&](int top, int k) { return top + (m_rowH[k] - m_fontH[k]) / 2; };

  // Title, centred.
  useFont(S::kTitle);
  {
    const wxString t = vy::ToWx(m_settings.title);
    const wxRect r(left, m_top, right - left, m_rowH[S::kTitle]);
    DrawClipped(dc, t, r, (left + right) / 2 - dc.GetTextExtent(t).x / 2, textY(m_top, S::kTitle));
  }
  // Header lines.
  useFont(S::kHeader);
  int y = m_top + m_rowH[S::kTitle];
  for (const std::string& line : m_header) {
    const wxRect r(left, y, right - left, m_rowH[S::kHeader]);
    DrawClipped(dc, vy::ToWx(ExpandPageText(line, page, pages)), r, left, textY(y, S::kHeader));
    y += m_rowH[S::kHeader];
  }
  // Grid.
  const int body = m_rowH[S::kBody];
  // The extra row holds the column titles. The grid keeps its full height on a last page with few
  // items, so the footer stays in place.
  const int gridTop = y, gridBottom = y + (m_nRowsPerPage + 1) * body;
  const int pen = GetDeviceScale(true, info.pagePixels.x, info.pageMM.x);
  dc.SetPen(wxPen(*wxBLACK, pen));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  // A second frame one pen width further out makes the border heavier than the inner lines.
  dc.DrawRectangle(left - pen, gridTop - pen, right - left + 2 * pen, gridBottom - gridTop + 2 * pen);
  dc.DrawRectangle(left, gridTop, right - left, gridBottom - gridTop);
  for (int i = 1; i <= m_nRowsPerPage; ++i) dc.DrawLine(left, gridTop + i * body, right, gridTop + i * body);
  std::vector<int> edges;  // right edge of each column
  int x = left;
  for (int w : m_dotWidths) {
    // The widths add up to right edges: from left 300, widths 100 and 200 give edges 400 and 600.
    x += w;
    edges.push_back(x);
    dc.DrawLine(x, gridTop, x, gridBottom);
  }
  // Column titles and rows.
  useFont(S::kBody);
  // Row 0 is the title row. Both corners belong to the rectangle, hence the final -1. With pen 1,
  // column edges 300 and 500, top 100 and body 60, the cell runs from (305, 101) to (494, 154).
  auto cell = [&](size_t c, int row) {
    const int l = c == 0 ? left : edges[c - 1];
    const int top = gridTop + row * body;
    return wxRect(wxPoint(l + 4 + pen, top + pen), wxPoint(edges[c] - 5 - 1, top + body - (4 + pen) - 1));
  };
  auto drawCell = [&](const wxRect& r, const wxString& t, int align) {
    const int tw = dc.GetTextExtent(t).x;
    // GetRight is the last dot inside the cell. For a cell from 305 to 494 and a text 40 wide,
    // right alignment starts at 494 + 1 - 40 = 455 and centring at 305 + 95 - 20 = 380.
    const int tx = align == 1 ? r.GetRight() + 1 - tw : align == 2 ? r.x + r.width / 2 - tw / 2 : r.x;
    DrawClipped(dc, t, r, tx, r.y + (body - m_fontH[S::kBody]) / 2);
  };
  // Column titles are centred whatever the alignment of the column below.
  for (size_t c = 0; c < edges.size(); ++c) drawCell(cell(c, 0), vy::ToWx(c < m_titles.size() ? m_titles[c] : ""), 2);
  const long count = m_pList ? m_pList->GetItemCount() : 0;
  for (size_t c = 0; c < edges.size(); ++c) {
    for (int r = 0; r < m_nRowsPerPage; ++r) {
      // Pages count from 1: with 20 rows a page, page 3 starts at item 40. Past the last item the
      // remaining cells stay empty.
      const long item = long(page - 1) * m_nRowsPerPage + r;
      if (item >= count) break;
      drawCell(cell(c, r + 1), m_pList->GetItemText(item, int(c)), c < m_aligns.size() ? m_aligns[c] : 0);
    }
  }
  // Footer lines, clipped only at the page's right edge.
  useFont(S::kFooter);
  // Starts below the outer frame, not on it.
  y = gridBottom + 2 * pen;
  for (const std::string& line : m_footer) {
    const wxRect r(left, y, info.pagePixels.x - left, m_rowH[S::kFooter]);
    DrawClipped(dc, vy::ToWx(ExpandPageText(line, page, pages)), r, left, textY(y, S::kFooter));
    y += m_rowH[S::kFooter];
  }
  // A device context may begin without a valid font, and then there is nothing to restore.
  if (oldFont.IsOk()) dc.SetFont(oldFont);
  dc.SetPen(oldPen);
  dc.SetTextForeground(oldColour);
}

// Runs without any dialog of its own and returns false when the list has no print title. A null db
// means the session's database.
bool PrintListToPdf(CVyListCtrl& list, const std::string& path, vy::sql::Connection* db) {
  CVyListPrinter printer;
  if (!list.GetPrintTitle(&printer.m_settings.printId, &printer.m_settings.title)) return false;
  printer.m_pList = &list;
  printer.m_pDb = db ? db : GetSessionDb();
  return printer.PrintToPdf(path);
}

// --- Page setup dialog ---

CVyListPageSetupDlg::CVyListPageSetupDlg(wxWindow* parent)
    : CVyDlg(IDD_LIST_PAGESETUP, parent, IDR_MAINFRAME, vy::ToWx("列表视图打印页面设置")) {
  auto label = [this](const char* t) { return new wxStaticText(this, wxID_STATIC, vy::ToWx(t)); };
  // The limit to digits comes later, from SetInputClass in OnInitDialog.
  auto digits = [this](int id) {
    auto* e = new CVyEdit(this, id, wxString(), wxDefaultPosition, wxSize(60, -1));
    return e;
  };
  auto* grid = new wxFlexGridSizer(4, 6, 8);
  grid->AddGrowableCol(1);
  grid->Add(label("&X.项目："));
  grid->Add(label("输  出  内  容"));
  grid->Add(label("行高"));
  grid->Add(label("字体"));
  m_title = new CVyEdit(this, IDC_PS_TITLE, wxString(), wxDefaultPosition, wxSize(280, -1));
  m_header = new wxTextCtrl(this, IDC_PS_HEADER, wxString(), wxDefaultPosition, wxSize(280, 50), wxTE_MULTILINE);
  m_footer = new wxTextCtrl(this, IDC_PS_FOOTER, wxString(), wxDefaultPosition, wxSize(280, 50), wxTE_MULTILINE);
  // The slots use the same section numbers as the row heights, fonts and colours in the settings.
  // All four must be filled, because OnInitDialog goes through the whole array.
  m_rows[S::kTitle] = digits(IDC_PS_TITLE_ROW);
  m_rows[S::kHeader] = digits(IDC_PS_HEADER_ROW);
  m_rows[S::kBody] = digits(IDC_PS_BODY_ROW);
  m_rows[S::kFooter] = digits(IDC_PS_FOOTER_ROW);
  auto row = [&](const char* name, wxWindow* content, int k, int fontId, const char* fontText) {
    grid->Add(label(name), 0, wxALIGN_CENTER_VERTICAL);
    // The body has no text to edit, but its cell must still be taken up; otherwise the row height
    // and button would each slide one column to the left.
    if (content)
      grid->Add(content, 1, wxEXPAND);
    else
      grid->AddStretchSpacer();
    grid->Add(m_rows[k], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxButton(this, fontId, vy::ToWx(fontText)), 0, wxALIGN_CENTER_VERTICAL);
  };
  row("&T.标题：", m_title, S::kTitle, IDC_PS_TITLE_FONT, "标题");
  row("&H.页头：", m_header, S::kHeader, IDC_PS_HEADER_FONT, "页头");
  row("", nullptr, S::kBody, IDC_PS_BODY_FONT, "正文");
  row("&F.页脚：", m_footer, S::kFooter, IDC_PS_FOOTER_FONT, "页脚");

  auto* paperRow = new wxBoxSizer(wxHORIZONTAL);
  paperRow->Add(label("&P.纸张："), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  wxArrayString papers;
  for (const std::string& p : ListPaperTexts()) papers.Add(vy::ToWx(p));
  // Not read-only, so a paper can be typed as well as picked; ValidateData checks the text.
  m_paper = new wxComboBox(this, IDC_PS_PAPER, wxString(), wxDefaultPosition, wxSize(220, -1), papers, wxCB_DROPDOWN);
  paperRow->Add(m_paper, 1);

  auto* orient = new wxStaticBoxSizer(wxVERTICAL, this, vy::ToWx("打印方向"));
  // wxRB_GROUP opens the group that the next button joins, so choosing one releases the other.
  m_portrait = new wxRadioButton(orient->GetStaticBox(), IDC_PS_PORTRAIT, vy::ToWx("纵向(正常)"), wxDefaultPosition,
                                 wxDefaultSize, wxRB_GROUP);
  m_landscape = new wxRadioButton(orient->GetStaticBox(), IDC_PS_LANDSCAPE, vy::ToWx("横向"));
  orient->Add(m_portrait);
  orient->Add(m_landscape);

  auto* margins = new wxStaticBoxSizer(wxVERTICAL, this, vy::ToWx("纸边距"));
  wxWindow* mb = margins->GetStaticBox();
  // Left, top, right, bottom: the order of the margins in the settings and in the printer.
  const int ids[4] = {IDC_PS_LEFT, IDC_PS_TOP, IDC_PS_RIGHT, IDC_PS_BOTTOM};
  for (int i = 0; i < 4; ++i) m_margins[i] = new CVyEdit(mb, ids[i], wxString(), wxDefaultPosition, wxSize(60, -1));
  margins->Add(m_margins[1], 0, wxALIGN_CENTER_HORIZONTAL);
  auto* mid = new wxBoxSizer(wxHORIZONTAL);
  mid->Add(m_margins[0]);
  mid->AddSpacer(40);
  mid->Add(m_margins[2]);
  margins->Add(mid);
  margins->Add(m_margins[3], 0, wxALIGN_CENTER_HORIZONTAL);

  auto* lower = new wxBoxSizer(wxHORIZONTAL);
  auto* leftCol = new wxBoxSizer(wxVERTICAL);
  leftCol->Add(paperRow, 0, wxEXPAND | wxBOTTOM, 8);
  leftCol->Add(orient, 0, wxEXPAND);
  lower->Add(leftCol, 1, wxEXPAND | wxRIGHT, 8);
  lower->Add(margins, 0);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_PS_OK, vy::ToWx("&S.确认")), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxEXPAND | wxALL, 8);
  top->Add(lower, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(label("    注：行高、纸张和纸边距的度量单位均为0.1毫米。"), 0, wxALL, 8);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);

  // This button does not carry the standard OK id, so the toolkit would not close the dialog for
  // it; the binding leads it into the usual OK path.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, IDC_PS_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFont(S::kTitle); }, IDC_PS_TITLE_FONT);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFont(S::kHeader); }, IDC_PS_HEADER_FONT);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFont(S::kFooter); }, IDC_PS_FOOTER_FONT);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFont(S::kBody); }, IDC_PS_BODY_FONT);
  // Multi-line boxes have no length limit of their own here.
  for (wxTextCtrl* t : {m_header, m_footer}) {
    t->Bind(wxEVT_TEXT, [t](wxCommandEvent& e) {
      if (t->GetValue().length() > 200) {
        // ChangeValue sends no text event, so the handler does not call itself. A line break
        // counts as one character here, though it is stored as two.
        t->ChangeValue(t->GetValue().Left(200));
        t->SetInsertionPointEnd();
      }
      e.Skip();
    });
  }
  SetDefaultId(IDC_PS_OK);
}

void CVyListPageSetupDlg::OnInitDialog() {
  if (m_pDb) m_settings.Load(m_pDb);
  // Turns a landscape page back into its upright sheet, so that the paper box shows the same text
  // for both directions.
  if (m_settings.orientation == 1) std::swap(m_settings.paperWidth, m_settings.paperHeight);
  m_strPaper = ListPaperText(m_settings.paperWidth, m_settings.paperHeight);
  m_title->SetInputClass("MDBSTRING", 200);
  // Three digits allow up to 999, which is 99.9 mm.
  for (CVyEdit* e : m_rows) e->SetInputClass("STRING DIGIT", 3);
  for (CVyEdit* e : m_margins) e->SetInputClass("STRING DIGIT", 3);
  // Has to follow the loading and the paper text above, since it copies both into the controls.
  TransferDataToWindow();
  CVyDlg::OnInitDialog();
}

// The boxes hold texts with CR LF line ends, as the settings do.
bool CVyListPageSetupDlg::TransferDataToWindow() {
  auto lf = [](const std::string& s) { return vy::ToWx(StrReplace(s, "\r\n", "\n")); };
  m_title->ChangeValue(vy::ToWx(m_settings.title));
  // No text event is sent here, so a stored text of more than 200 characters is not cut until
  // someone edits it.
  m_header->ChangeValue(lf(m_settings.header));
  m_footer->ChangeValue(lf(m_settings.footer));
  for (int i = 0; i < 4; ++i) {
    m_rows[i]->ChangeValue(vy::ToWx(vy::Format("%d", m_settings.rowHeights[i])));
    m_margins[i]->ChangeValue(vy::ToWx(vy::Format("%d", m_settings.margins[i])));
  }
  m_paper->SetValue(vy::ToWx(m_strPaper));
  // Any orientation other than 1 shows as portrait.
  m_portrait->SetValue(m_settings.orientation != 1);
  m_landscape->SetValue(m_settings.orientation == 1);
  return true;
}

bool CVyListPageSetupDlg::TransferDataFromWindow() {
  // The toolkit returns bare line feeds, so turning each into CR LF restores the stored form
  // without doubling.
  auto crlf = [](const wxString& s) { return StrReplace(vy::FromWx(s), "\n", "\r\n"); };
  m_settings.title = vy::FromWx(m_title->GetValue());
  m_settings.header = crlf(m_header->GetValue());
  m_settings.footer = crlf(m_footer->GetValue());
  for (int i = 0; i < 4; ++i) {
    m_settings.rowHeights[i] = StrToInt(vy::FromWx(m_rows[i]->GetValue()));
    m_settings.margins[i] = StrToInt(vy::FromWx(m_margins[i]->GetValue()));
  }
  m_strPaper = vy::FromWx(m_paper->GetValue());
  m_settings.orientation = m_landscape->GetValue() ? 1 : 0;
  return true;
}

bool CVyListPageSetupDlg::ValidateData() {
  const PageSetupError e = CheckListPageSetup(m_strPaper, &m_settings);
  if (e != PageSetupError::None) {
    vy::ui::MessageBox(PageSetupErrorText(e), vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    // The focus goes to a box that can cure the error: left margin for the width, top margin for
    // the height, otherwise the paper.
    if (e == PageSetupError::WidthVsMargins)
      m_margins[0]->SetFocus();
    else if (e == PageSetupError::HeightVsMargins)
      m_margins[1]->SetFocus();
    else
      m_paper->SetFocus();
    return false;
  }
  // Reached only after the check has passed; a later print reads these rows in LoadLayout.
  m_settings.Save(m_pDb);
  return true;
}

void CVyListPageSetupDlg::ChooseFont(int k) {
  // A reference into the settings, so a choice counts for this dialog at once but is stored only
  // by its OK. Cancelling the font dialog leaves everything as it was.
  VyLogFont& f = m_settings.fonts[k];
  // Heights of list fonts are hundredths of an inch: 0.72 point each.
  wxFont font(wxFontInfo(std::max(1.0, std::abs(f.height) * 0.72)).FaceName(vy::ToWx(f.faceName)).Italic(f.italic).Underlined(f.underline).Strikethrough(f.strikeOut));
  // A weight of 0 or less means none was given and becomes 400, the normal one; the toolkit
  // accepts 1 to 1000.
  font.SetNumericWeight(std::clamp(f.weight <= 0 ? 400 : f.weight, 1, 1000));
  wxFontData data;
  data.SetInitialFont(font);
  const uint32_t c = m_settings.colours[k];
  data.SetColour(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  wxFontDialog dlg(this, data);
  if (dlg.ShowModal() != wxID_OK) return;
  const wxFont chosen = dlg.GetFontData().GetChosenFont();
  const wxColour colour = dlg.GetFontData().GetColour();
  // Rounding keeps the height steady: 14 opens as 10.08 points, and a returned 10 gives 13.89 +
  // 0.5, cut to 14.
  f.height = int(chosen.GetFractionalPointSize() / 0.72 + 0.5);
  f.weight = chosen.GetNumericWeight();
  f.italic = chosen.GetStyle() != wxFONTSTYLE_NORMAL;
  f.underline = chosen.GetUnderlined();
  f.strikeOut = chosen.GetStrikethrough();
  f.faceName = vy::FromWx(chosen.GetFaceName());
  // Packs the bytes the way they were unpacked above: red 0, green 128 and blue 255 give 0xFF8000.
  m_settings.colours[k] = uint32_t(colour.Red()) | uint32_t(colour.Green()) << 8 | uint32_t(colour.Blue()) << 16;
}
