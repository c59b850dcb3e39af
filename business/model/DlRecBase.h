// What the business records share: the session's year database, the
// parameters they read, the operator and the data year, and the one
// message of a refused write.
#pragma once
#include <string>

#include "business/model/DlParams.h"
#include "common/VyDatabase.h"

// The parameters of the first business module; a copy holding the
// defaults while no module is registered (tools and tests set it).
CDlParams& DlRecParams();
int DlIntParam(int pos);
// The price-part count (integer parameter 0), never negative.
int DlPartCount();
CVyDatabase* DlSessionDb();
int DlSessionYear();
std::string DlOperatorNo();
// "数据操作失败！" with the error icon.
void ShowDlWriteFailed();
void ShowDlError(const std::string& text);

// A number column read from an empty (NULL) cell holds the record set's
// stand-in; these give 0 in its place.
int DlZeroIfNull(int v);
double DlZeroIfNull(double v);
// An SQL number expression over columns (as "JBDF+DLDF-BC1") with every
// column taken as 0 where it is NULL, so that a row written by another
// tool counts with what it holds instead of dropping out of a sum.
std::string DlZeroNulls(const std::string& expr);

// A transaction on a connection that rolls back unless committed. Inside
// a transaction of the caller it joins that one: nothing is begun or
// committed here, and a failure is left to the caller to roll back.
class CDlTrans {
 public:
  explicit CDlTrans(vy::sql::Connection* db)
      : m_db(db), m_joined(db && db->InTransaction()), m_open(db && (m_joined || db->BeginTrans())) {}
  ~CDlTrans() { Rollback(); }
  bool IsOpen() const { return m_open; }
  bool Commit() {
    if (!m_open) return false;
    m_open = false;
    if (m_joined || m_db->CommitTrans()) return true;
    m_db->Rollback();
    return false;
  }
  void Rollback() {
    if (m_open && !m_joined) m_db->Rollback();
    m_open = false;
  }

 private:
  vy::sql::Connection* m_db;
  bool m_joined;
  bool m_open;
};
