// Dialog 817: backs the signed-in year file up into the file beside the
// program and copies it to a chosen folder, or lists the backup files of a
// folder and restores one of them into the signed-in year file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "controls/wx/VyDlg.h"

class CVyEdit;
class wxButton;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class CBackupDlg : public CVyDlg {
 public:
  enum { kBackup = 0, kRestore = 1 };
  enum {
    IDC_TIP = 1058,
    IDC_FOLDER = 1061,
    IDC_COPY_PATH = 1059,
    IDC_FILE_LIST = 1060,
    IDC_BROWSE = 1304,
    IDC_FILE_BOX = 1305,
  };
  CBackupDlg(int mode, wxWindow* parent);

  bool ValidateData() override;

  // Steps: backup 0 export, 1 copy, 2 copied; restore 10 restore, 11 restored.
  int m_nMode;
  int m_nStep;
  std::string m_strTip, m_strCopyPath, m_strStepCaption, m_strFolder, m_strExportPath, m_strDefaultName;

  // Choosing the folder; the window side asks the operator, tests set it.
  std::function<bool(std::string& folder)> m_chooseFolder;

  void ExportData();
  void CopyBackupFile();
  void RestoreData();
  void OnBrowse();
  void OnCloseupFileList();
  // stop: asked between entries (see ::FindBackupFiles).
  void FindBackupFiles(const std::string& folder, const std::function<bool()>& stop = {});

  CVyEdit* m_pathEdit = nullptr;
  wxComboBox* m_fileList = nullptr;
  wxButton* m_browse = nullptr;
  wxButton* m_step = nullptr;
  wxButton* m_cancel = nullptr;

 protected:
  void OnInitDialog() override;
  // After a restore the only way out is the step button, to the sign-in.
  void OnCancel() override;

 private:
  void ShowTexts();
  std::function<void(const std::string&, int64_t)> Progress();
  void TakeTexts();
  // Restore modes 0 and 1 on the file.
  bool IsUsableBackup(const std::string& path);
  wxTextCtrl* m_tip = nullptr;
  wxStaticText* m_folder = nullptr;
};
