/*
 * Takes a customer search, an adjustment to one record, a starting invoice number or a collection
 * date from the user in modal dialogs. Each constructor builds the controls, OnInitDialog sets the
 * input limits and copies the public members into the controls, TransferDataFromWindow copies them
 * back, and ValidateData hands them to a check function whose empty message means success. Callers
 * set the members or constructor arguments before ShowModal and read the members after wxID_OK.
 * The checks work on the members and not on the controls, so the transfer has to run first.
 */
#include "business/billing/wx/DlDfDlgs.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>

#include "business/billing/DlDfWindow.h"
#include "business/model/DlRecBase.h"
#include "business/model/wx/CodeTableDlg.h"
#include "business/model/wx/ElnetDlg.h"
#include "business/model/wx/KBookDlg.h"
#include "common/StrUtil.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"

using vy::Format;

namespace {

// The position in this list is the search kind itself: it becomes m_nKind and picks the branch in
// m_pickCode. 卡本 has to stay at 2, 供电网络 at 3, 用电行业 at 4 and 收费方式 at 11.
const char* const kKinds[12] = {"户号", "结算号",   "卡本",   "供电网络",   "用电行业",   "户名",
                                "地址", "联系电话", "母表号", "电能表型号", "电能表表号", "收费方式"};

wxStaticText* Label(wxWindow* parent, const std::string& text) {
  return new wxStaticText(parent, wxID_ANY, vy::ToWx(text));
}

wxSizer* OkCancel(wxWindow* parent) {
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(parent, wxID_OK, vy::ToWx("&O.确认")), 0, wxALL, 4);
  buttons->Add(new wxButton(parent, wxID_CANCEL, vy::ToWx("&X.取消")), 0, wxALL, 4);
  return buttons;
}

void Error(const std::string& text) { vy::ui::Stop(text); }

// A negative number of decimals is taken as 0, because a negative printf precision counts as not
// given and would print six places. With 2 decimals, 12.5 becomes "12.50".
std::string Reading(double value, int decimals) { return Format("%.*f", decimals < 0 ? 0 : decimals, value); }

}  // namespace

// --- 975 --------------------------------------------------------------------------------------

