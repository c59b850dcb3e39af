/*
 * Runs the collection counter window: a bill card and a late-fee receipt card share the upper
 * pane, with the cashier form below. The frame builds the panes once the bill view has its canvas
 * and leaves pointers to them in the document, which the bill view clears again on destruction.
 * Requery copies the current settlement record into the document and fills both cards from that
 * copy, so a change of record or layout must go through RefreshCards to be seen. Menu commands
 * change the layout, the visible card or the overprint flags, and the last two kinds of choice
 * also touch the panes directly.
 */
#include "business/collection/wx/DfsqDoc.h"

#include <wx/datetime.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

#include "business/billing/wx/DlBillPrint.h"
#include "business/collection/wx/DfsqFormView.h"
#include "business/model/DlRecBase.h"
#include "business/model/wx/DlDataType.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

using vy::Format;

namespace {

constexpr int kCardHeight = 320;
constexpr int kOverlayPrint = 43400;
int M(int command) { return vyid::ToMenuId(command); }

// Prints a card of the counter: without the print dialog while the
// document prints after a payment.
int PrintCommand(CVyCardView& view, int command) {
  // Only ID_FILE_PRINT is replaced, and only while the document's flag is set; other commands pass
  // through unchanged.
  auto* doc = dynamic_cast<CDfsqDoc*>(view.GetCardDoc());
  return command == ID_FILE_PRINT && doc && doc->m_bPrintDirect ? vyid::ID_FILE_PRINT_DIRECT : command;
}

// The card reader's start code reaches the form from a card too.
void BindCardReader(wxWindow* canvas) {
  if (!canvas) return;
  canvas->Bind(wxEVT_CHAR, [canvas](wxKeyEvent& e) {
    // Skipping the event lets ordinary keys go on to the canvas's normal handling; the start code
    // is consumed here.
    if (!HandleCardReaderKey(e.GetKeyCode(), canvas)) e.Skip();
  });
}

}  // namespace

// --- CDfsqDoc -------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CDfsqDoc, CVyCardDoc);

// The parameters must be initialised before the bill layout is read from them, since the layout is
// taken by index.
void CDfsqDoc::InitQueryParams() {
  m_bPrintDirect = false;
  m_nCurrent = -1;
  for (CVyCardLayout* layout : {&m_Layout, &m_ZNLayout}) {
    layout->m_nScreenLeft = 10, layout->m_nScreenTop = 0, layout->m_nScreenRight = 10, layout->m_nScreenBottom = 0;
    layout->m_nScreenWidth = 794, layout->m_nScreenHeight = kCardHeight;
  }
  InitCounterParams(QueryParams());
  m_nBillLayout = StrToInt(QueryParams()[counter::kBillLayout]);
  m_nLayoutCount = CDlDfRec::GetBillLayoutCount();
}

bool CDfsqDoc::FetchRows(bool) {
  // wxDateTime counts months from 0, hence the + 1 for GetCounterDate. Any answer but Yes returns
  // false and leaves m_Settle.date as it was.
  const wxDateTime today = wxDateTime::Today();
  const CounterDate day =
      GetCounterDate(today.GetYear(), int(today.GetMonth()) + 1, today.GetDay(), DlSessionYear());
  if (!day.question.empty() &&
      vy::ui::MessageBox(day.question, vy::ui::Buttons::YesNo, vy::ui::Icon::Question) != vy::ui::Answer::Yes)
    return false;
  m_Settle.date = day.date;
  return true;
}

void CDfsqDoc::BuildForm() {
  CDlDfRec::LayOutBill(m_nBillLayout, m_Layout.m_Items);
  CDlDfRec::LayOutLateFeeReceipt(m_ZNLayout.m_Items);
  CDnbRec::LoadAll(m_Models);
}

