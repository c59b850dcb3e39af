/*
 * Shows the energy-and-charge records found by a search as a list beside a bill card and a late
 * fee receipt, and runs the commands that adjust, compute, print and settle them. m_nCurrent names
 * the entry loaded into m_Rec, m_User and m_Parts. A selection in the list leads through
 * OnSelectionChanged to Requery, which loads the entry and refills both card layouts, and then to
 * RedrawCards. Menu, keys and context menu meet in RunCommand, which checks the state before it
 * acts. Batch commands select one item at a time and call Sync, then work on m_Rec.
 */
#include "business/billing/wx/DlDfDoc.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/utils.h>

#include <ctime>
#include <iterator>

#include "business/billing/Billing.h"
#include "business/billing/ChargeTables.h"
#include "business/billing/wx/DlBillPrint.h"
#include "business/billing/wx/DlDfDlgs.h"
#include "business/model/DlRecBase.h"
#include "business/model/wx/DlDataType.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyCalcDlg.h"
#include "controls/wx/VyIcons.h"
#include "forms/wx/VyDocTemplate.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

using vy::Format;

wxIMPLEMENT_DYNAMIC_CLASS(CDlDfDoc, CVyCardDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CDldfView, CVyCardView);
wxIMPLEMENT_DYNAMIC_CLASS(CDlDfListView, wxView);

namespace {

wxWindow* DialogParent() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0.
  return Format("%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string Tr(const std::string& s) { return TrimCharSet(s, " "); }

// Names the commands that work on the record loaded in m_Rec, which RunCommand reads again first.
// The batch commands are not among them, because they synchronise item by item.
bool IsRecordCommand(int command) {
  using namespace dldfcmd;
  return command == kAdjust || command == kCalculatorAdjust || command == kCompute || command == kCancelSettlement;
}

}  // namespace

// --- Document ---------------------------------------------------------------------------------

CDlDfDoc::CDlDfDoc() {
  // Asks for the whole range of layout ids, because m_nLayoutCount is set only later, in
  // InitQueryParams. FillContextMenu then offers just the layouts that exist.
  std::vector<int> ids = DlDfMenuCommands(dldfcmd::kLastLayout - dldfcmd::kFirstLayout + 1);
  for (int id : ids) {
    // An id of 0 stands for a menu separator and has nothing to bind.
    if (id == 0 || id == ID_CALCULATOR) continue;
    Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { RunCommand(id); }, vyid::ToMenuId(id));
    Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& e) { e.Enable(IsCommandEnabled(id)); }, vyid::ToMenuId(id));
  }
}

CDlDfDoc::~CDlDfDoc() {
  // List events can still arrive while the windows close. With the document pointer cleared, the
  // handlers find no document and return.
  for (wxView* v : GetViewsVector())
    if (auto* list = wxDynamicCast(v, CDlDfListView)) list->SetDocument(nullptr);
}

void CDlDfDoc::InitQueryParams() {
  m_bOverprint = false;
  m_Layout.m_nScreenWidth = 682, m_Layout.m_nScreenHeight = 470;
  m_Layout.m_nScreenLeft = 10, m_Layout.m_nScreenTop = 0, m_Layout.m_nScreenRight = 10, m_Layout.m_nScreenBottom = 0;
  InitReceiptCardLayout();
  m_nCurrent = -1;
  m_User.Reset();
  m_Rec.Clear();
  m_pPopup = std::make_unique<wxMenu>();
  std::vector<std::string>& p = QueryParams();
  // The five strings are search kind, value, month, first invoice number and bill layout. Any
  // other count is replaced by the defaults, which keeps the fixed indexes used in this class
  // within range. p is a reference, so the defaults are written back.
  if (p.size() != 5) p = {"0", "", "", "", "0"};
  m_nKind = StrToInt(p[0]);
  m_sValue = p[1];
  m_sMonth = p[2];
  m_sCollectDate = Today();
  m_nLayout = StrToInt(p[4]);
  m_nLayoutCount = CDlDfRec::GetBillLayoutCount();
}

// Gets its rows by asking for a search and running it; the argument is not used. It returns false
// when the user cancels or nothing is found. The query parameters take the new search in both of
// the other cases, found or not.
bool CDlDfDoc::FetchRows(bool) {
  CFindUserDlg dlg(DialogParent());
  dlg.m_nKind = m_nKind, dlg.m_sValue = m_sValue, dlg.m_sMonth = m_sMonth;
  if (dlg.ShowModal() != wxID_OK) return false;
  m_nKind = dlg.m_nKind, m_sValue = dlg.m_sValue, m_sMonth = dlg.m_sMonth;
  std::vector<std::string>& p = QueryParams();
  p[0] = Format("%d", m_nKind), p[1] = m_sValue, p[2] = m_sMonth;
  int found = 0;
  {
    // The block takes the busy window away before a message can appear.
    CVyBusyWnd busy;
    found = CDlDfRec::FindRecords(m_nKind, m_sValue, m_sMonth, m_Entries, m_Images);
  }
  if (found <= 0) {
    vy::ui::Stop("无适合条件的用户！");
    return false;
  }
  return true;
}

