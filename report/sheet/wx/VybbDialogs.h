// The report module's dialogs: register a report (832), ask for a password
// (835), set (836) and confirm (837) the passwords, and the report file
// dialog; and the installation of the module's window side.
#pragma once
#include <wx/filedlg.h>

#include <string>
#include <vector>

#include "controls/wx/VyDlg.h"
#include "controls/wx/VyEdit.h"
#include "report/sheet/ReportForms.h"

class wxButton;
class wxStaticText;
namespace vy::sql {
class Connection;
}

class CVybbSaveDlg : public CVyDlg {
 public:
  // db: the signed-in year file (the session's when null).
  CVybbSaveDlg(int mode, int nNo, const std::string& subNo, wxWindow* parent, vy::sql::Connection* db = nullptr);
  bool ValidateData() override;
  CVybbSaveForm& Form() { return m_form; }

 protected:
  void OnInitDialog() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

 private:
  CVybbSaveForm m_form;
  vy::sql::Connection* m_pDb;
  CVyEdit* m_edits[6];
};

class CVybbPsdDlg : public CVyDlg {
 public:
  CVybbPsdDlg(const std::string& reportName, const std::string& stored, wxWindow* parent);
  bool ValidateData() override;
  std::string m_sPrompt;

 protected:
  void OnInitDialog() override;
  bool TransferDataFromWindow() override;

 private:
  std::string m_sStored, m_sEntered;
  CVyEdit* m_edit;
};

class CVybbSetPsdDlg : public CVyDlg {
 public:
  CVybbSetPsdDlg(const std::string& title, const std::string& readPsd, const std::string& writePsd, wxWindow* parent);
  CVybbSetPsdForm& Form() { return m_form; }
  // The caller reads these after OK.
  const std::string& NewReadPassword() const { return m_form.m_sNewRead; }
  const std::string& NewWritePassword() const { return m_form.m_sNewWrite; }
  void OnConfirm();

 protected:
  void OnInitDialog() override;

 private:
  void HandleEnter(wxKeyEvent& e);
  CVybbSetPsdForm m_form;
  CVyEdit* m_write;
  CVyEdit* m_read;
  wxButton* m_confirm;
  int m_nLastFocus = 1;
  bool m_bReadTouched = false, m_bWriteTouched = false;
};

class CVybbConfirmPsdDlg : public CVyDlg {
 public:
  CVybbConfirmPsdDlg(const std::string& readPsd, const std::string& writePsd, wxWindow* parent);
  bool ValidateData() override;

 protected:
  void OnInitDialog() override;

 private:
  std::string m_sRead, m_sWrite;
  CVyEdit* m_write;
  CVyEdit* m_read;
};

// The report open-file dialog with its read-only box; any number of files.
class CVybbFileDialog : public wxFileDialog {
 public:
  explicit CVybbFileDialog(wxWindow* parent);
  int ShowModal() override;
  std::vector<std::string> GetChosenPaths() const;
  int m_bReadOnly = 0;
};

// Installs the report module's page and its file dialog (before the
// modules register).
void InstallReportModuleWindows();
