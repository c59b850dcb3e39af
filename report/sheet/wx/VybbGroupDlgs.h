// The dialogs of report file groups: open by group (841), the groups (842)
// with their edit dialog (843), and the group formats (844) with theirs
// (845).
#pragma once
#include <wx/choice.h>

#include <string>
#include <vector>

#include "controls/wx/VyDlg.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyListCtrl.h"
#include "report/sheet/ReportGroups.h"

namespace vy::sql {
class Connection;
}

// A list without item commands (the keyword values of dialog 841).
class CVybbGroupValueList : public CVyListCtrl {
 public:
  CVybbGroupValueList(wxWindow* parent, wxWindowID id, int keyword, const std::string& name);
  bool AllowCommand(int command) override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  int m_nKeyword;
  std::string m_sName;
  std::vector<int> m_values;
  std::vector<std::string> m_names;
};

class CVybbGroupOpenDlg : public CVyDlg {
 public:
  enum { IDD = 841, IDC_GROUPS = 1075, IDC_LABEL = 1080, IDC_FIRST_LIST = 1010 };
  CVybbGroupOpenDlg(vy::sql::Connection* db, wxWindow* parent);
  bool ValidateData() override;
  // The group chosen in the box (as its close-up does).
  void ChooseGroup(int index);
  int LoadGroups();
  void BuildValueLists();

  std::vector<VyFileGroup> m_groups;
  int m_nCurrent = -1;
  std::vector<CVybbGroupValueList*> m_lists;
  std::vector<std::string> m_result;

 protected:
  void OnInitDialog() override;

 private:
  vy::sql::Connection* m_pDb;
  wxChoice* m_box = nullptr;
  wxBoxSizer* m_band = nullptr;
};

class CVybbGroupDlg;

class CVybbGroupList : public CVyListCtrl {
 public:
  CVybbGroupList(CVybbGroupDlg* dlg, wxWindow* parent, wxWindowID id);
  void FillGroups();
  bool EditGroup(bool add, int row);
  bool AllowCommand(int command) override;
  int GetClipboardFormat() const override { return 516; }
  void GetIcons(std::vector<wxBitmap>& icons) override;
  void OnItemAdd() override;
  void OnItemModify() override;
  void OnItemDelete() override;
  std::vector<VyFileGroup> m_rows;

 private:
  CVybbGroupDlg* m_pDlg;
};

class CVybbGroupDlg : public CVyDlg {
 public:
  enum { IDD = 842, IDC_LIST = 1086 };
  CVybbGroupDlg(vy::sql::Connection* db, wxWindow* parent);
  vy::sql::Connection* m_pDb;
  CVybbGroupList* m_list = nullptr;
  wxRect m_editRect;

 protected:
  void OnInitDialog() override;
};

class CVybbGroupEditDlg : public CVyDlg {
 public:
  enum { IDD = 843, IDC_NUMBER = 1045, IDC_NAME = 1046, IDC_PATH = 1047, IDC_FORMAT = 1087, IDC_BROWSE = 1091 };
  explicit CVybbGroupEditDlg(wxWindow* parent);
  bool ValidateData() override;
  void OnBrowse();
  // Set by the caller before showing.
  vy::sql::Connection* m_pDb = nullptr;
  bool m_bAdd = true;
  int m_nRow = -1;  // in: the row edited; out: the stored group number
  const std::vector<VyFileGroup>* m_rows = nullptr;
  wxRect* m_remembered = nullptr;
  std::vector<VyFormatEntry> m_formats;

 protected:
  void OnInitDialog() override;

 private:
  CVyEdit* m_number;
  CVyEdit* m_name;
  CVyEdit* m_path;
  wxChoice* m_format;
};

class CVybbGroupFmtDlg;

class CVybbGroupFmtList : public CVyListCtrl {
 public:
  CVybbGroupFmtList(CVybbGroupFmtDlg* dlg, int level, wxWindow* parent, wxWindowID id);
  void FillLevel();
  bool EditEntry(bool add, int row);
  bool AllowCommand(int command) override;
  int GetClipboardFormat() const override { return 516; }
  void GetIcons(std::vector<wxBitmap>& icons) override;
  void OnItemAdd() override;
  void OnItemModify() override;
  void OnItemDelete() override;
  void SelectRow(long row);
  int m_nLevel;
  std::vector<VyFormatEntry> m_rows;
  wxRect m_editRect;

 private:
  CVybbGroupFmtDlg* m_pDlg;
};

class CVybbGroupFmtDlg : public CVyDlg {
 public:
  enum { IDD = 844, IDC_FORMATS = 1088, IDC_KEYWORDS = 1089, IDC_VALUES = 1090 };
  CVybbGroupFmtDlg(vy::sql::Connection* db, wxWindow* parent);
  // The numbers of the first selected row of each list, -1 where none.
  void GetSelectedKeys(int keys[3]) const;
  void OnLevelChanged(int level);
  vy::sql::Connection* m_pDb;
  CVybbGroupFmtList* m_lists[3] = {};

 protected:
  void OnInitDialog() override;
};

class CVybbGroupFmtEditDlg : public CVyDlg {
 public:
  enum { IDD = 845, IDC_NUMBER = 1045, IDC_NAME = 1046 };
  explicit CVybbGroupFmtEditDlg(wxWindow* parent);
  bool ValidateData() override;
  vy::sql::Connection* m_pDb = nullptr;
  bool m_bAdd = true;
  int m_nRow = -1;
  CVybbGroupFmtList* m_list = nullptr;
  CVybbGroupFmtDlg* m_owner = nullptr;

 protected:
  void OnInitDialog() override;

 private:
  CVyEdit* m_number;
  CVyEdit* m_name;
};

// Places an edit dialog at the remembered rectangle, else at the main
// window's bottom right corner.
void PlaceEditDialog(wxWindow* dlg, const wxRect& remembered);
