/*
 * Moves reports between a year database and a data file by way of a temporary database created for
 * one run. An export copies the listed rows from year into the temporary database and backs that
 * up to the path; an import restores the file into such a database, reads its rows and loads them
 * onto their reporting numbers in year. CollectLoadItems plans an import as two lists matched by
 * index, which LoadReports then walks. The temporary connection and its database name travel
 * together: a filled name means there is a database to drop, so whoever opens an exchange file
 * must end with DropExchangeDb.
 */
#include "report/sheet/ReportExchange.h"

#include <cstdlib>
#include <random>

#include "common/TextUtil.h"
#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "report/sheet/BbDataType.h"
#include "report/sheet/ReportTree.h"
#include "report/sheet/VybbData.h"
#include "shell/VyApp.h"
#include "shell/admin/VyMDBBak.h"

namespace {

using vy::ui::Buttons;
using vy::ui::Icon;

void Error(const std::string& text) { vy::ui::MessageBox(text, Buttons::Ok, Icon::Stop); }

// Begins with a line break, so the list can be appended directly to a sentence; no keys give an
// empty string.
std::string Listed(const std::vector<std::string>& keys) {
  std::string s;
  for (const std::string& k : keys) s += "\n\t" + k;
  return s;
}

// The key's two halves; false when it is no valid chain.
bool SplitChain(const std::string& chain, int* no, std::string* sub) {
  // No part begins with 0: "01" names no report here.
  if (chain.empty() || !IsNumberChain(chain, -1, '\\') || (chain[0] == '0' && chain.size() > 1 && chain[1] != '\\'))
    return false;
  // "3\1\2" gives 3 and "1\2"; a plain "3" gives 3 and an empty rest, which marks a whole report.
  SplitFirstNumber(chain, no, sub);
  return *no >= 0 && sub->size() <= size_t(kMaxSubNoLength);
}

// True for entries at any depth above t, not for t itself. The report entry is above each of its
// sub tables.
bool IsAncestorOf(const CBbInfoRec& e, const CBbInfoRec& t) {
  if (e.nNo != t.nNo || t.sSubNo.empty()) return false;
  if (e.sSubNo.empty()) return true;
  // The added backslash keeps "1" from matching "12": for e "1", the first two characters of "1\2"
  // equal "1\", those of "12" do not.
  return t.sSubNo.compare(0, e.sSubNo.size() + 1, e.sSubNo + "\\") == 0;
}

// The tables of a new year file; without the report module registered
// (tests) the report tables are made here.
bool CreateExchangeTables(CVyDatabase* db) {
  if (CVyApp* app = GetApp()) app->CreateSystemTables(db);
  // The result rests on bbInfo7 being there, whichever way it was made; the report tables are
  // created here just when it is absent.
  return TableExists(db, "bbInfo7") > 0 || CBbDataType::CreateReportTables(db);
}

}  // namespace

std::string MakeExchangeDbName() {
  // Two draws are joined into one 64-bit seed, and %016llx pads with zeros, so the name has a
  // fixed length.
  std::random_device rd;
  std::mt19937_64 gen((uint64_t(rd()) << 32) ^ rd());
  return vy::Format("BbDataMDB_%016llx", static_cast<unsigned long long>(gen()));
}

bool CreateExchangeDb(CVyDatabase& temp, std::string* name) {
  // A database still held under *name from an earlier run is dropped first, since *name is about
  // to be overwritten.
  DropExchangeDb(temp, name);
  if (!OpenDatabase("master", temp)) return false;
  // A name of this run's own: no other workstation's run can hold it.
  std::string fresh;
  bool created = false;
  for (int attempt = 0; attempt < 3 && !created; ++attempt) {
    fresh = MakeExchangeDbName();
    // A name already taken uses up one of the three attempts.
    if (DatabaseExists(&temp, fresh) > 0) continue;
    int count = 0;
    created = temp.ExecSQLCount("Create Database " + fresh, count);
  }
  // temp was on master for the Create; it is closed here so it can be opened on the new database.
  // *name is filled only after the Create succeeded, so a failure before that leaves nothing to
  // drop.
  temp.Close();
  if (!created) {
    Error("建立临时数据库失败！");
    return false;
  }
  *name = fresh;
  if (!OpenDatabase(fresh, temp)) {
    Error("建立临时数据库失败！");
    DropExchangeDb(temp, name);
    return false;
  }
  if (!CreateExchangeTables(&temp)) {
    Error("建立临时数据库失败！");
    DropExchangeDb(temp, name);
    return false;
  }
  return true;
}

