/*
 * Edits the kind and price text of one tariff class at a time, on the frame shared with the other
 * parameter tables. The list rebuilds a record from the texts of the selected row and hands it to
 * the row dialog, which keeps it as the old state while the operator changes kind and price. On OK
 * the dialog checks the price by the rules of the chosen kind, points at the offending field if
 * refused, and otherwise saves against the old record. The list then refills and finds the row
 * again by its class number. The end of the code hooks this editor and the four sibling ones to
 * their menu entries.
 */
#include "business/model/wx/TariffDlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "business/model/DlModules.h"
#include "business/model/DlPriceText.h"
#include "common/StrUtil.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"

inline constexpr int IDC_PRICE_KIND = 1131;
inline constexpr int IDC_PRICE_TEXT = 1123;

// --- CElPriceList ----------------------------------------------------------------

CElPriceList::CElPriceList(CDlParamSheet& sheet, wxWindow* parent)
    : CParamTableList(sheet, parent, FindDlParamEditor(kSheetElPrice)->listId) {}

void CElPriceList::OnItemModify() {
  if (!IsCommandEnabled(ID_ITEM_MODIFY)) return;
  const DlRow row = GetRow(GetFirstSelected());
  // Columns 0, 2 and 3 are read below, so a shorter row, such as one from a missing selection,
  // ends here.
  if (row.size() < 4) return;
  CElPriceRec old;
  old.T = m_sheet.m_sheet.T;
  old.KNO = row[0];
  // The list shows the kind by name; the record carries its code, so the name is translated back.
  old.CL = DlPriceKindOfName(row[2]);
  old.PRI = row[3];
  CElPriceItemDlg dlg(m_sheet.m_sheet.T, old, wxGetTopLevelParent(this));
  if (dlg.ShowModal() != wxID_OK) return;
  FillList();
  // Refilling loses the selection; the class number in column 0 finds the row again.
  SelectItemByText(old.KNO);
}

// --- CElPriceDlg -----------------------------------------------------------------

CElPriceDlg::CElPriceDlg(wxWindow* parent)
    : CParamTableDlg(kSheetElPrice, parent,
                     [](CDlParamSheet& s, wxWindow* p) -> CParamTableList* { return new CElPriceList(s, p); }) {}

// --- CElPriceItemDlg -------------------------------------------------------------

CElPriceItemDlg::CElPriceItemDlg(const std::string& t, const CElPriceRec& row, wxWindow* parent)
    : CVyItemDlg(IDD_PARAM_ROW, parent, 128, vy::ToWx("电价表(" + row.KNO + ")")),
      m_sT(t), m_old(row), m_sPrice(row.PRI) {
  // "1" gives 1, while an empty text, "3" or "12" gives -1.
  const std::string& cl = row.CL;
  // A stored kind that is none of the three leaves the box without a choice.
  m_nKind = cl.size() == 1 && cl[0] >= '0' && cl[0] <= '2' ? StrToInt(cl) : -1;
  wxArrayString names;
  for (const std::string& n : DlPriceKindNames()) names.Add(vy::ToWx(n));
  auto label = [this](const char* text) {
    return new wxStaticText(this, wxID_ANY, vy::ToWx(text), wxDefaultPosition, wxSize(40, -1),
                            wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
  };
  m_kind = new wxComboBox(this, IDC_PRICE_KIND, wxString(), wxDefaultPosition, wxSize(100, -1), names, wxCB_READONLY);
  m_price = new CVyEdit(this, IDC_PRICE_TEXT, wxString(), wxDefaultPosition, wxSize(330, -1));
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->Add(label("类别"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_kind);
  grid->Add(label("价格"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_price);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(grid, 1, wxALL, 12);
  top->Add(buttons, 0, wxALL, 12);
  SetSizerAndFit(top);
}

void CElPriceItemDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  m_price->SetInputClass("STRING 0123456789,.", 100, -1);
  TransferDataToWindow();
  m_price->SetFocus();
}

bool CElPriceItemDlg::TransferDataToWindow() {
  // Without a choice GetSelection gives wxNOT_FOUND, which is -1, so an unset kind survives the
  // way to the window and back.
  m_kind->SetSelection(m_nKind >= 0 ? m_nKind : wxNOT_FOUND);
  m_price->ChangeValue(vy::ToWx(m_sPrice));
  return true;
}

bool CElPriceItemDlg::TransferDataFromWindow() {
  m_nKind = m_kind->GetSelection();
  m_sPrice = m_price->CurrentText();
  return true;
}

void CElPriceItemDlg::Refuse(const DlTariffCheck& c) {
  vy::ui::MessageBox(c.message, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  // Field 0 is the kind box; any other value means the price, where a selection is made only if
  // the check gave a length.
  if (c.field == 0) {
    m_kind->SetFocus();
    return;
  }
  m_price->SetFocus();
  if (c.selLength > 0) {
    // The price text holds digits, commas and points only: bytes are characters.
    // Shown first: moving the caret there drops a selection.
    m_price->ShowPosition(long(c.selStart));
    m_price->SetSelection(long(c.selStart), long(c.selStart + c.selLength));
  }
}

bool CElPriceItemDlg::CheckSegmentText() {
  // The leading :: picks the free function; without it the name would mean this method. It may
  // change m_sPrice, so the edit gets the text back before Refuse selects in it: the offsets count
  // in the cleaned text.
  const DlPriceTextCheck c = ::CheckSegmentText(m_sPrice);
  m_price->ChangeValue(vy::ToWx(m_sPrice));
  if (!c.ok()) Refuse({c.message, 1, c.selStart, c.selLength});
  return c.ok();
}

bool CElPriceItemDlg::ValidateData() {
  // Kinds 1 and 2 have a segmented price text; kind 0 and a missing choice (-1) go to the general
  // row check.
  if (m_nKind == 1 || m_nKind == 2) {
    if (!CheckSegmentText()) return false;
  } else {
    const DlTariffCheck c = CheckDlTariffRow(m_nKind, m_sPrice);
    if (!c.ok()) {
      Refuse(c);
      return false;
    }
  }
  // A refused write has shown its message; the typed row stays.
  return SaveDlTariffRow(m_sT, m_old, m_nKind, m_sPrice);
}

// --- The entries ---------------------------------------------------------------

void InstallParamTableEditors() {
  // Each entry builds its dialog as a temporary that lives until ShowModal returns, so every
  // opening starts with a new sheet object.
  SetDlEditor(190, 0, [] { CLLiPercentDlg(nullptr).ShowModal(); });
  SetDlEditor(190, 1, [] { CElPriceDlg(nullptr).ShowModal(); });
  SetDlEditor(190, 2, [] { CBh1Dlg(nullptr).ShowModal(); });
  SetDlEditor(190, 3, [] { CBh2Dlg(nullptr).ShowModal(); });
  SetDlEditor(190, 4, [] { CDnbDlDlg(nullptr).ShowModal(); });
}