void CDlDfDoc::BuildForm() {
  CDlDfRec::LayOutBill(m_nLayout, m_Layout.m_Items);
  CDlDfRec::LayOutLateFeeReceipt(m_ZNLayout.m_Items);
  // Loaded once here, then shared by Requery and the adjustment dialog.
  CDnbRec::LoadAll(m_Models);
}

// Turns a list entry into the key of a record. With a month given, the entries are customer
// numbers: session year 2031 and month "04" give mt "203104", and the entry is ho. Without a
// month, the entries are the month keys of the one customer in m_sValue. The index is not checked
// here; Requery does that.
void CDlDfDoc::EntryKey(int entry, std::string& mt, std::string& ho) const {
  if (!m_sMonth.empty())
    mt = Format("%d%s", DlSessionYear(), m_sMonth.c_str()), ho = m_Entries[size_t(entry)];
  else
    mt = m_Entries[size_t(entry)], ho = m_sValue;
}

// Loads the current entry and refills both cards. All data are emptied first and the fills run in
// any case, so an m_nCurrent of -1 blanks the cards instead of leaving the previous customer on
// them.
void CDlDfDoc::Requery() {
  m_Parts.assign(size_t(DlPartCount()), CDlDfPerRec());
  m_User.Reset();
  m_Rec.Clear();
  m_sLastDate.clear();
  if (m_nCurrent >= 0 && m_nCurrent < int(m_Entries.size())) {
    std::string mt, ho;
    EntryKey(m_nCurrent, mt, ho);
    // The customer's data come first, because the parts and the metered energy are worked out with
    // them.
    m_User.LoadForMonth(mt, ho);
    m_Rec.HO = ho, m_Rec.MT = mt;
    if (!m_Rec.Load()) {
      // Wipes whatever the failed load left behind. That also removes the key, so it is set a
      // second time.
      m_Rec.Clear();
      m_Rec.HO = ho, m_Rec.MT = mt;
    }
    m_Rec.GetLastReadingDate(m_sLastDate);
    m_Rec.LoadParts(m_User, m_Parts);
    // These four fields follow the customer data loaded for the month, not what the record was
    // loaded with.
    m_Rec.KO = m_User.KO, m_Rec.JO = m_User.JO, m_Rec.WO = m_User.WO, m_Rec.UO = m_User.UO;
  }
  m_Rec.ComputeMeteredEnergy(m_User, m_Models);
  m_Rec.FillBillValues(m_nLayout, m_User, m_Parts, m_sLastDate, m_Layout.m_Items);
  m_Rec.FillLateFeeReceiptValues(m_User, m_ZNLayout.m_Items);
}

void CDlDfDoc::GetCardTitle(std::string& title, int cardNo) { title = cardNo == 1 ? "违约金收据" : "电量电费单"; }

// Collects what the enabling of commands depends on: the list counts, whether the search named a
// month, and two operator stamps of the loaded record. OPNO[2] is the one OnConfirmCollection sets
// when it settles.
DlDfWindowState CDlDfDoc::GetState() const {
  DlDfWindowState s;
  if (CDlDfListView* view = FindListView(); view && view->GetList()) {
    s.items = view->GetList()->GetItemCount();
    s.selected = view->GetList()->GetSelectedItemCount();
  }
  s.month = !m_sMonth.empty();
  s.opno2 = m_Rec.OPNO[2], s.opno4 = m_Rec.OPNO[4];
  return s;
}

bool CDlDfDoc::IsCommandEnabled(int command) const { return IsDlDfCommandEnabled(command, GetState()); }

