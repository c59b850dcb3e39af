/*
 * Reads and writes rows of SysCsTab in one of two databases, a SQL Server connection or a local
 * one, using the same SQL for both. Apart from GetValue and the value lists, an operation lets
 * Choose settle on the database, then passes its statement to Run or ReadRows. The Replace
 * operations settle the database once and hand it on, so the delete, the inserts and the
 * transaction around them share it.
 */
#include "common/VyCsTab.h"

#include <cstdlib>
#include <exception>

#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

namespace {
constexpr int kDaoFailOnError = 128;
// The trailing blank lets a Where clause follow. ReadRows depends on this column order: the
// unnamed Rtrim columns stand at positions 2 and 3 from 0, hence its names Expr1002 and Expr1003.
const char* const kSelectRows = "Select Cs,CsN,Rtrim(CsNa),Rtrim(CsVal) From SysCsTab ";
}  // namespace

CVyCsTab& CVyCsTab::operator=(const CVyCsTab& o) {
  if (this != &o) {
    Cs = o.Cs;
    CsN = o.CsN;
    CsNa = o.CsNa;
    CsVal = o.CsVal;
  }
  return *this;
}

void CVyCsTab::SetRow(int cs, int csn, const std::string& csna, const std::string& csval) {
  Cs = cs;
  CsN = csn;
  CsNa = csna;
  CsVal = csval;
}

void CVyCsTab::Clear() { SetRow(0, 0, std::string(), std::string()); }

// At most one pointer of the result is set. Choosing again with both pointers of a result gives
// the same result, which Replace and ReplaceGroup rely on when they call Delete and Insert.
CVyCsTab::Target CVyCsTab::Choose(vy::localdb::Database* local, vy::sql::Connection* db) const {
  Target t;
  if (db)
    t.db = db;
  else if (m_pDb)
    t.db = m_pDb;
  else if (local)
    t.local = local;
  else
    t.local = m_pLocal;
  return t;
}

// options reaches only the local database, where Execute gives no result, so getting past it
// counts as success.
bool CVyCsTab::Run(const Target& t, const std::string& sql, int options) {
  if (t.db) return ExecSqlOn(t.db, sql);
  if (t.local) {
    t.local->Execute(sql, options);
    return true;
  }
  return false;
}

// Every row passes through this object's own fields, which end up holding the last one. Rows are
// appended as copies without a database; earlier entries of the list stay.
int CVyCsTab::ReadRows(const Target& t, const std::string& sql, std::vector<CVyCsTab>* rows) {
  int n = 0;
  auto take = [&](int cs, int csn, const std::string& na, const std::string& val) {
    SetRow(cs, csn, na, val);
    if (rows) rows->push_back(*this);
    ++n;
  };
  if (t.db) {
    CVyDbRd rd(2, 0, 2, t.db);
    if (!rd.OpenSql(sql)) return 0;
    while (!rd.IsEOF()) {
      take(rd.m_nValues[0], rd.m_nValues[1], rd.m_sValues[0], rd.m_sValues[1]);
      rd.MoveNext();
    }
  } else if (t.local) {
    VY_Dbset rs(2, 0, 2, t.local);
    rs.m_nNames = {"Cs", "CsN"};
    rs.m_sNames = {"Expr1002", "Expr1003"};
    rs.Open(sql);
    while (!rs.IsEOF()) {
      take(rs.m_nValues[0], rs.m_nValues[1], rs.m_sValues[0], rs.m_sValues[1]);
      rs.MoveNext();
    }
  }
  return n;
}

