// The report window: the wx document over the report document, its
// template (opened through the report module), the child frame and the
// custom-drawn view of the sheet.
#pragma once
#include <wx/docview.h>
#include <wx/window.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/wx/VyChildFrm.h"
#include "report/sheet/BbDataType.h"
#include "report/window/VybbDoc.h"

// A title longer than 30 bytes: its first 28 bytes, cut back to a whole
// GBK character found from the start, and "...".
std::string CutReportTitle(const std::string& title);

class wxStatusBar;

class CVybbWxDoc : public wxDocument, public CVybbDoc {
 public:
  CVybbWxDoc() = default;

  bool IsModified() const override { return CVybbDoc::IsModified(); }
  void Modify(bool) override {}
  bool SaveModified();
  bool OnSaveModified() override { return SaveModified(); }
  bool Save() override { return DoFileSave(); }
  bool OnCloseDocument() override;
  // The frame's close deletes the document (after its question).
  void OnChangedViewList() override {}

  // The close question for a modified report (empty when not modified).
  std::string SaveQuestion() const;
  bool DoFileSave();
  // path in file mode, number in database mode (-1 asks for a new
  // registration). False when nothing was saved; the document then stays
  // modified and its saved copy as it was.
  bool SaveReportAs(const std::string& path, int number);
  // Every row, cells joined by a tab: part 0 without codes, or part 3
  // where part 0 is blank. False when the file cannot be created.
  bool WriteText(const std::string& path) const;
  std::string DefaultTextFileName() const;
  void SetStorageMode(bool inDb);
  // The text of the title before cutting.
  std::string TitleText() const;

  void RenewTitle() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(CVybbWxDoc);
};

class CVybbChildFrm : public CVyChildFrm {
 public:
  explicit CVybbChildFrm(wxMDIParentFrame* parent);
  static constexpr int kStatusPanes = 5;
  // The sheet above the status bar.
  void SetSheet(wxWindow* sheet);
  wxStatusBar* m_pStatusBar = nullptr;
  wxWindow* m_pSheet = nullptr;
};

// The sheet as painted: whole columns and rows from the first visible one.
class CVybbSheetWnd : public wxWindow {
 public:
  CVybbSheetWnd(wxWindow* parent, CVybbWxDoc* doc);
  // Device pixels of a column / row at the sheet's zoom.
  int ColumnPixels(int col) const;
  int RowPixels(int row) const;
  // The left / top pixel of a column / row from the sheet's start (64 bits:
  // received sizes may be anything).
  int64_t ColumnStart(int col) const;
  int64_t RowStart(int row) const;
  void ScrollTo(int firstCol, int firstRow);
  int FirstCol() const { return m_firstCol; }
  int FirstRow() const { return m_firstRow; }
  // Paints the visible cells into dc (also used for bitmaps).
  void DrawCells(wxDC& dc, const wxSize& size) const;
  void UpdateScrollbars();

 private:
  void DrawCell(wxDC& dc, int col, int row, const wxRect& r) const;
  void DrawCellLines(wxDC& dc, int col, int row, const wxRect& r) const;
  void OnPaint(wxPaintEvent& e);
  void OnScroll(wxScrollWinEvent& e);
  void OnSize(wxSizeEvent& e);

  CVybbWxDoc* m_doc;
  int m_firstCol = 0, m_firstRow = 0;
};

class CVybbView : public wxView {
 public:
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC*) override {}
  void OnUpdate(wxView* sender, wxObject* hint) override;
  bool OnClose(bool deleteWindow) override;
  CVybbSheetWnd* Sheet() const { return m_sheet; }

 private:
  CVybbSheetWnd* m_sheet = nullptr;
  wxDECLARE_DYNAMIC_CLASS(CVybbView);
};

class CVybbDocTemplate : public wxDocTemplate, public CVybbDocTemplateHook {
 public:
  CVybbDocTemplate();
  ~CVybbDocTemplate() override;
  wxDocTemplate* GetDocTemplate() override { return this; }
  CVybbDoc* OpenReport(const std::string& path, bool fromDb, int nNo, const std::string& subNo, bool readOnly,
                       bool makeVisible) override;
  // The frame of the last report opened (tests, the module).
  CVybbChildFrm* m_pLastFrame = nullptr;
};

// Installs the report window as the report module's template.
void InstallReportWindows();