CFindUserDlg::CFindUserDlg(wxWindow* parent) : CVyDlg(IDD_FIND_USER, parent, 128, vy::ToWx("检索用户户号")) {
  m_kind = new wxChoice(this, IDC_KIND, wxDefaultPosition, wxSize(160, -1));
  m_value = new CVyEdit(this, IDC_VALUE, wxString(), wxDefaultPosition, wxSize(200, -1));
  m_browse = new wxButton(this, IDC_BROWSE, vy::ToWx("&B..."), wxDefaultPosition, wxSize(40, -1));
  m_month = new wxChoice(this, IDC_MONTH, wxDefaultPosition, wxSize(100, -1));
  auto* grid = new wxFlexGridSizer(3, 6, 6);
  grid->Add(Label(this, "&J.检索类别:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_kind, 0, wxEXPAND);
  grid->AddSpacer(1);
  grid->Add(Label(this, "&W.检索值:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_value, 0, wxEXPAND);
  grid->Add(m_browse);
  grid->Add(Label(this, "&T.月份:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_month);
  grid->AddGrowableCol(1);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);
  top->Add(OkCancel(this), 0, wxALIGN_RIGHT | wxALL, 6);
  SetSizerAndFit(top);
  m_kind->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnKindChange(); });
  m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
  // The default picker, which can be replaced through the public member. It opens the dialog that
  // suits the kind and overwrites code only when the user confirms; on false the search value
  // stays as it was.
  m_pickCode = [this](int kind, std::string& code) {
    switch (kind) {
      case 2: {
        CKBookDlg dlg(IDD_KBOOK, 1, this);
        dlg.m_rec.KNO = code;
        if (dlg.ShowModal() != wxID_OK) return false;
        code = dlg.m_rec.KNO;
        return true;
      }
      case 3: {
        CElnetDlg dlg(DlSessionDb(), 1, code, this);
        if (dlg.ShowModal() != wxID_OK) return false;
        code = dlg.m_strCurrent;
        return true;
      }
      default: {
        // Kind 4 picks from the user classes, any other kind that gets here from the Dnb table.
        // The code is the first field of the chosen row, and a confirmed dialog without a row
        // counts as cancelled.
        CCodeTableDlg dlg(kind == 4 ? DlCodeTableKind::UserClass : DlCodeTableKind::Dnb, 1, this);
        if (dlg.ShowModal() != wxID_OK || dlg.m_row.empty()) return false;
        code = dlg.m_row[0];
        return true;
      }
    }
  };
}

void CFindUserDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_value->SetInputClass("MDBSTRING", 40);
  m_value->ChangeValue(vy::ToWx(m_sValue));
  m_kind->Clear();
  for (const char* k : kKinds) m_kind->Append(vy::ToWx(k));
  // A kind outside 0 to 11 leaves the choice without a selection, and the transfer then reads it
  // back as wxNOT_FOUND (-1).
  m_kind->SetSelection(m_nKind >= 0 && m_nKind < 12 ? m_nKind : wxNOT_FOUND);
  m_month->Clear();
  const std::vector<std::string> months = FindUserMonthEntries();
  for (const std::string& m : months) {
    m_month->Append(vy::ToWx(m));
    // An entry begins with the two digits that m_sMonth holds, so comparing the prefix finds the
    // stored month again. The item just appended has the index count - 1.
    if (!m_sMonth.empty() && m.substr(0, 2) == m_sMonth) m_month->SetSelection(int(m_month->GetCount()) - 1);
  }
  // With no month stored the first entry is chosen. A stored month that matches no entry leaves
  // nothing selected, which reads back as an empty month.
  if (m_sMonth.empty()) m_month->SetSelection(0);
  // SetSelection sends no choice event, so the browse button has to be matched to the kind here.
  OnKindChange();
}

void CFindUserDlg::OnKindChange() { m_browse->Enable(FindUserKindBrowses(m_kind->GetSelection())); }

void CFindUserDlg::OnBrowse() {
  const int kind = m_kind->GetSelection();
  // This value is typed and not picked: card book, charge mode and, for bank collection, a bank
  // code, joined by dots. The button therefore explains the format and leaves the edit alone.
  if (kind == 11) {
    vy::ui::Info(std::string("收费方式的检索值由两部份组成，两部份之间用小数点“.”隔开。\n") +
                 "检索值的第一部份为卡本号，第二部份为收费方式代码。\n" + "收费方式代码为：\n" +
                 "\t0 坐收、1 走收、2 银行托收、3 银行代收。\n" + "如：“01001.0”表示01001卡本中的坐收用户。\n" +
                 "当收费方式为“银行托收”时，检索值可多一部份，其中第三部份为托收银行代码。\n" +
                 "如：“01001.2.01”。");
    return;
  }
  if (!FindUserKindBrowses(kind)) return;
  std::string code = m_value->CurrentText();
  // The picker starts from what is typed now, and the edit changes only if it reports success.
  if (m_pickCode && m_pickCode(kind, code)) m_value->ChangeValue(vy::ToWx(code));
}

bool CFindUserDlg::TransferDataFromWindow() {
  m_nKind = m_kind->GetSelection();
  m_sValue = m_value->CurrentText();
  const std::string entry = vy::FromWx(m_month->GetStringSelection());
  // Only the leading two digits are kept, so an entry that starts with "03" gives "03". An entry
  // shorter than that means no month.
  m_sMonth = entry.size() >= 2 ? entry.substr(0, 2) : std::string();
  return true;
}

bool CFindUserDlg::ValidateData() {
  const std::string message = CheckFindUser(m_nKind, m_sValue, m_sMonth);
  if (message.empty()) return true;
  Error(message);
  return false;
}

// --- 976 --------------------------------------------------------------------------------------

CDlDfAdjustDlg::CDlDfAdjustDlg(wxWindow* parent) : CVyDlg(IDD_DLDF_ADJUST, parent, 128, vy::ToWx("电量电费调整")) {
  // The ids are indexed by kind (0 active, 1 reactive) and meter, the edits also by start and end
  // reading. They cannot be counted up in the loops: the first meter's number sits between its
  // edits (1156 between 1155 and 1157), while the other numbers come before theirs.
  static const int kNumbers[2][3] = {{1156, 1158, 1161}, {1164, 1167, 1170}};
  static const int kEdits[2][3][2] = {{{1155, 1157}, {1159, 1160}, {1162, 1163}},
                                      {{1165, 1166}, {1168, 1169}, {1171, 1172}}};
  // The four-column sizer fills row by row, so the order of the Add calls is the layout: a heading
  // row, then number, start, end and label for each meter.
  auto* grid = new wxFlexGridSizer(4, 4, 10);
  for (const char* h : {"表号", "起数", "止数", ""}) grid->Add(Label(this, h));
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) {
      m_number[k][i] = new wxStaticText(this, kNumbers[k][i], wxString(), wxDefaultPosition, wxSize(110, -1));
      grid->Add(m_number[k][i], 0, wxALIGN_CENTER_VERTICAL);
      for (int x = 0; x < 2; ++x) {
        m_reading[k][i][x] = new CVyEdit(this, kEdits[k][i][x], wxString(), wxDefaultPosition, wxSize(100, -1));
        grid->Add(m_reading[k][i][x]);
      }
      grid->Add(Label(this, Format("%s%d", k == 0 ? "有功表" : "无功表", i + 1)), 0, wxALIGN_CENTER_VERTICAL);
    }
  m_energy[0] = new CVyEdit(this, IDC_ENERGY0, wxString(), wxDefaultPosition, wxSize(100, -1));
  m_energy[1] = new CVyEdit(this, IDC_ENERGY1, wxString(), wxDefaultPosition, wxSize(100, -1));
  m_charge = new CVyEdit(this, IDC_CHARGE, wxString(), wxDefaultPosition, wxSize(100, -1));
  m_trial = new wxButton(this, IDC_TRIAL, vy::ToWx("&R.试算"));
  auto* adjust = new wxFlexGridSizer(6, 4, 6);
  adjust->Add(Label(this, "调整电量："), 0, wxALIGN_CENTER_VERTICAL);
  adjust->Add(m_energy[0]);
  adjust->Add(Label(this, "kwh"), 0, wxALIGN_CENTER_VERTICAL);
  adjust->Add(m_energy[1]);
  adjust->Add(Label(this, "kwarh"), 0, wxALIGN_CENTER_VERTICAL);
  adjust->AddSpacer(1);
  adjust->Add(Label(this, "调整电费："), 0, wxALIGN_CENTER_VERTICAL);
  adjust->Add(m_charge);
  adjust->Add(Label(this, "元"), 0, wxALIGN_CENTER_VERTICAL);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(m_trial, 0, wxALL, 4);
  buttons->Add(OkCancel(this));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxALL, 10);
  top->Add(adjust, 0, wxLEFT | wxRIGHT, 10);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
  SetSizerAndFit(top);
  m_trial->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTrial(); });
}

