/*
 * Supplies a list view's menu, command rule and wrapping search, borrowing the rule from the list
 * control but searching in its own way.
 */
#include "controls/VyListView.h"

#include "controls/VyListCtrl.h"
#include "res/CommandIds.h"

// The table is built on the first call and shared by reference afterwards. The shortcut after the
// tab is part of the caption and binds no key here.
const std::vector<VyMenuEntry>& ListViewMenuEntries() {
  static const std::vector<VyMenuEntry> entries = {
      {ID_ITEM_ADD, "新增(&N)...\tCtrl+N"}, {ID_ITEM_OPEN, "打开(&O)...\tCtrl+O"},
      {ID_ITEM_MODIFY, "修改(&S)...\tCtrl+M"}, {ID_ITEM_DELETE, "删除(&R)\tDelete"},
      {0, ""},
      {ID_EDIT_CUT, "剪切(&T)\tCtrl+X"}, {ID_EDIT_COPY, "复制(&C)\tCtrl+C"},
      {ID_EDIT_PASTE, "粘贴(&P)\tCtrl+V"}, {ID_EDIT_SELECT_ALL, "全选(&A)\tCtrl+A"},
      {ID_ITEM_INVERT, "反向选择(F)\tCtrl+R"}, {ID_EDIT_FIND, "查找(&F)\tCtrl+F"},
      {ID_FILE_PRINT_SETUP, "打印机设置 ..."},
      {0, ""},
      {ID_VIEW_LARGEICON, "大图标(&G)"}, {ID_VIEW_SMALLICON, "小图标(&M)"},
      {ID_VIEW_LIST, "列表(&L)"}, {ID_VIEW_DETAILS, "详细资料(&D)"},
  };
  return entries;
}

bool ListViewCommandRule(int command, const VyListViewState& s) {
  // A list view applies the list control's rule to its own state.
  VyListState list;
  list.itemCount = s.itemCount;
  list.selectedCount = s.selectedCount;
  // The two states express this in opposite senses. Without the negation, select all and invert
  // would be refused in views with multiple selection.
  list.singleSelection = !s.multipleSelection;
  list.canPrint = s.hasPrintInfo;
  list.clipboardHasFormat = s.clipboardHasFormat;
  list.hasSearchText = s.hasFindText;
  return ListCommandBaseRule(command, list);
}

int ListViewFindNext(const std::vector<std::string>& texts, const std::string& findText, int position) {
  const int n = int(texts.size());
  if (n == 0) return -1;
  // Adding n brings a negative remainder back into range: position -5 with 3 items goes from -4 to
  // -1 to 2. A position past the end wraps too, where SearchListTexts would restart at 0.
  const int start = ((position + 1) % n + n) % n;
  for (int k = 0; k < n; ++k) {
    const int i = (start + k) % n;
    if (texts[size_t(i)].find(findText) != std::string::npos) return i;
  }
  return -1;
}
