/*
 * Runs the cashier's settlement form as a two-state machine whose state is the number box itself:
 * while it is read-only, a settlement is open. Confirming a number loads its records into the
 * document's m_Settle; typed amounts then go from the boxes through SetTyped into the totals and
 * come back through ShowAmounts. Payment commits through m_Settle.Pay, keeps the next invoice and
 * receipt numbers in the query parameters, then prints row by row. List rows, m_Settle.records and
 * the document's m_nCurrent share one index, so they have to change together.
 */
#include "business/collection/wx/DfsqFormView.h"

#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>

#include "business/collection/wx/DfsqDoc.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "controls/wx/VyIcons.h"
#include "platform/localdb/LocalDb.h"
#include "common/AppAccess.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

using namespace counter;

namespace {

constexpr int kHiddenDefault = 1;
// The confirm button carries one of these two labels, swapped as a settlement opens and ends.
const char* const kConfirmText = "&S.确　认\n　结算号";
const char* const kAbortText = "&X.中止\n　结算";

// Where template 977 puts its boxes (logical pixels of the form).
struct Place {
  int id, x, y, w;
};
// The constructor sizes the boxes from this table and OnDraw places labels relative to it, so
// moving an entry moves its labels too. An ID without a control made beforehand becomes a disabled
// display box.
constexpr Place kBoxes[] = {
    {kNumber, 250, 10, 110},    {kInvoice, 250, 40, 110},     {kPrevBalance, 450, 10, 90},
    {kChargesDue, 450, 40, 90}, {kCash, 450, 70, 90},         {kPrepayUsed, 450, 100, 90},
    {kNewBalance, 450, 130, 90}, {kTotalPaid, 620, 10, 90},   {kTendered, 620, 40, 90},
    {kChange, 620, 70, 90},     {kReceipt, 820, 10, 100},     {kLateFeeDue, 820, 40, 100},
    {kLateFee, 820, 70, 100}};
constexpr int kBoxHeight = 24;

// Labels drawn left of their box: text, box, distance, height offset.
struct Label {
  const char* text;
  int box, left, dy;
};
// A box may carry several labels. Those for kReceipt, kLateFeeDue and kLateFee with distance 90
// form one vertical word at x = 820 - 90 = 730, at heights 10 + 2 - 10 = 2, 40 + 2 = 42 and 70 + 2
// + 10 = 82.
const Label kLabels[] = {
    {"J.结算号:", kNumber, 70, 0},     {"F.发票号:", kInvoice, 70, 0},   {"上次尾款:", kPrevBalance, 80, 0},
    {"本次应收:", kChargesDue, 80, 0}, {"K.实收款:", kCash, 80, 0},      {"扣预收款:", kPrepayUsed, 80, 0},
    {"本次尾款:", kNewBalance, 80, 0}, {"H.合计:", kTotalPaid, 65, 0},   {"M.票面:", kTendered, 65, 0},
    {"　找零:", kChange, 65, 0},       {"违", kReceipt, 90, -10},        {"约", kLateFeeDue, 90, 0},
    {"金", kLateFee, 90, 10},          {"A.收据:", kReceipt, 60, 0},     {"B.应收:", kLateFeeDue, 60, 0},
    {"C.实收:", kLateFee, 60, 0}};

// Null when the table has no such box; OnDraw then leaves the label out.
const Place* FindPlace(int id) {
  for (const Place& p : kBoxes)
    if (p.id == id) return &p;
  return nullptr;
}

std::string NumberChars() {
  std::string s = "STRING _-.";
  for (char c = '0'; c <= '9'; ++c) s += c;
  for (char c = 'A'; c <= 'Z'; ++c) s += c;
  for (char c = 'a'; c <= 'z'; ++c) s += c;
  return s;
}

// The start code typed into a control of the form.
void BindCardReader(wxWindow* w) {
  w->Bind(wxEVT_CHAR, [w](wxKeyEvent& e) {
    // Skip passes on a key the reader did not take, so ordinary typing still reaches the control.
    if (!HandleCardReaderKey(e.GetKeyCode(), w)) e.Skip();
  });
}

}  // namespace

// --- Controls ------------------------------------------------------------------------------

