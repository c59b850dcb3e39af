// One version of a customer: a row of UserInfo. Every reader over UserInfo
// builds its statement from GetSelectSql and reads with ReadRow, so the
// column order and the record set's counts always agree.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/VyDbRd.h"

class CUserClassRec;
class CElPriceClRec;

class CUserInfoRec {
 public:
  CUserInfoRec() = default;
  CUserInfoRec(const CUserInfoRec& o) { Copy(o); }
  CUserInfoRec& operator=(const CUserInfoRec& o) {
    if (this != &o) Copy(o);
    return *this;
  }
  // A move takes the part arrays on the copy's terms; it lets a list of
  // versions grow without copying every text of every version.
  CUserInfoRec(CUserInfoRec&& o) noexcept { Move(o); }
  CUserInfoRec& operator=(CUserInfoRec&& o) noexcept {
    if (this != &o) Move(o);
    return *this;
  }
  virtual ~CUserInfoRec() = default;

  // The defaults of a new customer; the part arrays hold the price-part
  // count of elements.
  void Reset();
  void Copy(const CUserInfoRec& o);
  void Move(CUserInfoRec& o) noexcept;

  static void GetColumnNames(std::vector<std::string>& ints, std::vector<std::string>& reals,
                             std::vector<std::string>& texts);
  // "Select <columns> From UserInfo " with the counts set on rd (on db,
  // the session's database when null); the caller appends the condition.
  static std::string GetSelectSql(CVyDbRd& rd, vy::sql::Connection* db = nullptr);
  // False (nothing read) when rd was not opened with this record's counts.
  bool ReadRow(const CVyDbRd& rd);
  // Numbers read from NULL columns (the record set's placeholders) become 0,
  // for arithmetic on the version.
  void ZeroMissingNumbers();
  bool HasMissingNumbers() const;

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

  // --- The customer operations (defined in business/customers/) ---
  // Each step on one customer commits whole or not at all; inside a
  // transaction of the caller it joins that one. db: the connection to run
  // on, the session's when null.

  // Versions, log, password and numbers. Log kinds: 0 建档, 1 审核归档,
  // 6 变更, 7 销户, 8 停电, 9 停电恢复.
  std::string GetInsertSql() const;
  std::string GetUpdateSql(const std::string& oldHo, int oldBCl) const;
  // bcl -1: every unaudited version.
  static bool DeleteUnarchivedVersion(const std::string& ho, int bcl, std::string& error,
                                      vy::sql::Connection* db = nullptr);
  bool LoadLatest(const std::string& ho, vy::sql::Connection* db = nullptr);
  bool AddLog(int kind, const std::string& date, const std::string& opno, vy::sql::Connection* db = nullptr) const;
  bool UpdateLog(const std::string& oldHo, int kind, const std::string& date) const;
  bool GetLogEntry(int kind, std::string& date, std::string& opno) const;
  static int LoadLog(const std::string& ho, std::vector<int>& kinds, std::vector<int>& versions,
                     std::vector<std::string>& dates, std::vector<std::string>& opnos);
  bool GetQueryPassword(std::string& psd, std::string& date) const;
  static int GetBookCustomersByState(const std::string& prefix, std::vector<std::string>& list, int state);
  // Read inside the transaction of the insert, so two workstations never
  // take one number.
  static std::string GetNextCustomerNumber(vy::sql::Connection* db = nullptr);
  static std::string GetNextCardNumber(const std::string& book, vy::sql::Connection* db = nullptr);
  bool ValidateMetering(std::string& error);
  bool ValidateTariffSplit(std::string& error);
  // The class of the first price part whose energy share no other part
  // exceeds; empty without parts.
  void GetMainTariffClass(std::string& cls) const;
  // The rules of a consistent chain (versions in BCl order) that it
  // breaks, bit r for rule r: 1 one unaudited version, the newest; 2 its
  // months empty, archived ones started; 3 end months by state; 4 each
  // archived version starts the month after the one before ends; 5 states
  // along the chain; 6 no charge record before the first start.
  // firstCharge: the customer's first charge month, empty for none.
  static unsigned BrokenChainRules(const std::vector<CUserInfoRec>& versions, const std::string& firstCharge);

  // State operations on a list of customers; refusals are shown, each
  // customer on its own. month: 1 to 12 of the data year.
  static void Archive(const std::string& month, const std::vector<std::string>& list, vy::sql::Connection* db = nullptr);
  static void CancelArchive(const std::vector<std::string>& list, vy::sql::Connection* db = nullptr);
  static void StartChange(const std::vector<std::string>& list, vy::sql::Connection* db = nullptr);
  static void Close(const std::vector<std::string>& list, vy::sql::Connection* db = nullptr);
  static void CancelClose(const std::vector<std::string>& list, vy::sql::Connection* db = nullptr);
  static void CutPower(const std::vector<std::string>& list, vy::sql::Connection* db = nullptr);
  static void RestorePower(const std::vector<std::string>& list, vy::sql::Connection* db = nullptr);
  static void ChangeStartMonth(const std::string& month, const std::vector<std::string>& list,
                               vy::sql::Connection* db = nullptr);
  // True when the repaired chain was committed.
  static bool Repair(const std::string& ho, vy::sql::Connection* db = nullptr);
  // month: six digits. True when every customer was split (committed, or
  // written in the caller's transaction).
  static bool SplitAllAtMonth(const std::string& month, vy::sql::Connection* db = nullptr);

  // Field texts; the lists are loaded once by a caller of many rows.
  static int GetMeteringModeNames(std::vector<std::string>& list);
  std::string GetMeteringModeText() const;
  static int GetMeterLevelNames(std::vector<std::string>& list);
  std::string GetMeterLevelText() const;
  static int GetPowerFactorModeNames(std::vector<std::string>& list);
  static int GetSettlementModeNames(std::vector<std::string>& list);
  std::string GetSettlementModeText() const;
  std::string GetNetworkNodeText(const std::string& sheetMonth = std::string()) const;
  std::string GetTradeText(const std::vector<CUserClassRec>* trades = nullptr) const;
  void GetRatioTexts(std::string& current, std::string& voltage) const;
  void GetMeterNumberTexts(std::string& active, std::string& reactive) const;
  std::string GetTariffSplitText(const std::vector<CElPriceClRec>* classes = nullptr) const;
  std::string GetPowerFactorText() const;

  // Searches: kinds 0 to 13 by condition, 14 the abnormal customers;
  // state -1 for all.
  int FindCustomers(int kind, const std::string& value, int state, std::vector<std::string>& hos,
                    std::vector<int>& versions);
  static int FindCustomersForMonth(const std::string& month, int kind, const std::string& value, int state,
                                   std::vector<CUserInfoRec>& out);
  int FindAbnormalCustomers(std::vector<std::string>& hos, std::vector<int>& versions);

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
