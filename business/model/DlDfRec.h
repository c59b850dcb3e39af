// The energy and charge record of one customer and month (a DLDF row) and
// its shares per tariff class (DLDFPer rows): reading and writing them, the
// metered energy from the readings, the rows of a meter-reading sheet with
// their start readings (also from the previous year file and from the
// initial readings of BJDL), the search of the energy-and-charge window and
// the reading history of two years.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/VyDbRd.h"

class CUserInfoRec;
class CDnbRec;
class CBh1Rec;
class CBh2Rec;
class CDnbDlRec;
class CElPriceRec;
struct CDlChargeTables;
class CVyCardItem;
struct SettlementTotals;
class CYSBookRec;

// What the computation of one customer-month did.
enum class DlComputeResult {
  Saved,    // the row (or the parts) written
  Skipped,  // declined, refused (shown), or nothing to keep
  Failed,   // a statement was refused: nothing of it stays
};

class CDlDfPerRec {
 public:
  CDlDfPerRec() = default;
  virtual ~CDlDfPerRec() = default;
  void Clear() { *this = CDlDfPerRec(); }

  std::string DJCL;
  std::string ClassName;
  int DL = 0, DJDL = 0;
  double Price = 0;
  int BhDL = 0;
  double JBDF = 0, DF = 0, LLDF = 0, DJDF = 0, DYDL = 0, QTDF = 0, BhDF = 0, ZN = 0, SZN = 0, YE = 0, BC1 = 0,
         BC2 = 0;
};

// What a save of readings did.
enum class DlSaveResult {
  Saved,
  Settled,  // no row changed: the record is settled (or not there)
  Failed,   // the statement was refused (shown)
};

// d as printf("%.<decimals>lf") writes it, appended to out (without printf).
void DlAppendFixed(std::string& out, double d, int decimals);
// Whether that text reads back as d itself.
bool DlFixedReadsBack(double d, int decimals);

class CDlDfRec {
 public:
  CDlDfRec() = default;
  virtual ~CDlDfRec() = default;
  void Clear() { *this = CDlDfRec(); }
  bool IsEqual(const CDlDfRec& o) const;

  static void GetColumnNames(std::vector<std::string>& ints, std::vector<std::string>& reals,
                             std::vector<std::string>& texts);
  // "Select <columns> From DLDF " with the counts set on rd (on db, the
  // session's when null).
  static std::string GetSelectSql(CVyDbRd& rd, vy::sql::Connection* db = nullptr);
  // Number columns that are NULL (a row another tool wrote) read as 0;
  // which readings were NULL is kept in NullReadings.
  void ReadRow(const CVyDbRd& rd);
  // The column of the first reading read as NULL on a meter the customer
  // has (BNUM), empty when none: billing it as 0 would be wrong.
  std::string GetMissingReading(const CUserInfoRec& user) const;
  std::string GetInsertSql() const;
  // The row's values as literals in the order of GetColumnNames.
  std::vector<std::string> GetValueTexts() const;
  // Whether each number's literal there reads back as the number.
  bool ValueTextsReadBack() const;
  // The update of the columns whose value differs from stored's (the
  // indexed ones kept as stored), as GetUpdateSql writes them; T1 alone
  // when none differs. Equal values give equal literals; where the literals
  // of two values agree, either rewrites the column alike.
  std::string GetChangedUpdateSql(const CDlDfRec& stored, const std::string& where) const;
  // The same statement as a form and its values, up to " Where " (the
  // caller adds the condition's form and values): ValuesWriteText of it
  // with the condition is GetChangedUpdateSql's text.
  void GetChangedUpdate(const CDlDfRec& stored, vy::sql::ValuesWrite* w) const;
  // Rewrites the stored row(s) matching where with this record's values,
  // all columns but the indexed ones.
  std::string GetUpdateSql(const std::string& where) const;
  // The row of HO and MT.
  bool Load(vy::sql::Connection* db = nullptr);
  // Readings, adjustment energies and the other fee; a settled row keeps
  // its own.
  DlSaveResult SaveReadings() const;

