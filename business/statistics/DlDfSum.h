// 电量电费统计报表: one row per card book, trade, substation, line,
// transformer or tariff class, each column a statistics item bound to a
// period by its descriptor. What the report decides and queries, without
// windows: the default form, the query parameters, the decoding of the
// period codes, the count and sum statements, the merging of their rows by
// group code, the subtotals and the group names.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "business/statistics/StatReport.h"

// The seven query parameters.
struct DlDfSumQuery {
  std::string month = "01";  // two digits
  std::string book, trade, node, priceClass;  // code prefixes
  std::string mode;  // "" all, or "0" to "3"
  std::string bank;  // only with mode "2"
};
// The query of the parameter array: stored prefixes that are not all
// digits, a mode that is not one of the four and a bank without mode 2 are
// dropped.
DlDfSumQuery ReadDlDfSumQuery(const std::vector<std::string>& params);
void StoreDlDfSumQuery(const DlDfSumQuery& q, std::vector<std::string>& params);

// The report type (0 to 5) and the business-office variant of a kind.
int DlDfSumType(int kind);
bool DlDfSumVariant(int kind);
std::string DlDfSumTitle(int type, bool variant);
std::string DlDfSumGroupTitle(int type);
// Left(KO, ...), UO, Left(WO, ...), WO or DJCL.
std::string DlDfSumGroupExpr(int type);
// The widths of the coarse and the fine subtotal level (0: none).
void DlDfSumLevels(int type, bool variant, int& coarse, int& fine);

// A shown column as the queries see it.
struct DlDfSumColumn {
  int item = -1;     // statistics item number; -1 none
  int expr = -1;     // index in the item list
  int kind = 2;      // 0 integer, 1 money, 2 not a statistics column
  char first = 0, second = 0;
};
// The period code of a column ("M1", "MM72", "YN51"); a code that does not
// fit its item, or a column whose total mark is not 1, gives kind 2.
DlDfSumColumn DecodePeriodCode(const std::string& extra, int totalMark, const std::vector<int>& items);

// The twenty letter pairs of the sum passes, in their order.
const std::vector<std::string>& DlDfSumLetterPairs();

// Positions of the key cell and of the code column (-1 hidden).
struct DlDfSumKeys {
  int key = -1;
  int code = -1;
  int name = -1;
};

class CDlDfSumReport : public CStatReport {
 public:
  using CStatReport::CStatReport;

  std::vector<std::string> DefaultParams() const override;
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  std::vector<int> MandatoryCodes() const override { return {2}; }
  void DefineNotes(CVyFormDef& def) override;
  // The type and query of the parameters, then Begin, the counts (not for
  // tariff classes), the sums of the twenty letter pairs (one pass per first
  // letter) and Finish.
  void Requery() override;
  bool GetNoteValue(CVyFormHeadNote& note) const override;

  // The type from the document kind, the query and the texts built from it.
  void SetQuery(const DlDfSumQuery& q);
  DlDfSumQuery GetQuery() const { return ReadDlDfSumQuery(const_cast<CVyDocData&>(m_doc).QueryParams()); }

  // Empties the rows, reads the item list and decodes the shown columns.
  void Begin();
  virtual void QueryCustomerCounts(const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols);
  virtual void QuerySums(const std::string& pair, const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols);
  // The passes of the pairs with that first letter, merged as QuerySums
  // would merge them pair by pair.
  void QueryFirstLetterSums(char first, const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols);
  // Subtotals, the indented codes and the group names.
  void Finish();

  // The conditions of a letter pair's statement.
  std::string ChargeMonthCondition(char first) const;
  std::string CollectionCondition(char second) const;
  std::string SumCondition(char first, const std::string& collection) const;
  // "<group> From <table> <where> Group By <group> Order By <group>".
  std::string SumTail(const std::string& where) const;

  // Runs a grouped sum statement (the item sums in the order of ints and
  // money, then the group) and merges each row into its group.
  void ReadSums(const std::string& sql, const std::vector<int>& ints, const std::vector<int>& money,
                const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols);
  // Adds the row into the row of its group, or appends it.
  void MergeRow(const DlDfSumKeys& keys, std::vector<std::string>& row, const std::string& flag,
                const std::string& group, const std::vector<DlDfSumColumn>& cols);
  void InsertSubtotals();
  void ShowCodes();
  void FillNames();
  // Whether the totals row adds the row: every row of types 1, 2 and 5,
  // the top subtotals of types 0, 3 and 4.
  bool CountsInTotals(int row) const;

  int m_nType = 0;
  bool m_bVariant = false;
  DlDfSumQuery m_q;
  std::string m_sStatMonth, m_sYear;
  std::string m_sGroup, m_sRestrict, m_sModeCond, m_sSubDf, m_sSubPer;
  std::vector<std::string> m_itemNames, m_itemExprs;
  std::vector<int> m_itemNumbers;
  DlDfSumKeys m_keys;
  std::vector<DlDfSumColumn> m_cols;
  // Per row: 0 a group, 1 a coarse subtotal, 2 a fine one.
  std::vector<int> m_level;

 private:
  std::unordered_map<std::string, size_t> m_at;
};
