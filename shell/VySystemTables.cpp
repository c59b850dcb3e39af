// The system tables of a year database, its default rows, the permission
// list, key checks across the modules' tables and the copy of system rows.
#include <climits>
#include <cstdlib>

#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "common/OprInfo.h"
#include "common/VyPageSet.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"
#include "shell/VyCalendar.h"
#include "shell/VyCode.h"

// The statements run in array order, so an index has to stand after its table. The modules come
// last, when the shared tables have been created.
void CVyApp::CreateSystemTables(CVyDatabase* db) {
  static const char* const kTables[] = {
      "CREATE TABLE SYSTAB(NA CHAR(40),KJ CHAR(8),AN CHAR(10),PY INT,MM INT,JT CHAR(3),T1 CHAR(8),T13 CHAR(8))",
      "CREATE TABLE SYSCSTAB(CS INT,CSN INT,CSNA CHAR(200),CSVAL CHAR(200))",
      "CREATE Index SYSCSTAB On SysCsTab(CS)",
      kCreateOprTable,
      "CREATE TABLE PWR(OPNO CHAR(3),PWR CHAR(4))",
      "CREATE INDEX PWR ON PWR(OPNO)",
      "CREATE TABLE VyFormList(nFlag INT,nForm INT,sFna Char(200),nOpen INT,nTopNum INT)",
      "CREATE TABLE VyFormFormula(nFlag INT,nForm INT,nCol INT,nType INT,nFact INT,nLess INT,nMore INT,"
      "sFormula Char(200))",
      "CREATE TABLE VyFormTopWord(nFlag INT,nForm INT,nCol1 INT,nRow1 INT,nCol2 INT,nRow2 INT,sWords Char(100))",
      "CREATE TABLE VyFormHeadNote(nFlag INT,nForm INT,bIsTail INT,nRow INT,nColPecent INT,bIsUse INT,"
      "bIsSystem INT,sNote Char(20),sWords Char(200))",
      "CREATE TABLE VYVAR(nSoft INT,nNo INT,SVAR CHAR(10),SEXP CHAR(200),SNOTE CHAR(60),NTYPE INT)",
      "CREATE INDEX VYVAR ON VYVAR(nSoft,nNo)",
  };
  if (!db) return;
  for (const char* sql : kTables) db->ExecSQL(sql);
  CVyPageSet::CreatePageSetTables(db);
  CVyPageSet::CreateFontTable(db);
  for (const auto& m : m_modules) m->CreateTables(db);
}

// Needs the tables of CreateSystemTables. Operator 101 gets code 0001 alone, and operator 102 gets
// every entry of the permission list after the first.
void CVyApp::InsertDefaultRows(CVyDatabase* db, int year) {
  if (!db) return;
  // PY takes the year given here. LoadSysTab refuses a database whose PY differs from the year in
  // its name, so the two must agree.
  db->ExecSQL(vy::Format(
      "INSERT INTO SYSTAB(NA,KJ,AN,PY,MM,JT,T1,T13) VALUES('××单位','×××','',%d,0,'031','×××','')", year));
  db->ExecSQL("INSERT INTO OPR(OPNO,NA,PSD) VALUES('101','管理员','')");
  db->ExecSQL("INSERT INTO OPR(OPNO,NA,PSD) VALUES('102','×××','')");
  db->ExecSQL("INSERT INTO PWR(OPNO,PWR) VALUES('101','0001')");
  std::vector<std::string> codes, titles;
  GetPermissionList(codes, titles);
  // Starts at 1 because GetPermissionList puts 0001 first and its removal of duplicates keeps the
  // first place.
  for (size_t i = 1; i < codes.size(); ++i)
    db->ExecSQL("INSERT INTO PWR(OPNO,PWR) VALUES('102'," + SqlLiteral(codes[i]) + ")");
  WriteDefaultCalendar(db, year);
  for (const auto& m : m_modules) m->InsertDefaultRows(db, year);
}

