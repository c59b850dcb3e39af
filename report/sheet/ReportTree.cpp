/*
 * Holds the rules behind the report tree: item keys, enabled commands, child rows, generated sub
 * tables and paste checks. A sub table's place is encoded in sSubNo as its level numbers joined by
 * backslashes, so the queries find children and descendants by Like patterns on that text.
 * ReportTreeStateFor gathers the session and database facts, and ReportTreeAllows then decides
 * from them alone.
 */
#include "report/sheet/ReportTree.h"

#include <cctype>
#include <cstdlib>

#include "common/SqlQuote.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "report/sheet/OwnTransaction.h"
#include "res/CommandIds.h"
#include "shell/VyApp.h"

// The path "7", "3", "12" gives report 7 and sub number "3\12"; "7" alone gives an empty sub
// number.
void JoinReportKey(const std::vector<std::string>& path, int* nNo, std::string* subNo) {
  subNo->clear();
  if (path.empty()) {
    *nNo = -1;
    return;
  }
  *nNo = std::atoi(path[0].c_str());
  for (size_t i = 1; i < path.size(); ++i) {
    if (i > 1) *subNo += '\\';
    *subNo += path[i];
  }
}

void SplitReportKey(std::vector<std::string>& path, int nNo, const std::string& subNo) {
  path.clear();
  if (nNo < 0) return;
  path.push_back(vy::Format("%d", nNo));
  if (subNo.empty()) return;
  const int n = CountFields(subNo, '\\', 0);
  for (int i = 0; i < n; ++i) path.push_back(GetField(subNo, i, '\\', 0));
}

std::string MakeReportKey(int nNo, const std::string& subNo) {
  std::string key = vy::Format("%d", nNo);
  if (!subNo.empty()) key += "\\" + subNo;
  return key;
}

std::string ReportItemText(int nNo, const std::string& name) { return vy::Format("(%d)", nNo) + name; }
std::string SubItemText(const std::string& lastLevel, const std::string& name) { return "(" + lastLevel + ")" + name; }

bool ItemKeyPart(const std::string& text, std::string* part) {
  if (text.empty()) return false;
  // The search starts behind the first character, which is taken to be the opening bracket.
  // "(12)A(b)" gives "12", as later brackets belong to the name.
  const size_t close = text.find(')', 1);
  if (close == std::string::npos) return false;
  *part = text.substr(1, close - 1);
  return true;
}

bool ReportTreeAllows(int command, const VyReportTreeState& s) {
  using namespace vybbcmd;
  // These commands are decided before the administrator test, so they stay available to operator
  // 101, for whom everything else is off.
  switch (command) {
    case ID_CALCULATOR: case ID_REFRESH: case ID_HELP: return true;
    default: break;
  }
  if (s.administrator) return false;
  switch (command) {
    case ID_MONTH_SUBS: case ID_QUARTER_SUBS: case ID_ITEM_OPEN: case ID_ITEM_MODIFY: case ID_ITEM_DELETE:
    case ID_EDIT_COPY:
      return s.path > 0;
    case ID_UNIT_SUBS: return s.path > 0 && s.hasUnitTable;
    // The root counts here, since a new report is added below it; only an empty selection is
    // refused.
    case ID_ITEM_ADD: return s.path >= 0;
    case ID_GROUPS: return s.permission[0];
    case ID_GROUP_FORMATS: return s.permission[1];
    case ID_EXPORT: return s.permission[2];
    case ID_LOAD: return s.permission[3];
    case ID_PASTE_STRUCTURE: return s.path >= 1 && s.clipboard;
    case ID_EDIT_CUT: return false;
    default: return true;
  }
}

VyReportTreeState ReportTreeStateFor(int path, bool clipboard, vy::sql::Connection* db) {
  VyReportTreeState s;
  s.path = path;
  s.clipboard = clipboard;
  CVyApp* app = GetApp();
  s.administrator = app && app->m_session.GetOperatorNo() == "101";
  // 0301 file groups, 0302 group formats, 0303 export, 0304 load.
  static const char* const kOps[4] = {"01", "02", "03", "04"};
  for (int i = 0; i < 4; ++i) s.permission[i] = HasModulePermission(3, kOps[i]);
  // The table is looked up only below the root, as the rule for unit sub tables refuses the other
  // paths anyway.
  s.hasUnitTable = path > 0 && db && TableExists(db, "PM") > 0;
  return s;
}

