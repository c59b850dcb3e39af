// The report data dialog (794): export reports and sub tables of the year
// file into a report data file, or load such a file onto the reporting
// numbers; its tree and its list.
#pragma once
#include <string>
#include <vector>

#include "common/VyDatabase.h"
#include "controls/wx/VyDlg.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyListCtrl.h"
#include "report/sheet/ReportExchange.h"
#include "report/sheet/wx/VybbTree.h"

class CVybbExchangeDlg;

class CVybbExchangeList : public CVyListCtrl {
 public:
  CVybbExchangeList(CVybbExchangeDlg* dlg, wxWindow* parent, wxWindowID id);
  void AddReport(int nNo, const std::string& subNo);
  void FillFromFile(const std::vector<VyExchangeRow>& rows);
  std::vector<VyExchangeRow> Rows() const;
  // Ends an edit of row's reporting number as the label edit does; false
  // when refused (the old text stays).
  bool ApplyReportingNumber(long row, const std::string& text);
  // Selects the row of key (column 1 in export mode, 0 in load mode).
  void SelectKey(const std::string& key);

  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  void OnItemModify() override;
  void OnItemDelete() override;

 private:
  void HandleSelected(wxListEvent& e);
  void HandleBeginEdit(wxListEvent& e);
  void HandleEndEdit(wxListEvent& e);
  CVybbExchangeDlg* m_pDlg;
};

class CBbExChangeTree : public CVybbTree {
 public:
  CBbExChangeTree(CVybbExchangeDlg* dlg, wxWindow* parent, wxWindowID id);
  void FillForMode();
  void PrepareContextMenu(wxMenu* popup) override;
  bool AllowCommand(int command) override;
  void OnItemModify() override { OnItemOpen(); }
  void OnItemOpen() override;

 private:
  void HandleSelChanged(wxTreeEvent& e);
  CVybbExchangeDlg* m_pDlg;
};

class CVybbExchangeDlg : public CVyDlg {
 public:
  static constexpr int IDD = 794;
  enum { IDC_FILE = 1045, IDC_UNIT = 1046, IDC_TREE = 1094, IDC_LIST = 1095, IDC_BROWSE = 1096 };
  // mode 0 export, 1 load; db the year file.
  CVybbExchangeDlg(int mode, vy::sql::Connection* db, wxWindow* parent);
  ~CVybbExchangeDlg() override;

  bool ValidateData() override;
  // What the browse button does after its file dialog.
  void ChooseFile(const std::string& path);
  void OnBrowse();
  void OnUnitChanged();

  int m_nMode;
  vy::sql::Connection* m_pYear;
  CVyDatabase m_temp;
  std::string m_sTempName;
  std::string m_sPath;
  std::string m_sUnit;
  CBbExChangeTree* m_tree = nullptr;
  CVybbExchangeList* m_list = nullptr;

 protected:
  void OnInitDialog() override;
  void OnCancel() override;
  bool TransferDataFromWindow() override;
  bool TransferDataToWindow() override;

 private:
  void OpenDataFile();
  CVyEdit* m_file = nullptr;
  CVyEdit* m_unit = nullptr;
};
