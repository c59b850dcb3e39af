/*
 * Keeps the report directory: bbInfo holds one row per report, bbInfo7 one row per report (empty
 * sSubNo) and per sub table, whose sSubNo is a backslash path such as "1\3". Reads go straight
 * into records, while changes run in a CVyOwnTransaction that is finished with the combined
 * result, so a failed step undoes the earlier ones. Renaming or deleting a path also takes the
 * paths below it along. Copying goes through CVybbData and brings the contents over, while pasting
 * sub tables writes directory rows alone.
 */
#include "report/sheet/BbInfoRec.h"

#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "report/sheet/OwnTransaction.h"
#include "report/sheet/VybbData.h"

namespace {

// The nSoft value marking the VYVAR rows that belong to reports; the same number as
// CBbDataType::kModuleIndex.
constexpr int kReportOwner = 3;
constexpr const char* kCopyPrefix = "复件_";

bool Exec(vy::sql::Connection* db, const std::string& sql) { return ExecSqlOn(db, sql); }

// Ends the transaction before showing the message, so it does not stay open while the message is
// up.
bool Refuse(CVyOwnTransaction& tx, const char* message) {
  tx.Finish(false);
  vy::ui::Info(message);
  return false;
}

}  // namespace

// An empty subNo reads the report's own row. When the query fails or finds no row, the record
// keeps its former values.
bool CBbInfoRec::Load(int no, const std::string& subNo, vy::sql::Connection* db) {
  CVyDbRd rd(0, 0, 2, db);
  if (!rd.OpenSql(vy::Format("Select rtrim(sNa),rtrim(srptNo) From bbInfo7 Where nNo=%d And sSubNo='%s'", no,
                             SqlQuote(subNo).c_str())) ||
      rd.IsEOF())
    return false;
  nNo = no;
  sSubNo = subNo;
  sNa = rd.m_sValues[0];
  srptNo = rd.m_sValues[1];
  return true;
}

// The where text goes into the statement as it is, so the caller must quote its values. Rows pass
// through this record, which ends up holding the last one. They are appended, so the returned
// count includes entries the list already had.
int CBbInfoRec::LoadList(const std::string& where, std::vector<CBbInfoRec>& list, vy::sql::Connection* db) {
  CVyDbRd rd(1, 0, 3, db);
  if (!rd.OpenSql("Select nNo,rtrim(sSubNo),rtrim(sNa),rtrim(srptNo) From bbInfo7 " + where)) return 0;
  for (; !rd.IsEOF(); rd.MoveNext()) {
    nNo = rd.m_nValues[0];
    sSubNo = rd.m_sValues[0];
    sNa = rd.m_sValues[1];
    srptNo = rd.m_sValues[2];
    list.push_back(*this);
  }
  return static_cast<int>(list.size());
}

