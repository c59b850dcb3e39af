/*
 * Reads and changes the month-dated sheets of a class through the session database. Add, and a
 * Modify that changes the month, check and ask first and then repeat their checks inside the
 * transaction; Delete counts customers and charges only inside its own. A failure there rolls back
 * before its message is shown, so the transaction is not held open while the operator reads.
 * Moving or deleting a sheet takes along the rows of the table that DirSheetTable names.
 */
#include "business/model/DirSheet.h"

#include <cstdlib>
#include <ctime>

#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

using vy::Format;

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }

// "202403" gives 2024; an empty month gives 0.
int YearOf(const std::string& t) { return std::atoi(t.substr(0, 4).c_str()); }

bool Ask(const std::string& text) {
  return vy::ui::MessageBox(text, vy::ui::Buttons::YesNo, vy::ui::Icon::Information) == vy::ui::Answer::Yes;
}

int Count(const std::string& sql) { return GetSqlInt(DlSessionDb(), sql); }

}  // namespace

// The position in the array is the class number, so the order must not change. A class outside 0
// to 5 gives an empty name, which cannot be used in the statements built below.
const char* DirSheetTable(int cl) {
  static const char* const kTables[] = {"Elnet", "LLiPercent", "ElPrice", "Bh1", "Bh2", "DnbDl"};
  return cl >= 0 && cl < 6 ? kTables[cl] : "";
}

bool CDirSheetRec::Load(int cl, const std::string& t) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  CVyDbRd rd(0, 0, 2, db);
  if (!rd.OpenSql(Format("Select T,OPNO From DirSheet Where Cl='%d' And T='%s'", cl, Q(t).c_str())) || rd.IsEOF())
    return false;
  T = rd.m_sValues[0];
  OPNO = rd.m_sValues[1];
  return true;
}

// Ascending order matters to the callers: LoadLatest takes the last entry and FindForMonth the
// last match. The list is not cleared, so the returned size includes entries it already held.
int CDirSheetRec::LoadList(int cl, std::vector<CDirSheetRec>& list) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  CVyDbRd rd(0, 0, 2, db);
  if (!rd.OpenSql(Format("Select T,OPNO From DirSheet Where Cl='%d' Order By T", cl))) return 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    CDirSheetRec r;
    r.T = rd.m_sValues[0];
    r.OPNO = rd.m_sValues[1];
    list.push_back(r);
  }
  return static_cast<int>(list.size());
}

int CDirSheetRec::FillComboBox(int cl, std::vector<std::string>& items) {
  std::vector<CDirSheetRec> list;
  LoadList(cl, list);
  items.clear();
  for (const CDirSheetRec& r : list) items.push_back(r.T + " " + r.OPNO);
  return static_cast<int>(list.size());
}

bool CDirSheetRec::LoadLatest(int cl) {
  std::vector<CDirSheetRec> list;
  if (LoadList(cl, list) == 0) return false;
  *this = list.back();
  return true;
}

bool CDirSheetRec::FindForMonth(int cl, const std::string& month) {
  if (month.empty()) return LoadLatest(cl);
  std::vector<CDirSheetRec> list;
  LoadList(cl, list);
  const CDirSheetRec* found = nullptr;
  // Runs on without a break, since the last match in ascending order is the latest start. With
  // sheets 202401 and 202405, month 202404 finds 202401, while 202312 finds none and leaves the
  // record unchanged.
  for (const CDirSheetRec& r : list)
    if (r.T <= month) found = &r;
  if (!found) return false;
  *this = *found;
  return true;
}