// The result says whether the command was allowed and known, not whether it changed something: a
// cancelled dialog also gives true.
bool CDlDfDoc::RunCommand(int command) {
  using namespace dldfcmd;
  // The stamps are read again before a command on the record is allowed.
  if (IsRecordCommand(command)) {
    Requery();
    RedrawCards();
  }
  if (!IsCommandEnabled(command)) return false;
  // Layout commands are a range of ids and are handled before the switch. 0 or more is the layout
  // number, a negative result means some other command.
  if (const int layout = DlDfLayoutOfCommand(command); layout >= 0) {
    OnBillLayout(layout);
    return true;
  }
  switch (command) {
    case kReceipt: OnShowLateFeeReceipt(); break;
    case kAddRecord: OnAddRecord(); break;
    case kCalculatorAdjust: OnAdjust(true); break;
    case kAdjust: OnAdjust(false); break;
    case kCompute: OnComputeCharges(); break;
    case kOverprint: OnOverprintInvoices(); break;
    case kConfirmCollection: OnConfirmCollection(); break;
    case kCancelSettlement: OnCancelSettlement(); break;
    case kCheckConsistency: OnCheckConsistency(); break;
    case kCalculator: {
      CVyCalcDlg calc(false, std::string(), nullptr);
      calc.ShowModal();
      break;
    }
    case kSelectAll: OnSelectAll(false); break;
    case kInvertSelection: OnSelectAll(true); break;
    default: return false;
  }
  return true;
}

void CDlDfDoc::FillContextMenu(wxWindow* window, int x, int y) {
  m_pPopup = std::make_unique<wxMenu>();
  for (int id : DlDfMenuCommands(m_nLayoutCount)) {
    if (id == 0) {
      m_pPopup->AppendSeparator();
      continue;
    }
    const int layout = DlDfLayoutOfCommand(id);
    wxMenuItem* item = layout >= 0 ? m_pPopup->AppendCheckItem(vyid::ToMenuId(id), vy::ToWx(DlDfCommandText(id)))
                                   : m_pPopup->Append(vyid::ToMenuId(id), vy::ToWx(DlDfCommandText(id)));
    item->Enable(IsCommandEnabled(id));
    // Only the layouts were appended as check items, and wxWidgets allows Check on no other kind.
    if (layout >= 0) item->Check(layout == m_nLayout);
  }
  // Without a window the menu is built but not shown.
  if (!window) return;
  // The choice comes back here: the card panes do not pass list commands on.
  const int chosen = window->GetPopupMenuSelectionFromUser(*m_pPopup, window->ScreenToClient(wxPoint(x, y)));
  // The menu ids are mapped ones and have to be turned back into command numbers. wxID_NONE means
  // the menu was closed without a choice.
  if (chosen != wxID_NONE) RunCommand(vyid::FromMenuId(chosen));
}

// entry is an index into m_Entries, or -1 to blank the cards.
void CDlDfDoc::OnSelectionChanged(int entry) {
  m_nCurrent = entry;
  Requery();
  RedrawCards();
}

void CDlDfDoc::RedrawCards() {
  if (CDldfView* bill = FindBillView()) bill->Redraw();
  if (CDlDfZNView* receipt = FindReceiptView()) receipt->OnUpdate(nullptr);
}

CDlDfListView* CDlDfDoc::FindListView() const {
  for (wxView* v : const_cast<CDlDfDoc*>(this)->GetViewsVector())
    if (auto* list = wxDynamicCast(v, CDlDfListView)) return list;
  return nullptr;
}

CDldfView* CDlDfDoc::FindBillView() const {
  for (wxView* v : const_cast<CDlDfDoc*>(this)->GetViewsVector())
    if (auto* bill = wxDynamicCast(v, CDldfView)) return bill;
  return nullptr;
}

CDlDfZNView* CDlDfDoc::FindReceiptView() const {
  for (wxView* v : const_cast<CDlDfDoc*>(this)->GetViewsVector())
    if (auto* receipt = wxDynamicCast(v, CDlDfZNView)) return receipt;
  return nullptr;
}

void CDlDfDoc::OnBillLayout(int layout) {
  CDldfView* bill = FindBillView();
  if (auto* frame = bill ? dynamic_cast<CDlDfFrm*>(bill->GetFrame()) : nullptr) frame->ShowPane(true);
  m_bBillShown = true;
  // Choosing the current layout still brings the bill back in place of the receipt, but there is
  // nothing to rebuild.
  if (layout == m_nLayout) return;
  m_nLayout = layout;
  QueryParams()[4] = Format("%d", layout);
  if (bill) {
    bill->m_nCardNo = layout;
    std::string title;
    GetCardTitle(title, layout);
    // Print settings are kept per layout. The key is the document kind times ten plus the layout,
    // so kind 3 with layout 4 gives 34; the keys of two kinds stay apart as long as layouts are
    // below 10.
    m_Layout.LoadPrintSettings(m_nDocKind * 10 + layout, GetCardParam(layout), title);
  }
  // The items have to be laid out anew before Requery, which writes the values into them.
  CDlDfRec::LayOutBill(layout, m_Layout.m_Items);
  Requery();
  if (bill) bill->Redraw();
}

void CDlDfDoc::OnShowLateFeeReceipt() {
  if (CDlDfZNView* receipt = FindReceiptView())
    if (auto* frame = dynamic_cast<CDlDfFrm*>(receipt->GetFrame())) frame->ShowPane(false);
  m_bBillShown = false;
}