  // The parts of the record (list of N cleared parts) with their stored
  // values, prices and class names; a composite class is expanded first.
  void LoadParts(CUserInfoRec& user, std::vector<CDlDfPerRec>& parts) const;
  // MeterEnergy and BJDL0/1 from the readings. False when the customer's
  // multiplier is no whole number (or has a zero secondary): BJDL then
  // holds the energy by the exact ratio, which must not be billed unseen.
  bool ComputeMeteredEnergy(const CUserInfoRec& user, const std::vector<CDnbRec>& models);

  // Month and day of the customer's latest earlier reading (from the year
  // file before for January); false when the record is not there.
  bool GetLastReadingDate(std::string& date) const;
  bool LoadStartReadings();
  bool LoadLatestEndReadings(vy::sql::Connection* db1, vy::sql::Connection* db2);
  // The same for many records of one month at once.
  static void LoadLatestEndReadingsOf(const std::vector<CDlDfRec*>& recs, const std::string& month,
                                      vy::sql::Connection* db1, vy::sql::Connection* db2);
  bool LoadInitialReadings(vy::sql::Connection* db);
  bool DeleteInitialReadings() const;
  // Replaces the customer's initial readings of the month, in one step.
  bool SaveInitialReadings() const;

  static int LoadBookSheet(const std::string& month, const std::string& book, bool reactive,
                           std::vector<CUserInfoRec>& users, std::vector<CDlDfRec>& records, std::vector<int>& hasRow,
                           vy::sql::Connection* db = nullptr);
  static int FindRecords(int kind, const std::string& value, const std::string& month,
                         std::vector<std::string>& found, std::vector<int>& simple);
  int LoadInitialReadingRows(std::vector<CDlDfRec>& out, vy::sql::Connection* db);
  int LoadYearRecords(const std::string& ho, std::vector<CDlDfRec>& out, vy::sql::Connection* db1,
                      vy::sql::Connection* db2);

  // Queries of the statistics reports (defined with the collection).
  // The charge records of a two-digit month found by a search kind (0 to
  // 11) and value, each paired with its own customer's version valid in
  // the month (or a blank version with its number) at the same position;
  // only the check meters (CCI 4 and 5) or only the others. An empty month
  // gives every record of one customer (kind 0) with the version of each
  // record's month. The number of records kept.
  int BuildSearchCondition(int kind, const std::string& value, const std::string& month, bool checkMeters,
                           std::vector<CUserInfoRec>& users, std::vector<CDlDfRec>& records);
  // The customers of the card books with unsettled charges of the month
  // (upToMonth: of every month up to it), within the amount band unless
  // noBand: per customer its version, the records counted and their sum.
  static int BuildArrearsQuery(bool upToMonth, const std::string& month, const std::vector<std::string>& books,
                               bool noBand, const std::string band[2], std::vector<CUserInfoRec>& users,
                               std::vector<int>& counts, std::vector<double>& amounts, vy::sql::Connection* db);
  // Per day of the period: counts of records paid in cash, with a late
  // fee, paid from prepayment and of prepayment entries; sums of cash,
  // late fee, prepayment used, net prepayment received and of the first
  // three. mode 0-3 limits to that settlement mode (bank with mode 2).
  static int LoadDailyCollections(const std::string& first, const std::string& last, const std::string& collector,
                                  const std::string& reviewer, int mode, const std::string& bank,
                                  std::vector<std::string>& days, std::vector<std::array<int, 4>>& counts,
                                  std::vector<std::array<double, 5>>& amounts);
  // The check meters with a record in the month: texts HO, HA, ADR, WO;
  // values own energy, customers, customers read, their energy, loss; the
  // loss rate in percent.
  static int LoadLineLossRows(const std::string& month, std::vector<std::string> texts[4],
                              std::vector<int> values[5], std::vector<double>& rates);

