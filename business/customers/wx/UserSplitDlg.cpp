/*
 * Lets an operator spread a customer's energy over tariff classes. Opening copies the record's
 * price parts into rows of controls, kept in three vectors that share one index per row. Choosing
 * a class enables that row's two shares, and ValidateData reads the rows back for
 * ValidateSplitRows, which receives the record as well.
 */
#include "business/customers/wx/UserSplitDlg.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include "business/customers/wx/SheetControls.h"
#include "business/model/DlCodes.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "controls/wx/VyEdit.h"
#include "platform/ui/Message.h"

using namespace sheetctl;

CUserSplitDlg::CUserSplitDlg(CUserInfoRec& rec, wxWindow* parent)
    : CVyItemDlg(954, parent, 128, vy::ToWx("电量划分")), m_rec(rec) {
  SetFont(wxFont(wxFontInfo(10).FaceName("WenQuanYi Micro Hei")));
  new wxStaticText(this, wxID_STATIC, vy::ToWx("电 价 类 别"), wxPoint(20, 6));
  new wxStaticText(this, wxID_STATIC, vy::ToWx("电量％"), wxPoint(145, 6));
  new wxStaticText(this, wxID_STATIC, vy::ToWx("代征％"), wxPoint(235, 6));
  new wxButton(this, wxID_OK, vy::ToWx("&S.确认"), wxPoint(290, 8), wxSize(84, 26));
  new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消"), wxPoint(290, 38), wxSize(84, 26));
}

void CUserSplitDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  const int n = DlPartCount();
  std::vector<std::string> cl = m_rec.DJCL;
  std::vector<int> dl = m_rec.DLPer, djj = m_rec.DJJPer;
  // The copies are brought to exactly n entries so that each row can index them: with n = 4 and
  // two stored parts, rows 2 and 3 start with an empty class and 0 shares. m_rec itself stays as
  // it is.
  cl.resize(size_t(n)), dl.resize(size_t(n)), djj.resize(size_t(n));
  DlComboItems items;
  std::vector<DlComboItems*> boxes{&items};
  CElPriceClRec::FillComboBoxes(boxes);
  std::sort(items.begin(), items.end());  // a sorted list
  for (int i = 0; i < n; ++i) {
    const int y = 26 + 32 * i;
    // Ids run in threes, so row 1 has 1003, 1004 and 1005; ValidateData finds the refused control
    // by such an id.
    auto* c = new wxComboBox(this, 1000 + 3 * i, wxString(), wxPoint(20, y), wxSize(115, -1), 0, nullptr,
                             wxCB_READONLY);
    // A plain Up or Down opens the list instead of changing the class unseen; without Skip the key
    // goes no further.
    c->Bind(wxEVT_KEY_DOWN, [c](wxKeyEvent& e) {
      if ((e.GetKeyCode() == WXK_DOWN || e.GetKeyCode() == WXK_UP) && !e.AltDown()) {
        c->Popup();
        return;
      }
      e.Skip();
    });
    auto* e1 = new CVyEdit(this, 1001 + 3 * i, wxString(), wxPoint(150, y), wxSize(40, 24));
    auto* e2 = new CVyEdit(this, 1002 + 3 * i, wxString(), wxPoint(240, y), wxSize(40, 24));
    e1->SetInputClass("STRING DIGIT", 3);
    e2->SetInputClass("STRING DIGIT", 3);
    Fill(c, items);
    SelectPrefix(c, cl[size_t(i)]);
    e1->ChangeValue(vy::ToWx(vy::Format("%d", dl[size_t(i)])));
    e2->ChangeValue(vy::ToWx(vy::Format("%d", djj[size_t(i)])));
    c->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnClassChanged(); });
    m_classes.push_back(c), m_energy.push_back(e1), m_levy.push_back(e2);
  }
  // The rows' height; the caption is the window manager's.
  SetClientSize(wxSize(384, 32 * n + 36));
  // Setting a selection from code sends no wxEVT_COMBOBOX, so the shares' first state is set here.
  OnClassChanged();
  if (!m_classes.empty()) m_classes.front()->SetFocus();
}

void CUserSplitDlg::OnClassChanged() {
  for (size_t i = 0; i < m_classes.size(); ++i) {
    // The selection is -1 while no class is chosen. Disabled shares keep their text, and
    // ValidateData still reads it.
    const bool on = m_classes[i]->GetSelection() >= 0;
    m_energy[i]->Enable(on);
    m_levy[i]->Enable(on);
  }
}

bool CUserSplitDlg::ValidateData() {
  std::vector<SplitRow> rows;
  for (size_t i = 0; i < m_classes.size(); ++i)
    rows.push_back({Selected(m_classes[i]), StrToInt(m_energy[i]->CurrentText()), StrToInt(m_levy[i]->CurrentText())});
  SheetRefusal r;
  if (!ValidateSplitRows(rows, m_rec, r)) {
    vy::ui::MessageBox(r.text, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    if (wxWindow* w = FindWindow(r.control)) w->SetFocus();
    return false;
  }
  return true;
}
