/*
 * Ties the report module to the program: its page and windows, its tables in the year file, the
 * copying of them into another year, and a text interface for exchanging report data. Windows,
 * pages and file dialogs come from hooks shared by all instances, and the code copes with a hook
 * that is not set. The static table methods take a connection, and the member versions supply the
 * session's own. Export and import share one layout of tab-separated lines, which InterfaceSection
 * describes and ImportInterface reads back from the index, so these three must change together.
 */
#include "report/sheet/BbDataType.h"

#include "res/CommandIds.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "report/sheet/BbInfoRec.h"
#include "report/sheet/OwnTransaction.h"
#include "report/sheet/ReportPassword.h"
#include "res/CommandIds.h"
#include "report/sheet/VybbData.h"
#include "shell/VyApp.h"
#include "shell/admin/InterfaceFile.h"

namespace {

// The hooks live in function-local statics, built on first use, so they can be set before any
// instance exists and regardless of the order in which other statics are constructed.
CBbDataType::TemplateFactory& TemplateFactoryHook() {
  static CBbDataType::TemplateFactory f;
  return f;
}
CBbDataType::PageFactory& PageFactoryHook() {
  static CBbDataType::PageFactory f;
  return f;
}
CBbDataType::PageCommand& PageCommandHook() {
  static CBbDataType::PageCommand f;
  return f;
}
CBbDataType::FileChooser& FileChooserHook() {
  static CBbDataType::FileChooser f;
  return f;
}

// The report tables as a new year file gets them; the passwords are wide
// enough for their hashes.
const char* const kCreateTables[] = {
    "Create Table bbInfo(nNo INT,sNa Char(60),sCopyRight Char(10),sWritePsd Char(128),sReadPsd Char(128),"
    "nRowNum INT,nColNum INT)",
    "Create Index bbInfo On bbInfo(nNo)",
    "Create Table bbInfo1(nNo INT,rectBound char(30),rectStatic char(30),sizePaper char(12),bIsRowFirst INT,"
    "nScrFact INT,nLpFact INT)",
    "Create Index bbInfo1 On bbInfo1(nNo)",
    "Create Table bbInfo2(nNo INT,sFlg Char(1),sValue Char(20))",
    "Create Index bbInfo2 On bbInfo2(nNo,sFlg)",
    "Create Table bbInfo3(nNo INT,sFlg Char(1),nxy INT,nValue INT)",
    "Create Index bbInfo3 On bbInfo3(nNo,sFlg,nxy)",
    "Create Table bbInfo4(nNo INT,sFlg Char(1),nx INT,ny INT,sValue char(30))",
    "Create Index bbInfo4 On bbInfo4(nNo,sFlg,nx,ny)",
    "Create Table bbInfo5(nNo INT,sFlg Char(1),nx INT,ny INT,sValue char(250))",
    "Create Index bbInfo5 On bbInfo5(nNo,sFlg,nx,ny)",
    "Create Table bbInfo6(nNo INT,sSubNo char(15),nx INT,ny INT,sValue char(250))",
    "Create Index bbInfo6 On bbInfo6(nNo,sSubNo,nx,ny)",
    "Create Table bbInfo7(nNo INT,sSubNo char(15),sNa Char(60),srptNo Char(20))",
    "Create Index bbInfo7 On bbInfo7(nNo,sSubNo)",
    "Create Table FMT1(N1 INT,Na Char(100))",
    "Create Table FMT2(N1 INT,N2 INT,Na Char(100))",
    "Create Table FMT3(N1 INT,N2 INT,N3 INT,Na Char(100))",
    "Create Table SheetTab(N1 INT,N2 INT,Na Char(250),pth Char(250))",
};

// A year file from before multi-level sub tables: integer sub-table
// numbers in bbInfo6 and no catalogue.
const char* const kUpgradeSteps[] = {
    "Create Table bbInfotmp(nNo INT,nSubNo INT,nx INT,ny INT,sValue char(250))",
    "Insert Into bbInfotmp(nNo,nSubNo,nx,ny,sValue) Select nNo,nSubNo,nx,ny,sValue From bbInfo6",
    "Drop Table bbInfo6",
    "Create Table bbInfo6(nNo INT,sSubNo char(15),nx INT,ny INT,sValue char(250))",
    "Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Select nNo,Cast(nSubNo As char(15)),nx,ny,sValue From bbInfotmp",
    "Drop Table bbInfotmp",
    "Create Index bbInfo6 On bbInfo6(nNo,sSubNo,nx,ny)",
    "Create Table bbInfo7(nNo INT,sSubNo char(15),sNa Char(60),srptNo Char(20))",
    "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Select nNo,'',sNa,'' From bbInfo",
    "Insert Into bbInfo7(nNo,sSubNo,sNa,srptNo) Select distinct nNo,sSubNo,'月','' From bbInfo6",
    "Create Index bbInfo7 On bbInfo7(nNo,sSubNo)",
};

bool RunInTransaction(vy::sql::Connection* db, const std::function<bool()>& steps) {
  CVyOwnTransaction tx(db);
  // The steps do not run if the transaction could not be opened. Their result goes to Finish, so a
  // step list must return false at its first failure rather than carry on.
  return tx.ok() && tx.Finish(steps());
}

int ClockYear() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  // An empty folder leaves the name relative: "报表3.txt" stays as it is, while the folder "out"
  // gives "out/报表3.txt".
  return folder.empty() ? name : folder + "/" + name;
}

