// The template design of a form document: the property sheet 文档属性 with
// its pages (综合设置, 栏属性, 栏头属性, 表头表尾属性) and their edit dialogs,
// and the save-as-text wizard of a grid document.
#pragma once
#include <wx/propdlg.h>
#include <wx/vlbox.h>
#include <wx/wizard.h>

#include <string>
#include <vector>

#include "controls/wx/VyItemDlg.h"
#include "controls/wx/VyListCtrl.h"
#include "forms/TemplateDesign.h"
#include "forms/VyFormDef.h"

class CVyDoc;
class CVyDocData;
class CVyEdit;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSpinButton;
class wxSpinCtrl;
class wxTextCtrl;

// Installs the sheet (43405) and the wizard (43409) on every form document;
// the program calls it once at start-up.
void InstallTemplateDesign();

// Runs the sheet on a document: true after OK saved (the document then
// shows the stored template and its views are updated).
bool RunPublicSheet(CVyDoc& doc, wxWindow* parent = nullptr);
// Runs the wizard on a grid document: true when the file was written.
bool RunSaveAsText(CVyDocData& doc, wxWindow* parent = nullptr);

namespace designid {
inline constexpr int ID_SET_DEFAULTS = 43406;
inline constexpr int IDD_PUBLIC_PAGE1 = 852, IDD_PUBLIC_PAGE2 = 853, IDD_COLUMN = 854, IDD_PUBLIC_PAGE3 = 855,
                     IDD_BLOCK = 856, IDD_PUBLIC_PAGE4 = 857, IDD_NOTE = 858;
inline constexpr int IDD_TEXT_PAGE1 = 847, IDD_TEXT_PAGE2 = 848, IDD_TEXT_PAGE3 = 849;
// page 1
inline constexpr int IDC_TITLE = 1004, IDC_TOPNUM = 1005, IDC_TOPNUM_SPIN = 1006, IDC_FORM = 1011,
                     IDC_KIND = 1012, IDC_PAGESUM = 1031;
inline constexpr int IDC_COLUMN_LIST = 1007, IDC_BLOCK_LIST = 1008, IDC_NOTE_LIST = 1009;
// save as text
inline constexpr int IDC_OUTPUT_LIST = 1002, IDC_PREVIEW = 1003, IDC_TEXT_HELP = 1004, IDC_TEXT_FILE = 1005;
}  // namespace designid

class CVyPublicSheet;

// The column list of page 2.
class CVyColumnList : public CVyListCtrl {
 public:
  CVyColumnList(wxWindow* parent, CVyPublicSheet* sheet);
  void Fill(long select = -1);
  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  bool IsCommandEnabled(int command) override;
  void OnItemAdd() override;
  void OnItemOpen() override { OnItemModify(); }
  void OnItemModify() override;
  void OnItemDelete() override;
  void OnEditCut() override {}
  void OnEditCopy() override {}
  void OnEditPaste() override {}
  int GetColumnFormat(int column) const override { return column >= 3 ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT; }
  void SetDefaults();

 private:
  void Edit(bool add);
  void HandleCheck(wxListEvent& e);
  CVyPublicSheet* m_pSheet;
  bool m_bFilling = false;
};

// The header block list of page 3 and the note list of page 4.
class CVyBlockList : public CVyListCtrl {
 public:
  CVyBlockList(wxWindow* parent, CVyPublicSheet* sheet, bool notes);
  void Fill(long select = -1, long count = 1);
  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  bool IsCommandEnabled(int command) override;
  void OnItemAdd() override;
  void OnItemOpen() override { OnItemModify(); }
  void OnItemModify() override;
  void OnItemDelete() override;
  void OnEditCut() override {}
  void OnEditCopy() override;
  void OnEditPaste() override;
  int GetColumnFormat(int column) const override;
  void SetDefaults();

 private:
  CVyPublicSheet* m_pSheet;
  bool m_bNotes;
};

class CVyPublicSheet : public wxPropertySheetDialog {
 public:
  CVyPublicSheet(CVyDoc& doc, wxWindow* parent, int firstPage = 0);
  CVyDoc& Doc() { return m_doc; }
  CVyFormDef& Work() { return m_work; }
  // Page 1 → the working definition (the header row count only when in
  // range); false with nothing read when the page is not built.
  void ReadPage1();
  void ShowPage1();
  void OnOK();

