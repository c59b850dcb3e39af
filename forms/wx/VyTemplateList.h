// The page of a form module in the template box: every form entry of the
// module's templates with its kind and number, a check box (not tickable)
// that shows whether the operator may open it, and the commands that open
// forms and their design, copy, delete and paste forms and write and read
// document-structure files.
#pragma once
#include <string>
#include <vector>

#include "controls/wx/VyListCtrl.h"

class CVyTemplateList : public CVyListCtrl {
 public:
  // The list window, control 1301 of the parent.
  CVyTemplateList(wxWindow* parent, int moduleIndex);
  // Prepares the list: context menu, check boxes, the four columns.
  bool Create();
  void Refill();

  // 0 icon, 1 details, 2 small icons, 3 list.
  void SetViewStyle(int style);
  int GetViewStyle() const;
  // Selects, focuses and shows the row (nothing for -1).
  void SelectRow(long row);
  std::vector<long> GetSelectedRows() const;

  int GetSelectedTexts(std::vector<std::string>& texts) override;
  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  int GetClipboardFormat() const override;
  std::string GetListName() const override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  void OnItemAdd() override;
  void OnItemOpen() override;
  void OnItemDelete() override;
  void OnEditPaste() override;

  void OnCopyForm();
  void OnExportStructure();
  void OnImportStructure();

  int m_bRefilling = 1;
  int m_nModuleIndex = -1;

 private:
  void HandleCheck(wxListEvent& e);
  void HandleCommand(wxCommandEvent& e);
  void HandleUpdate(wxUpdateUIEvent& e);
  bool m_bRestoringCheck = false;
};
