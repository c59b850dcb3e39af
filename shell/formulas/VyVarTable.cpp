/*
 * Holds formula variables in memory and exchanges them with the VYVAR rows of one owner and
 * number. m_nSoft and m_nNo choose those rows for Load and Save, so they must be set first, and
 * after RemoveAll, which zeroes them. Load and SetDefaults append to what is there.
 */
#include "shell/formulas/VyVarTable.h"

#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

const char* VarTypeText(int type) {
  if (type == CVyVarItem::kString) return "字符";
  if (type == CVyVarItem::kNumber) return "数值";
  return "自动";
}

void CVyVarTable::RemoveAll() {
  m_nSoft = 0;
  m_nNo = 0;
  m_items.clear();
}

int CVyVarTable::Add(const CVyVarItem& item) {
  m_items.push_back(item);
  return GetSize() - 1;
}

void CVyVarTable::SetAt(int i, const CVyVarItem& item) {
  if (i < 0) return;
  // Setting index 5 in a table of two gives six items, with 2 to 4 empty.
  if (static_cast<size_t>(i) >= m_items.size()) m_items.resize(static_cast<size_t>(i) + 1);
  m_items[static_cast<size_t>(i)] = item;
}

bool CVyVarTable::Find(const std::string& name, CVyVarItem* item) const {
  for (const auto& v : m_items)
    if (v.m_strVar == name) {
      if (item) *item = v;
      return true;
    }
  return false;
}

void CVyVarTable::SetDefaults() {
  if (m_nSoft != 0) {
    // A module fills the table itself; for an owner without a module nothing is added.
    if (CVyDataType* module = GetModule(m_nSoft)) module->SetDefaultVars(*this);
    return;
  }
  m_nNo = 0;
  Add(CVyVarItem("#z", "zw()", CVyVarItem::kString, "当前账务数据文件名"));
  Add(CVyVarItem("#y", "pzt(1)", CVyVarItem::kNumber, "当前业务月"));
  Add(CVyVarItem("#y1", "\"1:\"+str(pzt(1))", CVyVarItem::kString, "一月至当前业务月"));
}

void CVyVarTable::Load(const std::string& prefix, vy::sql::Connection* db) {
  CVyDbRd rd(1, 0, 3, db);
  if (!rd.OpenSql(vy::Format("SELECT NTYPE,SVAR,SEXP,SNOTE FROM %sVYVAR Where nSoft=%d And nNo=%d Order By SVAR",
                             prefix.c_str(), m_nSoft, m_nNo)))
    return;
  while (!rd.IsEOF()) {
    // Numbers and texts are indexed separately: NTYPE is m_nValues[0], the three texts
    // m_sValues[0] to [2]. A change to the select list must be matched here.
    Add(CVyVarItem(rd.m_sValues[0], rd.m_sValues[1], rd.m_nValues[0], rd.m_sValues[2]));
    rd.MoveNext();
  }
}

bool CVyVarTable::Save(const std::string& prefix, vy::sql::Connection* db) const {
  if (!db) return false;
  // The delete and the inserts stand or fall together: a refused row must
  // not leave the owner without its variables.
  const bool own = !db->InTransaction();
  if (own && !db->BeginTrans()) return false;
  bool ok = ExecSqlOn(db, vy::Format("DELETE FROM %sVYVAR Where nSoft=%d And nNo=%d", prefix.c_str(), m_nSoft, m_nNo));
  // Stops at the first refused row. An empty table just deletes the stored rows.
  for (size_t i = 0; ok && i < m_items.size(); ++i) {
    const auto& v = m_items[i];
    ok = ExecSqlOn(db, vy::Format("INSERT INTO %sVYVAR(nSoft,nNo,SVAR,SEXP,SNOTE,NTYPE) \t\t\tVALUES(%d,%d,'%s','%s','%s',%d)",
                                  prefix.c_str(), m_nSoft, m_nNo, SqlQuote(v.m_strVar).c_str(),
                                  SqlQuote(v.m_strExp).c_str(), SqlQuote(v.m_strNote).c_str(), v.m_nType));
  }
  // In a caller's transaction the delete is still pending, so after false the caller has to roll
  // back.
  if (!own) return ok;
  if (ok) return db->CommitTrans();
  db->Rollback();
  return false;
}
