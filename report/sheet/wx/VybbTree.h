// The report module's page: the tree of every report and sub table of the
// signed-in year file, with the commands that open, add, change, delete,
// copy and paste them, generate sub tables and start the report exchange.
#pragma once
#include <string>
#include <vector>

#include "controls/wx/VyTreeCtrl.h"

class CBbDataType;
namespace vy::sql {
class Connection;
}

class CVybbTree : public CVyTreeCtrl {
 public:
  // db: the year file (the session's when null); module: the report module
  // (the registered one when null).
  CVybbTree(wxWindow* parent, vy::sql::Connection* db = nullptr, CBbDataType* module = nullptr, wxWindowID id = 2003);

  void FillTree();
  // exact: look at every sibling (the exchange dialog); otherwise the item
  // or the next one in number order.
  void SelectByPath(bool exact);
  // Runs one of the tree's commands as its menu item does (when enabled).
  void RunTreeCommand(int command);

  int GetClipboardFormat() const override;
  std::string GetTreeName() const override;
  void GetIcons(std::vector<wxBitmap>& first, std::vector<wxBitmap>& second) override;
  void PrepareContextMenu(wxMenu* popup) override;
  bool AllowCommand(int command) override;
  int GetItemPath(std::vector<std::string>& path, wxTreeItemId item = wxTreeItemId()) override;
  void OnItemDelete() override;
  void OnItemAdd() override;
  void OnItemModify() override;
  void OnItemOpen() override;
  void OnEditPaste() override;
  virtual void OpenByGroup();
  virtual void EditGroups();
  virtual void EditGroupFormats();

  vy::sql::Connection* Db() const;
  // The key of the item to select at the next fill.
  std::vector<std::string> m_path;

 protected:
  CBbDataType* Module() const;
  // Reloads after storing the selected key.
  void Refresh();
  void AddChildren(wxTreeItemId parent, int nNo, const std::string& parentSub);
  void Generate(int kind);
  void Paste(bool structure);
  // Loads the report header and asks its modify password; false when it is
  // missing or the password was not given.
  bool CheckModifyPassword(int nNo, std::string* name);
  virtual void OpenExchange(int mode);
  void HandleExpanded(wxTreeEvent& e);

  vy::sql::Connection* m_pDb;
  CBbDataType* m_pModule;
};