// The vector behind m_pModels stays with the caller and must outlive the dialog. Without one an
// empty list stands in, so the callers need no null test.
const std::vector<CDnbRec>& CDlDfAdjustDlg::Models() const { return m_pModels ? *m_pModels : m_noModels; }

void CDlDfAdjustDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  if (m_bCalculator) SetTitle(vy::ToWx("用电量计算器调整电量"));
  for (int k = 0; k < 2; ++k) {
    m_energy[k]->SetInputClass("NUMBER", 7, 0);
    // In the calculator the adjusted energy is a result that OnTrial writes, not something to
    // type.
    m_energy[k]->SetEditable(!m_bCalculator);
    m_energy[k]->Enable(IsAdjustEnergyOpen(m_user, k));
    // The adjustments are reached by the mouse only.
    m_energy[k]->DisableFocusFromKeyboard();
    for (int i = 0; i < 3; ++i) {
      m_number[k][i]->SetLabel(vy::ToWx(m_user.BH[k][i][1]));
      const bool open = IsAdjustReadingOpen(m_user, k, i);
      // Set before a closed meter is skipped, so that its readings are shown as whole numbers.
      m_decimals[k][i] = 0;
      for (int x = 0; x < 2; ++x) m_reading[k][i][x]->Enable(open);
      if (!open) continue;
      CDnbRec model;
      if (model.Find(m_user.BH[k][i][0], Models())) {
        // XL goes both into the input class and into m_decimals, so ShowRecord formats a reading
        // with as many places as its box accepts.
        m_decimals[k][i] = model.XL;
        for (int x = 0; x < 2; ++x) m_reading[k][i][x]->SetInputClass("NUMBER", model.ZL, model.XL);
      }
      // The calculator starts each open meter at 0; closed meters keep the readings of the record
      // passed in.
      if (m_bCalculator) m_rec.DL[k][i][0] = m_rec.DL[k][i][1] = 0;
    }
  }
  m_charge->SetInputClass("NUMBER", 7, 2);
  // A charge closer to zero than 0.00001 counts as not set, and the customer's GDF is offered
  // instead. The tolerance is there because the value is floating point.
  if (std::fabs(m_rec.QTDF) < 0.00001) m_rec.QTDF = m_user.GDF;
  // Comes last, since it needs the decimals and the charge settled above.
  ShowRecord();
}

