/*
 * Reads and writes the CBBook rows that hold a book's status in a month, keyed by MT and BKO. Load
 * and Save work on the connection given or, without one, on the session's; LoadBookStates always
 * uses the session's. LoadReadingDays takes two year connections and does without either. Values
 * are matched to fields by their position in the select, so a select list and the assignments
 * after it must change together.
 */
#include "business/billing/CBBookRec.h"

#include "business/model/DlCodes.h"
#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

using vy::Format;

namespace {
std::string Q(const std::string& s) { return SqlQuote(s); }
// The result may still be null when there is no session, so callers test it.
vy::sql::Connection* OrSession(vy::sql::Connection* db) { return db ? db : DlSessionDb(); }
}  // namespace

// Compares all ten columns; a column added to the class belongs here, in both selects and in Save.
bool CCBBookRec::IsEqual(const CCBBookRec& o) const {
  return MT == o.MT && BKO == o.BKO && CB == o.CB && CDT == o.CDT && LR == o.LR && LDT == o.LDT && SH == o.SH &&
         SDT == o.SDT && JF == o.JF && JDT == o.JDT;
}

bool CCBBookRec::Load(const std::string& month, const std::string& book, CCBBookRec& out, vy::sql::Connection* db) {
  db = OrSession(db);
  if (!db) return false;
  CVyDbRd rd(0, 0, 8, db);
  if (!rd.OpenSql(Format("Select CB,CDT,LR,LDT,SH,SDT,JF,JDT From CBBook Where MT='%s' And BKO='%s'", Q(month).c_str(),
                         Q(book).c_str())) ||
      rd.IsEOF())
    return false;
  const auto& v = rd.m_sValues;
  // The key comes from the arguments, as the select does not return it.
  out.MT = month, out.BKO = book;
  out.CB = v[0], out.CDT = v[1], out.LR = v[2], out.LDT = v[3], out.SH = v[4], out.SDT = v[5], out.JF = v[6],
  out.JDT = v[7];
  return true;
}

bool CCBBookRec::Save(vy::sql::Connection* db) const {
  db = OrSession(db);
  if (!db) return false;
  // Delete and insert share this transaction, so a refused insert does not cost the book its old
  // row.
  CDlTrans trans(db);
  if (!trans.IsOpen() ||
      !ExecSqlOn(db, Format("Delete From CBBook Where MT='%s' And BKO='%s'", Q(MT).c_str(), Q(BKO).c_str())))
    return false;
  std::string values;
  // The order must be that of the column list in the insert below.
  for (const std::string* s : {&MT, &BKO, &CB, &CDT, &LR, &LDT, &SH, &SDT, &JF, &JDT})
    values += (values.empty() ? "'" : ",'") + Q(*s) + "'";
  int count = 0;
  CVyDatabase* vdb = dynamic_cast<CVyDatabase*>(db);
  const std::string insert = "Insert Into CBBook(MT,BKO,CB,CDT,LR,LDT,SH,SDT,JF,JDT) Values(" + values + ")";
  if (vdb) {
    if (!vdb->ExecSQLCount(insert, count)) return false;
  } else {
    if (!ExecSqlOn(db, insert)) return false;
    count = static_cast<int>(db->GetRowCount());
  }
  // Anything but exactly one inserted row leaves without Commit, and the delete is not kept
  // either.
  if (count != 1) return false;
  return trans.Commit();
}

int CCBBookRec::LoadBookStates(const std::string& prefix, const std::string& month, int mode,
                               std::vector<CCBBookRec>& out) {
  out.clear();
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  // Mode 1 adds no condition: having a row at all is what makes a book entered.
  const char* cond = mode == 2 ? " And SH<>''" : mode == 3 ? " And JF<>''" : "";
  std::vector<CCBBookRec> rows;
  CVyDbRd rd(0, 0, 10, db);
  if (!rd.OpenSql(Format("Select BKO,CB,CDT,LR,LDT,SH,SDT,JF,JDT,MT From CBBook Where MT='%s' \t\t%s And BKO Like "
                         "'%s%%' Order By BKO",
                         Q(month).c_str(), cond, Q(prefix).c_str())))
    return 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    const auto& v = rd.m_sValues;
    CCBBookRec r;
    r.BKO = v[0], r.CB = v[1], r.CDT = v[2], r.LR = v[3], r.LDT = v[4], r.SH = v[5], r.SDT = v[6], r.JF = v[7],
    r.JDT = v[8], r.MT = v[9];
    rows.push_back(r);
  }
  if (mode != 0) {
    out = std::move(rows);
    return static_cast<int>(out.size());
  }
  // Mode 0 starts from the card books, so a book without a row appears with just its month and
  // number. With books 01001 and 01002 and a row for 01001, two entries come back. Rows of books
  // not in that list are left out.
  std::vector<CKBookRec> books;
  CKBookRec::LoadByPrefix(prefix, books);
  for (const CKBookRec& b : books) {
    CCBBookRec r;
    r.MT = month, r.BKO = b.KNO;
    for (const CCBBookRec& s : rows)
      if (s.BKO == b.KNO) {
        r = s;
        break;
      }
    out.push_back(r);
  }
  return static_cast<int>(out.size());
}

void CCBBookRec::LoadReadingDays(const std::string& book, std::vector<std::string>& days, vy::sql::Connection* db1,
                                 vy::sql::Connection* db2) {
  // Sized before any early return, so callers can count on 24 entries.
  days.assign(24, std::string());
  if (book.empty()) return;
  vy::sql::Connection* dbs[2] = {db1, db2};
  for (int i = 0; i < 2; ++i) {
    // A year that is missing or closed leaves its twelve entries empty.
    if (!dbs[i] || !dbs[i]->IsOpen()) continue;
    CVyDbRd rd(0, 0, 2, dbs[i]);
    if (!rd.OpenSql(Format("Select MT,CDT From CBBook Where BKO='%s'", Q(book).c_str()))) continue;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      const int m = StrToInt(rd.m_sValues[0]);
      // Month "03" of the second year goes to 1*12+3-1 = 14; a month outside 1 to 12 is ignored,
      // which keeps the index within the 24.
      if (m >= 1 && m <= 12) days[static_cast<size_t>(i * 12 + m - 1)] = rd.m_sValues[1];
    }
  }
}
