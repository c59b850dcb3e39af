/*
 * Opens the line-loss assessment report for one month and draws its totals row. FetchRows shows
 * the month dialog; ValidateData turns the selected list row into m_sMonth, which the document
 * passes to the report once the dialog ends with OK. Opening a row calls the dialog's Open, so it
 * takes the same way as the OK button. When the foot is drawn, the view puts a rate computed over
 * the totals range in place of the summed one.
 */
#include "business/statistics/wx/DlDfCostDoc.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "business/model/DlRecBase.h"
#include "business/model/wx/DlDataType.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"

wxIMPLEMENT_DYNAMIC_CLASS(CDlDfCostDoc, CVyDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CDlDfCostView, CStatView);

namespace {

constexpr int kMonthList = 1233;

// An id in this list is both removed from the context menu and refused by AllowCommand, so the two
// cannot drift apart.
const int kRefused[] = {ID_ITEM_ADD, ID_ITEM_MODIFY, ID_ITEM_DELETE,     ID_EDIT_COPY,
                        ID_EDIT_CUT, ID_EDIT_PASTE,  ID_EDIT_SELECT_ALL, ID_ITEM_INVERT};

// Icon 669: a page of a calendar.
wxBitmap MonthIcon() {
  wxBitmap b(16, 16);
  wxMemoryDC dc(b);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(wxPen(wxColour(30, 90, 200)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(2, 3, 12, 11);
  dc.SetBrush(wxBrush(wxColour(200, 40, 40)));
  dc.DrawRectangle(2, 3, 12, 3);
  // The bitmap must leave the memory DC before it is used elsewhere; while selected it cannot be
  // drawn by another DC.
  dc.SelectObject(wxNullBitmap);
  return b;
}

}  // namespace

// --- CDlDfCostMonthList ----------------------------------------------------------

CDlDfCostMonthList::CDlDfCostMonthList(CDlDfCostOpenDlg* dlg, wxWindow* parent)
    : CVyListCtrl(parent, kMonthList, wxDefaultPosition, wxSize(160, 260), wxLC_REPORT | wxLC_HRULES |
                                                                              wxLC_VRULES),
      m_dlg(dlg) {}

void CDlDfCostMonthList::FillMonths() {
  DeleteAllItems();
  for (const std::string& item : DlDfCostMonthItems()) AppendItem({item}, 0);
}

void CDlDfCostMonthList::PrepareContextMenu(wxMenu* menu) {
  for (int id : kRefused)
    if (menu->FindItem(id)) menu->Destroy(id);
}

bool CDlDfCostMonthList::AllowCommand(int command) {
  return std::find(std::begin(kRefused), std::end(kRefused), command) == std::end(kRefused);
}

void CDlDfCostMonthList::GetIcons(std::vector<wxBitmap>& icons) { icons = {MonthIcon()}; }

void CDlDfCostMonthList::OnItemOpen() {
  if (m_dlg) m_dlg->Open();
}

// --- CDlDfCostOpenDlg -----------------------------------------------------------

CDlDfCostOpenDlg::CDlDfCostOpenDlg(const std::string& month, wxWindow* parent)
    : CVyDlg(997, parent, 128, vy::ToWx("打开线损考核统计表")), m_sMonth(month) {
  m_list = new CDlDfCostMonthList(this, this);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx("&O.打开"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(m_list, 1, wxALL | wxEXPAND, 10);
  top->Add(buttons, 0, wxALL, 10);
  SetSizerAndFit(top);
}

void CDlDfCostOpenDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_list->InitList();
  m_list->InsertColumns({80}, {"月份"});
  m_list->FillMonths();
  // Comes after FillMonths because the row must exist to be found. For m_sMonth "03" the text
  // looked for is "03月".
  m_list->SelectItemByText(m_sMonth + "月");
}

bool CDlDfCostOpenDlg::ValidateData() {
  // No selection or several selected rows give false and leave m_sMonth as it was.
  if (m_list->GetSelectedItemCount() != 1) return false;
  m_sMonth = DlDfCostMonthOfItem(m_list->GetItemString(m_list->GetFirstSelected(), 0));
  return true;
}

// --- CDlDfCostDoc ----------------------------------------------------------------

bool CDlDfCostDoc::FetchRows(bool) {
  CDlDfCostOpenDlg dlg(m_report.GetMonth(), wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  if (dlg.ShowModal() != wxID_OK) return false;
  m_report.SetMonth(dlg.m_sMonth);
  return true;
}

// --- CDlDfCostView ----------------------------------------------------------------

void CDlDfCostView::DrawFormFoot(wxDC& dc) {
  auto* r = dynamic_cast<CDlDfCostReport*>(GetReport());
  if (!r) return;
  std::vector<std::string> texts = ComputeTotals();
  const int rate = r->Doc().FindColumn(dldf_cost::kRate);
  // FindColumn may give a negative index, and the totals may hold fewer cells than the form has
  // columns; in both cases the texts are drawn as computed.
  if (rate >= 0 && size_t(rate) < texts.size()) {
    int first, last;
    // On screen the rate covers all rows; in print it ends with the page and starts at the page's
    // first row only when the form totals by page.
    TotalsRowRange(&first, &last);
    texts[size_t(rate)] = r->TotalRate(first, last);
  }
  DrawTotalCells(texts, dc);
}

void InstallLineLossReport() {
  SetDlDocumentClasses(DlDocument::LineLoss, {CLASSINFO(CDlDfCostDoc), {}, CLASSINFO(CDlDfCostView)});
}