// The value a data line carries for a cell: the mother table's visible
// text, or the sub table's value when that is blank.
std::string ExportValue(const CVybbData& sheet, size_t cell) {
  const std::string& text = cell < sheet.arCellText.size() ? sheet.arCellText[cell] : std::string();
  std::string parts[4];
  size_t start = 0;
  // A cell text holds up to four parts. The last one is not searched for a separator, so it keeps
  // the whole remainder; with fewer than three separators parts[3] stays empty, and so does the
  // fallback value below.
  for (int k = 0; k < 4; ++k) {
    const size_t sep = k < 3 ? text.find(CVybbData::kPartSeparator, start) : std::string::npos;
    parts[k] = text.substr(std::min(start, text.size()), sep == std::string::npos ? std::string::npos : sep - start);
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  std::string visible = parts[0];
  int max = static_cast<int>(visible.size()) + 1;
  sheet.util.StripFormatCodes(&visible, &max);
  // The blank test looks at what StripFormatCodes leaves, but the text is returned untrimmed, so
  // surrounding blanks reach the data file.
  if (!vy::Trim(visible).empty()) return visible;
  return parts[3];
}

// A data file's name from the index: a bare name in the exchange folder.
bool IsBareFileName(const std::string& name) {
  // Either kind of slash, or the names "." and "..", would let an index entry point at something
  // other than a file directly in the folder.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    // Empty fields are kept, because the importer compares the number of fields: "a", two tabs and
    // "b" give three fields, and an empty line gives one empty field.
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// A number read from the first n characters of a trimmed field; -1 when
// those are no whole number.
int FieldNumber(const std::string& field, size_t n) {
  // Trimming comes before the cut, so leading blanks do not use up the n characters. " 7 " gives 7
  // and "7a" gives -1, which lies below each range the importer accepts and so drops the line.
  const std::string t = vy::Trim(field).substr(0, n);
  if (t.empty() || !IsAllDigits(t)) return -1;
  return StrToInt(t);
}

}  // namespace

// --- Hooks and registration -----------------------------------------------------

void CBbDataType::SetTemplateFactory(TemplateFactory f) { TemplateFactoryHook() = std::move(f); }
void CBbDataType::SetPageFactory(PageFactory f) { PageFactoryHook() = std::move(f); }
void CBbDataType::SetFileChooser(FileChooser f) { FileChooserHook() = std::move(f); }
void CBbDataType::SetPageCommand(PageCommand f) { PageCommandHook() = std::move(f); }

void CBbDataType::RefreshPage() {
  // Command 0 stands for a refresh here, while the other two pass a menu command id. Without a
  // page or without the hook the call does nothing.
  if (m_pPage && PageCommandHook()) PageCommandHook()(m_pPage, 0);
}
void CBbDataType::NewDocument() {
  if (m_pPage && PageCommandHook()) PageCommandHook()(m_pPage, ID_ITEM_ADD);
}
void CBbDataType::OpenDocument() {
  if (m_pPage && PageCommandHook()) PageCommandHook()(m_pPage, ID_ITEM_OPEN);
}

void CBbDataType::Initialize() {
  m_nModuleIndex = kModuleIndex;
  m_nResourceId = kResourceId;
  m_sTabLabel = "报表";
  // The template hook is read only here, so it must be set before Initialize runs. Without it
  // m_template stays as it was, and if that is null, nullptr is registered and OpenReportWindow
  // answers with a message instead of a window.
  if (TemplateFactoryHook()) m_template = TemplateFactoryHook()();
  RegisterTemplate(m_template ? m_template->GetDocTemplate() : nullptr);
  CVyDataType::Initialize();
}

bool CBbDataType::CreatePage(wxWindow* box) {
  // Without a page factory the base class decides what the page is. With one, a null page is
  // reported as failure.
  if (!PageFactoryHook()) return CVyDataType::CreatePage(box);
  m_pPage = PageFactoryHook()(*this, box);
  return m_pPage != nullptr;
}

CVybbDoc* CBbDataType::OpenReportWindow(const std::string& path, bool fromDb, int nNo, const std::string& subNo,
                                        bool readOnly) {
  if (!m_template) {
    vy::ui::Stop("没有安装报表处理模块！");
    return nullptr;
  }
  return m_template->OpenReport(path, fromDb, nNo, subNo, readOnly, true);
}

void CBbDataType::OpenReportFiles() {
  VyReportFileChoice choice;
  if (!FileChooserHook() || !FileChooserHook()(&choice)) return;
  // These reports come from files, not the database, so they carry no report number (-1) and no
  // sub-table number. The one read-only choice applies to all the chosen paths.
  for (const std::string& path : choice.paths) OpenReportWindow(path, false, -1, "", choice.readOnly);
}

// --- Tables -----------------------------------------------------------------------

bool CBbDataType::CreateReportTables(vy::sql::Connection* db) {
  if (!db) return false;
  // Two tables tell the state of the year file: bbInfo1 shows that report tables exist at all, and
  // bbInfo7 that they already have the multi-level form. Only a file with the first but not the
  // second is upgraded.
  if (TableExists(db, "bbInfo1")) {
    bool ok = true;
    if (!TableExists(db, "bbInfo7")) {
      vy::ui::Info("需要为“报表的多级化”而升级本年度数据");
      // All of it or none: bbInfo6 is dropped only once its copy exists, and
      // a failed upgrade is tried again at the next sign-in.
      ok = RunInTransaction(db, [db] {
        for (const char* s : kUpgradeSteps)
          if (!ExecSqlOn(db, s)) return false;
        return true;
      });
    }
    // UpgradeReportPasswords stands first so that it runs even when the table upgrade failed; with
    // the operands swapped, a failure would skip it.
    return UpgradeReportPasswords(db) && ok;
  }
  bool ok = true;
  // ExecSqlOn stands left of the &&, so the remaining statements still run after one fails, and ok
  // remembers the failure.
  for (const char* s : kCreateTables) ok = ExecSqlOn(db, s) && ok;
  return ok;
}

void CBbDataType::CreateTables(CVyDatabase* db) { CreateReportTables(db); }

bool CBbDataType::InsertDefaultFormats(vy::sql::Connection* db, int year) {
  return RunInTransaction(db, [db, year] {
    // FMT1 names the groups, FMT2 the levels of a group and FMT3 the entries of a level, linked by
    // N1 and N2. For 2024 the loops below add (1,1,1,'2024') and (2,1,1,'2024'), then (2,2,1,'1')
    // to (2,2,12,'12') for the months.
    const std::string fixed[] = {
        "Insert Into FMT1(N1,Na) Values(1,'年报表')",   "Insert Into FMT1(N1,Na) Values(2,'月报表')",
        "Insert Into FMT2(N1,N2,Na) Values(1,1,'年度')", "Insert Into FMT2(N1,N2,Na) Values(2,1,'年度')",
        "Insert Into FMT2(N1,N2,Na) Values(2,2,'月份')",
    };
    for (const std::string& s : fixed)
      if (!ExecSqlOn(db, s)) return false;
    for (int f = 1; f <= 2; ++f)
      if (!ExecSqlOn(db, vy::Format("Insert Into FMT3(N1,N2,N3,Na) Values(%d,1,1,'%d')", f, year))) return false;
    for (int m = 1; m <= 12; ++m)
      if (!ExecSqlOn(db, vy::Format("Insert Into FMT3(N1,N2,N3,Na) Values(2,2,%d,'%d')", m, m))) return false;
    return true;
  });
}

void CBbDataType::InsertDefaultRows(CVyDatabase* db, int year) {
  (void)year;  // the formats carry the clock's year, not the year file's
  if (db) InsertDefaultFormats(db, ClockYear());
}

void CBbDataType::GetOperations(std::vector<std::string>& codes, std::vector<std::string>& titles) {
  const char* const items[][2] = {
      {"01", "报表文件组格式设置"}, {"02", "报表文件组的格式指定"}, {"03", "导出报表"}, {"04", "载入报表"}};
  // Codes and titles are parallel lists, so both must grow together; entries the caller already
  // has are kept.
  for (const auto& i : items) {
    codes.push_back(i[0]);
    titles.push_back(i[1]);
  }
}

void CBbDataType::GetOperationTitles(std::vector<int>& ids, std::vector<std::string>& titles) {
  ids.push_back(0);
  titles.push_back("报表文件组格式设置");
  ids.push_back(1);
  titles.push_back("报表文件组的格式指定");
}

void CBbDataType::GetTableGroups(std::vector<int>& ids, std::vector<std::string>& names,
                                 std::vector<std::string>& tables) {
  // The ids are the group numbers CarryTables takes, and CarryForward receives them as the texts
  // "0" and "1". For group 0 CarryTables copies more tables than the two named here.
  ids.push_back(0);
  names.push_back("报表表样");
  tables.push_back("bbInfo bbInfo1");
  ids.push_back(1);
  names.push_back("报表文件组");
  tables.push_back("FMT1 FMT2 FMT3 SheetTab");
}

void CBbDataType::CarryTables(int group, vy::sql::Connection* source, vy::sql::Connection* target) {
  if (!source || !target || (group != 0 && group != 1)) return;
  // Returning true for a skipped table lets the && chains below go on to the next one; false is
  // kept for a copy that failed, which ends the chain.
  auto copy = [&](const char* table, const std::string& condition, std::vector<std::string> keys) {
    // A table missing on either side is skipped.
    if (!TableExists(source, table) || !TableExists(target, table)) return true;
    return CopyMissingRows(source, target, table, condition, keys);
  };
  // CopyMissingRows writes the target through the source's connection, so
  // the transaction that makes the group commit whole is the source's.
  if (group == 1) {
    RunInTransaction(source, [&] {
      return copy("FMT1", "", {"N1"}) && copy("FMT2", "", {"N1", "N2"}) && copy("FMT3", "", {"N1", "N2", "N3"}) &&
             copy("SheetTab", "", {"N1"});
    });
    return;
  }
  // The report numbers are collected first, and the inner block ends the reader before the
  // transaction starts on the same connection. If the query cannot be opened, nothing is copied.
  std::vector<int> reports;
  {
    CVyDbRd rd(1, 0, 0, source);
    if (!rd.OpenSql("Select nNo From bbInfo")) return;
    for (; !rd.IsEOF(); rd.MoveNext()) reports.push_back(rd.m_nValues[0]);
  }
  RunInTransaction(source, [&] {
    // The tables of group 0 go in together, so a failure in a later one also concerns the earlier
    // ones. bbInfo6, which holds the cell values of sub tables, is not in the list; their
    // catalogue, bbInfo7, is.
    if (!copy("bbInfo", "", {"nNo"}) || !copy("bbInfo1", "", {"nNo"}) || !copy("bbInfo2", "", {"nNo", "sFlg"}) ||
        !copy("bbInfo3", "", {"nNo", "sFlg", "nxy"}))
      return false;
    for (int no : reports) {
      // bbInfo4 and bbInfo5 hold entries per cell, so they are copied one report at a time, with
      // the condition limiting each call to that report's rows.
      const std::string where = vy::Format("Where nNo=%d", no);
      if (!copy("bbInfo4", where, {"nNo", "sFlg", "nx", "ny"}) || !copy("bbInfo5", where, {"nNo", "sFlg", "nx", "ny"}))
        return false;
    }
    return copy("bbInfo7", "", {"nNo", "sSubNo"});
  });
}

void CBbDataType::CarryForward(int kind, const std::string& item, CVyDatabase* source, CVyDatabase* target,
                               const VyStatusText& status) {
  (void)status;
  if (kind != 0) return;
  // Only the texts "0" and "1" name a group; anything else is ignored, so it cannot fall through
  // to group 1 in the line below.
  if (item != "0" && item != "1") return;
  CarryTables(item == "0" ? 0 : 1, source, target);
}

// --- Standard interface ------------------------------------------------------------

std::string CBbDataType::InterfaceSection(vy::sql::Connection* db) {
  std::vector<CBbInfoRec> list;
  // An empty sSubNo marks the mother table, so each report is listed once, without its sub tables.
  CBbInfoRec().LoadList("Where sSubNo=''", list, db);
  std::string text = "[报表]\n";
  text += vy::Format("报表数=%d\n", static_cast<int>(list.size()));
  for (const CBbInfoRec& r : list) text += vy::Format("报表名=%s,报表%d.txt\n", r.sNa.c_str(), r.nNo);
  // The first number after each name is the field's zero-based position on a data line: "行号,2,2"
  // puts the row third. The order must match the fprintf in ExportInterface, and the field count
  // must match the number of entries, or the importer refuses the lines.
  text += "字段数=6\n字段=会计年度,0,2\n字段=会计期间,1,2\n字段=行号,2,2\n字段=列号,3,2\n字段=类型,4,2\n字段=值,5,2\n";
  return text;
}

std::string CBbDataType::GetInterfaceSection() {
  CVyApp* app = GetApp();
  return app ? InterfaceSection(app->m_session.GetDb()) : std::string();
}

void CBbDataType::ExportInterface(vy::sql::Connection* db, int year, const std::string& folder) {
  std::vector<CBbInfoRec> reports;
  CBbInfoRec().LoadList("Where sSubNo=''", reports, db);
  for (const CBbInfoRec& r : reports) {
    // The name must be the one InterfaceSection writes for this report, as the importer finds the
    // file only through the index. If the file cannot be opened, only this report is left out.
    FILE* f = std::fopen(vy::NativePath(InFolder(folder, vy::Format("报表%d.txt", r.nNo))).c_str(), "w");
    if (!f) continue;
    std::vector<CBbInfoRec> subs;
    // Format turns each %% into a single %, so the condition drops sub tables whose number
    // contains a backslash, as well as the mother table itself.
    CBbInfoRec().LoadList(vy::Format("Where nNo=%d And sSubNo<>'' And sSubNo Not Like '%%\\%%'", r.nNo), subs, db);
    for (const CBbInfoRec& s : subs) {
      CVybbData sheet;
      if (!sheet.LoadReportFromDb("", r.nNo, s.sSubNo, false, db)) continue;
      for (int row = 0; row < sheet.nRowNum; ++row) {
        for (int col = 0; col < sheet.nColNum; ++col) {
          // Cells are stored row after row: with 5 columns, row 2 and column 3 (both from 0) are
          // cell 2 * 5 + 3 = 13.
          const size_t cell = size_t(col) + size_t(row) * size_t(sheet.nColNum);
          const std::string value = ExportValue(sheet, cell);
          // A negative first value in the number format forces type 2 whatever the cell holds.
          // Otherwise the value decides, also for a cell that has no format entry: numeric gives
          // 1, the rest 2.
          const bool textCell = cell < sheet.arNumFmt.size() && sheet.arNumFmt[cell].first < 0;
          const int type = textCell || !IsNumeric(value, 0, 0) ? 2 : 1;
          // Rows and columns count from 1 in the file but from 0 in the sheet. Blank cells are
          // written too; the importer passes over lines with an empty value.
          std::fprintf(f, "%d\t%s\t%d\t%d\t%d\t%s\n", year, s.sSubNo.c_str(), row + 1, col + 1, type, value.c_str());
        }
      }
    }
    std::fclose(f);
  }
}

void CBbDataType::ExportInterfaceData() {
  CVyApp* app = GetApp();
  if (app) ExportInterface(app->m_session.GetDb(), app->m_session.GetYear(), std::string());
}

void CBbDataType::ImportInterface(vy::sql::Connection* db, int year, const std::string& index,
                                  const std::string& folder) {
  const std::string section = GetSectionText(index, "报表");
  if (section.empty()) return;
  const int fieldCount = StrToInt(GetSectionValue(section, "字段数", 0).substr(0, 3));
  if (fieldCount < 4) return;
  enum { kYear, kPeriod, kRow, kCol, kType, kValue, kFields };
  const char* const names[kFields] = {"会计年度", "会计期间", "行号", "列号", "类型", "值"};
  // -1 means the index does not declare the field.
  int pos[kFields] = {-1, -1, -1, -1, -1, -1};
  for (int i = 0; i < fieldCount; ++i) {
    const std::string v = GetSectionValue(section, "字段", i);
    const size_t comma = v.find(',');
    if (comma == std::string::npos) continue;
    const std::string name = v.substr(0, comma);
    std::string rest = v.substr(comma + 1);
    rest = rest.substr(0, rest.find(','));
    for (int k = 0; k < kFields; ++k) {
      if (name != names[k]) continue;
      const int p = StrToInt(rest.substr(0, 3));
      // Only positions below fieldCount are taken, and data lines with another number of fields
      // are skipped later; together these keep the indexing of fields in bounds. "行号,2,2" sets
      // pos[kRow] to 2, and the last number is not used.
      if (p >= 0 && p < fieldCount) pos[k] = p;
    }
  }
  // The year may be missing, so the check starts at the period; data lines are then not filtered
  // by year. Any other missing field ends the import before a table is touched.
  for (int k = kPeriod; k < kFields; ++k)
    if (pos[k] < 0) return;
  const int reports = StrToInt(GetSectionValue(section, "报表数", 0));
  for (int j = 0; j < reports; ++j) {
    const std::string entry = GetSectionValue(section, "报表名", j);
    const size_t comma = entry.find(',');
    const std::string rawName = vy::Trim(entry.substr(0, comma));
    // 60 bytes is the width of sNa in bbInfo and bbInfo7. A cut by bytes can split a double-byte
    // character, hence TrimPartialChar afterwards.
    const std::string name = TrimPartialChar(rawName.substr(0, 60));
    const std::string file = comma == std::string::npos ? std::string() : vy::Trim(entry.substr(comma + 1));
    // The number comes from the place in the index, not from the file name: a second entry naming
    // "报表7.txt" becomes report 2. A skipped entry still uses up its number.
    const int no = j + 1;
    if (file.empty()) continue;
    // Only a file of the exchange folder itself is read.
    if (!IsBareFileName(file)) {
      vy::ui::Warn(vy::Format("报表数据文件名不正确，未导入：\n报表名=%s", entry.c_str()));
      continue;
    }
    const std::string path = vy::NativePath(InFolder(folder, file));
    struct stat st;
    // A directory is tested for explicitly because fopen can succeed on one in read mode. A
    // missing file skips only its own entry.
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return;
    // One report commits whole or not at all.
    RunInTransaction(db, [&] {
      bool ok = true;
      std::string token;
      for (bool last = false; ok && !last;) {
        // The token that comes with the final result is still handled, since last is tested only
        // when the loop comes round again.
        last = ReadToken(f, &token, "\n\r");
        if (vy::Trim(token).empty()) continue;
        const std::vector<std::string> fields = SplitTabs(token);
        if (static_cast<int>(fields.size()) != fieldCount) continue;
        // Only the first four characters count, so "2024年" matches 2024. Lines of other years are
        // passed over without failing the report.
        if (pos[kYear] >= 0 && StrToInt(vy::Trim(fields[size_t(pos[kYear])]).substr(0, 4)) != year) continue;
        const int period = FieldNumber(fields[size_t(pos[kPeriod])], 2);
        const int row = FieldNumber(fields[size_t(pos[kRow])], 4);
        const int col = FieldNumber(fields[size_t(pos[kCol])], 3);
        // The ranges a sheet holds.
        if (period < 1 || period > 12 || row < 1 || row > CVybbData::kMaxRows || col < 1 || col > CVybbData::kMaxCols)
          continue;
        // 250 bytes is the width of sValue in bbInfo6. SqlQuote is applied only after the cut, so
        // that quoting cannot be cut through.
        const std::string value = TrimPartialChar(fields[size_t(pos[kValue])].substr(0, 250));
        if (value.empty()) continue;
        // The period serves as the sub-table number, and nx takes the column and ny the row, the
        // reverse of their order on the data line.
        ok = ExecSqlOn(db, vy::Format("Insert into bbInfo6(nNo,sSubNo,nx,ny,sValue) \t\t\t\tValues(%d,'%d',%d,%d,'%s')",
                                      no, period, col, row, SqlQuote(value).c_str()));
        // The first stored line of a period enters it in the bbInfo7 catalogue; later lines of the
        // same period find it there and add nothing.
        if (ok && GetSqlInt(db, vy::Format("Select Count(*) From bbInfo7 Where nNo=%d And sSubNo='%d'", no, period)) == 0)
          ok = ExecSqlOn(db, vy::Format("Insert into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(%d,'%d','月','')", no, period));
      }
      if (!ok) return false;
      // The entry with an empty sSubNo is the mother table, by which InterfaceSection and
      // ExportInterface find the report.
      if (!ExecSqlOn(db, vy::Format("Insert into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(%d,'','%s','')", no,
                                    SqlQuote(name).c_str())))
        return false;
      // The sheet must hold the outermost cell of all its periods, so its size is the largest
      // column and row stored: cells at row 3, column 5 and row 12, column 2 make 12 rows by 5
      // columns. A report with no values gets 10 rows by 4 columns.
      int cols = GetCountedInt(db, vy::Format("max(nx) From bbInfo6 Where nNo=%d", no));
      int rows = GetCountedInt(db, vy::Format("max(ny) From bbInfo6 Where nNo=%d", no));
      if (cols <= 0) cols = 4;
      if (rows <= 0) rows = 10;
      if (!ExecSqlOn(db, vy::Format("Insert into bbInfo(nNo,sNa,sCopyRight,sWritePsd,\t\t\tsReadPsd,nRowNum,nColNum) "
                                    "Values(%d,'%s','','','',%d,%d)",
                                    no, SqlQuote(name).c_str(), rows, cols)))
        return false;
      // bbInfo3 gets one entry for each row (sFlg '1') and each column (sFlg '0'), numbered from
      // 1. A sheet of 12 rows and 5 columns therefore adds 17, and the counts must agree with
      // those just written to bbInfo.
      for (int r = 1; r <= rows; ++r)
        if (!ExecSqlOn(db, vy::Format("Insert into bbInfo3(nNo,sFlg,nxy,nValue) \t\t\t\tValues(%d,'1',%d,%d)", no, r, 70)))
          return false;
      for (int c = 1; c <= cols; ++c)
        if (!ExecSqlOn(db, vy::Format("Insert into bbInfo3(nNo,sFlg,nxy,nValue) \t\t\t\tValues(%d,'0',%d,%d)", no, c, 400)))
          return false;
      return true;
    });
    // Closed whether or not the transaction succeeded; a report that failed does not keep the next
    // one from being tried.
    std::fclose(f);
  }
}

void CBbDataType::ImportInterfaceData(const std::string& index) {
  CVyApp* app = GetApp();
  // The empty folder makes the importer look up the bare file names, just as ExportInterfaceData
  // writes them.
  if (app) ImportInterface(app->m_session.GetDb(), app->m_session.GetYear(), index, std::string());
}

// --- Default variables ---------------------------------------------------------------

void CBbDataType::SetDefaultVars(CVyVarTable& table) {
  struct Var {
    const char* name;
    int type;
    const char* note;
    const char* exp;
  };
  // The last column is formula text that goes into the table as it stands, and it may refer to
  // other variables, as #d1 does to #z1. For #y2 a quarter of 2 works out as 3*(2-1)+1 and 3*2,
  // the period "4:6".
  static const Var vars[] = {
      {"#z", 5, "当前年度文件名", "zw()"},
      {"#z1", 5, "上年度文件名", "left(zw(),7)+str(#n-1)"},
      {"#z2", 5, "某一账套的当前年度文件名", "left(zw(),3)+\"账套号\"+#n"},
      {"#d", 5, "当前报表名", "dir()"},
      {"#d1", 5, "上年此表名", "#z1+str(dir(),11)"},
      {"#c", 4, "当前表栏", "col()"},
      {"#r", 4, "当前表行", "row()"},
      {"#n", 4, "当前年", "val(right(zw(),4))"},
      {"#y", 4, "当前月(此级表序号为月份数)", "dirn()"},
      {"#h", 4, "当前表号(一级子表用)", "dirn(1)"},
      {"#m", 4, "当前月的月末日", "day(#n,#y)"},
      {"#ymd", 5, "年、月、月末日，常用于负债表", "str(#n)+\"年 \"+#y+\"月 \"+#m+日"},
      {"#ym", 5, "年、月，常用于月报表的报告期", "str(#n)+\"年 \"+#y+月"},
      {"#u", 5, "当前单元格坐标", "char(col())+row()"},
      {"#t", 100, "当前单元格内容", "get(#u)"},
      {"#tc", 100, "取参照栏中对应单元格的内容", "get(参照栏号+row())"},
      {"#tr", 100, "取参照行中对应单元格的内容", "get(char(col())+参照行号)"},
      {"#sr", 4, "起止行固定纵向求和", "sum(char(col())+起始行号+:+char(col())+终止行号)"},
      {"#sc", 4, "起止栏固定横向求和", "sum(起始栏号+row()+:+终止栏号+row())"},
      {"#v", 5, "组函数当前单元格坐标", "char(horz())+vert()"},
      {"#k", 4, "组函数当前单元格内容为空", "len(trim(get(#v)))=0"},
      {"#y1", 5, "第一期至当期(取累计数时常用于作报告期)", "\"1:\"+dirt()"},
      {"#y2", 5, "季报报告期变量(当前表号为季数)", "str(3*(#y-1)+1)+\":\"+str(3*#y)"},
      {"#ty", 5, "月份转换变量", "iif(#y<10,num(#y),iif(#y=10,\"十\",\"十\"+right(num(#y),2)))"},
      {"#jc", 4, "子表级次(1、2、3、4)", "iif(dir(2)=zw(),1,iif(dir(3)=zw(),2,iif(dir(4)=zw(),3,4)))"},
  };
  // CVyVarItem takes the expression second and the note last, unlike the order of the columns
  // above.
  for (const Var& v : vars) table.Add(CVyVarItem(v.name, v.exp, v.type, v.note));
}
