// The base of dialogs that keep a table of hierarchical codes one level at
// a time: the list shows the codes under the current code; forward goes
// down into a code, back up to its parent; add, modify and delete; copy or
// cut codes and paste them under another code, also from a dialog open on
// another year database of the server. Everything that touches the data is
// a hook of the derived dialog.
#pragma once
#include <string>
#include <vector>

#include "controls/VyCodeList.h"
#include "controls/wx/VyDlg.h"
#include "controls/wx/VyListCtrl.h"

class CVyDatabase;
class CVyCodeListDlg;

// The dialog's list: forwards its hooks to the dialog.
class CVyCodeList : public CVyListCtrl {
 public:
  CVyCodeList(CVyCodeListDlg* dlg, wxWindowID id);

  void CopyToClipboard(bool cut) override;
  int ReadClipboard(std::vector<std::string>& texts, bool* cut) override;
  // The list control's own copy and read.
  void BaseCopy(bool cut) { CVyListCtrl::CopyToClipboard(cut); }
  int BaseRead(std::vector<std::string>& texts, bool* cut) { return CVyListCtrl::ReadClipboard(texts, cut); }
  void PrepareContextMenu(wxMenu* menu) override;
  bool AllowCommand(int command) override;
  int GetClipboardFormat() const override;
  std::string GetListName() const override;
  int GetColumnFormat(int column) const override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  bool GetPrintInfo(int*, std::string*) const override { return false; }
  void OnItemAdd() override;
  void OnItemOpen() override;
  void OnItemModify() override;
  void OnItemDelete() override;
  void OnEditCut() override;
  void OnEditCopy() override;
  void OnEditPaste() override;
  void OnPrevious() override;
  void OnNext() override;

  std::string SelectedCode() const;  // the first selected code, or empty
  std::vector<std::string> SelectedCodes() const;
  void SelectFirst();

 private:
  CVyCodeListDlg* m_dlg;
};

class CVyCodeListDlg : public CVyDlg {
 public:
  // mode: 0 maintain; 1 pick a lowest-level code; 2 or more pick any code.
  CVyCodeListDlg(int dialogId, int listId, CVyDatabase* db, int mode, wxWindow* parent);

  virtual bool PreCommand(int command) { (void)command; return true; }
  virtual void DefineColumns() {}
  virtual void LoadLevel() {}
  // Adds dialog items to the list's popup (the dialog's own menu is
  // CVyDlg::PrepareContextMenu).
  virtual void PrepareListContextMenu(wxMenu* popup) { (void)popup; }
  virtual bool AllowListCommand(int command) { (void)command; return true; }
  virtual void GetIcons(std::vector<wxBitmap>& icons) { (void)icons; }
  virtual int GetColumnFormat(int column) const { (void)column; return wxLIST_FORMAT_LEFT; }
  virtual int GetClipboardFormat() const { return 0x200; }
  virtual void OnCodeSelected() { EndDialogWith(wxID_OK); }
  virtual bool CodeExists(const std::string& code) { (void)code; return true; }
  virtual bool IsCodeUsed(const std::string& code) { (void)code; return true; }
  virtual bool IsLowestLevel(const std::string& code) { (void)code; return true; }
  virtual bool HasSubCodes(const std::string& code) { (void)code; return true; }
  virtual std::string GetParentCode(const std::string& code) { return DefaultParentCode(code); }
  virtual bool EditCode(std::string& code, bool adding) { (void)code; (void)adding; return false; }
  virtual bool CanDeleteCode(const std::string& code) { (void)code; return false; }
  virtual void DeleteCode(const std::string& code) { (void)code; }
  virtual int CollectCodes(std::vector<std::string>& codes) { (void)codes; return 0; }
  virtual bool MoveCode(CVyDatabase* source, const std::string& oldCode, std::string& newCode, bool moving) {
    (void)source; (void)oldCode; (void)newCode; (void)moving;
    return false;
  }
  virtual bool CanMoveCodes() { return true; }
  virtual void CopyToClipboard(bool cut) { m_list->BaseCopy(cut); }
  virtual int ReadClipboard(std::vector<std::string>& codes, bool* cut) { return m_list->BaseRead(codes, cut); }
  virtual void OnBeforeInit() {}
  virtual void OnAfterInit() {}

  // The commands of the list.
  void Back();
  void Forward();
  void Open();
  void Add();
  void Modify();
  void Delete();
  void Paste();

  CVyCodeList* GetList() const { return m_list; }
  CVyDatabase* GetDatabase() const { return m_db; }

  int m_nListId;
  int m_nMode;
  std::string m_strCurrent;
  std::string m_strSeparator = "-";
  std::string m_strMaxLength = std::string(1, char(25));

 protected:
  void OnInitDialog() override;
  // Enter opens the selected code; it never closes the dialog.
  void OnOK() override;

  CVyDatabase* m_db;
  CVyCodeList* m_list;
};
