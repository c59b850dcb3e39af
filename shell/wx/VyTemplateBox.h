// The template box (one tab and one page per module; the selected module's
// settings popup goes into the main menu) and the information box.
#pragma once
#include <wx/imaglist.h>

#include <string>

#include "controls/wx/VyBar.h"
#include "controls/wx/VyDlg.h"

class wxListBox;
class CVyTabStrip;
class wxTextCtrl;

class CVyTemplateBox : public CVyBar {
 public:
  CVyTemplateBox() = default;
  ~CVyTemplateBox() override;

  // The bar, its tab control and every module's page; false when the bar,
  // the tabs or a module's page cannot be made.
  bool Create(wxFrame* frame, int id, const std::string& title, wxSize size, long style = 0) override;
  // Makes the module at the tab index current, with its settings popup in
  // the main menu while no document window is open.
  void SelectModule(int index);
  int GetSelectedIndex() const { return m_nSelected; }
  int GetTabCount() const;
  std::string GetTabText(int index) const;
  wxWindow* GetCurrentPage() const { return m_pCurrentPage; }
  CVyTabStrip* GetTabStrip() const { return m_tabs; }
  // Command 43122: the tab rename dialog for the selected module.
  void RenameModule();
  // Gives the selected module this label (what OK of the dialog does).
  void ApplyModuleName(const std::string& label);

 protected:
  void OnWindowPosChanged() override;

 private:
  void AddModulePage(int position);
  void HandleSelChange(int index);
  void HandleRename(wxCommandEvent& e);

  CVyTabStrip* m_tabs = nullptr;
  wxImageList m_tabImages;
  int m_nSelected = 0;
  wxWindow* m_pCurrentPage = nullptr;
};

class COutBox : public CVyBar {
 public:
  COutBox() = default;
  bool Create(wxFrame* frame, int id, const std::string& title, wxSize size, long style = 0) override;
  wxListBox* GetList() const { return m_list; }

 protected:
  void OnWindowPosChanged() override;

 private:
  wxListBox* m_list = nullptr;
};

// "修改软件模块名称": the new text of a module's tab.
class CModuleNameDlg : public CVyDlg {
 public:
  CModuleNameDlg(wxWindow* parent, const std::string& name);
  std::string GetModuleName() const { return m_sName; }
  wxTextCtrl* GetEdit() const { return m_edit; }

 protected:
  void OnOK() override;

 private:
  wxTextCtrl* m_edit = nullptr;
  std::string m_sName;
};