void CDlDfDoc::OnAdjust(bool calculator) {
  CDlDfAdjustDlg dlg(DialogParent());
  dlg.m_bCalculator = calculator;
  // The dialog edits copies of the record and the customer, so cancelling leaves the document's
  // data alone. The models are lent by pointer and not copied.
  dlg.m_rec = m_Rec;
  dlg.m_user = m_User;
  dlg.m_pModels = &m_Models;
  if (dlg.ShowModal() != wxID_OK) return;
  if (!calculator) {
    // An unchanged record is not saved, and the user is not asked about it.
    if (dlg.m_rec.IsEqual(m_Rec) || !vy::ui::AskYesNo("您已经改变为此用户的电量电费数值，保存吗？")) return;
    m_Rec = dlg.m_rec;
  } else {
    CDlDfRec copy = dlg.m_rec;
    // Computed again from the final readings, since the user may have changed them after the last
    // trial or never run one.
    copy.ComputeMeteredEnergy(m_User, m_Models);
    if (!vy::ui::AskYesNo(Format("有功表计电量 %d kwh\n无功表计电量 %d kvarh\n\n", copy.BJDL[0], copy.BJDL[1]) +
                          "  您要将它作为有、无功调整电量而保存吗？"))
      return;
    // The calculator's readings are scratch values. Only the energy they give and the charge are
    // carried over, so the record keeps its own readings: a result of 120 kwh becomes a TZDL[0] of
    // 120.
    m_Rec.TZDL[0] = copy.BJDL[0], m_Rec.TZDL[1] = copy.BJDL[1];
    m_Rec.QTDF = copy.QTDF;
  }
  SaveAdjustedReadings(m_Rec);
  // Reads the record back, so that the cards show what is stored.
  Requery();
  RedrawCards();
}

void CDlDfDoc::OnComputeCharges() {
  CDlChargeTables tables;
  {
    CVyBusyWnd busy;
    CDlDfRec::LoadChargeTables(m_Rec.MT, tables);
  }
  m_Rec.ComputeCustomerMonth(m_User, tables, true, false);
  // Requery clears m_Rec and loads it again, so the cards show what the computation stored and not
  // what it left in memory.
  Requery();
  RedrawCards();
}

// Prints the selected customers' invoices one after the other. The selection is noted and cleared,
// each item is then selected alone so that its record gets loaded, and at the end the noted
// selection is put back.
void CDlDfDoc::OnOverprintInvoices() {
  CDlDfListView* view = FindListView();
  CDldfView* bill = FindBillView();
  if (!view || !view->GetList() || !bill) {
    vy::ui::Stop("找不到列表视图！");
    return;
  }
  std::vector<std::string>& p = QueryParams();
  CInvoiceNoDlg dlg(DialogParent());
  dlg.m_sNumber = p[3];
  if (dlg.ShowModal() != wxID_OK) return;
  p[3] = dlg.m_sNumber;
  // The number is stored before printing begins, and OverprintInvoice can store it again through
  // the callback it is given.
  StoreQueryParams();
  const std::vector<long> noted = view->SelectedItems();
  for (long i : noted) view->SetSelected(i, false);
  m_bOverprint = true;
  for (long i : noted) {
    view->SetSelected(i, true);
    view->Sync();
    // Customers with a CCI above 3 are passed over. In a run of several, the customer's GDFNote
    // must also suit the layout shown; a customer selected alone is printed in whatever layout is
    // shown.
    bool print = m_User.CCI <= 3;
    if (print && noted.size() > 1) print = InvoicePrintsInLayout(m_User.GDFNote, m_nLayout);
    bool goOn = true;
    if (print) {
      // In layout 4 one invoice can take more than one form, so the count is passed on along with
      // the number.
      const int forms = bill->GetFormCount();
      goOn = OverprintInvoice(m_Rec, p[3], forms, [this] { StoreQueryParams(); }, [&] {
        // The screen shows the number the invoice is given.
        m_Rec.FillBillValues(m_nLayout, m_User, m_Parts, m_sLastDate, m_Layout.m_Items);
        return bill->PrintInvoice();
      });
    }
    view->SetSelected(i, false);
    // A refused or failed invoice ends the run. Customers passed over leave goOn true and do not
    // stop it.
    if (!goOn) break;
  }
  // Cleared on every path: a later print asks for its settings again.
  m_bOverprint = false;
  for (long i : noted) view->SetSelected(i, true);
  if (!noted.empty()) view->GetList()->EnsureVisible(noted.front());
  view->Sync();
}

