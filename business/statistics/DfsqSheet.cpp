/*
 * Lists the charge records settled in a period and writes or removes review stamps on them. The
 * parameter array drives everything: Condition and OrderBy build the statement from it, and
 * Requery joins each record in memory with the customer version valid in its charge month, which
 * supplies the name and the payment mode test. The sort methods only switch parameters, so the
 * caller has to requery after them. For reviewing, RowKeys turns chosen rows into customer and
 * month pairs, which ReviewSheetRecords then updates one by one.
 */
#include "business/statistics/DfsqSheet.h"

#include <algorithm>
#include <unordered_map>

#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

using namespace dfsq_sheet;
using vy::Format;

namespace {
// Tells the shared period code which parameter entry holds which value. The order is that of
// PeriodEntries, not of the array: kMode (7) stands before kBank (6).
const CStatReport::PeriodEntries kEntries{kFirst, kLast, kCollectorParam, kReviewerParam, kMode, kBank};
}  // namespace

std::vector<std::string> CDfsqSheetReport::DefaultParams() const {
  const std::string today = StatDefaultDate(DlSessionYear());
  // The positions must match the entry constants: both period ends are today, the collector is the
  // current operator, the reviewer and bank are empty, and sorting by invoice is on.
  return {today, DlOperatorNo(), "", "1", "0", today, "", "0"};
}

void CDfsqSheetReport::DefineForm(CVyFormDef& def) {
  def.m_sTitle = "电费收取明细表";
  def.nOpen = 0;
  // DefineTopWords builds its grouped headings only when there are more than two heading rows.
  def.nTopNum = 3;
}

void CDfsqSheetReport::DefineColumns(CVyFormDef& def) {
  StatSetColumns(def, {{2, 606, 0, 0, "结算号/MDBSTRING/LEFT"},
                       {3, 606, 0, 0, "户号/MDBSTRING/MID"},
                       {104, 1414, 0, 0, "户名/MDBSTRING/LEFT"},
                       {5, 404, 0, 0, "电\\费\\月/MDBSTRING/MID"},
                       {110, 606, 0, 0, "电费发票号/MDBSTRING/LEFT"},
                       {111, 1010, 2, 2, "应收电费/NUMBER/RIGHT"},
                       {12, 1010, 2, 2, "现收电费/NUMBER/RIGHT"},
                       {13, 1010, 0, 0, "扣预收款/MDBSTRING/RIGHT"},
                       {120, 606, 0, 0, "违约金收据号/MDBSTRING/LEFT"},
                       {121, 1010, 2, 2, "应收违约金/NUMBER/RIGHT"},
                       {22, 1010, 2, 2, "实收违约金/NUMBER/RIGHT"},
                       {130, 404, 0, 0, "操\\作/MDBSTRING/MID"},
                       {131, 404, 0, 0, "复\\核/MDBSTRING/MID"}});
}

std::vector<int> CDfsqSheetReport::MandatoryCodes() const { return {kJo, kHo, kMt, kCash, kPrepay, kLate}; }

void CDfsqSheetReport::DefineNotes(CVyFormDef& def) { StatSetNotes(def, StatCollectionNotes()); }

bool CDfsqSheetReport::DefineTopWords(CVyFormDef& def) {
  const int r = def.nTopNum;
  if (r <= 2) return false;
  // The two inner boundaries split the heading height into thirds: group title down to t1, middle
  // level down to t2, lowest level down to r.
  const int t1 = StatThird(def, 1), t2 = StatThird(def, 2);
  bool run = false, paid = false;
  // Positions come back in the order of the codes asked for, so at[2] is cash and at[3]
  // prepayment; a negative one means the column is not shown.
  const std::vector<int> at = StatShownPositions(m_doc, def, {kInvoice, kDue, kCash, kPrepay}, &run);
  StatShownPositions(m_doc, def, {kCash, kPrepay}, &paid);
  // The three-level heading needs both payment columns as well as the two run flags; otherwise
  // each column gets its own heading in the else branch.
  if (run && paid && at[2] >= 0 && at[3] >= 0) {
    int lo = 0, hi = 0;
    StatSpan(at, &lo, &hi);
    // Positions count from 0 and block coordinates from 1: columns at 4 to 7 give a block from 5
    // to 8.
    StatAddBlock(def, lo + 1, 1, hi + 1, t1, "电    费");
    if (at[0] >= 0) StatAddBlock(def, at[0] + 1, t1 + 1, at[0] + 1, r, "发票号");
    if (at[1] >= 0) StatAddBlock(def, at[1] + 1, t1 + 1, at[1] + 1, r, "应收");
    // Either payment column may stand on the left, so the shared block runs from the smaller to
    // the larger position.
    StatAddBlock(def, std::min(at[2], at[3]) + 1, t1 + 1, std::max(at[2], at[3]) + 1, t2, "实  收");
    StatAddBlock(def, at[2] + 1, t2 + 1, at[2] + 1, r, "现金");
    StatAddBlock(def, at[3] + 1, t2 + 1, at[3] + 1, r, "预收款");
  } else {
    m_doc.AddColumnTopWords(def, {kInvoice, kDue, kCash, kPrepay});
  }
  // run is overwritten here and from now on speaks for the late fee columns only.
  const std::vector<int> late = StatShownPositions(m_doc, def, {kReceipt, kLateDue, kLate}, &run);
  if (run) {
    int lo = 0, hi = 0;
    StatSpan(late, &lo, &hi);
    StatAddBlock(def, lo + 1, 1, hi + 1, t1, "违  约  金");
    // The words stand in the order of the codes passed above, since both are indexed by i.
    static const char* const kWords[3] = {"收据号", "应收", "实收"};
    for (int i = 0; i < 3; ++i)
      if (late[size_t(i)] >= 0) StatAddBlock(def, late[size_t(i)] + 1, t1 + 1, late[size_t(i)] + 1, r, kWords[i]);
  } else {
    m_doc.AddColumnTopWords(def, {kReceipt, kLateDue, kLate});
  }
  // The columns outside both groups get their plain headings whichever branches ran.
  m_doc.AddColumnTopWords(def, {kJo, kHo, kName, kMt, kCollector, kReviewer});
  return true;
}

