// Dialog 831 "岱湖帆软件--页面设置": paper, margins, fixed rows and columns,
// page breaks, print scale, orientation and page order of a report sheet.
#pragma once
#include <string>
#include <vector>

#include "controls/wx/VyDlg.h"
#include "report/window/VybbPages.h"

class CVyEdit;
class wxChoice;
class wxListBox;
class wxPanel;
class wxRadioButton;
class wxSpinEvent;
class wxStaticText;

class CVybbPageSetupDlg : public CVyDlg {
 public:
  enum {
    IDC_WIDTH_SPIN = 1006, IDC_TOP_SPIN = 1012, IDC_BOTTOM_SPIN = 1013, IDC_LEFT_SPIN = 1014, IDC_RIGHT_SPIN = 1015,
    IDC_LENGTH_SPIN = 1016, IDC_FIXED_TOP_SPIN = 1021, IDC_FIXED_BOTTOM_SPIN = 1022, IDC_FIXED_LEFT_SPIN = 1023,
    IDC_FIXED_RIGHT_SPIN = 1024, IDC_ROW_FIRST = 1025, IDC_ACROSS_FIRST = 1026, IDC_CM = 1035, IDC_MM = 1036,
    IDC_PORTRAIT = 1037, IDC_LANDSCAPE = 1038, IDC_PREVIEW = 1043, IDC_WIDTH_SUM = 1048, IDC_LENGTH_SUM = 1049,
    IDC_SCALE = 1190
  };
  explicit CVybbPageSetupDlg(wxWindow* parent);

  // In and out (the paper upright).
  VyPageSetup m_set;
  int m_nRowNum = 0, m_nColNum = 0;
  std::vector<int> m_heights, m_widths;

  // The controls' values into m_set: the sizes only, or all.
  void ReadControls(bool all);
  // Room between the margins: strict < or not strict <=.
  void CheckRoom(bool strict, bool& vertical, bool& horizontal);
  bool ValidateData() override;
  bool Millimetres() const { return m_bMm; }

 protected:
  void OnInitDialog() override;

 private:
  void OnSpin(wxSpinEvent& e);
  void OnUnit(bool mm);
  void RenewSums();
  void DrawPreview(wxDC& dc);
  void DrawOrder(wxDC& dc);
  double Value(int id) const;
  void Show(int id, double v);

  bool m_bMm = true;
  CVyEdit* m_edits[10] = {};  // width, length, top, bottom, left, right, fixed top, bottom, left, right
  wxChoice* m_scale = nullptr;
  wxListBox* m_rowList = nullptr;
  wxListBox* m_colList = nullptr;
  wxRadioButton* m_radios[6] = {};  // mm, cm, row first, across first, portrait, landscape
  wxStaticText* m_sums[2] = {};
  wxPanel* m_preview = nullptr;
  wxPanel* m_order = nullptr;
};
