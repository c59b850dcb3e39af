#include "business/billing/StoredRow.h"

#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

std::string StoredRowWhere(const std::string& ho, const std::string& mt) {
  // MT+'' rather than Rtrim(MT): the same rows (trailing blanks do not count
  // in a comparison) and still no month index, but no function call, which
  // would make the embedded engine keep a statement journal for each
  // rewrite of the row.
  std::string w;
  w.reserve(ho.size() + mt.size() + 24);
  w += "HO='";
  w += SqlQuote(ho);
  w += "' And MT+''='";
  w += SqlQuote(mt);
  w += '\'';
  return w;
}

bool LoadStoredRow(const std::string& ho, const std::string& mt, CDlDfRec& rec) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  CVyDbRd rd(0, 0, 0, db);
  if (!rd.OpenSql(CDlDfRec::GetSelectSql(rd, db) + "Where " + StoredRowWhere(ho, mt)) || rd.IsEOF()) return false;
  rec.ReadRow(rd);
  return true;
}