// Settles the selected records in full with one collection date. Refused records do not stop the
// run; they are gathered and named in a single message at the end.
void CDlDfDoc::OnConfirmCollection() {
  CDlDfListView* view = FindListView();
  if (!view || !view->GetList()) {
    vy::ui::Stop("找不到列表视图！");
    return;
  }
  const DlDfSettlementHooks& hooks = GetDlDfSettlementHooks();
  // The settling itself is done by a hook. When none is installed the command ends before asking
  // for a date.
  if (!hooks.settleInFull) return;
  CCollectDateDlg dlg(m_sCollectDate, DialogParent());
  if (dlg.ShowModal() != wxID_OK) return;
  m_sCollectDate = dlg.m_sDate;
  std::vector<std::string> unaudited, settled;
  std::vector<long> noted;
  {
    CVyBusyWnd busy;
    noted = view->SelectedItems();
    for (long i : noted) view->SetSelected(i, false);
    for (long i : noted) {
      view->SetSelected(i, true);
      view->Sync();
      // A record must carry the stamp OPNO[3] and must not yet carry OPNO[2]. The stamps are
      // trimmed because one made of blanks counts as empty. Of three records, one without OPNO[3]
      // and one already settled, a single one is settled and two are reported.
      if (Tr(m_Rec.OPNO[3]).empty())
        unaudited.push_back(m_Rec.HO);
      else if (!Tr(m_Rec.OPNO[2]).empty())
        settled.push_back(m_Rec.HO);
      else {
        // The stamps are set before the call, so the hook gets a record that already names
        // operator and date.
        m_Rec.OPNO[2] = DlOperatorNo();
        m_Rec.T[2] = m_sCollectDate;
        hooks.settleInFull(m_Rec, m_sCollectDate);
      }
      view->SetSelected(i, false);
    }
    for (long i : noted) view->SetSelected(i, true);
    if (!noted.empty()) view->GetList()->EnsureVisible(noted.front());
  }
  view->Sync();
  const std::string message = CollectionRefusedMessage(unaudited, settled);
  if (!message.empty()) vy::ui::Info(message);
}

void CDlDfDoc::OnCancelSettlement() {
  const DlDfSettlementHooks& hooks = GetDlDfSettlementHooks();
  if (!hooks.cancelSettlement) return;
  // The hook works on a copy. The document takes over the outcome by loading the record again, not
  // from what the hook changed in memory.
  CDlDfRec copy = m_Rec;
  hooks.cancelSettlement(copy);
  Requery();
  RedrawCards();
}

void CDlDfDoc::OnCheckConsistency() { CheckChargeConsistency(true); }

// Appends a waiting item and opens its label for typing. The image number -1 marks the entry as
// new, which the label handlers and OnNewRecordTyped test. The record is added only when the edit
// ends.
void CDlDfDoc::OnAddRecord() {
  CDlDfListView* view = FindListView();
  wxListCtrl* list = view ? view->GetList() : nullptr;
  if (!list) {
    vy::ui::Stop("找不到列表视图！");
    return;
  }
  m_Entries.push_back("新户号");
  m_Images.push_back(-1);
  const long item = list->InsertItem(list->GetItemCount(), vy::ToWx("新户号"), -1);
  // The item data is the index into m_Entries. The position in the list cannot serve for that,
  // because FillList leaves out repeated entries.
  list->SetItemData(item, long(m_Entries.size() - 1));
  list->EnsureVisible(item);
  for (long i : view->SelectedItems()) view->SetSelected(i, false);
  view->SetSelected(item, true);
  view->Sync();
  list->SetFocus();
  list->EditLabel(item);
}

// Ends what OnAddRecord began, with the text typed. A cancelled edit arrives here too, with the
// text of the waiting item, and takes the same path.
void CDlDfDoc::OnNewRecordTyped(const std::string& text) {
  CDlDfListView* view = FindListView();
  // Only while a new item waits (an edit ends once).
  if (!view || !view->GetList() || m_Images.empty() || m_Images.back() >= 0) return;
  std::string ho, message;
  {
    wxBusyCursor wait;
    message = AddDlDfRecord(text, Format("%d%s", DlSessionYear(), m_sMonth.c_str()), ho);
  }
  if (!message.empty()) {
    // The new item and its entry go again.
    if (!m_Images.empty() && m_Images.back() < 0) m_Entries.pop_back(), m_Images.pop_back();
    const long last = view->GetList()->GetItemCount() - 1;
    if (last >= 0) view->GetList()->DeleteItem(last);
    // The item that was selected is gone, so no entry is current and the cards are blanked before
    // the message.
    m_nCurrent = -1;
    Requery();
    RedrawCards();
    vy::ui::Stop(message);
    return;
  }
  // The same search runs again, so the list is rebuilt from the records and not patched.
  CDlDfRec::FindRecords(m_nKind, m_sValue, m_sMonth, m_Entries, m_Images);
  view->FillList();
  const long item = view->FindItemOfEntry(ho);
  // The record was added but does not meet the conditions of the search, so there is no item to
  // select. FillList has set m_nCurrent to -1, and Requery blanks the cards.
  if (item < 0) {
    Requery();
    RedrawCards();
    vy::ui::Stop("新增的用户无法不当前列表框中显示，请退出后改变条件查询！");
    return;
  }
  view->SetSelected(item, true);
  view->GetList()->EnsureVisible(item);
  view->Sync();
}

