// One version of a customer: a row of UserInfo. Every reader over UserInfo
// builds its statement from GetSelectSql and reads with ReadRow, so the
// column order and the record set's counts always agree.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/VyDbRd.h"

class CUserInfoRec {
 public:
  CUserInfoRec() = default;
  CUserInfoRec(const CUserInfoRec& o) { Copy(o); }
  CUserInfoRec& operator=(const CUserInfoRec& o) {
    if (this != &o) Copy(o);
    return *this;
  }
  virtual ~CUserInfoRec() = default;

  // The defaults of a new customer; the part arrays hold the price-part
  // count of elements.
  void Reset();
  void Copy(const CUserInfoRec& o);

  static void GetColumnNames(std::vector<std::string>& ints, std::vector<std::string>& reals,
                             std::vector<std::string>& texts);
  // "Select <columns> From UserInfo " with the counts set on rd (on db,
  // the session's database when null); the caller appends the condition.
  static std::string GetSelectSql(CVyDbRd& rd, vy::sql::Connection* db = nullptr);
  void ReadRow(const CVyDbRd& rd);

  bool LoadVersion();
  // The audited version of the customer valid in the month.
  bool LoadForMonth(const std::string& month, const std::string& ho);
  int LoadList(const std::string& where, std::vector<CUserInfoRec>& list);
  static int GetBookCustomers(bool reactive, const std::string& book, std::vector<std::string>& list);
  static int GetNumberSegments(std::vector<std::string>& list);
  static int CollectVersions(const std::vector<std::string>& numbers, const std::vector<int>& versions,
                             const std::string& ho, std::vector<int>& out);

  // The meter multiplier: the primaries' product divided by the
  // secondaries'. *exact (when given) is false for a zero secondary or a
  // ratio that does not divide evenly; the value is then 0 or truncated
  // and must not be billed.
  int GetMultiplier(bool* exact = nullptr) const;
  // The same ratio unrounded (0 for a zero secondary).
  double GetExactMultiplier() const;
  bool IsSimpleTariff() const;
  double GetNoLoadLossFactor() const;
  int GetPowerFactorGroup(std::vector<std::string>& list) const;

  int BCl = 0;
  std::string HO, KO, JO, HA, ADR, MMAN, TELNO, WO, UO;
  int DNFS = 0, CCI = 0;
  std::string MBO;
  int HGBZ = 0;
  int DLY[2][2] = {{0, 5}, {0, 100}};
  int BNUM[2] = {1, 0};
  std::string BH[2][3][2];
  std::vector<std::string> DJCL;
  std::vector<int> DLPer, DJJPer;
  int LLQH = 0;
  double LLLevel = 0, DYA = 0.22, DLRon = 0;
  int ZB = 0;
  double GDF = 0;
  std::string GDFNote;
  int DFJS = 0;
  std::string TSBank, TSBankZH;
  int BState = 0;
  std::string T0, T1;
};

// The split of every customer's version in use at the first month of a new
// network sheet. It lives with the customer operations; the version list
// reaches it through this hook, set at start-up. It runs on db inside the
// caller's transaction and says whether every statement went through. While
// no hook is set, no network sheet can be started.
using SplitAllAtMonthHook = std::function<bool(vy::sql::Connection* db, const std::string& month)>;
void SetSplitAllAtMonthHook(SplitAllAtMonthHook hook);
const SplitAllAtMonthHook& GetSplitAllAtMonthHook();
