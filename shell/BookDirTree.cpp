/*
 * Supplies the account-set tree with its data and rules: which sets and years exist, how their
 * items read, which item to select again and which commands apply. ListAccountSets turns database
 * names into keys of four-digit number and four-digit year. ParseSelectedPath takes apart the
 * texts that AccountSetItemText and YearItemText build, so their formats must change together.
 */
#include "shell/BookDirTree.h"

#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "res/CommandIds.h"
#include "shell/SignIn.h"

void ListAccountSets(vy::sql::Connection* db, const std::string& prefix, std::vector<std::string>& numbers,
                     std::vector<std::string>& names, std::vector<std::string>& keys) {
  numbers.clear();
  names.clear();
  keys.clear();
  {
    CVyDbRd rd(0, 0, 1, db);
    // The order by name puts the years of one number side by side with the newest last, which the
    // backward walk below relies on.
    if (!rd.OpenSql(vy::Format("Select name From sysdatabases Where name Like '%s________' Order By name",
                               SqlQuote(prefix).c_str())))
      return;
    for (; !rd.IsEOF(); rd.MoveNext()) {
      const std::string& n = rd.m_sValues[0];
      // Only names that can stand in a statement as they are.
      if (n.size() == prefix.size() + 8 && IsPlainDbName(n)) keys.push_back(n.substr(prefix.size()));
    }
  }
  // The name comes from the newest year that has one. When 00012023 yields none, its key is
  // erased, 00012022 becomes the newest of its number and is asked next. Going backward keeps the
  // indexes still to be visited valid after an erase.
  for (size_t i = keys.size(); i-- > 0;) {
    const bool newest = i + 1 == keys.size() || keys[i + 1].compare(0, 4, keys[i], 0, 4) != 0;
    if (!newest) continue;
    const std::string unit = vy::TrimRight(
        GetSqlString(db, vy::Format("Select Na From %s%s.dbo.SysTab", prefix.c_str(), keys[i].c_str())));
    if (!unit.empty()) {
      numbers.insert(numbers.begin(), keys[i].substr(0, 4));
      names.insert(names.begin(), unit);
    } else {
      keys.erase(keys.begin() + static_cast<long>(i));
    }
  }
  // Keys of account sets that got no name are gone with them: only keys
  // whose number is listed remain.
  std::vector<std::string> kept;
  for (const std::string& k : keys)
    for (const std::string& n : numbers)
      if (k.compare(0, 4, n) == 0) {
        kept.push_back(k);
        break;
      }
  keys.swap(kept);
}

std::string AccountSetItemText(const std::string& number, const std::string& name) {
  return "(" + number + ")" + name;
}
std::string YearItemText(const std::string& year) { return year + " 年"; }

// Returns -1 for no selection or an unreadable set text, 0 for the root, 1 for a set and 2 for a
// year. A root, "(0012)Name" and "2024 年" give the parts 0012 and 2024.
int ParseSelectedPath(const std::vector<std::string>& texts, std::vector<std::string>& parts) {
  parts.clear();
  if (texts.empty()) return -1;
  if (texts.size() == 1) return 0;
  const std::string& set = texts[1];
  const size_t close = set.find(')', 1);
  if (set.size() < 2 || close == std::string::npos || close < 2) return -1;
  parts.push_back(set.substr(1, close - 1));
  if (texts.size() >= 3) parts.push_back(texts[2].substr(0, 4));
  return static_cast<int>(parts.size());
}

VyTreeChoice ChooseReselection(const std::vector<std::string>& setTexts,
                               const std::vector<std::vector<std::string>>& yearTexts,
                               const std::vector<std::string>& remembered) {
  VyTreeChoice c;
  if (setTexts.empty()) return c;
  if (remembered.empty()) {
    c.set = 0;
    return c;
  }
  const std::string& number = remembered[0];
  for (size_t i = 0; i < setTexts.size(); ++i) {
    // The number is read from fixed positions, so it must have four characters.
    const std::string itemNumber = setTexts[i].size() > 1 ? setTexts[i].substr(1, 4) : std::string();
    if (itemNumber == number) {
      c.set = static_cast<int>(i);
      const std::vector<std::string>& years = i < yearTexts.size() ? yearTexts[i] : std::vector<std::string>();
      if (remembered.size() > 1 && !years.empty()) {
        // Years must ascend: the first one not before the remembered year wins, otherwise the
        // last. With 2021 and 2023, a remembered 2022 selects 2023, and so does 2025.
        c.year = static_cast<int>(years.size()) - 1;
        for (size_t y = 0; y < years.size(); ++y)
          if (years[y].substr(0, 4) >= remembered[1]) {
            c.year = static_cast<int>(y);
            break;
          }
      }
      return c;
    }
    // The remembered set is gone: the next higher number takes its place, or the last set. This
    // needs ascending sets, because the search stops at the first higher number.
    if (i + 1 == setTexts.size() || itemNumber > number) {
      c.set = static_cast<int>(i);
      return c;
    }
  }
  return c;
}

bool BookTreeAllows(int command, int selectedPathKind, bool sessionOpen, bool parentIsDialog) {
  if (!parentIsDialog) return false;
  // Opening and deleting need a year item, for which ParseSelectedPath returns 2.
  if (command == ID_ITEM_OPEN || command == ID_ITEM_DELETE) return selectedPathKind == 2;
  if (command == ID_ITEM_MODIFY) return !sessionOpen;
  return true;
}
