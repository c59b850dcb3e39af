// Special print settings (dialog 819): the print items the modules supply,
// their paper size and fields, and the coordinate grid for measuring
// pre-printed stationery; with the field dialog (821).
#pragma once
#include <string>
#include <vector>

#include "controls/VyPrintField.h"
#include "controls/wx/VyItemDlg.h"
#include "controls/wx/VyListCtrl.h"
#include "controls/wx/VyPrintLayout.h"

class CVyDatabase;
class CVyEdit;
class wxButton;
class wxCheckBox;
class wxComboBox;

// The page of 打印坐标图: squares every 5 mm and scale numbers.
class CVyCoordGridLayout : public CVyPrintLayout {
 public:
  void OnPrint(wxDC& dc, CVyPrintInfo& info) override;
};

class CVyPrintFieldList : public CVyListCtrl {
 public:
  CVyPrintFieldList(wxWindow* parent, wxWindowID id, CVyDatabase* db);

  // Refills the fields of the item (asking the modules for defaults when
  // it has none).
  void FillList();
  long SelectNumber(int number);

  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  std::string GetListName() const override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  void OnItemAdd() override;
  void OnItemOpen() override { OnItemModify(); }
  void OnItemModify() override;
  void OnItemDelete() override;
  void OnPrintGrid();
  // The trial grid as 打印坐标图 prints it, into the PDF file `path` (GBK)
  // instead of the default printer. False with no item or when printing
  // fails.
  bool PrintGridToPdf(const std::string& path);
  void OnRestoreDefaults();

  CVyDatabase* m_pDB;
  int m_nCode = -1;
};

class CVySpecPrintDlg : public CVyDlg {
 public:
  CVySpecPrintDlg(CVyDatabase* db, wxWindow* parent);

  // The code of the selected item (-1 for none); refills when it changed.
  void ReadItemCode();
  // Shows the stored paper size of the item.
  void ShowPaper();
  // Button 1009: begins paper editing, or stores the typed size.
  void OnPaperButton();
  // Button 1010: drops what was typed.
  void OnPaperCancel();
  bool IsEditingPaper() const { return m_bPaperEditing; }

  CVyPrintFieldList* GetList() const { return m_list; }
  wxComboBox* GetItemCombo() const { return m_items; }
  wxComboBox* GetPaperCombo() const { return m_paper; }
  std::string m_strPaper;

 protected:
  // Enter modifies the selected field; the dialog stays open.
  void OnOK() override;

 private:
  void SetEditing(bool editing);
  CVyDatabase* m_pDB;
  CVyPrintFieldList* m_list;
  wxComboBox* m_items;
  wxComboBox* m_paper;
  wxButton* m_paperButton;
  wxButton* m_paperCancel;
  bool m_bPaperEditing = false;
};

class CVyPrintFieldDlg : public CVyItemDlg {
 public:
  CVyPrintFieldDlg(CVyDatabase* db, int code, int number, bool add, const CVyPrintField& field, wxWindow* parent);

  int ShowModal() override;
  void Confirm() { OnOK(); }

  CVyPrintField m_field;
  int m_nNumber;

 protected:
  bool TransferDataToWindow() override;
  bool ValidateData() override;

 private:
  CVyDatabase* m_pDB;
  int m_nCode;
  bool m_bAdd;
  bool m_bMissing = false;
  CVyEdit* m_edits[7];  // number, name, x, y, height, weight, width
  wxComboBox* m_face;
  wxCheckBox* m_italic;
  wxCheckBox* m_underline;
};
