// The base of every list inside a dialog or page: a context menu (menu 300)
// enabled item by item by one rule, a keyboard map that turns keys into the
// same commands, item commands forwarded to overridable operations, copy,
// cut and paste of items in the system's clipboard text, select all and
// invert, find by text or pinyin initials with a history, printing and page
// setup, and the four view modes.
#pragma once
#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/VyListCtrl.h"
#include "controls/wx/VyDlg.h"

class wxMenu;

class CVyListCtrl : public wxListCtrl {
 public:
  CVyListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
  ~CVyListCtrl() override;

  // To be called once the list exists: takes the clipboard format and the
  // list name, builds the context menu and the images.
  void InitList();
  void LoadImages();
  void InsertColumns(const std::vector<int>& widths, const std::vector<std::string>& titles);
  // The first text is the label, the others fill the following columns;
  // the image is set when it is 0 or more. Nothing for an empty array.
  long AppendItem(const std::vector<std::string>& texts, int image = -1);
  void SetItemCheck(long item, bool value);
  bool GetItemCheck(long item) const;
  long GetFirstSelected() const;
  int GetSelectedItems(std::vector<long>& items) const;
  // ordered: the first label not less than the text (the last item when
  // none is). Selects and shows it; -1 when the list is empty or no label
  // is equal.
  long SelectItemByText(const std::string& text, bool ordered = false);
  int SelectItemsByTexts(const std::vector<std::string>& texts);
  // GetPrintInfo, else the caption and id of a CVyDlg parent.
  bool GetPrintTitle(int* printId, std::string* title) const;
  bool CanPrint() const;
  std::string GetItemString(long item, int column) const;

  // --- Overridable operations ---
  virtual int GetSelectedTexts(std::vector<std::string>& texts);
  virtual void CopyToClipboard(bool cut);
  virtual int ReadClipboard(std::vector<std::string>& texts, bool* cut);
  virtual void PrepareContextMenu(wxMenu* menu) { (void)menu; }
  virtual bool AllowCommand(int command) { (void)command; return true; }
  virtual bool IsCommandEnabled(int command);
  virtual int GetClipboardFormat() const { return 0x200; }
  virtual std::string GetListName() const { return std::string(); }
  virtual int GetColumnFormat(int column) const { (void)column; return wxLIST_FORMAT_LEFT; }
  // The list's images in image-index order.
  virtual void GetIcons(std::vector<wxBitmap>& icons) { (void)icons; }
  virtual bool GetPrintInfo(int* printId, std::string* title) const { (void)printId; (void)title; return false; }
  virtual void OnItemAdd() {}
  virtual void OnItemOpen() {}
  virtual void OnItemModify() {}
  virtual void OnItemDelete() {}
  virtual void OnEditCut() { CopyToClipboard(true); }
  virtual void OnEditCopy() { CopyToClipboard(false); }
  virtual void OnEditPaste() {}
  virtual void OnSelectAll();
  virtual void OnInvertSelection();
  virtual void OnPrevious() {}
  virtual void OnNext() {}
  virtual void OnFilePrint();
  virtual void OnFilePageSetup();
  virtual void OnFilePrintSetup();

  // Sends a command to the list as the menu and the keys do.
  void SendCommand(int command);
  // The context menu as it would be shown, enabled item by item.
  wxMenu* GetContextMenu();

  // Search state; it lives as long as the list.
  bool m_bPinyinSearch = true;
  std::string m_strSearch;
  int m_nSearchColumn = 1;
  long m_nLastFound = 0;
  std::string m_strSourceName;  // list the last pasted items came from

  // Runs the search (find next).
  void Search();

 protected:
  int m_nClipboardFormat = 0x200;
  std::string m_strListName;
  int m_nColumnCount = 0;

 private:
  void HandleKeyDown(wxKeyEvent& e);
  void HandleChar(wxKeyEvent& e);
  void HandleContextMenu(wxContextMenuEvent& e);
  void HandleActivated(wxListEvent& e);
  void HandleCommand(wxCommandEvent& e);
  void HandleUpdateUI(wxUpdateUIEvent& e);
  void Find();
  std::string FindOwnerCaption() const;

  std::unique_ptr<wxMenu> m_menu;
  std::unique_ptr<wxImageList> m_large, m_small;
  int m_nImageCount = 0;
  wxPoint m_menuPoint;
  bool m_bMenuPointValid = false;
  bool m_bClipboardAssumed = false;  // paste judged without asking the clipboard
  // Right-button presses seen, and the one the last menu was shown for.
  int m_nRightDowns = 0, m_nMenuRightDown = -1;
};

// The find dialog of lists (dialog 803).
class CVyFindDlg : public CVyDlg {
 public:
  CVyFindDlg(wxWindow* parent, int column, const std::string& text, const std::string& historyKey);

  std::string m_strText;
  int m_nColumn;

 protected:
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

 private:
  class wxComboBox* m_combo;
  std::string m_strKey;
  std::vector<std::string> m_history;
};
