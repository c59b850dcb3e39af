// The base of the system's trees: one context menu (menu 302) enabled item
// by item by one rule, keyboard shortcuts for the item commands, open on a
// double click of a leaf, two image lists, copy and cut of the selected
// item's path in the system's clipboard text, and the calculator on F12.
// The item commands are hooks of the derived tree.
#pragma once
#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/VyTreeCtrl.h"

class CVyTreeCtrl : public wxTreeCtrl {
 public:
  CVyTreeCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE);
  ~CVyTreeCtrl() override;

  virtual void ShowCalculator();
  // To be called once the window exists.
  virtual void InitTree();
  virtual void LoadImages();
  virtual int GetClipboardFormat() const { return 0x200; }
  virtual std::string GetTreeName() const { return std::string(); }
  // The icons of both image lists, in image-index order.
  virtual void GetIcons(std::vector<wxBitmap>& first, std::vector<wxBitmap>& second) { (void)first; (void)second; }
  virtual void PrepareContextMenu(wxMenu* popup) { (void)popup; }
  virtual bool IsCommandEnabled(int command);
  virtual bool AllowCommand(int command) { (void)command; return true; }
  // The labels from the root down to the item (the selection when not
  // given); the count.
  virtual int GetItemPath(std::vector<std::string>& path, wxTreeItemId item = wxTreeItemId());
  virtual bool GetSelectedText(std::string& text);
  virtual void CopyToClipboard(bool cut);
  virtual bool ReadClipboard(std::vector<std::string>& texts, bool* cut);
  virtual void OnItemDelete() {}
  virtual void OnItemAdd() {}
  virtual void OnItemModify() {}
  virtual void OnItemOpen() {}
  virtual void OnEditCopy() { CopyToClipboard(false); }
  virtual void OnEditCut() { CopyToClipboard(true); }
  virtual void OnEditPaste() {}

  // Runs a command as the menu does (when it applies).
  void RunCommand(int command);
  // The popup as it is about to be shown: every item enabled by the rule
  // (item ids are vyid::ToMenuId of the commands).
  wxMenu* GetContextMenu();
  wxImageList* GetFirstImageList() const { return m_first.get(); }
  wxImageList* GetSecondImageList() const { return m_second.get(); }
  int GetIconCount() const { return m_nIconCount; }
  std::string GetLabel(wxTreeItemId item) const;

  std::string m_strSourceName;

 protected:
  int m_nClipboardFormat = 0x200;
  std::string m_strTreeName;

 private:
  void HandleRightClick(wxTreeEvent& e);
  void HandleContextMenu(wxContextMenuEvent& e);
  void HandleActivated(wxTreeEvent& e);
  void HandleKeyDown(wxKeyEvent& e);
  void HandleMenu(wxCommandEvent& e);
  void ShowMenuAt(const wxPoint& clientPoint);

  void HandleUpdateUI(wxUpdateUIEvent& e);

  std::unique_ptr<wxMenu> m_menu;
  std::unique_ptr<wxImageList> m_first, m_second;
  int m_nIconCount = 0;
  bool m_bClipboardAssumed = false;  // paste judged without asking the clipboard
};
