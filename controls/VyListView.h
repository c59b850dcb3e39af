// The rules of the list view base that need no window: its context menu
// (menu 300 without find next, help, calculator and printing), which
// commands apply, and find next.
#pragma once
#include <string>
#include <vector>

#include "controls/VyTreeCtrl.h"

// The list view's popup, in order (id 0: separator).
const std::vector<VyMenuEntry>& ListViewMenuEntries();

struct VyListViewState {
  int itemCount = 0;
  int selectedCount = 0;
  bool multipleSelection = true;
  bool hasPrintInfo = false;
  bool clipboardHasFormat = false;
  bool hasFindText = false;
};
// The fixed rule of a command, before the derived view's AllowCommand.
bool ListViewCommandRule(int command, const VyListViewState& s);

// Find next over the texts of the find column: the first item from
// (position + 1) mod n, wrapping, whose text contains the find text
// byte-wise; -1 when none does (or the list is empty).
int ListViewFindNext(const std::vector<std::string>& texts, const std::string& findText, int position);