// Joins a transaction already open and leaves its commit or rollback to whoever began it.
// Otherwise true from body commits, while false or an exception rolls back.
template <class F>
bool CVyCsTab::InTransaction(const Target& t, F&& body) {
  if (t.db) {
    if (t.db->InTransaction()) return body();
    if (!t.db->BeginTrans()) return false;
    bool ok = false;
    try {
      ok = body();
    } catch (...) {
      t.db->Rollback();
      throw;
    }
    if (ok)
      ok = t.db->CommitTrans();
    else
      t.db->Rollback();
    return ok;
  }
  if (t.local) {
    if (t.local->InTransaction()) return body();
    t.local->BeginTrans();
    bool ok = false;
    try {
      ok = body();
    } catch (...) {
      t.local->Rollback();
      throw;
    }
    if (!ok) {
      t.local->Rollback();
      return false;
    }
    try {
      t.local->CommitTrans();
    } catch (...) {
      t.local->Rollback();
      throw;
    }
    return true;
  }
  return false;
}

std::string CVyCsTab::GetValue(int cs, int csn) {
  const std::string sql = vy::Format("SELECT Rtrim(CsVal) FROM SysCsTab Where Cs=%d And CsN=%d", cs, csn);
  if (m_pDb) return GetSqlString(m_pDb, sql);
  if (m_pLocal) return GetDaoString(m_pLocal, sql);
  return std::string();
}

// Reads the leading number, so 12.5x gives 12.5. A missing row, an empty value and a text without
// a number all give 0.
double CVyCsTab::GetDouble(int cs, int csn) {
  const std::string v = GetValue(cs, csn);
  return v.empty() ? 0.0 : std::strtod(v.c_str(), nullptr);
}

bool CVyCsTab::Execute(const std::string& sql, vy::localdb::Database* local, vy::sql::Connection* db,
                       int options) {
  return Run(Choose(local, db), sql, options);
}

bool CVyCsTab::Delete(int cs, int csn, vy::localdb::Database* local, vy::sql::Connection* db) {
  return Run(Choose(local, db), vy::Format("Delete From SysCsTab Where Cs=%d And CsN=%d", cs, csn));
}

bool CVyCsTab::DeleteGroup(int cs, vy::localdb::Database* local, vy::sql::Connection* db) {
  return Run(Choose(local, db), vy::Format("Delete From SysCsTab Where Cs=%d", cs));
}

bool CVyCsTab::Insert(CVyCsTab row, vy::localdb::Database* local, vy::sql::Connection* db) {
  return Run(Choose(local, db),
             vy::Format("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(%d,%d,'%s','%s')", row.Cs, row.CsN,
                        SqlQuote(row.CsNa).c_str(), SqlQuote(row.CsVal).c_str()));
}

// Rows that differ only in CsNa all get the value; none is added when nothing matches.
bool CVyCsTab::UpdateValue(int cs, int csn, const std::string& csval, vy::localdb::Database* local,
                           vy::sql::Connection* db) {
  return Run(Choose(local, db), vy::Format("Update SysCsTab Set CsVal='%s' Where Cs=%d And CsN=%d",
                                           SqlQuote(csval).c_str(), cs, csn));
}

int CVyCsTab::Select(int cs, int csn, CVyCsTab& target, vy::localdb::Database* local, vy::sql::Connection* db) {
  Target t = Choose(local, db);
  if (t.none()) return 0;
  std::vector<CVyCsTab> rows;
  // A separate reader leaves this object unchanged when no row is found.
  CVyCsTab reader;
  reader.ReadRows(t, std::string(kSelectRows) + vy::Format("Where Cs=%d And CsN=%d", cs, csn), &rows);
  if (rows.empty()) return 0;
  *this = rows.front();
  target = *this;
  return 1;
}

std::string CVyCsTab::SelectByName(int cs, int csn, const std::string& csna, vy::localdb::Database* local,
                                   vy::sql::Connection* db) {
  Target t = Choose(local, db);
  if (t.none()) return std::string();
  std::vector<CVyCsTab> rows;
  CVyCsTab reader;
  reader.ReadRows(t,
                  std::string(kSelectRows) +
                      vy::Format("Where Cs=%d And CsN=%d And CsNa='%s'", cs, csn, SqlQuote(csna).c_str()),
                  &rows);
  if (rows.empty()) return std::string();
  *this = rows.front();
  return CsVal;
}