void CDlDfAdjustDlg::ShowRecord() {
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 3; ++i)
      for (int x = 0; x < 2; ++x)
        m_reading[k][i][x]->ChangeValue(vy::ToWx(Reading(m_rec.DL[k][i][x], m_decimals[k][i])));
    m_energy[k]->ChangeValue(vy::ToWx(Format("%d", m_rec.TZDL[k])));
  }
  m_charge->ChangeValue(vy::ToWx(Format("%.2f", m_rec.QTDF)));
}

bool CDlDfAdjustDlg::TransferDataFromWindow() {
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 3; ++i)
      for (int x = 0; x < 2; ++x) m_rec.DL[k][i][x] = StrToDouble(m_reading[k][i][x]->CurrentText());
    m_rec.TZDL[k] = StrToInt(m_energy[k]->CurrentText());
  }
  m_rec.NullReadings = 0;  // every reading now is what its box holds
  m_rec.QTDF = StrToDouble(m_charge->CurrentText());
  return true;
}

bool CDlDfAdjustDlg::ValidateData() {
  int kind = 0, meter = 0;
  // On an error CheckAdjustment also reports the kind and meter concerned, and the focus goes to
  // that meter's end reading (index 1).
  const std::string message = CheckAdjustment(m_rec, m_user, Models(), kind, meter);
  if (message.empty()) return true;
  Error(message);
  m_reading[kind][meter][1]->SetFocus();
  return false;
}

// Runs the same transfer and check as the OK button but keeps the dialog open. The results stay in
// the dialog's own m_rec, so a trial followed by cancel does not reach the caller's record.
void CDlDfAdjustDlg::OnTrial() {
  if (!TransferDataFromWindow() || !ValidateData()) return;
  // Leaves the energy measured by the meters in BJDL, active at 0 and reactive at 1. The
  // calculator turns it into the adjustment; the plain dialog only reports it.
  m_rec.ComputeMeteredEnergy(m_user, Models());
  if (m_bCalculator) {
    m_rec.TZDL[0] = m_rec.BJDL[0], m_rec.TZDL[1] = m_rec.BJDL[1];
    for (int k = 0; k < 2; ++k) m_energy[k]->ChangeValue(vy::ToWx(Format("%d", m_rec.TZDL[k])));
  } else {
    vy::ui::Info(Format("有功表计电量 %d kwh\n无功表计电量 %d kvarh", m_rec.BJDL[0], m_rec.BJDL[1]));
  }
}

// --- 991 --------------------------------------------------------------------------------------