std::vector<CBbInfoRec> ReportTreeChildren(int nNo, const std::string& parentSub, vy::sql::Connection* db) {
  std::vector<CBbInfoRec> list;
  CBbInfoRec reader;
  if (parentSub.empty()) {
    // Format turns each doubled percent sign into one. Rows with a backslash lie deeper and are
    // left out, and the empty sSubNo is the report itself. The cast sorts 2 before 10.
    reader.LoadList(vy::Format("Where nNo=%d And sSubNo <>'' And sSubNo Not Like '%%\\%%' Order by Cast(sSubNo As INT)",
                               nNo),
                    list, db);
  } else {
    const std::string p = SqlQuote(parentSub);
    // For parent "3\12" the patterns keep "3\12\4" and drop "3\12\4\1". SubString counts from 1,
    // so the last level starts at 5 + 2 = 7, behind the parent and its backslash. The length is
    // taken from parentSub because quoting may lengthen p.
    reader.LoadList(vy::Format("Where nNo=%d And sSubNo Like '%s\\%%' And sSubNo Not Like '%s\\%%\\%%' "
                               "Order by Cast(SubString(sSubNo,%d,15) As INT)",
                               nNo, p.c_str(), p.c_str(), int(parentSub.size()) + 2),
                    list, db);
  }
  return list;
}

bool GenerateSubTables(int kind, int nNo, const std::string& parentSub, vy::sql::Connection* db) {
  using vy::ui::Buttons;
  using vy::ui::Icon;
  const std::string p = SqlQuote(parentSub);
  // Descendants at any depth count, so the numbers generated below cannot meet existing ones.
  const int existing =
      parentSub.empty()
          ? GetSqlInt(db, vy::Format("Select Count(*) From bbinfo7 Where nNo=%d And sSubNo<>''", nNo))
          : GetSqlInt(db, vy::Format("Select Count(*) From bbinfo7 Where nNo=%d And sSubNo Like '%s\\%%'", nNo, p.c_str()));
  if (existing > 0) {
    vy::ui::MessageBox("该表已有子表！", Buttons::Ok, Icon::Stop);
    return false;
  }
  const std::string sep = parentSub.empty() ? "" : "\\";
  const auto tooLong = [&](size_t digits) { return parentSub.size() + sep.size() + digits > size_t(kMaxSubNoLength); };
  CVyOwnTransaction tx(db);
  if (!tx.ok()) return false;
  if (kind == 0 || kind == 1) {
    const int count = kind == 0 ? 12 : 4;
    // The widest number decides: 12 needs two digits, 4 needs one. Below "3\12" the months need 5
    // + 1 + 2 = 8 characters.
    if (tooLong(kind == 0 ? 2 : 1)) {
      vy::ui::MessageBox("该表子表的长度不够！", Buttons::Ok, Icon::Stop);
      return tx.Finish(false);
    }
    const char* name = kind == 0 ? "月" : "季";
    for (int i = 1; i <= count; ++i)
      if (!ExecSqlOn(db, vy::Format("Insert Into bbinfo7(nNo,sSubNo,sNa,srptNo) Values(%d,'%s%s%d','%s','')", nNo,
                                    p.c_str(), sep.c_str(), i, name)))
        return tx.Finish(false);
    return tx.Finish(true);
  }
  const std::string maxCode = GetCountedString(db, "Max(KNO) From CKDW");
  // The conversion to a number drops leading zeros, as the cast in the insert below does, so the
  // length tested is that of the number stored.
  const std::string digits = vy::Format("%d", std::atoi(maxCode.c_str()));
  if (tooLong(digits.size())) {
    vy::ui::MessageBox("该表子表的长度不够！", Buttons::Ok, Icon::Stop);
    return tx.Finish(false);
  }
  return tx.Finish(ExecSqlOn(db, vy::Format("Insert Into bbinfo7(nNo,sSubNo,sNa,srptNo) \t\t\tSelect %d,'%s%s'+"
                                            "Rtrim(Cast(Cast(KNO As INT) As Char(15))),NA,'' From CKDW",
                                            nNo, p.c_str(), sep.c_str())));
}

bool ParseCopiedKey(const std::vector<std::string>& entries, int* nNo, std::string* subNo) {
  if (entries.empty() || entries.size() > size_t(kMaxSubNoLength)) return false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& e = entries[i];
    // Nine digits at most keep atoi within int, as 999999999 is below 2147483647.
    if (e.empty() || e.size() > 9 || !IsAllDigits(e)) return false;
    if (i > 0 && std::atoi(e.c_str()) <= 0) return false;
  }
  JoinReportKey(entries, nNo, subNo);
  // nNo and subNo are already filled when this length check fails, so the caller must go by the
  // result.
  return subNo->size() <= size_t(kMaxSubNoLength);
}

bool IsPasteSourceYearFile(const std::string& name, const std::string& prefix, vy::sql::Connection* db) {
  if (prefix.empty() || name.size() != prefix.size() + 8) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  // The form of the name is checked first, so the server is asked only about names made of the
  // prefix and eight digits.
  if (!IsAllDigits(name.substr(prefix.size()))) return false;
  return db && DatabaseExists(db, name) > 0;
}