  // Spreads the record's collection amounts, balance and loss over its
  // parts (a file of the layout before the parts had them); false when a
  // statement was refused. Runs on db in the caller's transaction.
  bool UpgradeParts(vy::sql::Connection* db);
  // Year-end carry-forward into target: per card book the customer
  // versions still needed, their unsettled charges with parts and the
  // later start readings; every copy skips rows the target holds already.
  // status (may be empty) hears the card book being copied.
  static void CarryForwardCustomers(vy::sql::Connection* source, vy::sql::Connection* target,
                                    const std::function<void(const std::string&)>& status);
  // The prepayment balance per settlement number into target's UserRest,
  // only for numbers that have no row there yet; false when a select fails
  // (nothing written then).
  static bool CarryForwardBalances(vy::sql::Connection* source, vy::sql::Connection* target);

  // --- Charge computation (business/billing) ---------------------------
  static void LoadChargeTables(const std::string& month, CDlChargeTables& tables);
  // Computes the record for the customer and saves it, in one transaction
  // (the caller's when one is open). keepRow: only the parts are replaced.
  // The computation changes user (numbers zeroed, the split's version).
  // version (when given) is the one computed, left as it is; user is then
  // only room to work in: its content on entry does not matter, and on
  // return it holds nothing of use (the split may read its version in place).
  DlComputeResult ComputeCustomerMonth(CUserInfoRec& user, CDlChargeTables& tables, bool ask, bool keepRow,
                                       const CUserInfoRec* version = nullptr);
  // tables (may be null) keeps the sub-meter candidates of a book.
  void DeductSubMeters(const CUserInfoRec& user, CDlChargeTables* tables = nullptr);
  // While a book runs: the deduction of the listed sub-meters (number,
  // sign) from the rows kept for the book; false when they cannot serve.
  bool SumKeptSubMeterRows(CDlChargeTables& tables, const std::string& prefix,
                           const std::vector<std::pair<std::string, int>>& listed);
  void ApplyPowerCut(const CUserInfoRec& user);
  // Unless keepRow, writes the record's row (writeRow) or removes it;
  // then removes the stored parts. False when the row is missing or
  // settled (shown) or a statement was refused (*failed set).
  bool PrepareSave(bool keepRow, bool writeRow, bool* failed = nullptr, CDlChargeTables* tables = nullptr);
  // While a book runs: the year file holds none of the customer-month's parts
  // (those pending aside).
  bool NoStoredParts(const CDlChargeTables& tables) const;
  // False when a statement was refused.
  // tables (may be null) holds the parts' prepared insert of a run.
  bool Save(const CUserInfoRec& user, std::vector<CDlDfPerRec>& parts, bool insertRow, bool* consistent = nullptr,
            CDlChargeTables* tables = nullptr);
  std::string GetPartInsertSql(const CDlDfPerRec& p) const;
  bool InsertPart(const CDlDfPerRec& p, CDlChargeTables& tables) const;
  // True when the stored parts agree with the row; otherwise the
  // computation is withdrawn (shown). *failed: a statement was refused.
  bool CheckSavedParts(CUserInfoRec& user, bool* failed = nullptr);
  double GetChargeTotal() const;
  void ComputeTransformerLoss(const CUserInfoRec& user, const std::vector<CBh1Rec>& byRating,
                              const std::vector<CBh1Rec>& byCapacity, const std::vector<CBh2Rec>& byEnergy);
  void ComputeLossByTable(const CUserInfoRec& user, const std::vector<CBh1Rec>& byRating,
                          const std::vector<CBh1Rec>& byCapacity, const std::vector<CBh2Rec>& byEnergy, int a, int b);
  int GetNoLoadLoss(const CUserInfoRec& user, const std::vector<CBh1Rec>& noLoad, int energy) const;
  void ApplyMeterLoss(const CUserInfoRec& user, const std::vector<CDnbDlRec>& losses);
  int ComputeBilledEnergy(int kind);
  // valid: the version valid in the month when the caller has read it.
  void SplitByTariffClass(CUserInfoRec& user, const std::vector<CElPriceRec>& prices,
                          std::vector<CDlDfPerRec>& parts, const CUserInfoRec* valid = nullptr);
  // The same split on valid as it stands, where nothing in it changes (no
  // number read as NULL, the part arrays of the part count, no composite
  // class); false, nothing done, otherwise.
  bool SplitByTariffClassInPlace(const CUserInfoRec& valid, const std::vector<CElPriceRec>& prices,
                                 std::vector<CDlDfPerRec>& parts);
  int GetLevyEnergyBase() const;
  // The parts of a prepared version; energies: the expanded ones, or null.
  void SplitParts(const CUserInfoRec& user, const std::vector<CElPriceRec>& prices, const std::vector<int>* energies,
                  std::vector<CDlDfPerRec>& parts);
  void ComputeBasicCharge(const CUserInfoRec& user);
  void ApplyFixedFee(const CUserInfoRec& user);
  // tables (may be null) keeps the adjustment rows of a run.
  void ComputePowerFactorCharge(const CUserInfoRec& user, CDlChargeTables* tables = nullptr);
  double ComputePowerFactor(const CUserInfoRec& user, double& base) const;
  double GetPowerFactorChargeBase() const;
  double GetPowerFactorEnergy(int kind) const;
  void ComputeLateFee(double inYear, double crossYear);
  double GetLateFee() const;
  // The books of the month in list order; onBusy shows (true) and hides
  // the busy window.
  static void ComputeBooks(const std::string& month, const std::vector<std::string>& books,
                           const std::function<void(bool show)>& onBusy = {});
  // False when the book was refused or rolled back.
  static bool ComputeBook(const std::string& month, const std::string& book, CDlChargeTables& tables);
  static void CancelBookComputation(const std::string& month, const std::vector<std::string>& books);
  // --- end of charge computation ------------------------------------------

