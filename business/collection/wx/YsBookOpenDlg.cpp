/*
 * Lets the user choose a period and filters for a collection report and hands the choice back in
 * the dialog's own members. OnInitDialog fills the lists from report_period, selects the caller's
 * values and then enables or disables the mode and bank controls. ValidateData checks and writes
 * the period through Pick, while TransferDataFromWindow reads the mode, the bank and the two
 * operators. UpdateBank judges by m_nModeIndex and not by the list, so that member must be
 * refreshed before it is called.
 */
#include "business/collection/wx/YsBookOpenDlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "business/collection/ReportPeriod.h"
#include "business/model/DlRecBase.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"

namespace rp = report_period;

namespace {

constexpr int kFirstMonth = 1195, kFirstDay = 1196, kLastMonth = 1199, kLastDay = 1200, kModes = 1201, kBank = 1240,
              kOpno = 1197, kReviewer = 1198;

wxComboBox* List(wxWindow* parent, int id, int width) {
  return new wxComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1), 0, nullptr, wxCB_READONLY);
}

void Fill(wxComboBox* box, const std::vector<std::string>& items) {
  box->Clear();
  for (const auto& s : items) box->Append(vy::ToWx(s));
}

// wxNOT_FOUND is negative and has to be caught before the cast to unsigned. A list without a
// selection gives the empty text.
std::string Selected(wxComboBox* box) {
  const int i = box->GetSelection();
  return i == wxNOT_FOUND ? std::string() : vy::FromWx(box->GetString(static_cast<unsigned>(i)));
}

wxStaticText* Label(wxWindow* parent, const char* text) { return new wxStaticText(parent, wxID_ANY, vy::ToWx(text)); }

}  // namespace