void CDlDfDoc::OnSelectAll(bool invert) {
  CDlDfListView* view = FindListView();
  wxListCtrl* list = view ? view->GetList() : nullptr;
  if (!list) return;
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (long i = 0; i < list->GetItemCount(); ++i) {
    // Without invert each item is switched on; with invert an item is switched on exactly when it
    // was off.
    const bool on = !invert || !(list->GetItemState(i, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED);
    // SetSelected keeps the list quiet, which leaves the loading to the Sync after the loop.
    view->SetSelected(i, on);
    if (invert) list->SetItemState(i, on ? both : 0, both);
  }
  view->Sync();
}

// --- Bill view ---------------------------------------------------------------------------------

CDlDfDoc* CDldfView::GetDlDfDoc() const { return wxDynamicCast(GetDocument(), CDlDfDoc); }

void CDldfView::OnInitialUpdate() {
  if (CDlDfDoc* doc = GetDlDfDoc()) m_nCardNo = doc->m_nLayout;
  CVyCardView::OnInitialUpdate();
}

bool CDldfView::OnPreparePrinting(CVyPrintInfo& info) {
  // The invoices of a run print one after the other without asking.
  if (CDlDfDoc* doc = GetDlDfDoc(); doc && doc->m_bOverprint) m_bDirectPrint = true;
  return CVyCardView::OnPreparePrinting(info);
}

int CDldfView::GetFormCount() const {
  CDlDfDoc* doc = GetDlDfDoc();
  // Layout 4 is the itemized invoice, whose page count follows from the charge parts. The other
  // layouts, and a view without a document, take one page.
  return doc && doc->m_nLayout == 4 ? CDlDfRec::GetItemizedInvoicePageCount(doc->m_Parts) : 1;
}

std::unique_ptr<CVyPrintLayout> CDldfView::MakePrintLayout() {
  CDlDfDoc* doc = GetDlDfDoc();
  if (!doc || !m_pLayout) return CVyCardView::MakePrintLayout();
  // The job calls this function before each page and with page 0 at the end, so the document's own
  // layout items hold the page being printed. The function keeps a plain pointer, so the document
  // must outlive the job.
  return std::make_unique<CDlBillPrintJob>(*m_pLayout, m_bOverprint, GetFormCount(), [doc](int page) {
    doc->m_Rec.FillBillValues(doc->m_nLayout, doc->m_User, doc->m_Parts, doc->m_sLastDate, doc->m_Layout.m_Items,
                              page);
  });
}

void CDldfView::Redraw() { OnUpdate(nullptr); }

bool CDldfView::PrintInvoice() {
  m_bOverprint = true;
  const bool ok = m_printer ? m_printer(*this) : FilePrint(true);
  // Both flags belong to this print alone: m_bOverprint shapes the print job, and
  // OnPreparePrinting has set m_bDirectPrint. Left on, they would carry over into a later print
  // from the menu.
  m_bOverprint = false;
  m_bDirectPrint = false;
  if (GetCanvas()) GetCanvas()->Refresh();
  return ok;
}

// --- List pane ---------------------------------------------------------------------------------

CDlDfListView::~CDlDfListView() {
  if (m_pList) m_pList->SetClientData(nullptr);
}

bool CDlDfListView::OnCreate(wxDocument* doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  auto* frame = dynamic_cast<CDlDfFrm*>(GetFrame());
  // The list becomes a child of the splitter, so the frame must have run OnCreateClient first.
  if (!frame || !frame->GetSplitter()) return false;
  m_pList = new wxListCtrl(frame->GetSplitter(), wxID_ANY, wxDefaultPosition, wxSize(100, 100),
                           wxLC_REPORT | wxLC_EDIT_LABELS);
  m_pList->InsertColumn(0, vy::ToWx("户号"), wxLIST_FORMAT_LEFT, 80);
  for (int size : {32, 16}) {
    auto* images = new wxImageList(size, size);
    // The order of adding gives the numbers m_Images refers to: 0 is the charge icon, 1 the
    // customer icon.
    images->Add(VyIcon("charge", size));
    images->Add(VyIcon("customer", size));
    // AssignImageList gives the image list to the control, which deletes it; SetImageList would
    // leave that to this class.
    m_pList->AssignImageList(images, size == 32 ? wxIMAGE_LIST_NORMAL : wxIMAGE_LIST_SMALL);
  }
  m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnItemChanged(); });
  // Deselecting matters too: going from two selected items to one makes a record current.
  m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnItemChanged(); });
  m_pList->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, [this](wxListEvent& e) {
    CDlDfDoc* d = GetDlDfDoc();
    // Only a new last item takes a customer number.
    if (!d || d->m_Images.empty() || d->m_Images.back() >= 0 || e.GetIndex() != m_pList->GetItemCount() - 1)
      e.Veto();
  });
  m_pList->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) {
    e.Veto();  // the list is filled again from the records
    const std::string text = e.IsEditCancelled() ? std::string("新户号") : vy::FromWx(e.GetLabel());
    // Put off until the control has finished its label edit, because the method deletes and
    // refills the items.
    m_pList->CallAfter([this, text] {
      if (CDlDfDoc* d = GetDlDfDoc()) d->OnNewRecordTyped(text);
    });
  });
  m_pList->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
    CDlDfDoc* d = GetDlDfDoc();
    if (!d || !m_pList) return;
    wxPoint p = e.GetPosition();
    // A context menu opened by the keyboard has no position, so it appears at the list's top left
    // corner.
    if (p == wxDefaultPosition) p = m_pList->ClientToScreen(wxPoint(0, 0));
    d->FillContextMenu(m_pList, p.x, p.y);
  });
  m_pList->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    CDlDfDoc* d = GetDlDfDoc();
    if (d && e.ControlDown() && (e.GetKeyCode() == 'A' || e.GetKeyCode() == 'R'))
      d->RunCommand(e.GetKeyCode() == 'A' ? dldfcmd::kSelectAll : dldfcmd::kInvertSelection);
    else
      e.Skip();
  });
  m_pList->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
    e.Skip();
    // The window can go before the view, and the other methods test this pointer. Destroy events
    // of child windows, such as the label editor, also come through here, hence the comparison.
    if (e.GetEventObject() == m_pList) m_pList = nullptr;
  });
  // Until now the splitter holds only the card panel, as its first window. The panel moves to the
  // right and the list takes 100 pixels on the left.
  frame->GetSplitter()->SplitVertically(m_pList, frame->GetSplitter()->GetWindow1(), 100);
  return true;
}