// Handles two cases: a report changing its name or number, and a sub table changing its name or
// path within the same report. The old record supplies the keys of the rows to change.
bool CBbInfoRec::Modify(const CBbInfoRec& old, vy::sql::Connection* db) {
  if (*this == old) return true;
  const std::string name = SqlQuote(sNa), rpt = SqlQuote(srptNo);
  if (sSubNo.empty() && old.sSubNo.empty()) {
    CVyOwnTransaction tx(db);
    if (!tx.ok()) return false;
    if (!Exec(db, vy::Format("Update bbInfo Set nNo=%d,sNa='%s' Where nNo=%d", nNo, name.c_str(), old.nNo)))
      return tx.Finish(false);
    // Counting after the update detects a clash: renumbering 3 to 5 while 5 exists leaves two rows
    // with 5. A count of 0 means the old row was not there.
    if (GetSqlInt(db, vy::Format("Select Count(*) From bbInfo Where nNo=%d", nNo)) != 1)
      return Refuse(tx, "该报表已存在！");
    // Still looks for the old number, because bbInfo7 is renumbered only in the loop below.
    bool ok = Exec(db, vy::Format("Update bbInfo7 Set sNa='%s',srptNo='%s' Where nNo=%d And sSubNo=''", name.c_str(),
                                  rpt.c_str(), old.nNo));
    // The renumbering belongs to the change: all of it or none.
    if (nNo != old.nNo) {
      for (int t = 1; ok && t <= 7; ++t)
        ok = Exec(db, vy::Format("Update bbInfo%d Set nNo=%d Where nNo=%d", t, nNo, old.nNo));
      ok = ok && Exec(db, vy::Format("Update VYVAR Set nNo=%d Where nSoft=%d And nNo=%d", nNo, kReportOwner, old.nNo));
    }
    return tx.Finish(ok);
  }
  // A report cannot become a sub table or the reverse, and a sub table cannot change to another
  // report here.
  if (sSubNo.empty() || old.sSubNo.empty() || nNo != old.nNo) return false;
  const std::string sub = SqlQuote(sSubNo), oldSub = SqlQuote(old.sSubNo);
  CVyOwnTransaction tx(db);
  if (!tx.ok()) return false;
  // A sub table cannot move below itself: it would leave its new number
  // without a parent.
  if (sSubNo.compare(0, old.sSubNo.size() + 1, old.sSubNo + "\\") == 0) return Refuse(tx, "子表号不正确！");
  // Moves the sub table's own row first; the rows below it follow once the clash and length checks
  // have passed.
  if (!Exec(db, vy::Format("Update bbInfo7 Set sSubNo='%s',sNa='%s',srptNo='%s' \t\t\tWhere nNo=%d And sSubNo='%s'",
                           sub.c_str(), name.c_str(), rpt.c_str(), nNo, oldSub.c_str())))
    return tx.Finish(false);
  if (GetSqlInt(db, vy::Format("Select Count(*) From bbInfo7 Where nNo=%d And sSubNo='%s'", nNo, sub.c_str())) != 1)
    return Refuse(tx, "该子表已存在！");
  // The longest path in the moved branch decides whether it fits. Moving "1" to "12" with "1\3"
  // below it gives 2 + 3 - 1 = 4 characters.
  int longest = GetCountedInt(db, vy::Format("max(Len(RTrim(sSubNo))) From bbInfo7 Where nNo=%d And (sSubNo='%s' Or "
                                             "sSubNo Like '%s\\%%')",
                                             nNo, oldSub.c_str(), oldSub.c_str()));
  // With nothing left under the old path, the old path itself is the longest.
  if (longest < 1) longest = static_cast<int>(old.sSubNo.size());
  if (static_cast<int>(sSubNo.size()) + longest - static_cast<int>(old.sSubNo.size()) > kMaxSubNoLength)
    return Refuse(tx, "修改成目标表号后表号超长！");
  bool ok = true;
  if (sSubNo != old.sSubNo) {
    // SubString counts from 1, so this is the position just after the old path. For "1" it is 2,
    // which turns "1\3" into "12" + "\3".
    const int from = static_cast<int>(old.sSubNo.size()) + 1;
    ok = Exec(db, vy::Format("Update bbInfo6 Set sSubNo='%s'+SubString(sSubNo,%d,15) Where nNo=%d And (sSubNo='%s' Or "
                             "sSubNo Like '%s\\%%')",
                             sub.c_str(), from, nNo, oldSub.c_str(), oldSub.c_str())) &&
         Exec(db, vy::Format("Update bbInfo7 Set sSubNo='%s'+SubString(sSubNo,%d,15) Where nNo=%d And sSubNo Like '%s\\%%'",
                             sub.c_str(), from, nNo, oldSub.c_str()));
  }
  return tx.Finish(ok);
}

// An empty subNo deletes the whole report with its variables; otherwise the sub table goes with
// everything below it.
bool CBbInfoRec::Delete(int no, const std::string& subNo, vy::sql::Connection* db) {
  CVyOwnTransaction tx(db);
  if (!tx.ok()) return false;
  bool ok = true;
  if (!subNo.empty()) {
    const std::string sub = SqlQuote(subNo);
    // The backslash in the pattern keeps neighbours apart: deleting "1" takes "1\3" but leaves
    // "12".
    for (const char* t : {"bbInfo6", "bbInfo7"})
      ok = ok && Exec(db, vy::Format("Delete From %s Where nNo=%d And (sSubNo='%s' Or sSubNo Like '%s\\%%')", t, no,
                                     sub.c_str(), sub.c_str()));
    return tx.Finish(ok);
  }
  for (const char* suffix : {"", "1", "2", "3", "4", "5", "6", "7"})
    ok = ok && Exec(db, vy::Format("Delete From bbInfo%s Where nNo=%d", suffix, no));
  ok = ok && Exec(db, vy::Format("Delete From VYVAR Where nSoft=%d And nNo=%d", kReportOwner, no));
  return tx.Finish(ok);
}

