#include "business/customers/HoMaintain.h"

#include <map>

#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "business/model/DlSchema.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "shell/VyCode.h"

using vy::Format;

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }

int NumberLength() { return DlIntParam(6); }

void Refuse(const std::string& text) { ShowDlError(text); }

bool Step(CVyDatabase* db, const char* sql, const std::string& oldNo, const std::string& newNo, const char* message) {
  if (db->ExecSQL(Format(sql, Q(newNo).c_str(), Q(oldNo).c_str()))) return true;
  Refuse(Format(message, oldNo.c_str(), newNo.c_str()));
  return false;
}

// The main-meter text with every part (between "+" and "-") that is a
// renumbered customer's old number replaced by its new one.
std::string RewriteMainMeters(const std::string& mbo, const std::map<std::string, std::string>& moves) {
  std::string out, part;
  auto flush = [&] {
    auto it = moves.find(part);
    out += it != moves.end() ? it->second : part;
    part.clear();
  };
  for (char c : mbo) {
    if (c == '+' || c == '-') {
      flush();
      out += c;
    } else {
      part += c;
    }
  }
  flush();
  return out;
}

// Rewrites the main-meter references of every version, keyed by the
// version's own (old) number and version number, so no rewrite is applied
// twice.
bool RewriteReferences(CVyDatabase* db, const std::map<std::string, std::string>& moves) {
  struct Row {
    std::string ho, mbo;
    int bcl;
  };
  std::vector<Row> rows;
  {
    CVyDbRd rd(1, 0, 2, db);
    if (!rd.OpenSql("Select BCl,HO,MBO From UserInfo Where MBO<>''")) return false;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) rows.push_back({rd.m_sValues[0], rd.m_sValues[1], rd.m_nValues[0]});
  }
  for (const Row& r : rows) {
    const std::string mbo = RewriteMainMeters(r.mbo, moves);
    if (mbo == r.mbo) continue;
    if (!db->ExecSQL(Format("Update UserInfo Set MBO='%s' Where HO='%s' And BCl=%d", Q(mbo).c_str(), Q(r.ho).c_str(),
                            r.bcl)))
      return false;
  }
  return true;
}

}  // namespace

bool LoadCustomerNumberInfo(CVyDatabase* db, CustomerNumberInfo& info) {
  info = CustomerNumberInfo();
  const std::string range = GetCountedString(db, "Rtrim(Min(HO))+'/'+Rtrim(Max(HO)) From UserInfo");
  const size_t slash = range.find('/');
  if (range.empty() || slash == std::string::npos) return false;
  info.lowest = range.substr(0, slash);
  info.highest = range.substr(slash + 1);
  info.count = GetSqlInt(db, "Select Count(Distinct HO) From UserInfo");
  return true;
}

std::string CustomerNumberInfoText(const CustomerNumberInfo* info) {
  if (!info) return "无用户";
  const long long free = StrToInt(info->highest) - StrToInt(info->lowest) - info->count + 1;
  return Format("最小户号：%s\r\n\r\n最大户号：%s\r\n\r\n总 户 数：%d\r\n\r\n空 户 数：%lld", info->lowest.c_str(),
                info->highest.c_str(), info->count, free);
}

int GetCustomerNumberBlocks(bool ascending, std::vector<std::string>& numbers, CVyDatabase* db) {
  numbers.clear();
  CVyDbRd rd(0, 0, 1, db);
  if (rd.OpenSql(Format("Select Distinct HO From UserInfo Order By HO %s", ascending ? "" : "DESC")))
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) numbers.push_back(rd.m_sValues[0]);
  return static_cast<int>((numbers.size() + 399) / 400);
}