void DropExchangeDb(CVyDatabase& temp, std::string* name) {
  // The server refuses to drop a database that is in use, so temp leaves it first and the drop is
  // issued from master.
  if (temp.IsOpen()) temp.Close();
  if (name->empty()) return;
  if (OpenDatabase("master", temp)) {
    if (!temp.ExecSQL("Drop Database " + *name)) Error("删除临时数据库" + *name + "失败！");
    temp.Close();
  }
  // Cleared whatever the outcome, which makes a second call do nothing more than close temp.
  name->clear();
}

bool MakeExportRow(int nNo, const std::string& subNo, vy::sql::Connection* year, VyExchangeRow* row) {
  CBbInfoRec entry;
  if (!entry.Load(nNo, subNo, year)) return false;
  row->key = MakeReportKey(nNo, subNo);
  row->rptNo = entry.srptNo;
  row->name = entry.sNa;
  // A sub table's row shows the name of its report, while rptNo remains the sub table's own.
  if (!subNo.empty()) {
    CBbInfoRec report;
    if (!report.Load(nNo, "", year)) return false;
    row->name = report.sNa;
  }
  return true;
}

bool CopyReportsToTemp(vy::sql::Connection* year, vy::sql::Connection* temp, const std::vector<VyExchangeRow>& rows,
                       const std::string& unitName, std::vector<std::string>* failed) {
  bool all = true;
  for (const VyExchangeRow& row : rows) {
    // A row without a key is passed over and is not counted as failed.
    if (row.key.empty()) continue;
    int no = 0;
    std::string sub;
    SplitFirstNumber(row.key, &no, &sub);
    CBbInfoRec entry;
    if (entry.Load(no, sub, year) && entry.srptNo != row.rptNo) {
      // Modify needs the entry as stored to find what it changes, so a copy is kept before the new
      // number goes in.
      const CBbInfoRec old = entry;
      entry.srptNo = row.rptNo;
      entry.Modify(old, year);
    }
    CVybbData sheet;
    bool ok = false;
    if (sub.empty()) {
      if (sheet.LoadReportFromDb("", no, "", false, year)) {
        sheet.srptNo = row.rptNo;
        ok = sheet.SaveReportToDb("", no, "", false, temp);
      }
    } else {
      // The sub table is saved under its report's name as title, so the report's catalogue entry
      // must load as well.
      CBbInfoRec report;
      if (report.Load(no, "", year) && entry.Load(no, sub, year) && sheet.LoadReportFromDb("", no, sub, true, year)) {
        sheet.sTitle = report.sNa;
        sheet.srptNo = row.rptNo;
        ok = sheet.SaveSubTableToDb("", no, sub, true, temp);
      }
    }
    if (!ok) {
      all = false;
      if (failed) failed->push_back(row.key);
    }
  }
  CVyCsTab cs(temp);
  CVyCsTab unit;
  unit.SetRow(kExchangeCs, 2, "上报表单位名称", unitName);
  // Replace stands first so that the unit name is written even when some rows failed; the result
  // is true only when both went well.
  return cs.Replace(unit, nullptr, temp) && all;
}

bool ExportReports(vy::sql::Connection* year, const std::vector<VyExchangeRow>& rows, const std::string& unitName,
                   const std::string& path) {
  if (rows.empty()) {
    Error("未选择源报表！");
    return false;
  }
  CVyDatabase temp;
  std::string name;
  bool written = false;
  std::vector<std::string> failed;
  if (CreateExchangeDb(temp, &name)) {
    // With 3 rows and 1 failed, copied is false but failed has a key, so the file is written. With
    // no key in failed and copied false, the unit name row is what failed, and no file is written.
    const bool copied = CopyReportsToTemp(year, &temp, rows, unitName, &failed);
    // A file is written only when something went in and nothing failed
    // unnamed (the unit name row).
    if (failed.size() < rows.size() && (copied || !failed.empty())) {
      CVyMDBBak bak(&temp);
      written = bak.Backup(path);
    }
    temp.Close();
  }
  // Dropped on every way out, so no run leaves its database behind.
  DropExchangeDb(temp, &name);
  if (written && failed.empty()) {
    vy::ui::MessageBox(vy::Format("已成功地将报表卸出到文件：\n\t%s！", path.c_str()), Buttons::Ok, Icon::Information);
  } else if (written) {
    vy::ui::MessageBox(vy::Format("已将报表卸出到文件：\n\t%s，\n下列报表未能导出：", path.c_str()) + Listed(failed),
                       Buttons::Ok, Icon::Warning);
  } else if (failed.size() == rows.size()) {
    Error("没有导出任何报表，下列报表未能导出：" + Listed(failed));
  }
  return written;
}

