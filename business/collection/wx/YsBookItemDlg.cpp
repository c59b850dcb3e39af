/*
 * Builds the form for one receipt or refund, keeps its two amount boxes mutually exclusive and
 * passes the typed texts to prepay::StoreEntry, which decides whether the entry is stored. The
 * caller sets m_entry and the two next voucher numbers before showing the dialog. OnInitDialog
 * reads m_entry and, for a modification, keeps a copy in m_old. ValidateData edits a copy of
 * m_entry and writes it back only after a successful store, so a refusal leaves m_entry as it was.
 */
#include "business/collection/wx/YsBookItemDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "business/collection/PrepayBook.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"

namespace {

constexpr int kRnId = 1193, kTimeId = 1194, kJoId = 1197, kReceiptId = 1195, kRefundId = 1196, kFpoId = 1192;
constexpr const char* kCodeChars =
    "STRING _-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

wxStaticText* Label(wxWindow* parent, const char* text) { return new wxStaticText(parent, wxID_ANY, vy::ToWx(text)); }

}  // namespace

CYsBookItemDlg::CYsBookItemDlg(wxWindow* parent, bool isNew)
    : CVyItemDlg(987, parent, 128, vy::ToWx("预收款收、付款业务")), m_bNew(isNew) {
  m_rn = new wxStaticText(this, kRnId, wxString(), wxDefaultPosition, wxSize(120, -1));
  m_time = new wxStaticText(this, kTimeId, wxString(), wxDefaultPosition, wxSize(120, -1));
  // Tab order follows creation order, so tabbing reaches the voucher box after the amounts, when
  // OnVoucherFocus can tell which number to offer.
  m_jo = new CVyEdit(this, kJoId, wxString(), wxDefaultPosition, wxSize(140, -1));
  m_receipt = new CVyEdit(this, kReceiptId, wxString(), wxDefaultPosition, wxSize(140, -1));
  m_refund = new CVyEdit(this, kRefundId, wxString(), wxDefaultPosition, wxSize(140, -1));
  m_fpo = new CVyEdit(this, kFpoId, wxString(), wxDefaultPosition, wxSize(140, -1));
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  const std::pair<const char*, wxWindow*> rows[] = {{"处  理  号：", m_rn},      {"时      间：", m_time},
                                                    {"&J.结 算 号：", m_jo},     {"&D.收款金额：", m_receipt},
                                                    {"&F.退款金额：", m_refund}, {"&R.单 据 号：", m_fpo}};
  for (const auto& [text, control] : rows) {
    grid->Add(Label(this, text), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control);
  }
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxBOTTOM, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(grid, 1, wxALL, 12);
  top->Add(buttons, 0, wxALL, 12);
  SetSizerAndFit(top);

  // Setting text with ChangeValue raises no wxEVT_TEXT, so clearing the other box from this
  // handler does not call back into that box's handler.
  m_receipt->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    OnAmountChanged(true);
    e.Skip();
  });
  m_refund->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    OnAmountChanged(false);
    e.Skip();
  });
  // Skip is needed here so that the text control still does its own focus handling.
  m_fpo->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    OnVoucherFocus();
    e.Skip();
  });
}

void CYsBookItemDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  m_jo->SetInputClass(kCodeChars, DlIntParam(6), -1);
  m_receipt->SetInputClass("NUMBER", 10, 2);
  m_refund->SetInputClass("NUMBER", 10, 2);
  m_fpo->SetInputClass(kCodeChars, 10, -1);
  // T is cut after its second character: "0315" shows as 03月15日. The length checks let a short or
  // empty T through with the missing part blank, where substr(2) on fewer than two characters
  // would throw.
  const std::string& t = m_entry.T;
  m_time->SetLabel(vy::ToWx(vy::Format("%s月%s日", t.substr(0, std::min<size_t>(2, t.size())).c_str(),
                                       t.size() > 2 ? t.substr(2).c_str() : "")));
  SetTitle(vy::ToWx(m_bNew ? "新增预收款收支业务" : "修改预收款收支业务"));
  // Only a modification fills the boxes. F equal to 1 puts the amount in the receipt box, any
  // other F in the refund box.
  if (!m_bNew) {
    m_old = m_entry;
    m_rn->SetLabel(vy::ToWx(vy::Format("%d", m_entry.Rn)));
    m_jo->ChangeValue(vy::ToWx(m_entry.JO));
    m_fpo->ChangeValue(vy::ToWx(m_entry.FPO));
    (m_entry.F == 1 ? m_receipt : m_refund)->ChangeValue(vy::ToWx(prepay::AmountText(m_entry.MY)));
  }
  m_jo->SetFocus();
}

// The box typed in last wins: typing 50 as a refund while the receipt holds 100 empties the
// receipt. Emptying a box leaves the other alone.
void CYsBookItemDlg::OnAmountChanged(bool receipt) {
  CVyEdit* typed = receipt ? m_receipt : m_refund;
  CVyEdit* other = receipt ? m_refund : m_receipt;
  if (!typed->CurrentText().empty() && !other->CurrentText().empty()) other->ChangeValue(wxString());
}

// Offers the next number once an amount tells receipt from refund. Existing text is never
// overwritten, so moving the amount to the other box later keeps the first suggestion until it is
// cleared.
void CYsBookItemDlg::OnVoucherFocus() {
  if (!m_fpo->CurrentText().empty()) return;
  if (!m_receipt->CurrentText().empty())
    m_fpo->ChangeValue(vy::ToWx(m_sNextReceipt));
  else if (!m_refund->CurrentText().empty())
    m_fpo->ChangeValue(vy::ToWx(m_sNextRefund));
}

bool CYsBookItemDlg::ValidateData() {
  // The copy carries over the fields that have no box here, such as T.
  CYSBookRec e = m_entry;
  e.JO = m_jo->CurrentText();
  e.FPO = m_fpo->CurrentText();
  const prepay::Outcome out = prepay::StoreEntry(m_bNew, m_old, e, m_receipt->CurrentText(),
                                                 m_refund->CurrentText(), m_sNextReceipt, m_sNextRefund);
  if (!out.stored) {
    vy::ui::Stop(out.message);
    // Any field other than Receipt or Fpo sends the focus to the settlement number.
    switch (out.focus) {
      case prepay::Field::Receipt: m_receipt->SetFocus(); break;
      case prepay::Field::Fpo: m_fpo->SetFocus(); break;
      default: m_jo->SetFocus(); break;
    }
    return false;
  }
  m_entry = e;
  return true;
}