// Everything shown is cleared first, so without a valid current index the cards are filled from
// blank records. The index is checked against records only; users is read at the same index and
// must run parallel to it. Metered energy is computed after the parts are loaded and before the
// bill values are filled.
void CDfsqDoc::Requery() {
  m_Shown.Clear();
  m_ShownUser = CUserInfoRec();
  m_sLastDate.clear();
  const bool current = m_nCurrent >= 0 && size_t(m_nCurrent) < m_Settle.records.size();
  if (current) {
    // The record as settling has it: date, operator and late fee in memory.
    m_Shown = m_Settle.records[size_t(m_nCurrent)];
    m_ShownUser = m_Settle.users[size_t(m_nCurrent)];
    m_Shown.GetLastReadingDate(m_sLastDate);
  }
  m_Parts.clear();
  m_Shown.LoadParts(m_ShownUser, m_Parts);
  if (current) m_Shown.ComputeMeteredEnergy(m_ShownUser, m_Models);
  m_Shown.FillBillValues(m_nBillLayout, m_ShownUser, m_Parts, m_sLastDate, m_Layout.m_Items);
  m_Shown.FillLateFeeReceiptValues(m_ShownUser, m_ZNLayout.m_Items);
}

// Works on the copy and parts kept by the last Requery and rewrites the values in m_Layout, so the
// layout holds this page's values afterwards.
void CDfsqDoc::FillBillPage(int page) {
  m_Shown.FillBillValues(m_nBillLayout, m_ShownUser, m_Parts, m_sLastDate, m_Layout.m_Items, page);
}

// Layout 4 is the only one whose page count depends on the number of parts.
int CDfsqDoc::GetBillPageCount() const {
  return m_nBillLayout == 4 ? CDlDfRec::GetItemizedInvoicePageCount(m_Parts) : 1;
}

void CDfsqDoc::GetCardTitle(std::string& title, int cardNo) { title = cardNo == 1 ? "违约金收据" : "电力销售发票"; }

void CDfsqDoc::RefreshCards() {
  Requery();
  if (m_pBillView) m_pBillView->OnUpdate(nullptr);
  if (m_pReceiptView) m_pReceiptView->OnUpdate(nullptr);
}

// The first command stands for layout 0 and the next for layout 2, so no command yields 1: 44360 -
// 44358 = 2, and 44367 gives 9.
int CDfsqDoc::LayoutOfCommand(int command) {
  if (command < ID_SHOW_BILL_FIRST || command > ID_SHOW_BILL_LAST) return -1;
  return command == ID_SHOW_BILL_FIRST ? 0 : command - (ID_SHOW_BILL_FIRST - 1);
}

bool CDfsqDoc::RunCardCommand(int command) {
  if (const int layout = LayoutOfCommand(command); layout >= 0) {
    SelectBillLayout(layout);
    return true;
  }
  switch (command) {
    case ID_SHOW_LATE_FEE_RECEIPT: OnShowLateFeeReceipt(); return true;
    case ID_TOGGLE_INVOICE_OVERPRINT: OnToggleInvoiceOverprint(); return true;
    case ID_TOGGLE_RECEIPT_OVERPRINT: OnToggleReceiptOverprint(); return true;
    default: return false;
  }
}

// The bill pane is shown before the early return, so choosing the layout already in use still
// switches back from the receipt. The items of the new layout must be laid out before
// RefreshCards, which fills values into them.
void CDfsqDoc::SelectBillLayout(int layout) {
  ShowBillPane();
  if (layout == m_nBillLayout) return;
  m_nBillLayout = layout;
  QueryParams()[counter::kBillLayout] = Format("%d", layout);
  if (m_pBillView) m_pBillView->m_nCardNo = layout;
  std::string title;
  GetCardTitle(title, layout);
  // The layout is the last digit of the settings key, so each layout of a document kind has its
  // own: kind 3 with layout 4 gives 34.
  m_Layout.LoadPrintSettings(m_nDocKind * 10 + layout, GetCardParam(layout), title);
  CDlDfRec::LayOutBill(layout, m_Layout.m_Items);
  RefreshCards();
}

