// The status of a card book in a month (a CBBook row): who read, entered,
// audited and computed it, and on which day.
#pragma once
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"

class CCBBookRec {
 public:
  CCBBookRec() = default;
  virtual ~CCBBookRec() = default;
  bool IsEqual(const CCBBookRec& o) const;
  void Clear() { *this = CCBBookRec(); }

  // The row of the two-digit month and the book into out; false (out
  // unchanged) when there is none.
  static bool Load(const std::string& month, const std::string& book, CCBBookRec& out,
                   vy::sql::Connection* db = nullptr);
  // Replaces the row of MT and BKO, in one transaction (or the caller's).
  bool Save(vy::sql::Connection* db = nullptr) const;
  // mode 0 every card book under the prefix, 1 entered, 2 audited, 3
  // computed books; the count.
  static int LoadBookStates(const std::string& prefix, const std::string& month, int mode,
                            std::vector<CCBBookRec>& out);
  // The reading days of the book: 0-11 of db1, 12-23 of db2 (either null).
  static void LoadReadingDays(const std::string& book, std::vector<std::string>& days, vy::sql::Connection* db1,
                              vy::sql::Connection* db2);

  std::string MT, BKO, CB, CDT, LR, LDT, SH, SDT, JF, JDT;
};
