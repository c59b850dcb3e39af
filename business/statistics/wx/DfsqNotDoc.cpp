/*
 * Collects the conditions of an arrears list in a modal dialog, hands them to the report and draws
 * the customer count and amount under the list. FetchRows copies the report's query into the
 * dialog's public members, OnInitDialog loads the controls from them, and CheckConditions writes
 * them back once the input has passed. A cancelled dialog leaves the report's query as it was. The
 * view stores no totals; it asks the report for them whenever it draws.
 */
#include "business/statistics/wx/DfsqNotDoc.h"

#include <wx/app.h>

#include <algorithm>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "business/model/DlRecBase.h"
#include "business/model/wx/DlDataType.h"
#include "common/StrUtil.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"

// The base given here is CVyDoc, not the direct base template TStatReportDoc, so the wx run-time
// class chain skips the template.
wxIMPLEMENT_DYNAMIC_CLASS(CDfsqNotDoc, CVyDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CDfsqNotView, CStatView);

namespace {

constexpr int kLabel = 1235, kMonth = 1068, kAll = 1205, kRange = 1206, kLower = 1208, kUpper = 1209;

}  // namespace

// --- CDfsqNotOpenDlg -------------------------------------------------------------

CDfsqNotOpenDlg::CDfsqNotOpenDlg(wxWindow* parent) : CKBookDlg(993, 2, parent) {
  m_label = new wxStaticText(this, kLabel, vy::ToWx("&M.截止月："));
  m_month = new wxComboBox(this, kMonth, wxString(), wxDefaultPosition, wxSize(70, -1), 0, nullptr, wxCB_READONLY);
  auto* month = new wxBoxSizer(wxHORIZONTAL);
  month->Add(m_label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  month->Add(m_month);
  auto* band = new wxStaticBoxSizer(wxHORIZONTAL, this, vy::ToWx("欠费金额"));
  // wxRB_GROUP starts a new group; m_range, created next without it, joins the group, so choosing
  // one clears the other.
  m_all = new wxRadioButton(band->GetStaticBox(), kAll, vy::ToWx("&Q.全部"), wxDefaultPosition, wxDefaultSize,
                            wxRB_GROUP);
  m_range = new wxRadioButton(band->GetStaticBox(), kRange, vy::ToWx("&D.指定范围"));
  m_lower = new CVyEdit(band->GetStaticBox(), kLower, wxString(), wxDefaultPosition, wxSize(90, -1));
  m_upper = new CVyEdit(band->GetStaticBox(), kUpper, wxString(), wxDefaultPosition, wxSize(90, -1));
  band->Add(m_all, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  band->Add(m_range, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  band->Add(m_lower, 0, wxALIGN_CENTER_VERTICAL);
  band->Add(new wxStaticText(band->GetStaticBox(), wxID_ANY, vy::ToWx("～")), 0,
            wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  band->Add(m_upper, 0, wxALIGN_CENTER_VERTICAL);
  // Below the list, above the buttons.
  wxSizer* top = GetSizer();
  // The positions count the items the base dialog has already put in its sizer. The month row
  // takes 2, which is why the band goes to 3; a changed base layout needs new numbers here.
  top->Insert(2, month, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  top->Insert(3, band, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 10);
  top->SetSizeHints(this);
  m_all->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnAmountMode(); });
  m_range->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnAmountMode(); });
}

void CDfsqNotOpenDlg::OnInitDialog() {
  if (!m_books.empty()) m_rec.KNO = m_books[0];
  CKBookDlg::OnInitDialog();
  if (!m_sLabel.empty()) m_label->SetLabel(vy::ToWx(m_sLabel));
  m_lower->SetInputClass("NUMBER 0", 10, 2);
  m_upper->SetInputClass("NUMBER 0", 10, 2);
  m_lower->ChangeValue(vy::ToWx(m_sLower));
  m_upper->ChangeValue(vy::ToWx(m_sUpper));
  (m_nAll ? m_all : m_range)->SetValue(true);
  for (int m = 1; m <= 12; ++m) m_month->Append(vy::ToWx(vy::Format("%02d", m)));
  // Only the last two digits count: "202403" gives 3 and selects index 2. Text shorter than two
  // characters, or a month outside 1 to 12, leaves the box without a selection.
  const int month = m_sMonth.size() >= 2 ? StrToInt(m_sMonth.substr(m_sMonth.size() - 2)) : 0;
  if (month >= 1 && month <= 12) m_month->SetSelection(month - 1);
  // SetValue on a radio button sends no event, so OnAmountMode has not run and the bounds are
  // switched here.
  m_lower->Enable(m_range->GetValue());
  m_upper->Enable(m_range->GetValue());
  m_list->SelectItemsByTexts(m_books);
}

void CDfsqNotOpenDlg::OnAmountMode() {
  const bool range = m_range->GetValue();
  m_lower->Enable(range);
  m_upper->Enable(range);
  if (range) m_lower->SetFocus();
}

// CheckConditions also stores the input, so it runs only after the base class's check has passed.
bool CDfsqNotOpenDlg::ValidateData() { return CKBookDlg::ValidateData() && CheckConditions(); }

bool CDfsqNotOpenDlg::CheckConditions() {
  const std::string lower = m_lower->CurrentText(), upper = m_upper->CurrentText();
  // The month goes in as a list index: 0 for January, 11 for December, wxNOT_FOUND (-1) with
  // nothing chosen.
  const DfsqNotCheck c = CheckDfsqNotConditions(m_list->GetDepartCode(), m_month->GetSelection(), m_all->GetValue(),
                                                lower, upper, DlSessionYear());
  if (!c.ok) {
    vy::ui::MessageBox(c.message, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    // c.focus indexes this array, so its order must match the numbers CheckDfsqNotConditions
    // returns. Any other value leaves the focus alone.
    wxWindow* focus[3] = {m_combo, m_month, m_lower};
    if (c.focus >= 0 && c.focus < 3) focus[c.focus]->SetFocus();
    return false;
  }
  // The month comes from the check's result because the box holds only two digits, without the
  // year.
  m_sMonth = c.month;
  m_nAll = m_all->GetValue() ? 1 : 0;
  m_sLower = lower;
  m_sUpper = upper;
  // The list still holds the books the dialog was opened with; without clearing, the selection
  // would be appended to them.
  m_books.clear();
  std::vector<long> items;
  m_list->GetSelectedItems(items);
  for (long i : items) m_books.push_back(m_list->GetItemString(i, 0));
  return true;
}

// --- CDfsqNotDoc ------------------------------------------------------------------

bool CDfsqNotDoc::FetchRows(bool) {
  const DfsqNotQuery q = m_report.GetQuery();
  CDfsqNotOpenDlg dlg(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  dlg.m_books = q.books;
  dlg.m_nAll = q.all;
  dlg.m_sLower = q.lower;
  dlg.m_sUpper = q.upper;
  dlg.m_sMonth = q.month;
  dlg.m_sLabel = DfsqNotMonthLabel(m_nDocKind);
  if (dlg.ShowModal() != wxID_OK) return false;
  // The values are matched by position, so this order must follow the fields of DfsqNotQuery;
  // swapped strings would still compile.
  m_report.SetQuery({dlg.m_books, dlg.m_nAll, dlg.m_sLower, dlg.m_sUpper, dlg.m_sMonth});
  return true;
}

// --- CDfsqNotView -----------------------------------------------------------------

void CDfsqNotView::DrawTotalsRows(wxDC& dc) {
  auto* r = dynamic_cast<CDfsqNotReport*>(GetReport());
  if (!r) return;
  // Only the two column positions are used from this result, and both cells get an empty text. The
  // base version is not called, so its sums are not drawn.
  const DfsqNotTotals t = r->Totals(0, 0);
  for (int p : {t.namePos, t.amountPos}) DrawFootText(dc, p, "", "MID");
}

void CDfsqNotView::DrawFormFoot(wxDC& dc) {
  auto* r = dynamic_cast<CDfsqNotReport*>(GetReport());
  if (!r) return;
  int first, last;
  // Must come before Totals, since first and last have no value until this call fills them.
  TotalsRowRange(&first, &last);
  const DfsqNotTotals t = r->Totals(first, last);
  DrawFootText(dc, t.namePos, DfsqNotCountText(t.customers), "MID");
  DrawFootText(dc, t.amountPos, NumToStr(t.amount, 0, 2, 2), "RIGHT");
}

void InstallArrearsReports() {
  SetDlDocumentClasses(DlDocument::Arrears, {CLASSINFO(CDfsqNotDoc), {}, CLASSINFO(CDfsqNotView)});
}
