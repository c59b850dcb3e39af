// Dialog 829 "行高列宽设置": one height for a range of rows and one width
// for a range of columns, in millimetres with one decimal.
#pragma once
#include <string>
#include <vector>

#include "controls/wx/VyDlg.h"

class CVyEdit;
class wxCheckBox;
class wxSpinButton;
class wxSpinEvent;
class wxStaticText;

class CVybbSizeDlg : public CVyDlg {
 public:
  enum {
    IDC_START_ROW = 1004, IDC_START_ROW_SPIN = 1006, IDC_END_ROW = 1007, IDC_END_ROW_SPIN = 1008,
    IDC_HEIGHT = 1009, IDC_HEIGHT_SPIN = 1010, IDC_ROW_COUNT = 1012, IDC_COL_COUNT = 1013,
    IDC_KEEP_HEIGHTS = 1015, IDC_KEEP_WIDTHS = 1016, IDC_START_COL = 1024, IDC_START_COL_SPIN = 1026,
    IDC_END_COL = 1027, IDC_END_COL_SPIN = 1029, IDC_WIDTH_SPIN = 1031, IDC_WIDTH = 1032,
    IDC_HEIGHT_TOTAL = 1037, IDC_WIDTH_TOTAL = 1047
  };
  explicit CVybbSizeDlg(wxWindow* parent);

  // In and out: the range (0-based), the sizes (0.1 mm); in: every column
  // has the width / every row the height; out: apply them.
  int m_nFirstCol = 0, m_nFirstRow = 0, m_nLastCol = 0, m_nLastRow = 0;
  int m_nWidth = 0, m_nHeight = 0;
  int m_bWidth = 0, m_bHeight = 0;
  std::vector<int> m_heights, m_widths;
  int m_nRowNum = 0, m_nColNum = 0;
  bool m_bKeepHeights = false, m_bKeepWidths = false;

  // The values of the boxes (what OK takes).
  void ReadValues();
  bool ValidateData() override;

 protected:
  void OnInitDialog() override;

 private:
  void FillRows(bool on);
  void FillColumns(bool on);
  void OnSpin(wxSpinEvent& e);
  void OnLeave(int id);
  std::string Text(int id) const;
  void SetText(int id, const std::string& gbk);

  int m_savedRange[4] = {};
  int m_savedWidth = 0, m_savedHeight = 0;
  CVyEdit* m_edits[6] = {};  // start row, end row, height, start column, end column, width
  wxSpinButton* m_spins[6] = {};
  wxCheckBox* m_keepHeights = nullptr;
  wxCheckBox* m_keepWidths = nullptr;
  wxStaticText* m_texts[4] = {};  // row count, column count, height total, width total
};
