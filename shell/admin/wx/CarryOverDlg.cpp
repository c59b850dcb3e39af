/*
 * Offers the table groups of the nearest earlier year and carries the selected ones into the
 * signed-in year. Prepare has to succeed before the dialog is shown: it opens the source and fills
 * the list. The step button and the list's open command both end in CarryOver, which hands the
 * selected rows to m_carry and shows progress through a status callback and a timer. Rows and
 * m_carry.m_groups share one order, so a row index serves directly as a group position.
 */
#include "shell/admin/wx/CarryOverDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "controls/wx/VyBusyWnd.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VySession.h"

CCarryOverList::CCarryOverList(CCarryOverDlg* dlg, wxWindow* parent, wxWindowID id)
    : CVyListCtrl(parent, id, wxDefaultPosition, wxSize(420, 200), wxLC_REPORT), m_pDlg(dlg) {}

void CCarryOverList::PrepareContextMenu(wxMenu* menu) {
  // Of the list's own items only the open command, as "结转", and the
  // separator after the item commands stay.
  const int open = vyid::ToMenuId(ID_ITEM_OPEN);
  for (int id : {ID_ITEM_ADD, ID_ITEM_MODIFY, ID_ITEM_DELETE, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
    if (menu->FindItem(vyid::ToMenuId(id))) menu->Destroy(vyid::ToMenuId(id));
  if (wxMenuItem* item = menu->FindItem(open)) item->SetItemLabel(vy::ToWx("结转"));
}

void CCarryOverList::OnItemOpen() { m_pDlg->CarryOver(); }

CCarryOverDlg::CCarryOverDlg(CVySession* session, wxWindow* parent)
    : CVyDlg(809, parent, 128, vy::ToWx("年末转账")), m_pSession(session), m_carry(session->GetDb()), m_timer(this) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* info = new wxFlexGridSizer(2, 4, 8);
  // Adds a caption with its value and returns the value's control. Only the source year's is kept,
  // as that year is not known until Prepare.
  auto add = [&](const char* label, int id, const std::string& text) {
    info->Add(new wxStaticText(this, wxID_ANY, vy::ToWx(label)));
    auto* t = new wxStaticText(this, id, vy::ToWx(text));
    info->Add(t);
    return t;
  };
  add("单位名称：", IDC_UNIT, session->GetUnitName());
  add("转入年度：", IDC_TARGET_YEAR, vy::Format("%d", session->GetYear()));
  m_sourceYear = add("转出年度：", IDC_SOURCE_YEAR, std::string());
  top->Add(info, 0, wxALL, 8);
  m_list = new CCarryOverList(this, this, IDC_LIST);
  top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  m_arrow = new wxStaticText(this, IDC_ARROW, "==========>>");
  top->Add(m_arrow, 0, wxALL, 8);
  m_progress = new wxGauge(this, IDC_PROGRESS, 100);
  top->Add(m_progress, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  m_status = new wxStaticText(this, IDC_STATUS, wxString());
  top->Add(m_status, 0, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_ok = new wxButton(this, wxID_OK, vy::ToWx("&S.结转"));
  buttons->Add(m_ok, 0, wxALL, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("关闭(&X)")), 0, wxALL, 4);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
  SetSizerAndFit(top);
  m_progress->Hide();

  auto* images = new wxImageList(16, 16);
  images->Add(wxArtProvider::GetBitmap(wxART_NEW, wxART_LIST, wxSize(16, 16)));          // empty in this year
  images->Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_LIST, wxSize(16, 16)));  // holds rows
  // The list takes ownership of the images, so they are not deleted here. Their order matters:
  // FillGroups uses index 0 for an empty group and 1 for one with rows.
  m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);
  m_list->InsertColumns({400}, {"结转项目"});
  m_list->InitList();
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    int v = m_progress->GetValue() + 3;
    // The bar shows activity, not a share of the work: it moves by 3 and starts over at 1 once
    // past 100, as when 99 becomes 102.
    m_progress->SetValue(v > 100 ? 1 : v);
  });
}

bool CCarryOverDlg::Prepare() {
  if (!m_carry.Open()) return false;
  // The year begins at the eighth character: "dld00012025" gives "2025". A shorter name leaves the
  // label empty.
  m_sourceYear->SetLabel(vy::ToWx(m_carry.m_sSourceName.size() > 7 ? m_carry.m_sSourceName.substr(7) : std::string()));
  FillGroups();
  return true;
}

void CCarryOverDlg::FillGroups() {
  m_list->DeleteAllItems();
  // Rows must be added in the order of m_groups, because CarryOver passes row indexes on as
  // positions.
  for (const VyCarryGroup& g : m_carry.m_groups) m_list->AppendItem({g.name}, g.empty ? 0 : 1);
}

void CCarryOverDlg::CarryOver() {
  std::vector<long> items;
  m_list->GetSelectedItems(items);
  if (items.empty()) {
    vy::ui::MessageBox("未选择结转项目！");
    return;
  }
  {
    CVyBusyWnd busy;
    // The callback below lets pending events run, so without this a second click could start
    // another run inside the first.
    m_ok->Disable();
    m_arrow->Hide();
    m_progress->Show();
    m_timer.Start(10);
    std::vector<int> positions(items.begin(), items.end());
    m_carry.Run(positions, [this](const std::string& text) {
      m_status->SetLabel(vy::ToWx(text));
      // The work runs on the window's own thread; yielding here lets the timer move the bar and
      // the label repaint.
      wxYield();
    });
    // Run has already rebuilt m_groups; this brings the new empty marks into the rows.
    FillGroups();
    m_status->SetLabel(wxString());
    m_timer.Stop();
    m_progress->Hide();
    m_arrow->Show();
    Layout();
  }
  vy::ui::MessageBox("结转完毕！");
  // Enabled again only after the message has been closed.
  m_ok->Enable();
}

bool CCarryOverDlg::ValidateData() {
  CarryOver();
  // False keeps the dialog open, so further groups can be carried over.
  return false;
}
