// The base of the list windows that live in an MDI child frame (the
// meter-reading book list): a report list whose columns and rows come from
// the derived view, a context menu from menu 300, large and small icons,
// select all and invert, find and find next, printing and page setup, and
// the system's marked clipboard text. Item commands are hooks.
#pragma once
#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/VyListView.h"

class CVyListView : public wxListView {
 public:
  CVyListView(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxLC_REPORT | wxBORDER_SIMPLE);
  ~CVyListView() override;

  // The view's first update: list, columns, rows.
  virtual void OnInitialUpdate();

  virtual void GetColumns(std::vector<int>& widths, std::vector<std::string>& titles) { (void)widths; (void)titles; }
  virtual void FillList() {}
  virtual void PrepareContextMenu(wxMenu* popup) { (void)popup; }
  virtual void GetIcons(std::vector<wxBitmap>& icons) { (void)icons; }
  virtual int GetColumnFormat(int column) const { (void)column; return wxLIST_FORMAT_LEFT; }
  virtual int GetClipboardFormat() const { return 0x200; }
  virtual std::string GetListName() const { return std::string(); }
  virtual bool AllowCommand(int command) { (void)command; return true; }
  virtual bool IsCommandEnabled(int command);
  virtual bool GetPrintInfo(int* printId, std::string* title) {
    *printId = 0;
    title->clear();
    return false;
  }
  virtual int GetSelectedTexts(std::vector<std::string>& texts);
  virtual void CopyToClipboard(bool cut);
  virtual int ReadClipboard(std::vector<std::string>& texts, bool* cut);
  virtual void OnInvertSelection();
  virtual void OnEditCut() { CopyToClipboard(true); }
  virtual void OnEditCopy() { CopyToClipboard(false); }
  virtual void OnEditPaste() {}
  virtual void OnItemAdd() {}
  virtual void OnItemOpen() { OnItemModify(); }
  virtual void OnItemModify() {}
  virtual void OnItemDelete() {}

  void InitList();
  void LoadImages();
  void InsertColumns(const std::vector<int>& widths, const std::vector<std::string>& titles);
  void AppendItem(const std::vector<std::string>& texts, int image = -1);
  void OnSelectAll();
  // Find (asks for the text) and find next.
  void OnFind();
  void OnFindNext();
  // Runs a command as its menu item does, when it applies.
  void RunCommand(int command);
  wxMenu* GetContextMenu();
  std::string GetItemString(long item, int column) const;

  std::string m_strSourceName;
  std::string m_strFindText;
  int m_nFindColumn = 0;
  int m_nFindPosition = 0;
  wxPoint m_menuPoint;
  bool m_bMenuByMouse = false;

 protected:
  int m_nClipboardFormat = 0x200;
  std::string m_strListName;
  int m_nColumnCount = 0;

 private:
  void HandleContextMenu(wxContextMenuEvent& e);
  void HandleMenu(wxCommandEvent& e);
  void HandleKey(wxKeyEvent& e);
  void HandleActivated(wxListEvent& e);
  void ShowMenu(const wxPoint& client);

  std::unique_ptr<wxMenu> m_menu;
  std::unique_ptr<wxImageList> m_large, m_small;
  int m_nIconCount = 0;
};