CDfsqEdit::CDfsqEdit(wxWindow* parent, int id, long style)
    : CVyEdit(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, style | wxTE_PROCESS_ENTER) {
  BindCardReader(this);
}

CDfsqButton::CDfsqButton(wxWindow* parent, int id, const std::string& label, const wxPoint& pos, const wxSize& size)
    : wxButton(parent, id, vy::ToWx(label), pos, size) {
  BindCardReader(this);
}

CDfsqListCtrl::CDfsqListCtrl(CDfsqFormView* form, wxWindow* parent, int id)
    : CVyListCtrl(parent, id, wxPoint(4, 3), wxSize(160, 150),
                  wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SIMPLE),
      m_pForm(form) {
  BindCardReader(this);
  // Both events are handled, since losing the selection must also reset m_nCurrent.
  Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { m_pForm->OnListItemChanged(); });
  Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { m_pForm->OnListItemChanged(); });
}

void CDfsqListCtrl::LoadSettlementNumber(const std::string& jo) {
  CDfsqDoc* doc = m_pForm->GetDoc();
  DeleteAllItems();
  if (!doc) return;
  // The old records and the index into them go before anything is loaded. With an empty number
  // nothing follows, which is how the form is cleared.
  doc->m_Settle.Clear();
  doc->m_nCurrent = -1;
  if (!jo.empty()) doc->m_Settle.Load(jo);
  // Rows follow the order of the records, so row i stands for record i; OnItemDelete and
  // m_nCurrent rely on that.
  for (const CDlDfRec& r : doc->m_Settle.records) AppendItem({r.MT + "_" + r.HO}, 0);
  Recompute(true);
}

// Adds nothing up itself: it fixes the current row, then refreshes the cards and shows the totals
// m_Settle already holds, overwriting the typed boxes as well.
void CDfsqListCtrl::Recompute(bool first) {
  CDfsqDoc* doc = m_pForm->GetDoc();
  if (!doc) return;
  if (GetItemCount() == 0) {
    doc->m_nCurrent = -1;
  } else {
    // With three rows this is item 0 when first is set, else 3 - 1 = 2.
    const long item = first ? 0 : GetItemCount() - 1;
    SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(item);
    // Set here directly, so that RefreshCards below finds the right index without depending on a
    // selection event.
    doc->m_nCurrent = int(item);
  }
  doc->RefreshCards();
  m_pForm->ShowAmounts(true);
}

void CDfsqListCtrl::OnItemDelete() {
  CDfsqDoc* doc = m_pForm->GetDoc();
  const long item = GetFirstSelected();
  // The last remaining row cannot be deleted, and item is -1 when nothing is selected.
  if (!doc || !m_pForm->IsSettling() || GetItemCount() < 2 || item < 0) return;
  // The set goes first: if it refuses, the row stays and both still match.
  if (!doc->m_Settle.Remove(size_t(item))) return;
  DeleteItem(item);
  Recompute(false);
}

void CDfsqListCtrl::PrepareContextMenu(wxMenu* popup) {
  // Destroy also frees the item, where Remove would leave it to the caller.
  for (int id :
       {ID_ITEM_ADD, ID_ITEM_OPEN, ID_ITEM_MODIFY, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL})
    if (wxMenuItem* item = popup->FindItem(vyid::ToMenuId(id))) popup->Destroy(item);
}

bool CDfsqListCtrl::AllowCommand(int command) {
  switch (command) {
    case ID_ITEM_ADD:
    case ID_ITEM_OPEN:
    case ID_ITEM_MODIFY:
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE: return false;
    // The same conditions as in OnItemDelete, apart from the selection.
    case ID_ITEM_DELETE: return GetItemCount() > 1 && m_pForm->IsSettling();
    default: return true;
  }
}

void CDfsqListCtrl::GetIcons(std::vector<wxBitmap>& icons) { icons = {VyIcon("settle")}; }

bool CDfsqListCtrl::GetPrintInfo(int* printId, std::string* title) const {
  if (printId) *printId = 977;
  if (title) *title = "电费结算分户表";
  return true;
}

// Column widths belong to the workstation.
std::string CDfsqListCtrl::GetListName() const {
  vy::localdb::Database* local = GetLocalDb();
  return local ? local->path() : std::string();
}