int CVyCsTab::SelectGroup(int cs, std::vector<CVyCsTab>& rows, vy::localdb::Database* local,
                          vy::sql::Connection* db) {
  Target t = Choose(local, db);
  if (t.none()) return 0;
  return ReadRows(t, std::string(kSelectRows) + vy::Format("Where Cs=%d Order By CsN", cs), &rows);
}

// The stored position makes text order equal list order: padded to three characters, 2 sorts
// before 10. This holds for positions 0 to 999. The result -1 means no database, 0 an empty list.
int CVyCsTab::GetValueList(int cs, int csn, int list, std::vector<std::string>& values,
                           vy::localdb::Database* local) {
  if (!local) return -1;
  values.clear();
  VY_Dbset rs(0, 0, 1, local);
  rs.m_sNames[0] = "Expr1000";
  rs.Open(vy::Format("Select Rtrim(CsVal) From SysCsTab Where Cs=%d And CsN=%d And CsNa='%d' Order By CsVal", cs,
                     csn, list));
  while (!rs.IsEOF()) {
    const std::string& v = rs.m_sValues[0];
    // Cuts off the position; a value with nothing after it is an empty element and keeps its
    // place.
    values.push_back(v.size() > 3 ? v.substr(3) : std::string());
    rs.MoveNext();
  }
  return static_cast<int>(values.size());
}

// Positions start at 0 on each call, so a list already stored must be deleted first, as
// ReplaceValueList does.
bool CVyCsTab::InsertValueList(int cs, int csn, int list, const std::vector<std::string>& values,
                               vy::localdb::Database* local) {
  if (!local) return false;
  for (size_t i = 0; i < values.size(); ++i)
    local->Execute(vy::Format("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(%d,%d,'%d','%3d%s')", cs, csn, list,
                              static_cast<int>(i), SqlQuote(values[i]).c_str()),
                   kDaoFailOnError);
  return true;
}

bool CVyCsTab::DeleteValueList(int cs, int csn, int list, vy::localdb::Database* local) {
  if (!local) return false;
  local->Execute(vy::Format("Delete From SysCsTab Where Cs=%d And CsN=%d And CsNa='%d'", cs, csn, list),
                 kDaoFailOnError);
  return true;
}

// Delete ignores CsNa, so several named rows under one (Cs, CsN) become this single row.
bool CVyCsTab::Replace(const CVyCsTab& row, vy::localdb::Database* local, vy::sql::Connection* db) {
  Target t = Choose(local, db);
  if (t.none()) return false;
  return InTransaction(t, [&] {
    return Delete(row.Cs, row.CsN, t.local, t.db) && Insert(row, t.local, t.db);
  });
}

bool CVyCsTab::ReplaceGroup(int cs, const std::vector<CVyCsTab>& rows, vy::localdb::Database* local,
                            vy::sql::Connection* db) {
  Target t = Choose(local, db);
  if (t.none()) return false;
  return InTransaction(t, [&] {
    if (!DeleteGroup(cs, t.local, t.db)) return false;
    for (const CVyCsTab& r : rows) {
      // The copy takes the code given, so rows read under another code can be stored here. An
      // empty list only deletes the group.
      CVyCsTab row = r;
      row.Cs = cs;
      if (!Insert(row, t.local, t.db)) return false;
    }
    return true;
  });
}

bool CVyCsTab::ReplaceValueList(int cs, int csn, int list, const std::vector<std::string>& values,
                                vy::localdb::Database* local) {
  if (!local) return false;
  // Filled by hand because Choose would prefer the object's own year connection, while the list
  // routines write to local.
  Target t;
  t.local = local;
  return InTransaction(t, [&] {
    return DeleteValueList(cs, csn, list, local) && InsertValueList(cs, csn, list, values, local);
  });
}
