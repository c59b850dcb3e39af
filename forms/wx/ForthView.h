// The grid view of a form document, and the base of every business grid
// view: cells, rows and the form definition come from the CVyDoc; it draws
// the cells and the totals row (合计 / 累计) and adds the print previews and
// the reopening of the form.
#pragma once
#include "forms/wx/VyFormView.h"

class CVyDoc;

class CForthView : public CThirdView {
 public:
  CVyDoc* GetDoc() const;

  void InitLayout() override;
  // After the first (initial) update: the document's rows may have changed.
  void OnUpdate(wxView* sender, wxObject* hint) override;
  void ChangeRowCount(int count) override;
  void GetCellText(int row, int col, const std::string& area, std::string& text, std::string& type, int& width,
                   int& decimals) override;
  void SetCellText(int row, int col, const std::string& area, const std::string& text) override;
  void InsertRows(int row, int lastRow, int count) override;
  // And the totals row.
  void CollectColumnNeeds(bool printing, std::vector<vygrid::ColumnNeed>& needs) override;
  void DrawFoot(wxDC& dc) override;
  void DrawCell(wxDC& dc, int row, int col, const std::string& area) override;
  void DrawPageHead(wxDC& dc) override;
  const CVyFormDef* GetFormDef() override;
  bool IsCommandEnabled(int command) override;
  bool RunCommand(int command) override;

  // --- Virtual operations of business views ---
  virtual bool DrawCustomCell(wxDC& dc, int row, int col, const std::string& area) {
    (void)dc, (void)row, (void)col, (void)area;
    return false;
  }
  virtual void DrawFootLines(wxDC& dc);
  virtual void DrawFootColumnLine(int position, wxDC& dc);
  virtual void DrawTotalsRows(wxDC& dc) {
    DrawTotals(dc);
    DrawFootLines(dc);
  }
  virtual void DrawTotals(wxDC& dc);
  virtual void DrawFormFoot(wxDC& dc);
  virtual void RedrawFormFoot();
  // Adds the row to the sums of the summed positions; the shown count.
  virtual int AccumulateRow(int row, std::vector<double>& sums);
  virtual bool ShowsEditBar() { return true; }
  virtual void DrawTotalCells(const std::vector<std::string>& texts, wxDC& dc);

  // The totals texts of the rows summed now (screen: all rows, kept until a
  // cell or the rows change; paper: the page, or up to its end).
  std::vector<std::string> ComputeTotals();
  // Whether a shown position takes part in the totals row, and its flag.
  bool TakesPart(int position) const;
  int TotalFlag(int position) const;
  void FilePrintPreview();
  void OnEndPrintPreview();
  // Closes the document and, once it has closed, opens the entry again.
  static void ReopenForm(CForthView* view, bool fetch);

  bool m_barsShown[4] = {false, false, false, false};

 private:
  bool m_bTotalsValid = false;
  std::vector<std::string> m_screenTotals;

  wxDECLARE_DYNAMIC_CLASS(CForthView);
};