// --- CDfsqFormView -----------------------------------------------------------------------------

CDfsqFormView::CDfsqFormView(CDfsqDoc* doc, wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL),
      m_pDoc(doc) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  // The rightmost boxes end at 820 + 100 = 920 and the lower button at 128 + 50 = 178. A control
  // placed beyond this size could not be scrolled to.
  SetVirtualSize(950, 190);
  SetScrollRate(10, 10);
  m_number = new CDfsqEdit(this, kNumber);
  m_number->SetInputClass("STRING DIGIT", DlIntParam(6), -1);
  m_invoice = new CDfsqEdit(this, kInvoice);
  m_invoice->SetInputClass(NumberChars(), DlIntParam(10), -1);
  m_receipt = new CDfsqEdit(this, kReceipt);
  m_receipt->SetInputClass(NumberChars(), DlIntParam(20), -1);
  m_cash = new CDfsqEdit(this, kCash);
  m_tendered = new CDfsqEdit(this, kTendered);
  m_lateFee = new CDfsqEdit(this, kLateFee);
  for (CDfsqEdit* e : {m_cash, m_tendered, m_lateFee}) e->SetInputClass("NUMBER 0", 9, 2);
  // The six typed boxes must exist before this loop, as FindWindow decides what is still to be
  // made; the other seven entries become display boxes.
  for (const Place& p : kBoxes) {
    wxWindow* box = FindWindow(p.id);
    if (!box) box = AddShown(p.id, wxPoint(p.x, p.y));
    box->SetSize(p.x, p.y, p.w, kBoxHeight);
  }
  m_list = new CDfsqListCtrl(this, this, kList);
  m_confirmNumber = new CDfsqButton(this, kConfirmNumber, kConfirmText, wxPoint(250, 72), wxSize(110, 50));
  m_confirmPayment = new CDfsqButton(this, kConfirmPayment, "&D.确认\n　收款", wxPoint(250, 128), wxSize(110, 50));
  // Enter goes by the box that has the focus, as the hidden default button did.
  Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnEnterKey(); });
  // Command events climb from the boxes to the form, so one handler serves them all. Code fills
  // the boxes with ChangeValue, which raises no text event; SetValue would lead from ShowAmounts
  // back into OnAmountChanged.
  Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    const int id = e.GetId();
    if (id == kCash || id == kLateFee || id == kTendered)
      OnAmountChanged();
    else if (id == kInvoice || id == kReceipt)
      OnNumberChanged();
  });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnConfirmSettlementNumber(); }, kConfirmNumber);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnConfirmPayment(); }, kConfirmPayment);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEnterKey(); }, kHiddenDefault);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    // Child windows are placed in client coordinates, so the scroll offset must be applied:
    // scrolled down by 20 pixels, the top is 3 - 20 = -17.
    const wxPoint at = CalcScrolledPosition(wxPoint(4, 3));
    // Six pixels less than the client height leave a margin of 3 above and below; a very low
    // window still gets 40.
    m_list->SetSize(at.x, at.y, 160, std::max(40, GetClientSize().y - 6));
  });
}

CDfsqFormView::~CDfsqFormView() {
  // Cleared only when it still points here, so another form of the document is left alone.
  if (m_pDoc && m_pDoc->m_pForm == this) m_pDoc->m_pForm = nullptr;
}

// Disabled, so the cashier can neither type into it nor tab to it. The form owns it as its parent.
wxTextCtrl* CDfsqFormView::AddShown(int id, const wxPoint& at) {
  auto* box = new wxTextCtrl(this, id, wxString(), at, wxSize(90, kBoxHeight), wxTE_RIGHT);
  box->Enable(false);
  return box;
}

std::string CDfsqFormView::BoxText(int id) const {
  // An unknown ID and a window that is no text box both give null here, and so an empty string.
  auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(id));
  return box ? vy::FromWx(box->GetValue()) : std::string();
}

