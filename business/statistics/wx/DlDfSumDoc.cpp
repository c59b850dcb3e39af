/*
 * Asks for the restrictions of the charge summary report and keeps its totals from counting an
 * amount twice. FetchRows seeds the dialog with the report's present query; OnInitDialog spreads
 * that copy over the controls, and ValidateData gathers them back into m_q, which reaches the
 * report only after OK. The bank choice depends on the payment mode, so UpdateBank runs at the end
 * of the setup and again when the mode changes. While totals are summed, the view asks the report
 * whether a row belongs in them.
 */
#include "business/statistics/wx/DlDfSumDoc.h"

#include <wx/app.h>

#include <algorithm>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "business/model/DlCodes.h"
#include "business/model/DlRecBase.h"
#include "business/model/wx/CodeTableDlg.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/ElnetDlg.h"
#include "business/model/wx/KBookDlg.h"
#include "common/StrUtil.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"

wxIMPLEMENT_DYNAMIC_CLASS(CDlDfSumDoc, CVyDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CDlDfSumView, CStatView);

namespace {

// These arrays run in parallel with m_edits, m_pick, the texts in OnInitDialog and the cases in
// Pick: index 1 is the network field in all of them. A new order has to be applied everywhere.
constexpr int kEditIds[4] = {1072, 1075, 1076, 1077};
constexpr int kPickIds[4] = {1073, 1079, 1080, 1081};
constexpr const char* kEditLabels[4] = {"卡本号：", "供电网络：", "用电行业：", "电价类别："};
constexpr int kMode = 1239, kBank = 1240, kMonth = 1154;
// The first character is the code stored in the query, and entry 0 stands for no restriction. The
// position is one more than the code: "2 银行托收" sits at index 3, which UpdateBank relies on.
const char* const kModes[5] = {"全部", "0 坐收", "1 走收", "2 银行托收", "3 银行代收"};

}  // namespace

// --- CDlDfSumOpenDlg -------------------------------------------------------------

CDlDfSumOpenDlg::CDlDfSumOpenDlg(int type, const DlDfSumQuery& q, wxWindow* parent)
    : CVyDlg(961, parent, 128, vy::ToWx("电量电费统计报表")), m_nType(type), m_q(q) {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, vy::ToWx("限制条件"));
  wxWindow* in = box->GetStaticBox();
  auto* grid = new wxFlexGridSizer(3, 6, 6);
  for (int i = 0; i < 4; ++i) {
    grid->Add(new wxStaticText(in, wxID_ANY, vy::ToWx(kEditLabels[i])), 0, wxALIGN_CENTER_VERTICAL);
    m_edits[i] = new CVyEdit(in, kEditIds[i], wxString(), wxDefaultPosition, wxSize(120, -1));
    grid->Add(m_edits[i]);
    m_pick[i] = new wxButton(in, kPickIds[i], "...", wxDefaultPosition, wxSize(40, -1));
    grid->Add(m_pick[i]);
    m_pick[i]->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { Pick(i); });
  }
  m_mode = new wxComboBox(in, kMode, wxString(), wxDefaultPosition, wxSize(120, -1), 0, nullptr, wxCB_READONLY);
  m_bank = new wxComboBox(in, kBank, wxString(), wxDefaultPosition, wxSize(120, -1), 0, nullptr, wxCB_READONLY);
  grid->Add(new wxStaticText(in, wxID_ANY, vy::ToWx("收费方式：")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_mode);
  // Fills the third column, where the rows above have their button; without it the next label
  // would slip into this row.
  grid->AddSpacer(0);
  grid->Add(new wxStaticText(in, wxID_ANY, vy::ToWx("收费银行：")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_bank);
  grid->AddSpacer(0);
  box->Add(grid, 0, wxALL, 6);
  m_month = new wxComboBox(this, kMonth, wxString(), wxDefaultPosition, wxSize(96, -1), 0, nullptr, wxCB_READONLY);
  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  bottom->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("统计月份：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  bottom->Add(m_month, 0, wxRIGHT, 20);
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx("&O.打开"));
  ok->SetDefault();
  bottom->Add(ok);
  // A query the clerk can leave without opening the report.
  bottom->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")), 0, wxLEFT, 6);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(box, 0, wxALL | wxEXPAND, 10);
  top->Add(bottom, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, 10);
  SetSizerAndFit(top);
  m_mode->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) { UpdateBank(); });
  m_mode->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { UpdateBank(); });
}

void CDlDfSumOpenDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  const std::string* texts[4] = {&m_q.book, &m_q.node, &m_q.trade, &m_q.priceClass};
  for (int i = 0; i < 4; ++i) {
    m_edits[i]->SetInputClass("STRING DIGIT", 10);
    m_edits[i]->ChangeValue(vy::ToWx(*texts[i]));
  }
  // The tariff class restricts type 5 only. For other types the field is emptied and locked here,
  // and ValidateData stores an empty class whatever the query held before.
  if (m_nType != 5) {
    m_edits[3]->ChangeValue(wxString());
    m_edits[3]->Enable(false);
    m_pick[3]->Enable(false);
  }
  for (int m = 1; m <= 12; ++m) m_month->Append(vy::ToWx(vy::Format("%02d 月", m)));
  const int month = StrToInt(m_q.month);
  // A month outside 1 to 12 leaves the box without a selection, and ValidateData then refuses
  // until one is chosen.
  if (month >= 1 && month <= 12) m_month->SetSelection(month - 1);
  int pick = 0;
  for (int i = 0; i < 5; ++i) {
    m_mode->Append(vy::ToWx(kModes[i]));
    // Entry 0 is skipped because its text does not begin with a code. A stored mode "3" picks
    // index 4; an empty or unknown one stays at "全部".
    if (i > 0 && !m_q.mode.empty() && kModes[i][0] == m_q.mode[0]) pick = i;
  }
  m_mode->SetSelection(pick);
  m_banks.clear();
  CGlBankRec::FillComboBox(m_banks);
  m_bank->Append(vy::ToWx("全部"));
  int bank = 0;
  for (size_t i = 0; i < m_banks.size(); ++i) {
    m_bank->Append(vy::ToWx(m_banks[i]));
    // The space after the code is part of the comparison, so "01" finds "01 name" but not "011
    // name". The index is raised by one because "全部" takes position 0 of the box.
    if (!m_q.bank.empty() && m_banks[i].compare(0, m_q.bank.size() + 1, m_q.bank + " ") == 0) bank = int(i) + 1;
  }
  m_bank->SetSelection(bank);
  UpdateBank();
}

void CDlDfSumOpenDlg::UpdateBank() { m_bank->Enable(m_mode->GetSelection() == 3); }

// Starts from the text in the edit where the dialog accepts a current code, and writes back only
// after a choice. Cancelling, or a code table closed without a row, returns early and leaves the
// edit as it was.
void CDlDfSumOpenDlg::Pick(int which) {
  std::string code = m_edits[which]->CurrentText();
  switch (which) {
    case 0: {
      CKBookDlg dlg(963, 1, this);
      dlg.m_rec.KNO = code;
      if (dlg.ShowModal() != wxID_OK) return;
      code = dlg.m_rec.KNO;
      break;
    }
    case 1: {
      CElnetDlg dlg(DlSessionDb(), 3, code, this);
      if (dlg.ShowModal() != wxID_OK) return;
      code = dlg.m_strCurrent;
      break;
    }
    default: {
      CCodeTableDlg dlg(which == 2 ? DlCodeTableKind::UserClass : DlCodeTableKind::ElPriceCl, 1, this);
      if (dlg.ShowModal() != wxID_OK || dlg.m_row.empty()) return;
      code = dlg.m_row[0];
      break;
    }
  }
  m_edits[which]->ChangeValue(vy::ToWx(code));
}

bool CDlDfSumOpenDlg::ValidateData() {
  const int month = m_month->GetSelection();
  // Checked before m_q is touched, so a refused dialog still holds the query it was opened with.
  if (month == wxNOT_FOUND) {
    vy::ui::MessageBox("没有选择月份！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    m_month->SetFocus();
    return false;
  }
  m_q.month = vy::Format("%02d", month + 1);
  m_q.book = m_edits[0]->CurrentText();
  m_q.node = m_edits[1]->CurrentText();
  m_q.trade = m_edits[2]->CurrentText();
  m_q.priceClass = m_nType == 5 ? m_edits[3]->CurrentText() : std::string();
  const int mode = m_mode->GetSelection();
  // Index 3 gives "2", the first character of its entry; index 0 and no selection both give an
  // empty mode.
  m_q.mode = mode > 0 ? std::string(1, kModes[mode][0]) : std::string();
  const int bank = m_bank->GetSelection();
  m_q.bank.clear();
  // A disabled bank box keeps its selection, so the mode is tested again and a bank left over from
  // another mode is dropped. Box position 1 is m_banks[0]. The code is cut to the length in
  // DlIntParam(5), with a negative length treated as 0.
  if (m_q.mode == "2" && bank > 0 && size_t(bank) <= m_banks.size())
    m_q.bank = m_banks[size_t(bank) - 1].substr(0, size_t(std::max(0, DlIntParam(5))));
  return true;
}

// --- CDlDfSumDoc ------------------------------------------------------------------

bool CDlDfSumDoc::FetchRows(bool) {
  CDlDfSumOpenDlg dlg(DlDfSumType(m_nDocKind), m_report.GetQuery(), wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  // Cancelling returns before SetQuery, so the report keeps its previous restrictions.
  if (dlg.ShowModal() != wxID_OK) return false;
  m_report.SetQuery(dlg.m_q);
  return true;
}

// --- CDlDfSumView -----------------------------------------------------------------

int CDlDfSumView::AccumulateRow(int row, std::vector<double>& sums) {
  // A row left out of the totals does not change sums, yet it returns the shown column count; 0 is
  // returned only when the view has no report of this type.
  auto* r = dynamic_cast<CDlDfSumReport*>(GetReport());
  if (!r) return 0;
  // A subtotal and the groups below it are one amount, added once.
  if (!r->CountsInTotals(row)) return r->Doc().m_nShowCount;
  return CStatView::AccumulateRow(row, sums);
}

void InstallChargeSumReports() {
  SetDlDocumentClasses(DlDocument::ChargeSum, {CLASSINFO(CDlDfSumDoc), {}, CLASSINFO(CDlDfSumView)});
}