// The two lists run in parallel: titles[i] belongs to codes[i], so whatever is added to or erased
// from one must be done to the other. The fixed codes come first, then the modules' function
// codes, then their operations.
void CVyApp::GetPermissionList(std::vector<std::string>& codes, std::vector<std::string>& titles) {
  codes = {"0001", "0006", "0003", "0004", "0005", "0007"};
  titles = {"系统管理", "数据备份", "数据关系检测", "数据关系主题操纵", "特殊打印设置", "SQL语言数据维护"};
  for (const auto& m : m_modules) {
    std::vector<std::string> c, t;
    m->GetFunctionCodes(c, t);
    codes.insert(codes.end(), c.begin(), c.end());
    // A module that lists fewer titles than codes gets empty titles.
    t.resize(c.size());
    titles.insert(titles.end(), t.begin(), t.end());
  }
  // Function codes that several modules report stay once, at their first
  // place.
  for (size_t i = 0; i < codes.size(); ++i)
    for (size_t j = codes.size(); j-- > i + 1;)
      if (codes[j] == codes[i]) {
        // The inner loop runs from the end down, so an erase does not shift entries still to be
        // compared: for A B A A with i = 0, j = 3 goes first, then j = 2, leaving A B.
        codes.erase(codes.begin() + j);
        titles.erase(titles.begin() + j);
      }
  // A second round, so that operations follow all function codes and stay out of the removal of
  // duplicates above.
  for (const auto& m : m_modules) {
    std::vector<std::string> c, t;
    m->GetOperations(c, t);
    t.resize(c.size());
    for (size_t i = 0; i < c.size(); ++i) {
      codes.push_back(ModuleOperationCode(m->m_nModuleIndex, c[i]));
      titles.push_back(t[i]);
    }
  }
}

namespace {
// A null number means the key is a text and is quoted; otherwise the number goes in bare and the
// text is ignored.
std::string KeyValueText(const std::string& text, const int* number) {
  return number ? vy::Format("%d", *number) : SqlLiteral(text);
}
}  // namespace

// Each module names the columns that hold this kind of key, and the rows with the value are
// counted there. The first hit ends the search; when no module names a column, the key counts as
// unused.
bool CVyApp::CheckKeyUnused(CVyDatabase* db, const std::string& key, const std::string& text, const int* number) {
  const std::string value = KeyValueText(text, number);
  for (const auto& m : m_modules) {
    std::vector<std::string> tables, columns;
    m->GetOperatorColumns(key, tables, columns);
    // Tables and columns are paired by position, and the shorter list sets the end.
    for (size_t i = 0; i < tables.size() && i < columns.size(); ++i) {
      CVyDbRd rd(1, 0, 0, db);
      // A count that cannot be read counts as in use: nothing still
      // referenced may be deleted on a failed check.
      if (!rd.OpenSql(vy::Format("SELECT COUNT(*) from %s where %s=%s", tables[i].c_str(), columns[i].c_str(),
                                 value.c_str())) ||
          rd.IsEOF() || rd.m_nValues[0] > 0)
        return false;
    }
  }
  return true;
}

void CVyApp::ReplaceKey(CVyDatabase* db, const std::string& key, const std::string& oldText,
                        const std::string& newText, const int* oldNumber, const int* newNumber) {
  if (!db) return;
  // Both numbers are needed for a numeric key; with only one given the texts are used.
  const bool numbers = oldNumber && newNumber;
  const std::string oldValue = numbers ? vy::Format("%d", *oldNumber) : SqlLiteral(oldText);
  const std::string newValue = numbers ? vy::Format("%d", *newNumber) : SqlLiteral(newText);
  // Asks for the same columns as CheckKeyUnused, so the places that check counts are the places
  // rewritten here.
  for (const auto& m : m_modules) {
    std::vector<std::string> tables, columns;
    m->GetOperatorColumns(key, tables, columns);
    for (size_t i = 0; i < tables.size() && i < columns.size(); ++i)
      db->ExecSQL(vy::Format("update %s set %s=%s where %s=%s", tables[i].c_str(), columns[i].c_str(),
                             newValue.c_str(), columns[i].c_str(), oldValue.c_str()));
  }
}