StatPeriodQuery CDfsqSheetReport::GetQuery() const { return GetPeriodQuery(kEntries); }

void CDfsqSheetReport::SetQuery(const StatPeriodQuery& q, int year) { SetPeriodQuery(kEntries, q, year); }

std::string CDfsqSheetReport::Condition() const {
  const std::string first = SqlQuote(Param(kFirst)), last = SqlQuote(Param(kLast));
  // Both ends of the period are included. LoadVersions nests this text in a subselect on DLDF, so
  // it has to stay a complete Where clause without an ordering.
  std::string c = Param(kFirst) == Param(kLast) ? Format("Where T2='%s'", first.c_str())
                                                 : Format("Where T2>='%s' And T2<='%s'", first.c_str(), last.c_str());
  if (!Param(kCollectorParam).empty()) c += Format(" And OPNO2='%s'", SqlQuote(Param(kCollectorParam)).c_str());
  if (!Param(kReviewerParam).empty()) c += Format(" And OPNO4='%s'", SqlQuote(Param(kReviewerParam)).c_str());
  return c;
}

// The leading space matters because the text is appended straight to the condition. Only the
// invoice flag is consulted; anything but "1" sorts by settlement and customer number.
std::string CDfsqSheetReport::OrderBy() const { return std::string(" Order By ") + (IsByInvoice() ? "FPO" : "JO,HO"); }

namespace {

// What the sheet reads of a customer version.
struct Version {
  std::string T0, T1, HA, TSBank;
  int DFJS = 0;
};

// The versions of the customers the condition lists, read in one query,
// by customer number.
std::unordered_map<std::string, std::vector<Version>> LoadVersions(CVyDatabase* db, const std::string& cond,
                                                                const std::string& only) {
  std::unordered_map<std::string, std::vector<Version>> by;
  // Integers and strings arrive in separate arrays: DFJS, though selected first, is m_nValues[0],
  // and HO is m_sValues[0].
  CVyDbRd rd(1, 0, 5, db);
  // The extra filter narrows the outer select only. A failed query returns an empty map, which
  // leaves a filtered sheet without rows and an unfiltered one without names.
  if (!rd.OpenSql("Select DFJS,HO,T0,T1,HA,TSBank From UserInfo Where BState<>'0'" + only +
                  " And HO In (Select HO From DLDF " + cond + ") Order By HO,T0"))
    return by;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext())
    by[rd.m_sValues[0]].push_back({rd.m_sValues[1], rd.m_sValues[2], rd.m_sValues[3], rd.m_sValues[4], rd.m_nValues[0]});
  return by;
}

// Finds the first version whose span contains the month, both ends included and an empty T1
// meaning open. With spans 202301 to 202306 and 202307 to open, month 202308 finds the second. The
// result points into the map, so the map must outlive it and stay unchanged.
const Version* ValidIn(const std::unordered_map<std::string, std::vector<Version>>& by, const std::string& ho,
                       const std::string& mt) {
  auto it = by.find(ho);
  if (it == by.end()) return nullptr;
  for (const Version& u : it->second)
    if (u.T0 <= mt && (u.T1.empty() || u.T1 >= mt)) return &u;
  return nullptr;
}

}  // namespace