// The flag is set even when the canvases do not exist yet. Hiding one canvas and laying out the
// parent gives the whole card pane to the other, and the sash returns to the card height.
void CDfsqDoc::ShowBillPane() {
  m_bReceiptShown = false;
  if (!m_pBillCanvas || !m_pReceiptCanvas) return;
  m_pReceiptCanvas->Hide();
  m_pBillCanvas->Show();
  m_pBillCanvas->GetParent()->Layout();
  if (m_pSplitter) m_pSplitter->SetSashPosition(kCardHeight);
}

void CDfsqDoc::OnShowLateFeeReceipt() {
  m_bReceiptShown = true;
  if (!m_pBillCanvas || !m_pReceiptCanvas) return;
  m_pBillCanvas->Hide();
  m_pReceiptCanvas->Show();
  m_pReceiptCanvas->GetParent()->Layout();
  if (m_pSplitter) m_pSplitter->SetSashPosition(kCardHeight);
}

// The flag is a reference into the query parameters, so the assignment stores the new state: "1"
// becomes "0" and "0" becomes "1". ChangeValue fills or empties the number box without sending a
// text event, and the inputs are then enabled anew for the current settling state.
void CDfsqDoc::OnToggleInvoiceOverprint() {
  std::string& flag = QueryParams()[counter::kInvoiceOverprint];
  flag = Format("%d", (StrToInt(flag) + 1) % 2);
  if (m_pForm) {
    m_pForm->m_invoice->ChangeValue(vy::ToWx(flag == "1" ? Param(counter::kNextInvoice) : std::string()));
    m_pForm->EnableInputs(m_pForm->IsSettling());
  }
}

void CDfsqDoc::OnToggleReceiptOverprint() {
  std::string& flag = QueryParams()[counter::kReceiptOverprint];
  flag = Format("%d", (StrToInt(flag) + 1) % 2);
  if (m_pForm) {
    m_pForm->m_receipt->ChangeValue(vy::ToWx(flag == "1" ? Param(counter::kNextReceipt) : std::string()));
    m_pForm->EnableInputs(m_pForm->IsSettling());
  }
}

void CDfsqDoc::BuildCardMenu(wxMenu& menu) {
  for (int i = 1; i <= m_nLayoutCount; ++i)
    menu.AppendCheckItem(M(ID_SHOW_BILL_FIRST + i - 1), vy::ToWx(Format("显示电量电费单(格式%d)", i)));
  menu.AppendSeparator();
  menu.Append(M(ID_SHOW_LATE_FEE_RECEIPT), vy::ToWx("显示违约金收据"));
  menu.AppendSeparator();
  menu.AppendCheckItem(M(ID_TOGGLE_INVOICE_OVERPRINT), vy::ToWx("需要套打发票"));
  menu.AppendCheckItem(M(ID_TOGGLE_RECEIPT_OVERPRINT), vy::ToWx("需要套打违约金收据"));
  menu.Check(M(ID_TOGGLE_INVOICE_OVERPRINT), Param(counter::kInvoiceOverprint) == "1");
  menu.Check(M(ID_TOGGLE_RECEIPT_OVERPRINT), Param(counter::kReceiptOverprint) == "1");
  // The inverse of LayoutOfCommand: layout 0 gives 44359 and layout 2 gives 44360. The item is
  // looked up first because a layout beyond m_nLayoutCount has no menu entry to check.
  const int current = m_nBillLayout == 0 ? ID_SHOW_BILL_FIRST : ID_SHOW_BILL_FIRST - 1 + m_nBillLayout;
  if (menu.FindItem(M(current))) menu.Check(M(current), true);
}

