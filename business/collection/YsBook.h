// The prepayment ledger: one entry of table YSBook (a receipt, a refund, a
// use at settlement or the opening balance of the year) with its SQL, the
// balance of a settlement number and the serial of the next entry of a day.
#pragma once
#include <string>

#include "common/VyDbRd.h"

class CYSBookRec {
 public:
  CYSBookRec() = default;
  CYSBookRec(const CYSBookRec&) = default;
  CYSBookRec& operator=(const CYSBookRec&) = default;
  virtual ~CYSBookRec() = default;
  void Clear() { *this = CYSBookRec(); }

  bool IsEqual(const CYSBookRec& o) const;
  bool operator!=(const CYSBookRec& o) const { return !IsEqual(o); }

  // "Select RN,F,MY,JO,T,FPO,HO,MT,OPNO0,OPNO1 From YSBook " with the
  // counts set on rd; the caller appends Where and Order By.
  static std::string GetSelectSql(CVyDbRd& rd, vy::sql::Connection* db = nullptr);
  void ReadRow(const CVyDbRd& rd);
  std::string GetInsertSql() const;
  // The spendable prepayment of the settlement number: reviewed receipts
  // and refunds, and every use at once, so an advance never pays twice.
  static double GetBalance(const std::string& jo, vy::sql::Connection* db = nullptr);
  // The next serial of the day, at least 1 (the year's opening entries
  // hold negative ones). Read inside the inserting transaction.
  static int GetNextSerial(const std::string& t, vy::sql::Connection* db = nullptr);

  std::string JO, T, FPO, HO, MT, OPNO0, OPNO1;
  int Rn = 0;
  int F = 0;
  double MY = 0;
};