CInvoiceNoDlg::CInvoiceNoDlg(wxWindow* parent)
    : CVyItemDlg(IDD_INVOICE_NO, parent, 128, vy::ToWx("套打发票起始号")) {
  m_number = new CVyEdit(this, 1000, wxString(), wxDefaultPosition, wxSize(200, -1));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(Label(this, "&N.起始发票号："), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(m_number);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(row, 0, wxALL, 12);
  top->Add(OkCancel(this), 0, wxALIGN_RIGHT | wxALL, 6);
  SetSizerAndFit(top);
}

void CInvoiceNoDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  // The input limit here and the check in ValidateData take the same parameter and must be changed
  // together, or the box and the check would disagree.
  m_number->SetInputClass(InvoiceNoInputClass(), DlIntParam(10));
  m_number->ChangeValue(vy::ToWx(m_sNumber));
}

bool CInvoiceNoDlg::TransferDataFromWindow() {
  m_sNumber = m_number->CurrentText();
  return true;
}

bool CInvoiceNoDlg::ValidateData() {
  const std::string message = CheckInvoiceNo(m_sNumber, DlIntParam(10));
  if (message.empty()) return true;
  Error(message);
  m_number->SetFocus();
  return false;
}

// --- 860 --------------------------------------------------------------------------------------

CCollectDateDlg::CCollectDateDlg(const std::string& date, wxWindow* parent)
    : CVyDlg(IDD_COLLECT_DATE, parent, 128, vy::ToWx("电费收取时间")), m_sDate(date) {
  // Cuts YYYYMMDD by position: 20310405 gives 2031, 04 and 05. The size tests keep substr from
  // starting beyond the end, where it would throw, so a short or empty date leaves the later parts
  // empty.
  m_sYear = date.substr(0, std::min<size_t>(4, date.size()));
  m_sMonth = date.size() > 4 ? date.substr(4, 2) : std::string();
  m_sDay = date.size() > 6 ? date.substr(6) : std::string();
  m_year = new CVyEdit(this, 1001, wxString(), wxDefaultPosition, wxSize(60, -1));
  m_monthEdit = new CVyEdit(this, 1002, wxString(), wxDefaultPosition, wxSize(40, -1));
  m_day = new CVyEdit(this, 1003, wxString(), wxDefaultPosition, wxSize(40, -1));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(m_year, 0, wxRIGHT, 4);
  row->Add(Label(this, "年"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  row->Add(m_monthEdit, 0, wxRIGHT, 4);
  row->Add(Label(this, "月"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  row->Add(m_day, 0, wxRIGHT, 4);
  row->Add(Label(this, "日"), 0, wxALIGN_CENTER_VERTICAL);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(row, 0, wxALL, 12);
  top->Add(OkCancel(this), 0, wxALIGN_RIGHT | wxALL, 6);
  SetSizerAndFit(top);
}

void CCollectDateDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_year->SetInputClass("STRING DIGIT", 4);
  m_monthEdit->SetInputClass("STRING DIGIT", 2);
  m_day->SetInputClass("STRING DIGIT", 2);
  m_year->ChangeValue(vy::ToWx(m_sYear));
  m_monthEdit->ChangeValue(vy::ToWx(m_sMonth));
  m_day->ChangeValue(vy::ToWx(m_sDay));
}

bool CCollectDateDlg::TransferDataFromWindow() {
  m_sYear = m_year->CurrentText();
  m_sMonth = m_monthEdit->CurrentText();
  m_sDay = m_day->CurrentText();
  return true;
}

bool CCollectDateDlg::ValidateData() {
  int focus = 0;
  std::string date;
  // The check returns the joined date and, on an error, the part to correct. m_sDate is replaced
  // only on success, so a refused entry leaves the former date in place.
  const std::string message = CheckCollectDate(m_sYear, m_sMonth, m_sDay, DlSessionYear(), focus, date);
  if (message.empty()) {
    m_sDate = date;
    return true;
  }
  Error(message);
  // focus is an index into this array, so the order year, month, day has to match the numbers
  // CheckCollectDate returns.
  CVyEdit* const edits[] = {m_year, m_monthEdit, m_day};
  edits[focus]->SetFocus();
  return false;
}