std::vector<VyExchangeRow> ReadExchangeRows(vy::sql::Connection* temp) {
  std::vector<CBbInfoRec> list;
  CBbInfoRec reader;
  reader.LoadList("", list, temp);
  std::vector<VyExchangeRow> rows;
  // The catalogue's reporting number becomes the row's target, and number plus sub number its key,
  // the same layout MakeExportRow builds.
  for (const CBbInfoRec& e : list) rows.push_back({e.srptNo, MakeReportKey(e.nNo, e.sSubNo), e.sNa});
  return rows;
}

bool OpenExchangeFile(const std::string& path, CVyDatabase& temp, std::string* name, std::vector<VyExchangeRow>* rows,
                      std::string* unitName, vy::sql::Connection* year) {
  (void)year;
  if (!CreateExchangeDb(temp, name)) return false;
  CVyMDBBak bak(&temp);
  // Hands the restore the same table creation that CreateExchangeDb uses, so both give the same
  // set of tables.
  bak.m_createTables = [](CVyDatabase* db) { CreateExchangeTables(db); };
  if (!bak.Restore(path, 3)) {
    DropExchangeDb(temp, name);
    return false;
  }
  *rows = ReadExchangeRows(&temp);
  CVyCsTab cs(&temp);
  CVyCsTab found;
  // *unitName keeps the caller's value when the file has no such row. On success temp stays open
  // and *name filled for the load that follows.
  if (cs.Select(kExchangeCs, 2, found, nullptr, &temp)) *unitName = found.CsVal;
  return true;
}

bool CanLoad(const std::string& sourceKey, const std::string& rptNo, vy::sql::Connection* year) {
  int srcNo = 0, dstNo = 0;
  std::string srcSub, dstSub;
  // The load's own test: valid chains of the same kind.
  if (!SplitChain(sourceKey, &srcNo, &srcSub) || !SplitChain(rptNo, &dstNo, &dstSub)) return false;
  if (srcSub.empty() != dstSub.empty()) return false;
  // A whole report may go to a number that does not exist yet; a sub table needs its report in
  // year. "3\1" onto "5\2" passes when report 5 exists, onto "5" it does not.
  if (dstSub.empty()) return true;
  CBbInfoRec report;
  return report.Load(dstNo, "", year);
}

void CollectLoadItems(const std::vector<VyExchangeRow>& rows, const std::string& unitName, vy::sql::Connection* year,
                      std::vector<CBbInfoRec>* sources, std::vector<CBbInfoRec>* targets,
                      std::vector<CBbInfoRec>* tree) {
  sources->clear();
  targets->clear();
  tree->clear();
  CBbInfoRec reader;
  reader.LoadList("", *tree, year);
  std::vector<CBbInfoRec>& R = *tree;
  std::vector<CBbInfoRec>& T = *targets;
  for (const VyExchangeRow& row : rows) {
    CBbInfoRec src, dst;
    // Rows that cannot be loaded are left out here without a message; the tests match those of
    // CanLoad.
    if (!SplitChain(row.rptNo, &dst.nNo, &dst.sSubNo) || !SplitChain(row.key, &src.nNo, &src.sSubNo)) continue;
    if (src.sSubNo.empty() != dst.sSubNo.empty()) continue;
    CBbInfoRec found;
    if (dst.sSubNo.empty()) {
      dst.sNa = row.name;
    } else {
      // The report is looked for in year's entries, not among the targets. An existing sub table
      // keeps its name there, a new one is named after the unit.
      if (FindBbInfoRec(dst.nNo, "", R, &found) < 0) continue;
      dst.sNa = FindBbInfoRec(dst.nNo, dst.sSubNo, R, &found) >= 0 ? found.sNa : unitName;
    }
    sources->push_back(src);
    T.push_back(dst);
  }
  // Every level above a target sub table must exist: missing ones are made "?".
  for (size_t i = 0; i < T.size(); ++i) {
    // T grows inside this loop, hence the index and the copies of number and level: a push_back
    // may move the elements. For target "1\2\3" the levels "1\2", "1" and finally the report
    // itself are looked up.
    if (T[i].sSubNo.empty()) continue;
    const int no = T[i].nNo;
    std::string level = T[i].sSubNo;
    while (!level.empty()) {
      level = StrLeftOfLast(level, '\\');
      CBbInfoRec inR, inT;
      const bool r = FindBbInfoRec(no, level, R, &inR) >= 0;
      const int t = FindBbInfoRec(no, level, T, &inT);
      if (!r && t < 0) {
        CBbInfoRec made;
        made.nNo = no;
        made.sSubNo = level;
        made.sNa = "?";
        T.push_back(made);
        CBbInfoRec none;
        // The blank source keeps both lists aligned and is the mark by which LoadReports knows a
        // made level.
        sources->push_back(none);
      } else if (r && t >= 0) {
        // An existing entry that is both a target and above another target keeps its name and
        // reporting number from year.
        T[size_t(t)].sNa = inR.sNa;
        T[size_t(t)].srptNo = inR.srptNo;
      }
    }
  }
  std::vector<CBbInfoRec> kept;
  for (const CBbInfoRec& e : R) {
    bool ancestor = false, target = false;
    for (const CBbInfoRec& t : T) {
      ancestor = ancestor || IsAncestorOf(e, t);
      target = target || (e.nNo == t.nNo && e.sSubNo == t.sSubNo);
    }
    // Targets are excluded here because they are appended below; otherwise an existing one would
    // be listed twice.
    if (ancestor && !target) kept.push_back(e);
  }
  kept.insert(kept.end(), T.begin(), T.end());
  R = kept;
}

