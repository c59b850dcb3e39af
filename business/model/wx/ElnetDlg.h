// The supply network window: one level of the network sheet at a time,
// maintained (mode 0) or as the node picker of other windows (1 a leaf,
// 3 any node); and the editor of one node.
#pragma once
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include <functional>
#include <string>

#include "business/model/DirSheet.h"
#include "business/model/Elnet.h"
#include "controls/wx/VyCodeListDlg.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyItemDlg.h"

inline constexpr int IDD_ELNET = 950;
inline constexpr int IDD_ELNET_EDIT = 951;
inline constexpr int kElnetClipboardFormat = 536;
inline constexpr int ID_CHOOSE_SHEET = 44312;

class CElnetDlg : public CVyCodeListDlg {
 public:
  CElnetDlg(CVyDatabase* db, int mode, const std::string& code, wxWindow* parent);

  bool PreCommand(int command) override;
  void DefineColumns() override;
  void LoadLevel() override;
  void PrepareListContextMenu(wxMenu* popup) override;
  bool AllowListCommand(int command) override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  int GetClipboardFormat() const override { return kElnetClipboardFormat; }
  bool CodeExists(const std::string& code) override;
  bool IsCodeUsed(const std::string& code) override;
  bool IsLowestLevel(const std::string& code) override;
  bool HasSubCodes(const std::string& code) override;
  std::string GetParentCode(const std::string& code) override { return CElnet::GetParentCode(code); }
  bool EditCode(std::string& code, bool adding) override;
  bool CanDeleteCode(const std::string& code) override;
  void DeleteCode(const std::string& code) override;
  void CopyToClipboard(bool cut) override;
  int ReadClipboard(std::vector<std::string>& codes, bool* cut) override;
  bool CanMoveCodes() override { return m_strClipMonth == m_sheet.T; }
  bool MoveCode(CVyDatabase* source, const std::string& oldCode, std::string& newCode, bool moving) override;
  void OnBeforeInit() override;

  // Editing: the right 0051 and the latest sheet shown.
  virtual bool UpdateEditable();
  void ChooseSheet();
  void OnAdd();
  void OnModify();
  void OnDelete();
  void OnEnterLevel();

  CDirSheetRec m_sheet;        // the sheet shown
  std::string m_strClipMonth;  // the sheet month of the last paste's clipboard
  bool m_bEditable = false;
  std::string m_strMonthText;
  wxStaticText* m_parentText;
  wxStaticText* m_monthText;
  wxButton* m_buttons[4];  // 1006 to 1009
  wxButton* m_cancel;

 protected:
  void OnCancel() override;

 private:
  CElnet Node(const std::string& code) const;
  void UpdateMonthText();
  void UpdateButtons();
};

class CElnetEditDlg : public CVyItemDlg {
 public:
  // parent: the code of the level shown; code: the node to modify, or the
  // node whose values a new one starts with.
  CElnetEditDlg(CVyDatabase* db, const CDirSheetRec& sheet, const std::string& parent, const std::string& code,
                bool adding, wxWindow* owner);

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

  // Asked again before storing (the dialog that opened the editor).
  std::function<bool()> m_editable;
  CElnet m_node;
  std::string m_strCode;     // the full code it was opened with
  std::string m_strResult;   // the full code stored
  std::string m_strSegment;  // the node's own segment as typed
  std::string m_strParent;
  bool m_bAdding;
  int m_nWidth;  // of the segment
  bool m_bTransformer = false;

  CVyEdit* m_parentEdit;
  CVyEdit* m_segmentEdit;
  wxStaticText* m_addressLabel;
  CVyEdit* m_nameEdit;
  CVyEdit* m_addressEdit;
  CVyEdit* m_capacityEdit;
  wxChoice* m_modelList;
  CVyEdit* m_makerEdit;
  CVyEdit* m_dateEdit;

 protected:
  void OnInitDialog() override;

 private:
  CVyDatabase* m_db;
  CDirSheetRec m_sheet;
  std::vector<wxWindow*> m_transformerOnly;
};

// Makes 设置 > 供电网络 (44301) open the window in maintenance mode.
void InstallElnetDialog();