void CDfsqFormView::OnInitialUpdate() {
  m_list->InitList();
  m_list->InsertColumns({140}, {"L.月份_户号"});
  EnableInputs(false);
  if (!m_pDoc) return;
  if (m_pDoc->Param(kInvoiceOverprint) == "1") m_invoice->ChangeValue(vy::ToWx(m_pDoc->Param(kNextInvoice)));
  if (m_pDoc->Param(kReceiptOverprint) == "1") m_receipt->ChangeValue(vy::ToWx(m_pDoc->Param(kNextReceipt)));
}

void CDfsqFormView::EnableInputs(bool enable) {
  // Switches the whole group first; the lines below then narrow three of the boxes, so this order
  // matters.
  for (int id : {kCash, kTendered, kInvoice, kReceipt, kLateFee, kConfirmPayment})
    if (wxWindow* w = FindWindow(id)) w->Enable(enable);
  if (!m_pDoc) return;
  m_invoice->Enable(enable && m_pDoc->Param(kInvoiceOverprint) == "1");
  m_receipt->Enable(enable && m_pDoc->Param(kReceiptOverprint) == "1");
  // A late fee taken where none is due would be recorded on no record.
  m_lateFee->Enable(enable && m_pDoc->m_Settle.totals.lateFeeDue > 0.001);
}

void CDfsqFormView::ShowAmounts(bool all) {
  if (!m_pDoc) return;
  const SettlementTotals& t = m_pDoc->m_Settle.totals;
  const std::pair<int, double> shown[] = {{kPrevBalance, t.prevBalance}, {kChargesDue, t.chargesDue},
                                          {kPrepayUsed, t.prepayUsed},   {kNewBalance, t.newBalance},
                                          {kTotalPaid, t.totalPaid},     {kChange, t.change},
                                          {kLateFeeDue, t.lateFeeDue}};
  for (const auto& [id, v] : shown)
    if (auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(id))) box->ChangeValue(vy::ToWx(CounterAmountText(v)));
  // While the cashier types, the three typed boxes are left alone, or the text would be rewritten
  // under the cursor.
  if (!all) return;
  m_cash->ChangeValue(vy::ToWx(CounterAmountText(t.cashPaid)));
  m_lateFee->ChangeValue(vy::ToWx(CounterAmountText(t.lateFeePaid)));
  m_tendered->ChangeValue(vy::ToWx(CounterAmountText(t.tendered)));
}

void CDfsqFormView::ReadTyped() {
  if (!m_pDoc) return;
  m_pDoc->m_Settle.SetTyped(StrToDouble(m_cash->CurrentText()), StrToDouble(m_lateFee->CurrentText()),
                            StrToDouble(m_tendered->CurrentText()));
}

void CDfsqFormView::Recalculate() {
  ReadTyped();
  ShowAmounts(false);
}

void CDfsqFormView::OnAmountChanged() {
  // Outside a settlement, typed text does not touch the totals.
  if (IsSettling()) Recalculate();
}

void CDfsqFormView::OnNumberChanged() {
  if (m_pDoc) RememberTypedNumbers(m_pDoc->QueryParams(), m_invoice->CurrentText(), m_receipt->CurrentText());
}

void CDfsqFormView::OnEnterKey() {
  wxWindow* focus = wxWindow::FindFocus();
  OnEnterKeyFrom(focus ? focus->GetId() : 0);
}

void CDfsqFormView::OnEnterKeyFrom(int focused) {
  // Brings the totals up to date with the box being left, before the focus moves.
  if (IsSettling()) Recalculate();
  // The number box's state is passed in as it affects the next stop. A target of 0 moves nothing,
  // and kConfirmNumber runs its action instead of taking the focus.
  const int target = GetCounterEnterTarget(focused, m_number->IsEditable());
  if (target == kConfirmNumber)
    OnConfirmSettlementNumber();
  else if (wxWindow* w = target ? FindWindow(target) : nullptr)
    w->SetFocus();
}