  // --- Bills, invoices and late-fee receipts (business/billing) ----------
  // Builders replace the whole card list; fillers write every value item of
  // their layout from this record, the customer, its parts (LoadParts) and
  // the previous reading date (yyyymmdd, may be empty).
  static int GetBillLayoutCount();
  // Layouts 0 and 3 full bills, 2 single class, 4 itemized invoice; any
  // other number leaves the list as it is.
  static void LayOutBill(int layout, std::vector<CVyCardItem>& items);
  void FillBillValues(int layout, const CUserInfoRec& user, const std::vector<CDlDfPerRec>& parts,
                      const std::string& lastDate, std::vector<CVyCardItem>& items, int page = 0) const;
  // The seven section sizes of the full bills; their sum.
  static int GetFullBillSectionSizes(std::vector<int>& sizes);
  static void LayOutFullBill(std::vector<CVyCardItem>& items);
  static void LayOutFullBillWithLateFee(std::vector<CVyCardItem>& items);
  void FillFullBillValues(int layout, const CUserInfoRec& user, const std::vector<CDlDfPerRec>& parts,
                          const std::string& lastDate, std::vector<CVyCardItem>& items) const;
  static void LayOutSingleClassBill(std::vector<CVyCardItem>& items);
  void FillSingleClassBillValues(const CUserInfoRec& user, const std::vector<CDlDfPerRec>& parts,
                                 const std::string& lastDate, std::vector<CVyCardItem>& items) const;
  static void LayOutItemizedInvoice(std::vector<CVyCardItem>& items);
  // Above five price parts the parts with a class run on over further
  // invoices, five to each; page picks one, the last holds the totals.
  static int GetItemizedInvoicePageCount(const std::vector<CDlDfPerRec>& parts);
  void FillItemizedInvoiceValues(const CUserInfoRec& user, const std::vector<CDlDfPerRec>& parts,
                                 const std::string& lastDate, std::vector<CVyCardItem>& items, int page = 0) const;
  static void LayOutLateFeeReceipt(std::vector<CVyCardItem>& items);
  void FillLateFeeReceiptValues(const CUserInfoRec& user, std::vector<CVyCardItem>& items) const;
  // The start and end reading texts of each kind and meter, at
  // [kind * 6 + meter * 2 + end], to the dial of the meter's model.
  void FormatReadingTexts(const CUserInfoRec& user, std::string texts[12]) const;
  // --- end of bills --------------------------------------------------------
  // --- Settlement and its cancellation (business/collection) --------------
  // The unsettled records of a settlement number (HO, MT order) with the
  // customer version of each; 0 when refused (shown) or nothing to settle.
  static int SettleAccount(const std::string& jo, std::vector<CUserInfoRec>& users, std::vector<CDlDfRec>& records);
  static void PrepareSettlement(const std::string& date, std::vector<CDlDfRec>& records, SettlementTotals& totals,
                                double inYear, double crossYear);
  static double GetPrecisionRemainder(double amount);
  static void ComputeSettlementAmounts(SettlementTotals& totals);
  static void AllocatePayments(std::vector<CDlDfRec>& records, const SettlementTotals& totals, const std::string& opno,
                               std::string& invoice);
  static void BuildPrepaymentUses(const std::vector<CDlDfRec>& records, std::vector<CYSBookRec>& entries);
  static void DistributeLateFee(std::vector<CDlDfRec>& records, const SettlementTotals& totals, std::string& receipt);
  static bool VerifySettlement(const std::string& jo, const std::vector<CDlDfRec>& records,
                               const SettlementTotals& totals);
  // The records and their uses in one transaction, checked again inside
  // it; true when committed. A refusal leaves records and entries as given.
  static bool WriteSettlement(const std::vector<CDlDfRec>& records, const std::vector<CYSBookRec>& entries);
  // The record's collection amounts spread over its parts (in the
  // caller's transaction when one is open); false when refused.
  bool SaveSettlementParts(vy::sql::Connection* db = nullptr) const;
  // What the settlement number owes (positive) or has in credit.
  static double GetCarriedBalance(const std::string& jo, vy::sql::Connection* db = nullptr);
  void CancelSettlement();
  // True when the record's settlement was cleared.
  bool ClearSettlement();
  static void CancelBookSettlement(const std::vector<std::string>& books, const std::string& month);
  static void SettleBook(const std::vector<std::string>& books, const std::string& month);
  // True when the record was settled.
  bool SettleInFull(const std::string& date);
  static void ReviewCollections(const std::vector<std::string>& books, const std::string& month);
  static void CancelReviewCollections(const std::vector<std::string>& books, const std::string& month);
  // --- end of settlement ----------------------------------------------------

