// The network table 供电网络表 as a form document: the query dialog that
// picks the sheet and the node, the document that reads the rows and the
// read-only grid view that shows and prints them.
#pragma once
#include <wx/choice.h>

#include <string>

#include "controls/wx/VyDlg.h"
#include "controls/wx/VyEdit.h"
#include "forms/wx/ForthView.h"
#include "forms/wx/VyDoc.h"

inline constexpr int IDD_ELNET_QUERY = 978;
inline constexpr int ID_REFRESH = 43112;

class CElnetQueryDlg : public CVyDlg {
 public:
  CElnetQueryDlg(const std::string& code, wxWindow* parent);

  // Cancel at once, after "未定义供电网络表！", when there is no sheet.
  int ShowModal() override;
  bool ValidateData() override;
  void OnPick();

  std::string m_strCode;
  std::string m_strMonth;
  wxChoice* m_sheets;
  CVyEdit* m_codeEdit;

 protected:
  void OnInitDialog() override;

 private:
  std::vector<std::string> m_entries;
};

class CElnetDoc : public CVyDoc {
 public:
  void InitQueryParams() override;
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  int GetColumnVisibility(const CVyFormDef& def, int column) override;
  void DefineNotes(CVyFormDef& def) override;
  bool FetchRows(bool fetch) override;
  void Requery() override;
  void DefineTopWords(CVyFormDef& def) override;

  std::string m_strCode;
  std::string m_strName;
  std::string m_strPrintDate;
  std::string m_strMonth;

  wxDECLARE_DYNAMIC_CLASS(CElnetDoc);
};

class CElnetView : public CForthView {
 public:
  CElnetDoc* GetElnetDoc() const;
  void InitLayout() override;
  void GetNoteValue(CVyFormHeadNote& note) override;
  void AddContextCommands(wxMenu* menu) override;
  bool IsCommandEnabled(int command) override;
  bool RunCommand(int command) override;
  void RefreshRows();

  wxDECLARE_DYNAMIC_CLASS(CElnetView);
};

// Installs the document and view of the 供电网络表 entry (before the
// business modules register).
void InstallElnetDocument();