void CDfsqFormView::OnConfirmSettlementNumber() {
  if (!m_pDoc) return;
  // With a settlement open the same button ends it, either to abort or, called from
  // OnConfirmPayment, to clear the form after printing.
  if (IsSettling()) {
    m_confirmNumber->SetLabel(vy::ToWx(kConfirmText));
    m_number->ChangeValue(wxString());
    EnableInputs(false);
    m_list->LoadSettlementNumber(std::string());
    // This is what ends the settling state, since IsSettling looks at nothing else.
    m_number->SetEditable(true);
    m_number->SetFocus();
    return;
  }
  m_list->LoadSettlementNumber(m_number->CurrentText());
  // Recompute selects the first row of a filled list, so no selection means nothing was loaded.
  // The form then stays ready for another number.
  if (m_list->GetSelectedItemCount() == 0) return;
  m_confirmNumber->SetLabel(vy::ToWx(kAbortText));
  // From here on IsSettling is true and typed amounts reach the totals.
  m_number->SetEditable(false);
  EnableInputs(true);
  m_tendered->SetFocus();
}

void CDfsqFormView::OnConfirmPayment() {
  if (!m_pDoc || !IsSettling()) return;
  // Pay must see what the boxes hold at this moment.
  Recalculate();
  std::string invoice = m_invoice->CurrentText(), receipt = m_receipt->CurrentText();
  // On any other result the form stays in the settling state with its amounts, so payment can be
  // tried again.
  if (m_pDoc->m_Settle.Pay(invoice, receipt) != CounterPayResult::Committed) return;
  // The settlement stands: the next numbers are kept at once, so neither a
  // crash nor the next opening hands out a printed number again.
  RememberSettledNumbers(m_pDoc->QueryParams(), invoice, receipt);
  m_pDoc->StoreQueryParams();
  m_invoice->ChangeValue(vy::ToWx(invoice));
  m_receipt->ChangeValue(vy::ToWx(receipt));
  if (PrintAfterPayment()) {
    // The number box is still read-only here, so this call takes the clearing branch.
    OnConfirmSettlementNumber();
    return;
  }
  // The settlement stands though a print failed (its message was shown):
  // the written customer-months stay listed, so 套打 on a card prints it
  // again, until the next settlement number is confirmed.
  m_confirmNumber->SetLabel(vy::ToWx(kConfirmText));
  m_number->ChangeValue(wxString());
  EnableInputs(false);
  m_number->SetEditable(true);
  // Printing left no row selected; the first one becomes current again so that the cards have a
  // record to show.
  m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  OnListItemChanged();
  m_number->SetFocus();
}

bool CDfsqFormView::PrintAfterPayment() {
  if (!m_pDoc) return false;
  // OnListItemChanged accepts exactly one selected row, so the loop below must start with none.
  for (long i = 0; i < m_list->GetItemCount(); ++i) m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  // Odd flags print: 1 does, 0 and 2 do not.
  const bool bills = StrToInt(m_pDoc->Param(kInvoiceOverprint)) % 2 != 0;
  const bool receipts = StrToInt(m_pDoc->Param(kReceiptOverprint)) % 2 != 0;
  // Nothing to print counts as success, so the form is cleared.
  if (!bills && !receipts) return true;
  bool ok = true;
  m_pDoc->m_bPrintDirect = true;
  for (long i = 0; i < m_list->GetItemCount(); ++i) {
    m_list->EnsureVisible(i);
    m_list->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Makes the row current first, since OverprintCard is given only the kind of print and no row.
    OnListItemChanged();
    // The call stands left of &&, so it runs even after a failure: one failed bill makes the
    // result false but the remaining rows are still printed.
    if (bills) ok = m_pDoc->OverprintCard(true) && ok;
    if (receipts) ok = m_pDoc->OverprintCard(false) && ok;
    m_list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  }
  m_pDoc->m_bPrintDirect = false;
  return ok;
}

void CDfsqFormView::OnListItemChanged() {
  if (!m_pDoc) return;
  // Several selected rows count as none, giving -1.
  m_pDoc->m_nCurrent = m_list->GetSelectedItemCount() == 1 ? int(m_list->GetFirstSelected()) : -1;
  m_pDoc->RefreshCards();
}

// wxScrolledWindow shifts the DC by the scroll position before calling this, so the table's
// coordinates are used as they are.
void CDfsqFormView::OnDraw(wxDC& dc) {
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetFont(GetFont());
  for (const Label& l : kLabels)
    if (const Place* p = FindPlace(l.box)) dc.DrawText(vy::ToWx(l.text), p->x - l.left, p->y + 2 + l.dy);
}
