// The meter-reading sheet (抄表单, document kind 191) in its form window:
// the document asks for the book in dialogs 973 and 962, the view decides
// which cells take readings, runs the cursor from end reading to end
// reading and carries the sheet's own commands.
#pragma once
#include <wx/listbox.h>

#include "business/billing/ReadingSheet.h"
#include "forms/wx/ForthView.h"
#include "forms/wx/VyDoc.h"

inline constexpr int ID_PREVIOUS_BOOK = 43012;
inline constexpr int ID_NEXT_BOOK = 43013;
inline constexpr int ID_CHECK_READINGS = 44322;
inline constexpr int ID_COMPARE_LAST_MONTH = 44323;

class CEditCbdDoc : public TReadingSheetDoc<CVyDoc> {
 public:
  bool FetchRows(bool fetch) override;
  bool CheckBeforeSave(std::string& prompt) override;
  // A stored sheet says so in its window's status bar.
  bool SaveData(bool saveAs) override;
  // The information box the view fills goes with the sheet.
  bool OnCloseDocument() override;

  wxDECLARE_DYNAMIC_CLASS(CEditCbdDoc);
};

class CEditCbdView : public CForthView {
 public:
  CEditCbdDoc* GetSheetDoc() const;
  CReadingSheet* GetSheet() const;

  void InitLayout() override;
  void GetCellText(int row, int col, const std::string& area, std::string& text, std::string& type, int& width,
                   int& decimals) override;
  bool CanEditCell(int row, int col, const std::string& area) override;
  void OnLeaveCell(const std::string& text, int row, int col, const std::string& area) override;
  // The main frame's information box shows the customer of the row.
  void OnEnterCell(int row, int col, const std::string& area) override;
  void ShowCustomerInfo(int row);
  bool CanInsertRows() override { return false; }
  void GetNoteValue(CVyFormHeadNote& note) override;
  wxColour GetCellColor(int col, int row, const std::string& area) override;
  // Cells are drawn as typed (a stored 0 stays "0"); without the 户名
  // column the 户码 column shows the customer's name.
  bool DrawCustomCell(wxDC& dc, int row, int col, const std::string& area) override;
  void AddContextCommands(wxMenu* menu) override;
  bool UpdateContextCommands(int command) override;
  bool OnKeyDown(int key, bool shift, bool ctrl, bool alt) override;
  bool IsCommandEnabled(int command) override;
  bool RunCommand(int command) override;

  // 0: the next chosen book, 1: the one before.
  void StepBook(int direction);
  void OnCheckReadings();
  void OnCompareLastMonth();

 private:
  // The column code of a shown position; 0 when none.
  int CodeAt(int col) const;

  wxDECLARE_DYNAMIC_CLASS(CEditCbdView);
};

// The list of the main frame's information box; null when there is none.
wxListBox* GetInfoList();

// Gives entry 1006 its document and view; run before the modules register.
void InstallReadingSheet();
