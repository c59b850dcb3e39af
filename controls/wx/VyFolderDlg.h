// The folder browser (dialog 804 "文件夹浏览"): type a folder or pick one in
// the tree of the file system; on OK a missing folder can be created. A
// right click on a folder offers to open it in the desktop's file manager.
#pragma once
#include <string>

#include "controls/wx/VyDlg.h"

class wxGenericDirCtrl;
class wxTextCtrl;

class CVyFolderDlg : public CVyDlg {
 public:
  CVyFolderDlg(const std::string& folder, wxWindow* parent);
  std::string GetFolder() const { return m_strPath; }

  wxTextCtrl* m_edit = nullptr;
  wxGenericDirCtrl* m_tree = nullptr;

 protected:
  void OnInitDialog() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

 private:
  std::string m_strPath;
};