bool CDirSheetRec::Add(int cl) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  if (YearOf(T) != DlSessionYear()) {
    ShowDlError("不能增加非本年度对象！");
    return false;
  }
  const char* const kTaken = "此对象作用期内已有该对象，不能增加此对象！";
  // A sheet of the same month counts as taken too: two sheets of one
  // month would leave it open which one is valid.
  const std::string later = Format("Select Count(*) From DirSheet Where T>='%s' And Cl='%d'", Q(T).c_str(), cl);
  // The queries are kept as text because each runs twice, before the questions and again after the
  // insert.
  const std::string users = Format("Select Count(*) From UserInfo Where T0>='%s'", Q(T).c_str());
  const std::string charges = Format("Select Count(*) From DlDf Where MT>='%s'", Q(T).c_str());
  if (Count(later) >= 1) {
    ShowDlError(kTaken);
    return false;
  }
  // Remembers what the operator has been asked about; the second look refuses only records that
  // appeared where there were none before.
  const bool hadUsers = Count(users) > 0;
  if (hadUsers && !Ask("源、目标月份间已有新增用户,还要增加吗?！")) return false;
  const bool hadCharges = Count(charges) > 0;
  if (hadCharges && !Ask("源、目标月份间已有电量电费记录,还要增加吗?！")) return false;

  CDlTrans t(db);
  if (!t.IsOpen() || !ExecSqlOn(db, Format("Insert Into DirSheet(Cl,T,OPNO) Values('%d','%s','%s')", cl,
                                           Q(T).c_str(), Q(OPNO).c_str()))) {
    t.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  // The same checks again: another workstation may have written since.
  if (Count(later) != 1) {
    t.Rollback();
    ShowDlError(kTaken);
    return false;
  }
  // Customers or charges that turned up since the first count were never put to the operator, so
  // the insert is given up.
  if ((!hadUsers && Count(users) > 0) || (!hadCharges && Count(charges) > 0) || !t.Commit()) {
    t.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

void CDirSheetRec::AddForCurrentYear(int cl) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int year = local.tm_year + 1900;
  if (DlSessionYear() != year) {
    ShowDlError("不能增加非当前年度对象！");
    return;
  }
  // January of the year, such as 202401. Add refuses it once the class has a sheet in that month
  // or later, and reports its own failures.
  T = Format("%d01", year);
  OPNO = DlOperatorNo();
  Add(cl);
}

// Unlike Add, a month outside the data year is refused without a message.
bool CDirSheetRec::Modify(int cl, const std::string& old) {
  CVyDatabase* db = DlSessionDb();
  if (!db || YearOf(T) != DlSessionYear()) return false;
  const std::string update = Format("Update DirSheet Set T='%s',OPNO='%s' Where Cl='%d' And T='%s'", Q(T).c_str(),
                                    Q(OPNO).c_str(), cl, Q(old).c_str());
  // With the month unchanged only OPNO can differ, so neither the sequence checks nor the dated
  // rows are involved.
  if (old == T) {
    CDlTrans t(db);
    if (!t.IsOpen() || !ExecSqlOn(db, update) || !t.Commit()) {
      t.Rollback();
      ShowDlWriteFailed();
      return false;
    }
    return true;
  }
  const char* const kAfter = "目标月份后已该对象，不能从中插入此对象！";
  // Another sheet of the class at or after the new month (one of the new
  // month itself included).
  const std::string others = Format("Select Count(*) From DirSheet Where Cl='%d' And T>='%s' And T<>'%s'", cl,
                                    Q(T).c_str(), Q(old).c_str());
  // The span between both months, ends included, whichever way the sheet moves: 202405 to 202403
  // gives 202403 up to 202405. Both are already quoted here and must not pass through Q again.
  const std::string lo = Q(old < T ? old : T), hi = Q(old < T ? T : old);
  const std::string charges =
      Format("Select Count(*) From DlDf Where MT>='%s' And MT<='%s'", lo.c_str(), hi.c_str());
  const std::string users =
      Format("Select Count(*) From UserInfo Where T0>='%s' And T0<='%s'", lo.c_str(), hi.c_str());
  // The moved sheet must end up last in its class. With 202401 and 202405, the latter may move to
  // 202403, as its own old row is not counted.
  if (Count(others) >= 1) {
    ShowDlError(kAfter);
    return false;
  }
  const bool hadCharges = Count(charges) > 0;
  if (hadCharges && !Ask("源、目标月份间已有电量电费记录,还要修改吗?！")) return false;
  const bool hadUsers = Count(users) > 0;
  if (hadUsers && !Ask("源、目标月份间已有新增用户,还要修改吗?！")) return false;

  CDlTrans t(db);
  if (!t.IsOpen() || !ExecSqlOn(db, update)) {
    t.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  // Read after the update, so this sees the OPNO just written from this record, which must be the
  // session operator's.
  if (GetCountedString(db, Format("MAX(OPNO) From DirSheet Where Cl='%d' And T='%s'", cl, Q(T).c_str())) !=
      DlOperatorNo()) {
    t.Rollback();
    ShowDlError("不能修改别人处理的对象！");
    return false;
  }
  // After the update exactly one sheet may start in the new month and none later; a count of 0
  // there means that no sheet started in old.
  if (Count(Format("Select Count(*) From DirSheet Where Cl='%d' And T>='%s' And T<>'%s'", cl, Q(T).c_str(),
                   Q(T).c_str())) >= 1 ||
      Count(Format("Select Count(*) From DirSheet Where Cl='%d' And T='%s'", cl, Q(T).c_str())) != 1) {
    t.Rollback();
    ShowDlError(kAfter);
    return false;
  }
  // The rows follow their sheet in the same transaction.
  if ((!hadCharges && Count(charges) > 0) || (!hadUsers && Count(users) > 0) ||
      !ExecSqlOn(db, Format("Update %s Set T='%s' Where T='%s'", DirSheetTable(cl), Q(T).c_str(), Q(old).c_str())) ||
      !t.Commit()) {
    t.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

bool CDirSheetRec::Delete(int cl, const std::string& t) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  if (YearOf(t) != DlSessionYear()) {
    ShowDlError("非本年度对象，不能删除！");
    return false;
  }
  // Only the operator whose number the sheet carries may delete it.
  if (GetSqlString(db, Format("Select OPNO From DirSheet Where Cl='%d' And T='%s'", cl, Q(t).c_str())) !=
      DlOperatorNo()) {
    ShowDlError("不能删除别人处理的对象！");
    return false;
  }
  CDlTrans tr(db);
  if (!tr.IsOpen() || !ExecSqlOn(db, Format("Delete From DirSheet Where Cl='%d' And T='%s'", cl, Q(t).c_str()))) {
    tr.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  // No upper limit is needed, and nothing is asked: one customer starting in or after the month
  // undoes the delete, where Add would let the operator decide.
  if (Count(Format("Select Count(*) From UserInfo Where T0>='%s'", Q(t).c_str())) >= 1) {
    tr.Rollback();
    ShowDlError("此对象作用期内已有用户信息表审核归档，不能删除此对象！");
    return false;
  }
  if (Count(Format("Select Count(*) From DlDf Where MT>='%s'", Q(t).c_str())) >= 1) {
    tr.Rollback();
    ShowDlError("此对象作用期内已有电量电费记录，不能删除此对象！");
    return false;
  }
  // The dated rows go last, once both counts have passed, and are committed together with the
  // sheet's removal.
  if (!ExecSqlOn(db, Format("Delete From %s Where T='%s'", DirSheetTable(cl), Q(t).c_str())) || !tr.Commit()) {
    tr.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  return true;
}