  std::string HO, KO, JO, WO, UO, MT;
  int CCI = 0;
  std::string T[4];
  std::string OPNO[5];
  double DL[2][3][2] = {};
  double MeterEnergy[2][3] = {};
  int TZDL[2] = {}, FeDL[2] = {}, CuDL[2] = {}, ZBDL[2] = {}, BJDL[2] = {};
  int XSDL = 0, JFDL = 0, DJDL = 0;
  double JBDF = 0, DLDF = 0, LLDF = 0, DJDF = 0, DYDL = 0, QTDF = 0;
  double LL = 0;
  std::string FPO, ZNO;
  double YE = 0, BC1 = 0, BC2 = 0, FL = 0, ZN = 0, SZN = 0;
  double BhDF = 0;
  // Bit kind * 6 + meter * 2 + end: that reading of DL was read as NULL.
  unsigned NullReadings = 0;
};

// Customer numbers as lists of quoted literals for "HO In (...)", so many
// to a statement.
std::vector<std::string> DlInLists(const std::vector<std::string>& numbers, size_t per = 400);

// The customer condition over UserInfo of the search kinds 5 to 10 (name,
// address, telephone, main meter, meter model, meter number); empty for
// other kinds. The value is quoted.
std::string DlCustomerCondition(int kind, const std::string& value);

// The schema upgrade's step for one record (installed by default).
bool UpgradeDlDfParts(vy::sql::Connection* db, const std::string& month, const std::string& ho);
