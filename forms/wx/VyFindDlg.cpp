/*
 * Builds one dialog for finding and for replacing and hands the accepted texts to the grid view.
 * The constructor proposes the view's selected text and loads the histories; TransferDataToWindow
 * shows the proposals and TransferDataFromWindow records and passes on what was entered. findOnly
 * picks the histories and the view members, so a search and a replacement do not overwrite each
 * other's text. A null view is accepted and then means a null database and no hand-over.
 */
#include "forms/wx/VyFindDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/VyCsTab.h"
#include "forms/FindHistory.h"
#include "forms/wx/VyFormView.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"

namespace {
std::vector<std::string> Listed(wxComboBox* box) {
  std::vector<std::string> texts;
  for (unsigned i = 0; i < box->GetCount(); ++i) texts.push_back(vy::FromWx(box->GetString(i)));
  return texts;
}
}  // namespace

namespace vyform {

CVyFindDlg::CVyFindDlg(CSecondView* view, bool findOnly, wxWindow* parent)
    : CVyDlg(IDD_FIND, parent, vyid::IDR_MAINFRAME, vy::ToWx("查找")), m_pView(view), m_bFindOnly(findOnly) {
  m_sFind = view ? view->GetSelectedText() : std::string();
  // In replace mode the replacement starts as a copy of the selected text.
  if (!findOnly) m_sReplace = m_sFind;
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("查找目标")), 0, wxALIGN_CENTER_VERTICAL);
  m_find = new wxComboBox(this, 1000, wxString(), wxDefaultPosition, wxSize(260, -1));
  grid->Add(m_find, 1, wxEXPAND);
  m_replaceLabel = new wxStaticText(this, 1005, vy::ToWx("替 换 成"));
  grid->Add(m_replaceLabel, 0, wxALIGN_CENTER_VERTICAL);
  m_replace = new wxComboBox(this, 1001, wxString(), wxDefaultPosition, wxSize(260, -1));
  grid->Add(m_replace, 1, wxEXPAND);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);
  m_whole = new wxCheckBox(this, 1004, vy::ToWx("全部匹配"));
  top->Add(m_whole, 0, wxLEFT | wxRIGHT, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("确认(&S)")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("取消(&X)")));
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
  // The replacement controls are created in both modes, so other methods can read them without a
  // check. They are hidden before the sizer is fitted, which then gives them no room.
  if (findOnly) {
    m_replaceLabel->Hide();
    m_replace->Hide();
  } else {
    SetTitle(vy::ToWx("替换"));
  }
  SetSizerAndFit(top);
  CVyDatabase* db = view ? view->m_pDb : nullptr;
  Fill(m_find, findOnly ? VyCs::kFindTarget : VyCs::kReplaceTarget, m_sFind);
  if (!findOnly) Fill(m_replace, VyCs::kFindReplacement, m_sReplace);
  m_whole->SetValue(vyfind::LoadWholeMatch(db));
}

void CVyFindDlg::Fill(wxComboBox* box, int cs, const std::string& initial) {
  box->Clear();
  for (const std::string& t : vyfind::LoadHistory(m_pView ? m_pView->m_pDb : nullptr, cs)) box->Append(vy::ToWx(t));
  // Without a proposed text the first entry of the history is selected; an empty history leaves
  // the box empty.
  if (initial.empty() && box->GetCount() > 0) box->SetSelection(0);
  box->SetMaxLength(200);
}

bool CVyFindDlg::TransferDataToWindow() {
  // The edit parts always take the initial texts, also empty ones.
  if (!(m_sFind.empty() && m_find->GetSelection() == 0)) m_find->SetValue(vy::ToWx(m_sFind));
  if (!m_bFindOnly && !(m_sReplace.empty() && m_replace->GetSelection() == 0))
    m_replace->SetValue(vy::ToWx(m_sReplace));
  return true;
}

bool CVyFindDlg::TransferDataFromWindow() {
  m_sFind = vy::FromWx(m_find->GetValue());
  m_sReplace = vy::FromWx(m_replace->GetValue());
  // An empty search text is refused: the dialog stays open, and neither the histories nor the view
  // change.
  if (m_sFind.empty()) return false;
  CVyDatabase* db = m_pView ? m_pView->m_pDb : nullptr;
  if (m_bFindOnly) {
    vyfind::AddToHistory(db, VyCs::kFindTarget, m_sFind, Listed(m_find));
    if (m_pView) m_pView->m_sFind = m_sFind;
  } else {
    vyfind::AddToHistory(db, VyCs::kReplaceTarget, m_sFind, Listed(m_find));
    vyfind::AddToHistory(db, VyCs::kFindReplacement, m_sReplace, Listed(m_replace));
    if (m_pView) {
      m_pView->m_sReplaceFind = m_sFind;
      m_pView->m_sReplaceWith = m_sReplace;
    }
  }
  if (m_pView) m_pView->m_bWholeCell = m_whole->GetValue();
  // The option is stored apart from the texts; the constructor reads it back for the next dialog.
  vyfind::SaveWholeMatch(db, m_whole->GetValue());
  return true;
}

}  // namespace vyform