void CDlDfListView::OnUpdate(wxView*, wxObject*) { FillList(); }

void CDlDfListView::FillList() {
  CDlDfDoc* doc = GetDlDfDoc();
  if (!doc || !m_pList) return;
  // Deleting and inserting items can raise selection events, which would load records during the
  // fill.
  m_bQuiet = true;
  m_pList->DeleteAllItems();
  doc->m_nCurrent = -1;
  wxListItem column;
  // Follows the meaning of the entries in EntryKey: without a month they are months, otherwise
  // customers.
  column.SetText(vy::ToWx(doc->m_sMonth.empty() ? "时间" : "户号"));
  m_pList->SetColumn(0, column);
  for (size_t i = 0; i < doc->m_Entries.size(); ++i) {
    // Only neighbours are compared, so equal entries must stand together. 101, 101, 102 gives two
    // items, with the item data 0 and 2.
    if (i > 0 && doc->m_Entries[i] == doc->m_Entries[i - 1]) continue;
    const int image = i < doc->m_Images.size() ? doc->m_Images[i] : 0;
    const long item = m_pList->InsertItem(m_pList->GetItemCount(), vy::ToWx(doc->m_Entries[i]), image);
    m_pList->SetItemData(item, long(i));
  }
  m_bQuiet = false;
}

void CDlDfListView::OnItemChanged() {
  CDlDfDoc* doc = GetDlDfDoc();
  if (m_bQuiet || !doc || !m_pList) return;
  const std::vector<long> selected = SelectedItems();
  // The cards can show just one record, so none or several selected items give -1 and blank them.
  doc->OnSelectionChanged(selected.size() == 1 ? int(m_pList->GetItemData(selected[0])) : -1);
}