void CDfsqSheetReport::Requery() {
  ClearRows();
  CVyDatabase* db = DlSessionDb();
  if (!db) return;
  // The order here must match texts further down, since one index runs through codes, positions
  // and values; at[2] is therefore the name column.
  static const int kCodes[13] = {kJo,  kHo,      kName,     kMt,  kInvoice,  kDue,     kCash,
                                 kPrepay, kReceipt, kLateDue, kLate, kCollector, kReviewer};
  int at[13];
  for (int i = 0; i < 13; ++i) at[i] = m_doc.FindColumn(kCodes[i]);
  const std::string cond = Condition();
  const int mode = IntParam(kMode);
  const std::string& bank = Param(kBank);
  // The payment mode filters whether or not the name is shown.
  const bool filter = mode >= 0 && mode <= 3;
  std::unordered_map<std::string, std::vector<Version>> versions;
  // The extra query is skipped when neither the filter nor a visible name needs it.
  if (filter || at[2] >= 0) {
    // A chosen mode reads only the versions that can pass it.
    std::string only;
    if (filter) only = Format(" And DFJS='%d'", mode);
    if (mode == 2 && !bank.empty()) only += Format(" And TSBank='%s'", SqlQuote(bank).c_str());
    versions = LoadVersions(db, cond, only);
  }

  CDlDfRec r;
  CVyDbRd rd(0, 0, 0, db);
  if (!rd.OpenSql(CDlDfRec::GetSelectSql(rd, db) + cond + OrderBy())) return;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    r.ReadRow(rd);
    const Version* u = (filter || at[2] >= 0) ? ValidIn(versions, r.HO, r.MT) : nullptr;
    if (filter) {
      // With a filter, a customer without a matching version for the month is left out; without
      // one the record stays and its name is blank.
      if (!u) continue;
      // Mode 2 alone also looks at the bank, and an empty bank lets every mode 2 customer pass.
      if (mode != 2 ? u->DFJS != mode : (u->DFJS != 2 || (!bank.empty() && u->TSBank != bank))) continue;
    }
    std::string mark;
    std::vector<std::string> row = NewRow(mark);
    const std::string texts[13] = {r.JO,          r.HO,           u ? u->HA : std::string(),
                                   r.MT,          r.FPO,          StatAmount(r.GetChargeTotal()),
                                   StatAmount(r.BC1), StatAmount(r.BC2), r.ZNO,
                                   StatAmount(r.GetLateFee()),   StatAmount(r.ZN), r.OPNO[2],
                                   r.OPNO[4]};
    for (int i = 0; i < 13; ++i) SetCell(row, at[i], texts[i]);
    AppendRow(std::move(row), std::move(mark));
  }
}

bool CDfsqSheetReport::GetNoteValue(CVyFormHeadNote& note) const { return GetPeriodNote(kEntries, note); }

bool CDfsqSheetReport::SortByInvoice() {
  if (Param(kByInvoice) == "1") return false;
  // The two flags are changed together so that exactly one order is chosen.
  Param(kByInvoice) = "1";
  Param(kBySettlement) = "0";
  return true;
}

bool CDfsqSheetReport::SortBySettlement() {
  if (Param(kBySettlement) == "1") return false;
  Param(kByInvoice) = "0";
  Param(kBySettlement) = "1";
  return true;
}

std::vector<std::pair<std::string, std::string>> CDfsqSheetReport::RowKeys(const std::vector<int>& rows) const {
  std::vector<std::pair<std::string, std::string>> keys;
  const int ho = m_doc.FindColumn(kHo), mt = m_doc.FindColumn(kMt);
  // Both columns are needed to identify a record, so hiding either one yields no keys at all.
  if (ho < 0 || mt < 0) return keys;
  for (int i : rows) {
    if (i < 0 || i >= m_doc.GetRowCount()) continue;
    const std::vector<std::string>& row = m_doc.m_Rows[size_t(i)];
    // Testing the larger position covers both cell accesses below.
    if (size_t(std::max(ho, mt)) >= row.size()) continue;
    const std::string& h = row[size_t(ho)];
    const std::string& m = row[size_t(mt)];
    if (!h.empty() && !m.empty()) keys.emplace_back(h, m);
  }
  return keys;
}

std::string CDfsqSheetReport::RecordCountText() const {
  const int n = m_doc.GetRowCount();
  const int jo = m_doc.FindColumn(kJo);
  if (n > 1) return StatCount(n);
  // A single row may be just a blank one, so it counts only when its settlement number is shown
  // and filled.
  if (n == 1 && jo >= 0 && size_t(jo) < m_doc.m_Rows[0].size() && !m_doc.m_Rows[0][size_t(jo)].empty())
    return StatCount(n);
  return std::string();
}

int ReviewSheetRecords(const std::vector<std::pair<std::string, std::string>>& keys, const std::string& opno,
                      bool cancel) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  int done = 0;
  const std::string op = SqlQuote(opno);
  // Each record has its own statement, and a failure neither stops the loop nor undoes the stamps
  // already written.
  for (const auto& [ho, mt] : keys) {
    const std::string h = SqlQuote(ho), m = SqlQuote(mt);
    // Only a record still settled is reviewed: a settlement cancelled
    // meanwhile elsewhere stays unreviewed.
    const std::string sql =
        cancel ? Format("Update DLDF Set OPNO4='' Where HO='%s' And MT='%s' And OPNO4='%s'", h.c_str(), m.c_str(),
                        op.c_str())
               : Format("Update DLDF Set OPNO4='%s' Where HO='%s' And MT='%s' And OPNO4='' And OPNO2<>''", op.c_str(),
                        h.c_str(), m.c_str());
    // The count follows the success of the statement and does not look at how many records it
    // changed.
    if (db->ExecSQL(sql))
      ++done;
    else
      vy::ui::MessageBox(cancel ? "取消记录复核失败！" : "复核记录失败！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  }
  return done;
}