  CVyEdit* m_pTitle = nullptr;
  wxTextCtrl *m_pKind = nullptr, *m_pForm = nullptr, *m_pTopNum = nullptr;
  wxSpinButton* m_pTopSpin = nullptr;
  wxCheckBox* m_pPageSum = nullptr;
  CVyColumnList* m_pColumns = nullptr;
  CVyBlockList *m_pBlocks = nullptr, *m_pNotes = nullptr;

 private:
  CVyDoc& m_doc;
  CVyFormDef m_work;
};

// 854 栏属性修改.
class CVyColumnDlg : public CVyItemDlg {
 public:
  CVyColumnDlg(CVyFormDef& def, CVyDocData& doc, wxWindow* parent, int index, bool add);
  bool ValidateData() override;
  int m_nNewPosition = 0;

  wxSpinCtrl *m_pPosition, *m_pWidth, *m_pEdit, *m_pLess, *m_pMore;
  wxChoice *m_pKind, *m_pScale, *m_pTotal;
  CVyEdit *m_pTitle, *m_pFormula;
  wxRadioButton *m_pNumber, *m_pText, *m_pLeft, *m_pMid, *m_pRight;

 private:
  void TypeChanged(bool fromText);
  CVyFormDef& m_def;
  int m_nIndex;
  bool m_bAdd;
  VyColumnRanges m_ranges;
};

// 856 修改栏名、栏头单元块坐标.
class CVyHeaderBlockDlg : public CVyItemDlg {
 public:
  CVyHeaderBlockDlg(CVyFormDef& def, wxWindow* parent, int index, bool add);
  // False when adding finds every cell covered (after its message).
  bool m_bCanRun = true;
  bool ValidateData() override;
  CVyEdit* m_pName;
  wxSpinCtrl *m_pCol1, *m_pRow1, *m_pCol2, *m_pRow2;

 private:
  CVyFormDef& m_def;
  int m_nIndex;
  bool m_bAdd;
  int m_nShown;
};

// 858 表头表尾属性修改.
class CVyNoteDlg : public CVyItemDlg {
 public:
  CVyNoteDlg(CVyFormDef& def, CVyDocData& doc, wxWindow* parent, int index, bool add);
  bool ValidateData() override;
  CVyEdit *m_pNote, *m_pWords;
  wxSpinCtrl *m_pRow, *m_pPercent, *m_pLength;
  wxRadioButton *m_pHead, *m_pTail, *m_pUse, *m_pNoUse;

 private:
  CVyFormDef& m_def;
  int m_nIndex;
  bool m_bAdd;
  VyNoteRanges m_ranges;
};

// The preview of page 2: the lines of a text, drawn only where seen, so a
// document of any size shows at once (a multi-line box would lay out all).
class CVyTextPreview : public wxVListBox {
 public:
  CVyTextPreview(wxWindow* parent, wxWindowID id, const wxSize& size);
  // GBK text, lines ended by CR LF.
  void SetText(std::string text);
  const std::string& GetText() const { return m_text; }
  // The line as drawn: tabs to the next stop of eight.
  std::string GetLine(size_t line) const;

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;

 private:
  std::string m_text;
  std::vector<size_t> m_starts;
  int m_nLineHeight = 16;
};

// The save-as-text wizard.
class CSaveAsTextSheet : public wxWizard {
 public:
  CSaveAsTextSheet(CVyDocData& doc, wxWindow* parent);
  bool Run();
  CVyDocData& Doc() { return m_doc; }
  std::vector<bool> Chosen() const;
  // Next of page 1.
  void UpdateButtons();
  // Finish: false keeps the wizard open.
  bool Finish();

  CVyListCtrl* m_pColumns = nullptr;
  CVyTextPreview* m_pPreview = nullptr;
  CVyEdit* m_pFile = nullptr;
  wxTextCtrl* m_pHelp = nullptr;
  wxWizardPageSimple *m_pPage1 = nullptr, *m_pPage2 = nullptr, *m_pPage3 = nullptr;
  std::string m_sFileText;
  bool m_bSaved = false;

 private:
  CVyDocData& m_doc;
};
