// The account-set tree of the sign-in dialog: root "我的账套", one item per
// account set and below it one per year; its item commands go to the
// dialog that owns it.
#pragma once
#include <string>
#include <vector>

#include "controls/wx/VyTreeCtrl.h"
#include "shell/BookDirTree.h"

class CVyDatabase;
class CVyConnectInfo;

inline constexpr int ID_BOOK_DATA_SOURCE = 43124;  // "ODBC数据源 ..."
inline constexpr int ID_BOOK_REFRESH = 43112;      // "刷新"

// What the tree asks of the dialog it stands in.
class CBookDirTreeOwner {
 public:
  virtual ~CBookDirTreeOwner() = default;
  virtual void NewAccountSet() = 0;
  virtual void RenumberAccountSet() = 0;
  virtual void DeleteYearFile() = 0;
  virtual void ChooseDataSource() = 0;
  virtual void PressOpen() = 0;
  // Whether the application's session has its year file open.
  virtual bool IsSessionOpen() const = 0;
};

class CBookDirTree : public CVyTreeCtrl {
 public:
  CBookDirTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);

  // Set by the dialog before the first fill.
  CVyDatabase* m_pDb = nullptr;
  CVyConnectInfo* m_pInfo = nullptr;
  CBookDirTreeOwner* m_pOwner = nullptr;
  std::string m_sPrefix = "dld";
  std::vector<std::string> m_remembered;  // number and year selected before a refill

  void FillTree();
  void Reload();
  virtual int GetSelectedPath(std::vector<std::string>& parts);

  void GetIcons(std::vector<wxBitmap>& first, std::vector<wxBitmap>& second) override;
  void PrepareContextMenu(wxMenu* popup) override;
  bool AllowCommand(int command) override;
  void OnItemDelete() override;
  void OnItemAdd() override;
  void OnItemModify() override;
  void OnItemOpen() override;

 private:
  void ReselectPath();
  void HandleExpanded(wxTreeEvent& e);
};
