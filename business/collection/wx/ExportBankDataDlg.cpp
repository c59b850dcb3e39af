/*
 * Asks for a bank, a month and a target file and hands them to bank_export::ExportBankData.
 * OnInitDialog fills the two lists, closing the month list renames the file to suit, and
 * ValidateData turns the choices into a bank code and a yyyymm month. Its result is whether the
 * file was written, so a failed export leaves the choices in place. InstallBankExport ties the
 * dialog to a settings command, with RunBankExport supplying the default file name.
 */
#include "business/collection/wx/ExportBankDataDlg.h"

#include <unistd.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <climits>

#include "business/collection/BankExport.h"
#include "business/model/DlCodes.h"
#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"

namespace {

constexpr int kBank = 1001, kMonth = 1003;

wxStaticText* Label(wxWindow* parent, const char* text) { return new wxStaticText(parent, wxID_ANY, vy::ToWx(text)); }

std::string CurrentFolder() {
  char cwd[PATH_MAX];
  // If the folder cannot be read or its path does not fit, "." still gives a usable relative path.
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
}

}  // namespace

CExportBankDataDlg::CExportBankDataDlg(const std::string& fileName, wxWindow* parent)
    : CVyDlg(998, parent, 128, vy::ToWx("卸出银行托收用户数据")) {
  m_bank = new wxComboBox(this, kBank, wxString(), wxDefaultPosition, wxSize(220, -1), 0, nullptr, wxCB_READONLY);
  m_month = new wxComboBox(this, kMonth, wxString(), wxDefaultPosition, wxSize(90, -1), 0, nullptr, wxCB_READONLY);
  const wxString path = vy::ToWx(CurrentFolder() + "/" + fileName);
  m_file = new wxFilePickerCtrl(this, wxID_ANY, path, vy::ToWx("卸出银行托收用户数据"),
                                vy::ToWx("文本文档(*.txt)|*.txt"), wxDefaultPosition, wxSize(360, -1),
                                wxFLP_SAVE | wxFLP_OVERWRITE_PROMPT | wxFLP_USE_TEXTCTRL);
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->Add(Label(this, "托收银行："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_bank);
  grid->Add(Label(this, "月份："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_month);
  grid->Add(Label(this, "文件名："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_file, 1, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&O.卸出")), 0, wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(grid, 1, wxALL, 12);
  top->Add(buttons, 0, wxALL, 12);
  SetSizerAndFit(top);
  m_month->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) { OnMonthCloseUp(); });
}

void CExportBankDataDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  for (int m = 1; m <= 12; ++m) m_month->Append(vy::ToWx(vy::Format("%02d 月", m)));
  // wxDateTime counts months from 0, as the list does: in March GetMonth gives 2, the entry "03
  // 月".
  m_month->SetSelection(wxDateTime::Now().GetMonth());
  DlComboItems banks;
  CGlBankRec::FillComboBox(banks);
  for (const std::string& b : banks) m_bank->Append(vy::ToWx(b));
  // With fewer than two banks there is nothing to choose, so the focus then starts on the month.
  if (!banks.empty()) m_bank->SetSelection(0);
  (banks.size() < 2 ? m_month : m_bank)->SetFocus();
}

std::string CExportBankDataDlg::GetPathName() const { return vy::FromWx(m_file->GetPath()); }

void CExportBankDataDlg::OnMonthCloseUp() {
  const int m = m_month->GetSelection();
  if (m == wxNOT_FOUND) return;
  wxFileName name(m_file->GetPath());
  // Only the name is replaced and the chosen folder stays. The list index is one less than the
  // month, hence m + 1.
  const std::string renamed = bank_export::FileNameForMonth(vy::FromWx(name.GetFullName()), m + 1);
  name.SetFullName(vy::ToWx(renamed));
  m_file->SetPath(name.GetFullPath());
}

bool CExportBankDataDlg::ValidateData() {
  const std::string path = GetPathName();
  // A path ending in a slash names a folder only and is refused like an empty one, without a
  // message.
  if (path.empty() || wxFileName(vy::ToWx(path)).GetFullName().empty()) {
    m_file->SetFocus();
    return false;
  }
  const int m = m_month->GetSelection();
  if (m == wxNOT_FOUND) {
    vy::ui::Stop("未选择月份！");
    m_month->SetFocus();
    return false;
  }
  // The year is that of the session, not of the clock: index 2 in session year 2024 gives
  // "202403".
  const std::string month = vy::Format("%04d%02d", DlSessionYear(), m + 1);
  const int b = m_bank->GetSelection();
  // No selection and an entry without a code both end as an empty string, so one check below
  // covers them.
  const std::string bank =
      b == wxNOT_FOUND ? std::string() : bank_export::BankCodeOf(vy::FromWx(m_bank->GetString(b)));
  if (bank.empty()) {
    vy::ui::Stop("未选择托收银行！");
    m_bank->SetFocus();
    return false;
  }
  // Held until the function returns, so the busy display covers the whole export.
  std::shared_ptr<void> busy = ShowDlBusy();
  return bank_export::ExportBankData(path, bank, month).written;
}

void InstallBankExport() {
  SetDlSetupAction(44355, [] {
    RunBankExport([](const std::string& name) {
      CExportBankDataDlg dlg(name, nullptr);
      dlg.ShowModal();
    });
  });
}