// Keeps the report number if the destination has no such report; otherwise the copy gets the
// highest number plus one and a marked name. newNo is set only after the transaction has
// succeeded.
bool CBbInfoRec::CopyReport(int no, int* newNo, vy::sql::Connection* destination, vy::sql::Connection* source) {
  CVybbData sheet;
  if (!sheet.LoadReportFromDb("", no, "", false, source)) return false;
  std::vector<std::string> subs;
  {
    CVyDbRd rd(0, 0, 1, source);
    if (!rd.OpenSql(vy::Format("Select rtrim(sSubNo) From bbInfo7 Where nNo=%d And sSubNo<>''", no))) return false;
    for (; !rd.IsEOF(); rd.MoveNext()) subs.push_back(rd.m_sValues[0]);
  }
  CVyOwnTransaction tx(destination);
  if (!tx.ok()) return false;
  int target = no;
  CBbInfoRec existing;
  if (existing.Load(no, "", destination)) {
    target = GetCountedInt(destination, "max(nNo) From bbInfo") + 1;
    if (sheet.sNa.compare(0, 5, kCopyPrefix) != 0) sheet.sNa = kCopyPrefix + sheet.sNa;
    sheet.sTitle = sheet.sNa;
  }
  bool ok = sheet.SaveReportToDb("", target, "", false, destination);
  for (size_t i = 0; ok && i < subs.size(); ++i) {
    // Each sub table starts from a fresh copy of the main sheet, so nothing loaded for one carries
    // over to the next.
    CVybbData part(sheet);
    part.LoadSubTableFromDb("", no, subs[i], true, source);
    ok = part.SaveSubTableToDb("", target, subs[i], true, destination);
  }
  if (!tx.Finish(ok)) return false;
  if (newNo) *newNo = target;
  return true;
}

// Pastes what lies below srcSub, not srcSub itself, under dstSub; an empty path stands for the
// report's top level.
bool CBbInfoRec::PasteSubTables(int srcNo, const std::string& srcSub, int dstNo, const std::string& dstSub,
                                vy::sql::Connection* destination, vy::sql::Connection* source) {
  std::vector<CBbInfoRec> list;
  CBbInfoRec reader;
  const std::string where =
      srcSub.empty() ? vy::Format("Where nNo=%d And sSubNo<>''", srcNo)
                     : vy::Format("Where nNo=%d And sSubNo Like '%s\\%%'", srcNo, SqlQuote(srcSub).c_str());
  // The list is complete before the first write, so pasting within one report does not pick up its
  // own new rows.
  reader.LoadList(where, list, source);
  CVyOwnTransaction tx(destination);
  if (!tx.ok()) return false;
  bool ok = true;
  for (size_t i = 0; ok && i < list.size(); ++i) {
    CBbInfoRec entry = list[i];
    entry.nNo = dstNo;
    // From "1\3" with source "1" the tail is "\3": it becomes "2\3" under "2", or "3" at the top
    // level, where the leading backslash is dropped.
    const std::string tail = entry.sSubNo.substr(std::min(srcSub.size(), entry.sSubNo.size()));
    if (!srcSub.empty() && !dstSub.empty())
      entry.sSubNo = dstSub + tail;
    else if (!srcSub.empty())
      entry.sSubNo = tail.empty() ? tail : tail.substr(1);
    else if (!dstSub.empty())
      entry.sSubNo = dstSub + "\\" + entry.sSubNo;
    // Entries whose new path is empty or too long are skipped, and the rest are still pasted.
    if (entry.sSubNo.empty() || static_cast<int>(entry.sSubNo.size()) > kMaxSubNoLength) continue;
    CBbInfoRec old;
    // An existing entry at the target path takes over the pasted name and srptNo.
    if (old.Load(dstNo, entry.sSubNo, destination))
      ok = entry.Modify(old, destination);
    else
      ok = Exec(destination, vy::Format("Insert into bbInfo7(nNo,sSubNo,sNa,srptNo) \t\t\t\tValues(%d,'%s','%s','%s')",
                                        dstNo, SqlQuote(entry.sSubNo).c_str(), SqlQuote(entry.sNa).c_str(),
                                        SqlQuote(entry.srptNo).c_str()));
  }
  return tx.Finish(ok);
}

// Counts bbInfo6 rows, so a sub table listed only in bbInfo7 does not count.
bool ReportHasSubTableData(int no, vy::sql::Connection* db) {
  return GetSqlInt(db, vy::Format("Select Count(*) From bbInfo6 Where nNo=%d", no)) > 0;
}

// Returns the index of the first match, or -1 with out left unchanged.
int FindBbInfoRec(int no, const std::string& subNo, const std::vector<CBbInfoRec>& list, CBbInfoRec* out) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].nNo == no && list[i].sSubNo == subNo) {
      if (out) *out = list[i];
      return static_cast<int>(i);
    }
  return -1;
}

// Splits "12\3\4" into 12 and "3\4". An empty chain gives -1, and a first level that is not wholly
// a number gives 0.
void SplitFirstNumber(const std::string& chain, int* first, std::string* rest) {
  if (chain.empty()) {
    *first = -1;
    rest->clear();
    return;
  }
  const size_t sep = chain.find('\\');
  const std::string head = chain.substr(0, sep);
  char* end = nullptr;
  const long v = std::strtol(head.c_str(), &end, 10);
  *first = (!head.empty() && end && *end == '\0') ? static_cast<int>(v) : 0;
  *rest = sep == std::string::npos ? std::string() : chain.substr(sep + 1);
}