bool LoadReports(vy::sql::Connection* temp, vy::sql::Connection* year, const std::vector<VyExchangeRow>& rows,
                 const std::string& unitName, const VyModifyPasswordCheck& check, std::vector<std::string>* failed) {
  std::vector<CBbInfoRec> S, T, R;
  CollectLoadItems(rows, unitName, year, &S, &T, &R);
  if (T.empty()) {
    Error("没有可载入的报表！");
    return false;
  }
  bool any = false;
  for (size_t i = 0; i < T.size(); ++i) {
    const CBbInfoRec& t = T[i];
    const CBbInfoRec& s = S[i];
    const std::string key = MakeReportKey(t.nNo, t.sSubNo);
    bool ok = false;
    if (t.sSubNo.empty()) {
      CVybbData existing;
      // A report protected by a modify password is replaced only when check agrees; with no check
      // function given it is refused. The keys in failed are target keys, not those of the file.
      if (existing.LoadInfo("", t.nNo, year) && !existing.sWritePsd.empty() &&
          !(check && check(existing.sNa, existing.sWritePsd))) {
        if (failed) failed->push_back(key);
        continue;
      }
      CVybbData sheet;
      if (sheet.LoadReportFromDb("", s.nNo, "", false, temp)) {
        sheet.sNa = t.sNa;
        // The reporting number in the file named the target in year and is not carried over into
        // the saved report.
        sheet.srptNo.clear();
        ok = sheet.SaveReportToDb("", t.nNo, "", false, year);
      }
    } else if (s.nNo == 0 && s.sSubNo.empty()) {
      // A level made for the targets below it: its catalogue row only.
      CBbInfoRec made;
      // A row already in the catalogue counts as success, so a level is not inserted a second
      // time.
      ok = made.Load(t.nNo, t.sSubNo, year) ||
           ExecSqlOn(year, vy::Format("Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(%d,'%s','?','')", t.nNo,
                                      t.sSubNo.c_str()));
    } else {
      CVybbData sheet;
      CBbInfoRec source;
      // The sheet is loaded from the target report in year first, then the sub table from the file
      // is read into the same object. Without that report, or without the source entry, nothing is
      // saved.
      if (source.Load(s.nNo, s.sSubNo, temp) && sheet.LoadReportFromDb("", t.nNo, "", true, year)) {
        sheet.LoadSubTableFromDb("", s.nNo, s.sSubNo, true, temp);
        sheet.sTitle = t.sNa;
        sheet.srptNo.clear();
        ok = sheet.SaveSubTableToDb("", t.nNo, t.sSubNo, true, year);
      }
    }
    if (ok)
      any = true;
    else if (failed)
      failed->push_back(key);
  }
  // One loaded item is enough for true; the rest is told through failed.
  return any;
}

std::string LoadClosingText(const std::vector<std::string>& failed) {
  if (failed.empty()) return "数据载入完毕！";
  return "数据载入完毕，下列报表未能载入：" + Listed(failed);
}

std::string ExchangeProposedPath(const std::string& stored, const std::string& unitName) {
  if (!stored.empty()) return stored;
  // No floppy drive here: the user's home folder stands in for "A:".
  const char* home = std::getenv("HOME");
  std::string folder = vy::FromNativePath(home && *home ? home : "/");
  if (folder.empty() || folder.back() != '/') folder += '/';
  // Slashes in the unit name would be read as folders: "A/B" becomes "A_B报表数据.bbdata".
  std::string unit = unitName;
  for (char& c : unit)
    if (c == '/' || c == '\\') c = '_';
  return folder + unit + "报表数据." + kExchangeExtension;
}