void CVyApp::GetDefaultPrintSettings(int kind, const std::string& templ, CVyPageSet& set) {
  // One set passes through all modules in turn, so a later module can change what an earlier one
  // filled in.
  for (const auto& m : m_modules) m->GetDefaultPrintSettings(kind, templ, set);
}

// CopyTableRows works over the source's connection and names both databases, while the SysCsTab
// rows are read from the source and inserted through the target's own connection.
void CVyApp::CopySystemRows(CVyDatabase* source, CVyDatabase* target) {
  if (!source || !target) return;
  const std::string from = source->GetDatabaseName(), to = target->GetDatabaseName();
  for (const char* table : {"OPR", "PWR", "VYFONT", "VYPAGESET", "FIELDWIDTH", "VyFormList", "VyFormFormula",
                            "VyFormTopWord", "VyFormHeadNote"})
    CopyTableRows(source, from, to, table, "dbo");
  // Two whole numbers and two texts, in the order of the SELECT list. If the query cannot be
  // opened these rows are left out and the remaining copies still run.
  CVyDbRd rd(2, 0, 2, source);
  if (rd.OpenSql("Select Cs,CsN,CsNa,CsVal From SysCsTab"))
    for (; !rd.IsEOF(); rd.MoveNext())
      target->ExecSQL(vy::Format("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(%d,%d,%s,%s)", rd.m_nValues[0],
                                 rd.m_nValues[1], SqlLiteral(rd.m_sValues[0]).c_str(),
                                 SqlLiteral(rd.m_sValues[1]).c_str()));
  CopyTableRows(source, from, to, "VYVAR", "dbo");
  for (const auto& m : m_modules) m->CopySystemRows(source, target);
}

// The first module that refuses ends the round and later ones are not asked. ApplyMonthChange does
// not ask again, so a caller has to run this check before it.
bool CVyApp::CheckMonthChange(int month, const std::string& newDate, const std::string& oldDate) {
  for (const auto& m : m_modules)
    if (!m->CheckMonthChange(month, newDate, oldDate)) return false;
  return true;
}

void CVyApp::ApplyMonthChange(int month, const std::string& newDate, const std::string& oldDate) {
  for (const auto& m : m_modules) m->ApplyMonthChange(month, newDate, oldDate);
}

void CVyApp::GetSpecialPrintItems(int mode, int code, std::vector<int>* codes, std::vector<std::string>* names,
                                  CVyDatabase* db) {
  // Emptied once, before the loop, so the modules can add to the same lists. Either pointer may be
  // null and is handed on as it is.
  if (codes) codes->clear();
  if (names) names->clear();
  for (const auto& m : m_modules) m->GetSpecialPrintItems(mode, code, codes, names, db);
}

// --- Codes -------------------------------------------------------------------

bool FormatCode(long long value, std::string& text, int width, bool keepZero) {
  // Without keepZero a zero means no code: empty text and false. With it, zero at width 3 gives
  // 000 and true.
  if (value == 0 && !keepZero) {
    text.clear();
    return false;
  }
  bool ok = true;
  // The sign is dropped and the result marked false: -7 at width 3 gives 007 and false.
  if (value < 0) {
    value = -value;
    ok = false;
  }
  text = vy::Format("%lld", value);
  // A negative width would put the start of substr past the end of the text, which throws.
  if (width < 0) width = 0;
  // A number too long keeps its last digits and returns false: 12345 at width 3 gives 345. A short
  // one is filled with zeros: 7 gives 007 and true.
  if (static_cast<int>(text.size()) > width) {
    text = text.substr(text.size() - width);
    ok = false;
  } else {
    text.insert(0, width - text.size(), '0');
  }
  return ok;
}

// Only the leading number counts: "12ab" at width 4 becomes 0012. Text that does not begin with a
// number reads as zero and is emptied unless keepZero is set.
bool NormalizeCode(std::string& text, int width, bool keepZero) {
  // strtoll saturates on overflow, so a long digit run stays a valid value.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  // FormatCode negates negative values, and LLONG_MIN has no positive counterpart in long long, so
  // it is moved up by one.
  if (value == LLONG_MIN) value = -LLONG_MAX;
  return FormatCode(value, text, width, keepZero);
}