CYsBookOpenDlg::CYsBookOpenDlg(wxWindow* parent) : CVyDlg(988, parent, 128, vy::ToWx("预收款收支业务明细表")) {
  m_firstMonth = List(this, kFirstMonth, 60);
  m_firstDay = List(this, kFirstDay, 60);
  m_lastMonth = List(this, kLastMonth, 60);
  m_lastDay = List(this, kLastDay, 60);
  m_modes = List(this, kModes, 130);
  m_bank = new CVyEdit(this, kBank, wxString(), wxDefaultPosition, wxSize(130, -1));
  m_opno = List(this, kOpno, 130);
  m_reviewer = List(this, kReviewer, 130);

  auto* grid = new wxFlexGridSizer(2, 6, 8);
  auto* period = new wxBoxSizer(wxHORIZONTAL);
  for (wxWindow* w : {static_cast<wxWindow*>(m_firstMonth), static_cast<wxWindow*>(m_firstDay)})
    period->Add(w, 0, wxRIGHT, 4);
  period->Add(Label(this, "&Z.至"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
  period->Add(m_lastMonth, 0, wxRIGHT, 4);
  period->Add(m_lastDay);
  grid->Add(Label(this, "&T.时间："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(period);
  grid->Add(Label(this, "&J.收费方式："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_modes);
  grid->Add(Label(this, "&H.收托银行："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_bank);
  grid->Add(Label(this, "&C.操作员："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_opno);
  grid->Add(Label(this, "&F.复核员："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_reviewer);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&O.打开")), 0, wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(grid, 1, wxALL, 12);
  top->Add(buttons, 0, wxALL, 12);
  SetSizerAndFit(top);

  // The days on offer depend on the month, so they are refilled when its list closes. m_sFirst and
  // m_sLast still hold the caller's values then, since only Pick changes them.
  m_firstMonth->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) { FillDays(m_firstMonth, m_firstDay, m_sFirst); });
  m_lastMonth->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) { FillDays(m_lastMonth, m_lastDay, m_sLast); });
  m_modes->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) {
    TransferDataFromWindow();
    UpdateBank();
  });
}

void CYsBookOpenDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  // An empty caption leaves the title given by the constructor.
  const std::string caption = rp::Caption(m_nMode);
  if (!caption.empty()) SetTitle(vy::ToWx(caption));
  m_bank->SetInputClass("MDBSTRING", -1, -1);
  Fill(m_modes, rp::ModeItems());
  // wxDateTime counts months from 0: March is 2, and the added 1 makes it 3.
  const int calendarMonth = wxDateTime::Now().GetMonth() + 1;
  Fill(m_firstMonth, rp::MonthItems());
  Fill(m_lastMonth, rp::MonthItems());
  m_firstMonth->SetSelection(rp::MonthIndexOf(m_sFirst, calendarMonth));
  m_lastMonth->SetSelection(rp::MonthIndexOf(m_sLast, calendarMonth));
  // The months must be selected by now, because FillDays leaves the day list empty without one.
  FillDays(m_firstMonth, m_firstDay, m_sFirst);
  FillDays(m_lastMonth, m_lastDay, m_sLast);
  // Loaded once for both lists, so an index found in ops fits either box.
  const std::vector<std::string> ops = rp::OperatorItems(DlSessionDb());
  Fill(m_opno, ops);
  Fill(m_reviewer, ops);
  m_opno->SetSelection(rp::IndexStartingWith(ops, m_sOpno));
  m_reviewer->SetSelection(rp::IndexStartingWith(ops, m_sReviewer));
  // Has to follow the filling of m_modes: with an empty list the range check would select no mode.
  TransferDataToWindow();
  UpdateBank();
}

void CYsBookOpenDlg::FillDays(wxComboBox* month, wxComboBox* day, const std::string& dayText) {
  // Read before Clear drops it, so that DayIndexOf can take the day chosen earlier into account
  // when the month changes.
  const int remembered = day->GetSelection();
  day->Clear();
  const int m = month->GetSelection();
  if (m == wxNOT_FOUND) return;
  // The session's year is used, not the calendar's; m is the position in the month list, counted
  // from 0.
  const std::vector<std::string> days = rp::DayItems(DlSessionYear(), m);
  Fill(day, days);
  const int i = rp::DayIndexOf(remembered, dayText, static_cast<int>(days.size()));
  // A negative index leaves the day unselected, and Pick then refuses the dialog until one is
  // chosen.
  if (i >= 0) day->SetSelection(i);
}

// In mode 0 both controls are disabled, though TransferDataFromWindow still reads them. In modes 1
// and 2 the bank box also needs a settlement mode that IsBankEnabled accepts.
void CYsBookOpenDlg::UpdateBank() {
  const bool collection = m_nMode == 1 || m_nMode == 2;
  m_modes->Enable(collection);
  m_bank->Enable(rp::IsBankEnabled(m_nMode, m_nModeIndex) && collection);
}

bool CYsBookOpenDlg::TransferDataToWindow() {
  // An index of -1 or one beyond the list selects nothing, and TransferDataFromWindow later reads
  // back -1 for it.
  if (m_nModeIndex >= 0 && m_nModeIndex < static_cast<int>(m_modes->GetCount())) m_modes->SetSelection(m_nModeIndex);
  m_bank->ChangeValue(vy::ToWx(m_sBank));
  return true;
}

bool CYsBookOpenDlg::TransferDataFromWindow() {
  m_nModeIndex = m_modes->GetSelection();
  m_sBank = m_bank->CurrentText();
  m_sOpno = rp::OperatorOf(Selected(m_opno));
  m_sReviewer = rp::OperatorOf(Selected(m_reviewer));
  return true;
}

// The month is tested first, so with both missing the month is reported and gets the focus.
// dayText changes only when both are chosen: "03" and "15" give "0315".
bool CYsBookOpenDlg::Pick(wxComboBox* month, wxComboBox* day, const char* word, std::string& dayText) {
  wxComboBox* missing = month->GetSelection() == wxNOT_FOUND ? month : day->GetSelection() == wxNOT_FOUND ? day : nullptr;
  if (missing) {
    vy::ui::MessageBox(vy::Format(missing == month ? "未选择%s月份！" : "未选择%s日期！", word), vy::ui::Buttons::Ok,
                       vy::ui::Icon::Stop);
    missing->SetFocus();
    return false;
  }
  dayText = Selected(month) + Selected(day);
  return true;
}

// The end is looked at only after the start passes, so one message appears at a time. If the end
// is refused, m_sFirst already holds the new start.
bool CYsBookOpenDlg::ValidateData() {
  return Pick(m_firstMonth, m_firstDay, "起始", m_sFirst) && Pick(m_lastMonth, m_lastDay, "终止", m_sLast);
}