void CDfsqDoc::FillContextMenu(wxWindow* window, int x, int y) {
  if (!window) return;
  wxMenu menu;
  BuildCardMenu(menu);
  // x and y are screen coordinates, while the popup wants them relative to the window. A menu
  // closed without a choice returns wxID_NONE and runs nothing.
  const int chosen = window->GetPopupMenuSelectionFromUser(menu, window->ScreenToClient(wxPoint(x, y)));
  if (chosen != wxID_NONE) RunCardCommand(vyid::FromMenuId(chosen));
}

// Returns false when the pane's view is missing. A set m_printer replaces the view's own printing
// entirely, including the choice between direct printing and the dialog.
bool CDfsqDoc::OverprintCard(bool bill) {
  CVyCardView* view = bill ? static_cast<CVyCardView*>(m_pBillView) : m_pReceiptView;
  if (!view) return false;
  if (m_printer) return m_printer(*view, bill);
  return view->PrintCard(m_bPrintDirect ? vyid::ID_FILE_PRINT_DIRECT : ID_FILE_PRINT, true);
}

// --- CDfsqView --------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CDfsqView, CVyCardView);

// The form is detached and the document's pointers are cleared before the receipt view is
// destroyed, so the document does not keep pointers to views that are gone.
CDfsqView::~CDfsqView() {
  if (CDfsqDoc* doc = GetDfsqDoc()) {
    if (doc->m_pForm) doc->m_pForm->Detach();
    doc->m_pForm = nullptr;
    doc->m_pBillView = nullptr;
    doc->m_pReceiptView = nullptr;
  }
  m_pReceipt.reset();
}

CDfsqDoc* CDfsqView::GetDfsqDoc() const { return dynamic_cast<CDfsqDoc*>(GetDocument()); }

// The base call comes first because OnCreateClient needs this view's canvas; if the panes cannot
// be made, creating the view fails.
bool CDfsqView::OnCreate(wxDocument* doc, long flags) {
  if (!CVyCardView::OnCreate(doc, flags)) return false;
  auto* frame = dynamic_cast<CDfsqFrm*>(GetFrame());
  return frame && frame->OnCreateClient(this);
}

// The card number must be the stored bill layout before the base class runs its initial update.
void CDfsqView::OnInitialUpdate() {
  if (CDfsqDoc* doc = GetDfsqDoc()) m_nCardNo = doc->m_nBillLayout;
  CVyCardView::OnInitialUpdate();
}

// The state is read before the base update, which may change it. On the first update only, the
// receipt, which the document does not list and so does not notify, is updated here, then the
// form, and last the focus goes to the number box.
void CDfsqView::OnUpdate(wxView* sender, wxObject* hint) {
  const bool first = !IsInitialised();
  CVyCardView::OnUpdate(sender, hint);
  if (!first) return;
  if (m_pReceipt) m_pReceipt->OnUpdate(nullptr);
  if (CDfsqDoc* doc = GetDfsqDoc(); doc && doc->m_pForm) doc->m_pForm->OnInitialUpdate();
  if (auto* frame = dynamic_cast<CDfsqFrm*>(GetFrame())) frame->OnUpdateFrameTitle();
}

bool CDfsqView::RunCommand(int command) { return CVyCardView::RunCommand(PrintCommand(*this, command)); }

// The job calls back for each page to refill the bill values. The callback holds a plain document
// pointer, so the job must not outlive the document.
std::unique_ptr<CVyPrintLayout> CDfsqView::MakePrintLayout() {
  CDfsqDoc* doc = GetDfsqDoc();
  const int pages = doc ? doc->GetBillPageCount() : 1;
  return std::make_unique<CDlBillPrintJob>(*m_pLayout, m_bOverprint, pages, [doc](int page) {
    if (doc) doc->FillBillPage(page);
  });
}

// --- CZNsqView ---------------------------------------------------------------------------

CZNsqView::~CZNsqView() { m_viewDocument = nullptr; }

