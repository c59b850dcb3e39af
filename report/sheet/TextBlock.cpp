/*
 * Measures a tab-separated text block in one pass, counting the tabs of each line and keeping the
 * highest count.
 */
#include "report/sheet/TextBlock.h"

#include <algorithm>

VyBlockSize GetTextBlockSize(std::string_view text) {
  VyBlockSize size;
  int tabs = 0, mostTabs = 0;
  bool lastLineHasTab = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++size.rows;
      mostTabs = std::max(mostTabs, tabs);
      tabs = 0;
      lastLineHasTab = false;
    } else if (text[i] == '\t') {
      lastLineHasTab = true;
      if (i + 1 < text.size()) ++tabs;
    }
  }
  // The last line may lack a line feed, so its tabs are compared here.
  mostTabs = std::max(mostTabs, tabs);
  size.cols = mostTabs + 1;
  if (size.rows == 0 && !lastLineHasTab) size.rows = size.cols = 1;
  return size;
}