// Changes an item without loading its record; callers follow up with Sync. It ends with m_bQuiet
// false, so it must not be used inside another quiet stretch.
void CDlDfListView::SetSelected(long item, bool on) {
  if (!m_pList) return;
  m_bQuiet = true;
  m_pList->SetItemState(item, on ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
  m_bQuiet = false;
}

// Returns the positions as a copy, which lets callers change the selection while they go through
// them.
std::vector<long> CDlDfListView::SelectedItems() const {
  std::vector<long> out;
  if (!m_pList) return out;
  for (long i = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = m_pList->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    out.push_back(i);
  return out;
}

// Compares the text shown and returns the first match, or -1 when there is none or the list is
// gone.
long CDlDfListView::FindItemOfEntry(const std::string& text) const {
  if (!m_pList) return -1;
  for (long i = 0; i < m_pList->GetItemCount(); ++i)
    if (vy::FromWx(m_pList->GetItemText(i)) == text) return i;
  return -1;
}

// --- Frame -------------------------------------------------------------------------------------

CDlDfFrm::CDlDfFrm(wxMDIParentFrame* parent) : CFormChildFrm(parent) {}

CDlDfFrm::~CDlDfFrm() {
  // The list and the receipt are further views of the document: they go
  // with the frame, the bill view as the frame's own.
  DeleteFurtherView(m_pListView);
  DeleteFurtherView(m_pReceiptView);
}

bool CDlDfFrm::CreateBars(wxDocument* doc, wxView* view) {
  // The view passed in is the list pane, as registered in InstallChargeSheetDocument. The two
  // cards are made here by the frame.
  m_pListView = wxDynamicCast(view, CDlDfListView);
  // The bill pane is the frame's view: printing and page setup reach it.
  m_pBillView = new CDldfView;
  m_pReceiptView = new CDlDfZNView;
  if (!CFormChildFrm::CreateBars(doc, m_pBillView) || !OnCreateClient(doc)) {
    // The set-up failed, so the destructor must not pass the list view to DeleteFurtherView.
    m_pListView = nullptr;
    return false;
  }
  wxAcceleratorEntry keys[] = {
      {wxACCEL_CTRL, 'S', vyid::ToMenuId(57603)},
      {wxACCEL_CTRL, WXK_F4, vyid::ToMenuId(57602)},
      {wxACCEL_CTRL, 'P', vyid::ToMenuId(ID_FILE_PRINT)},
      {wxACCEL_CTRL, 'T', vyid::ToMenuId(43400)},
      {wxACCEL_NORMAL, WXK_F5, vyid::ToMenuId(dldfcmd::kCompute)},
      {wxACCEL_NORMAL, WXK_F12, vyid::ToMenuId(ID_CALCULATOR)},
  };
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
  return true;
}

bool CDlDfFrm::OnCreateClient(wxDocument* doc) {
  wxWindow* client = GetClientArea();
  if (!client) return false;
  m_pSplitter = new wxSplitterWindow(client, wxID_ANY, wxDefaultPosition, client->GetClientSize(),
                                     wxSP_3D | wxSP_LIVE_UPDATE);
  m_pSplitter->SetMinimumPaneSize(20);
  m_pCards = new wxPanel(m_pSplitter);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  for (CVyCardView* card : {static_cast<CVyCardView*>(m_pBillView), static_cast<CVyCardView*>(m_pReceiptView)}) {
    // Document and frame have to be set before OnCreate, as this loop creates the views itself and
    // no template does it.
    card->SetDocument(doc);
    card->SetFrame(this);
    if (!card->OnCreate(doc, wxDOC_NEW) || !card->GetCanvas()) return false;
    // Moves the canvas into the common panel, where the two cards share one row and ShowPane can
    // swap them.
    card->GetCanvas()->Reparent(m_pCards);
    row->Add(card->GetCanvas(), 1, wxEXPAND);
  }
  m_pCards->SetSizer(row);
  // The bill is shown first; ShowPane brings up the receipt.
  m_pReceiptView->GetCanvas()->Hide();
  // The list pane joins on the left when it is made.
  m_pSplitter->Initialize(m_pCards);
  return true;
}

void CDlDfFrm::ShowPane(bool bill) {
  if (!m_pCards || !m_pBillView || !m_pReceiptView) return;
  if (wxWindow* w = m_pBillView->GetCanvas()) w->Show(bill);
  if (wxWindow* w = m_pReceiptView->GetCanvas()) w->Show(!bill);
  // A sizer gives hidden windows no room, so laying out again lets the card now visible fill the
  // whole panel.
  m_pCards->Layout();
  if (CDlDfDoc* doc = m_pBillView->GetDlDfDoc()) doc->RedrawCards();
}

// Registers the document with its frame and the list view; the two card views are not named here
// because the frame makes them.
void InstallChargeSheetDocument() {
  SetDlDocumentClasses(DlDocument::ChargeSheet,
                       {CLASSINFO(CDlDfDoc), VyFrameOf<CDlDfFrm>(), CLASSINFO(CDlDfListView)});
}