// The pointer is set directly because SetDocument would add the view to the document's list.
bool CZNsqView::Attach(CDfsqDoc* doc, wxFrame* frame) {
  m_viewDocument = doc;
  SetFrame(frame);
  return CVyCardView::OnCreate(doc, wxDOC_NEW);
}

bool CZNsqView::RunCommand(int command) { return CDlDfZNView::RunCommand(PrintCommand(*this, command)); }

// --- CDfsqFrm ----------------------------------------------------------------------------

bool CDfsqFrm::OnCreateClient(CDfsqView* view) {
  wxPanel* client = GetClientArea();
  CDfsqDoc* doc = view ? view->GetDfsqDoc() : nullptr;
  if (!client || !doc || !view->GetCanvas()) return false;
  auto* split = new wxSplitterWindow(client, wxID_ANY, wxDefaultPosition, client->GetClientSize(),
                                     wxSP_3D | wxSP_LIVE_UPDATE);
  auto* cards = new wxPanel(split);
  auto receipt = std::make_unique<CZNsqView>();
  // Nothing has been stored in the document yet, so a failure only has to destroy the splitter;
  // the receipt view goes with its unique_ptr.
  if (!receipt->Attach(doc, this) || !receipt->GetCanvas()) {
    split->Destroy();
    return false;
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  for (wxWindow* canvas : {static_cast<wxWindow*>(view->GetCanvas()), static_cast<wxWindow*>(receipt->GetCanvas())}) {
    // Both canvases move under one panel and sizer. The sizer skips hidden windows, so the visible
    // card gets all the space.
    canvas->Reparent(cards);
    sizer->Add(canvas, 1, wxEXPAND);
    BindCardReader(canvas);
  }
  receipt->GetCanvas()->Hide();
  cards->SetSizer(sizer);
  auto* form = new CDfsqFormView(doc, split);
  split->SetMinimumPaneSize(100);
  split->SplitHorizontally(cards, form, kCardHeight);
  doc->m_pSplitter = split;
  doc->m_pBillCanvas = view->GetCanvas();
  doc->m_pReceiptCanvas = receipt->GetCanvas();
  doc->m_pBillView = view;
  // The raw pointer is taken before the move below, which empties receipt. From then on the bill
  // view owns it.
  doc->m_pReceiptView = receipt.get();
  doc->m_pForm = form;
  view->m_pReceipt = std::move(receipt);
  return true;
}

// Places the focus in the settlement number box; the bill view calls this at the end of its first
// update.
void CDfsqFrm::OnUpdateFrameTitle() {
  auto* doc = dynamic_cast<CDfsqDoc*>(GetDocument());
  if (doc && doc->m_pForm && doc->m_pForm->m_number) doc->m_pForm->m_number->SetFocus();
}

// --- Card reader ---------------------------------------------------------------------------

bool HandleCardReaderKey(int key, wxWindow* window) {
  if (key != DlIntParam(16)) return false;
  CDfsqFormView* form = nullptr;
  for (wxWindow* w = window; w && !form; w = w->GetParent()) {
    if (auto* f = dynamic_cast<CDfsqFormView*>(w)) form = f;
    if (auto* frame = dynamic_cast<CDfsqFrm*>(w))
      if (auto* doc = dynamic_cast<CDfsqDoc*>(frame->GetDocument())) form = doc->GetFormView();
  }
  if (!form || !form->m_number) return false;
  form->m_number->SetFocus();
  // An uneditable box keeps its number and gets only the focus. ChangeValue empties the box
  // without sending a text event.
  if (form->m_number->IsEditable()) form->m_number->ChangeValue(wxString());
  return true;
}

// Registers the document, frame and bill view classes for the Collection kind; the receipt view
// and the form are absent because the frame makes them.
void InstallCollectionCounter() {
  SetDlDocumentClasses(DlDocument::Collection,
                       {CLASSINFO(CDfsqDoc), VyFrameOf<CDfsqFrm>(), CLASSINFO(CDfsqView)});
}