bool RenumberCustomer(const std::string& oldNo, const std::string& newNo, CVyDatabase* db) {
  if (oldNo == newNo) return true;
  int changed = 0;
  if (!db->ExecSQLCount(Format("Update UserInfo Set HO='%s' Where HO='%s'", Q(newNo).c_str(), Q(oldNo).c_str()),
                        changed) ||
      changed == 0) {
    Refuse(Format("%s ====> %s：数据操作失败！", oldNo.c_str(), newNo.c_str()));
    return false;
  }
  if (GetSqlInt(db, Format("Select Count(*) From UserInfo Where HO='%s'", Q(newNo).c_str())) != changed) {
    Refuse(Format("%s ====> %s：产生重号，修改失败！", oldNo.c_str(), newNo.c_str()));
    return false;
  }
  static const struct {
    const char* sql;
    const char* message;
  } kSteps[] = {
      {"Update DLDF Set HO='%s' Where HO='%s'", "%s ====> %s：修改电量电费表Dldf失败！"},
      {"Update DLDFPer Set HO='%s' Where HO='%s'", "%s ====> %s：修改分类电量电费表DldfPer失败！"},
      {"Update UserPsd Set HO='%s' Where HO='%s'", "%s ====> %s：修改用户查询密码表UserPsd失败！"},
      {"Update TXInfo Set HO='%s' Where HO='%s'", "%s ====> %s：修改用户信息表操作日志表TXInfo失败！"},
      {"Update YSBook Set HO='%s' Where HO='%s'", "%s ====> %s：修改预收电费账表YSBook失败！"},
      {"Update BJDL Set HO='%s' Where HO='%s'", "%s ====> %s：修改表计初值表BJDL失败！"},
      // The settlement number follows wherever it is used.
      {"Update UserInfo Set JO='%s' Where JO='%s'", "%s ====> %s：数据操作失败！"},
      {"Update DlDf Set JO='%s' Where JO='%s'", "%s ====> %s：数据操作失败！"},
      {"Update DlDfPer Set JO='%s' Where JO='%s'", "%s ====> %s：数据操作失败！"},
      {"Update YsBook Set JO='%s' Where JO='%s'", "%s ====> %s：数据操作失败！"},
      {"Update UserRest Set JO='%s' Where JO='%s'", "%s ====> %s：数据操作失败！"},
  };
  for (const auto& s : kSteps)
    if (!Step(db, s.sql, oldNo, newNo, s.message)) return false;
  return true;
}

