// Printing a list as a ruled table (title, header lines, a framed grid with
// the column titles and rows, footer lines with page numbers) and the page
// setup dialog of a list (dialog 947).
#pragma once
#include <string>
#include <vector>

#include "controls/VyListPrint.h"
#include "controls/wx/VyDlg.h"
#include "controls/wx/VyPrintLayout.h"

class wxListCtrl;
class CVyListCtrl;
class wxTextCtrl;
class wxComboBox;
class wxRadioButton;
class CVyEdit;

class CVyListPrinter : public CVyPrintLayout {
 public:
  // Reads the settings and the list's columns, splits header and footer.
  void LoadLayout();

  bool OnPreparePrinting(CVyPrintInfo& info) override;
  void OnBeginPrinting(wxDC& dc, CVyPrintInfo& info) override;
  void OnPrint(wxDC& dc, CVyPrintInfo& info) override;

  int RowsPerPage() const { return m_nRowsPerPage; }

  CVyListPageSettings m_settings;
  std::vector<int> m_widths;
  std::vector<int> m_aligns;  // 0 left, 1 right, 2 centre
  std::vector<std::string> m_titles;
  std::vector<std::string> m_header;
  std::vector<std::string> m_footer;
  wxListCtrl* m_pList = nullptr;
  vy::sql::Connection* m_pDb = nullptr;

 private:
  int m_nRowsPerPage = 0;
  // In device dots, set when printing begins.
  int m_rowH[4] = {0, 0, 0, 0};
  int m_fontH[4] = {0, 0, 0, 0};
  int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
  int m_paperW = 0, m_paperH = 0;
  std::vector<int> m_dotWidths;
};

// Prints the list as its print command does, into the PDF file `path` (GBK)
// instead of a printer: no print dialog, no print service. The page
// settings are read from db, the signed-in year database when null. False
// (and nothing written) when the list has no print title or printing fails.
bool PrintListToPdf(CVyListCtrl& list, const std::string& path, vy::sql::Connection* db = nullptr);

class CVyListPageSetupDlg : public CVyDlg {
 public:
  explicit CVyListPageSetupDlg(wxWindow* parent);

  vy::sql::Connection* m_pDb = nullptr;
  CVyListPageSettings m_settings;
  std::string m_strPaper;

 protected:
  void OnInitDialog() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

 private:
  void ChooseFont(int index);

  CVyEdit* m_title = nullptr;
  wxTextCtrl* m_header = nullptr;
  wxTextCtrl* m_footer = nullptr;
  CVyEdit* m_rows[4] = {};
  CVyEdit* m_margins[4] = {};
  wxComboBox* m_paper = nullptr;
  wxRadioButton* m_portrait = nullptr;
  wxRadioButton* m_landscape = nullptr;
};
