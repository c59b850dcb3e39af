// 用户明细表 (0911): the customer versions valid in a month that match a
// search, as a read-only grid the framework prints and saves as text.
#pragma once
#include <string>

#include "forms/wx/ForthView.h"
#include "forms/wx/VyDoc.h"

class CUserBookDoc : public CVyDoc {
 public:
  void InitQueryParams() override;
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  int GetColumnVisibility(const CVyFormDef& def, int column) override;
  void DefineNotes(CVyFormDef& def) override;
  bool FetchRows(bool fetch) override;
  void Requery() override;

  int m_nKind = 0;
  std::string m_sText;
  int m_nState = 0;
  std::string m_sMonth;
  std::string m_sCondition;
  std::string m_sCount;

  wxDECLARE_DYNAMIC_CLASS(CUserBookDoc);
};

class CUserBookView : public CForthView {
 public:
  void GetNoteValue(CVyFormHeadNote& note) override;

  wxDECLARE_DYNAMIC_CLASS(CUserBookView);
};

// Installs the document of 0911 (before the business modules register).
void InstallCustomerBook();