namespace {

// The tables naming a customer, with the columns holding its number.
struct Named {
  const char* table;
  std::vector<std::string> columns;
};
const std::vector<Named>& NamingTables() {
  static const std::vector<Named> tables = {
      {"UserInfo", {"HO", "JO"}}, {"DLDF", {"HO", "JO"}}, {"DLDFPer", {"HO", "JO"}}, {"UserPsd", {"HO"}},
      {"TXInfo", {"HO"}},         {"YSBook", {"HO", "JO"}}, {"BJDL", {"HO"}},       {"UserRest", {"JO"}},
  };
  return tables;
}

// Every move at once, one statement per table through a table of the
// moves (old number -> new). The new numbers are distinct and keep the old
// order, so applying every move at once gives what the moves one by one in
// their order give. When most customers move, the tables of the charges
// and of the customers are rewritten whole: their indexes on the numbers
// are dropped and built again after. Nothing is shown: false sends the
// caller to the moves one by one, which name the customer a refusal stops
// at.
bool MoveTogether(CVyDatabase* db, const std::map<std::string, std::string>& moves, bool whole) {
  try {
    db->ExecuteSQL("Create Table #HoMove(OHO Char(8),NHO Char(8))");
    {
      vy::sql::BulkInsert ins(*db, "#HoMove", {"OHO", "NHO"});
      for (const auto& [from, to] : moves) {
        ins.SetText(0, from);
        ins.SetText(1, to);
        ins.Add();
      }
      ins.Flush();
    }
    db->ExecuteSQL("Create Index HoMove On #HoMove(OHO)");
    for (const Named& t : NamingTables()) {
      const bool rewrite = whole && t.columns.size() > 1;
      const std::vector<ColumnIndex> indexes = rewrite ? ColumnIndexes(t.table, t.columns) : std::vector<ColumnIndex>();
      for (const ColumnIndex& i : indexes) db->ExecuteSQL(i.drop);
      std::string set, where;
      for (const std::string& c : t.columns) {
        set += Format("%s%s=IsNull((Select NHO From #HoMove Where OHO=%s.%s),%s)", set.empty() ? "" : ",", c.c_str(),
                      t.table, c.c_str(), c.c_str());
        where += Format("%s%s In (Select OHO From #HoMove)", where.empty() ? " Where " : " Or ", c.c_str());
      }
      db->ExecuteSQL(Format("Update %s Set %s%s", t.table, set.c_str(), rewrite ? "" : where.c_str()));
      for (const ColumnIndex& i : indexes) db->ExecuteSQL(i.create);
    }
    db->ExecuteSQL("Drop Table #HoMove");
  } catch (const vy::sql::SqlError&) {
    return false;
  }
  return true;
}

enum class Outcome { kDone, kRefused, kOneByOne };

Outcome Renumber(const std::string& first, CVyDatabase* db, bool together) {
  // The numbers are read inside the transaction, which holds the write
  // lock from its start: a second workstation renumbering at the same time
  // waits and then finds the numbers already in order.
  CDlTrans trans(db);
  if (!trans.IsOpen()) {
    ShowDlWriteFailed();
    return Outcome::kRefused;
  }
  const int len = NumberLength();
  CustomerNumberInfo info;
  if (!LoadCustomerNumberInfo(db, info) || int(info.lowest.size()) != len || int(info.highest.size()) != len) {
    Refuse("户号位数异常！");
    return Outcome::kRefused;
  }
  std::string typed = first;
  const long long start = StrToInt(first);
  std::vector<std::string> numbers;
  GetCustomerNumberBlocks(true, numbers, db);
  std::string last;
  // The last new number must still fit the length, or the customers at the
  // end would be skipped and collide.
  if (start <= 0 || !NormalizeCode(typed, len, false) || typed != first || numbers.empty() ||
      !FormatCode(start + static_cast<long long>(numbers.size()) - 1, last, len, false)) {
    Refuse("首户移至的新户号不正确！");
    return Outcome::kRefused;
  }
  std::map<std::string, std::string> moves;
  for (size_t i = 0; i < numbers.size(); ++i) {
    std::string n;
    FormatCode(start + static_cast<long long>(i), n, len, false);
    if (n != numbers[i]) moves[numbers[i]] = n;
  }
  if (moves.empty()) return trans.Commit() ? Outcome::kDone : Outcome::kRefused;

  auto busy = ShowDlBusy();
  if (!RewriteReferences(db, moves)) {
    ShowDlWriteFailed();
    return Outcome::kRefused;
  }
  if (together) {
    if (!MoveTogether(db, moves, moves.size() * 4 >= numbers.size())) return Outcome::kOneByOne;
  } else {
    // The new numbers keep the old order: those moving down go first,
    // lowest first, then those moving up, highest first, so a new number
    // is never held by a customer not yet moved.
    for (auto it = moves.begin(); it != moves.end(); ++it)
      if (it->second < it->first && !RenumberCustomer(it->first, it->second, db)) return Outcome::kRefused;
    for (auto it = moves.rbegin(); it != moves.rend(); ++it)
      if (it->second > it->first && !RenumberCustomer(it->first, it->second, db)) return Outcome::kRefused;
  }
  if (!trans.Commit()) {
    ShowDlWriteFailed();
    return Outcome::kRefused;
  }
  busy.reset();
  // The rebuilt indexes have no statistics until the engine samples them.
  db->RefreshStatistics();
  return Outcome::kDone;
}

}  // namespace

bool RenumberCustomers(const std::string& first, CVyDatabase* db) {
  // Within a caller's transaction a failed attempt could not be undone
  // here, so the moves go one by one from the start.
  Outcome done = Renumber(first, db, !db->InTransaction());
  // Rolled back: again one by one, which shows where and why it stops.
  if (done == Outcome::kOneByOne) done = Renumber(first, db, false);
  return done == Outcome::kDone;
}
