// A book's record rewrite handed over as values: its text is, byte for
// byte, the statement written as text, for every kind of column and value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "business/billing/StoredRow.h"
#include "business/model/DlDfRec.h"
#include "platform/sqlserver/Engine.h"

namespace {

// The rewrite of now over stored as the book queues it, with the settled
// probe or without, as values and as text.
void ExpectSameText(const CDlDfRec& now, const CDlDfRec& stored) {
  // Both statements are built from the same pair of rows, once with the bare key condition and
  // once with the probe on OPNO2 added, so a failure in either form shows.
  for (bool probe : {false, true}) {
    const std::string where = StoredRowWhere(now.HO, now.MT);
    const std::string open =
        probe ? where + " And 0=(Select Count(*) From DLDF Where " + where + " And OPNO2<>'')" : where;
    vy::sql::ValuesWrite w;
    now.GetChangedUpdate(stored, &w);
    // The values must be pushed in the order the form names them, HO before MT. With the probe the
    // form stands twice, so the pair is pushed a second time; leaving it out would give the text
    // fewer values than places.
    const auto ho = vy::sql::WriteValue::OfText(now.HO), mt = vy::sql::WriteValue::OfText(now.MT);
    w.form += kStoredRowWhereForm;
    w.values.push_back(ho), w.values.push_back(mt);
    if (probe) {
      w.form += " And 0=(Select Count(*) From DLDF Where ";
      w.form += kStoredRowWhereForm;
      w.form += " And OPNO2<>'')";
      w.values.push_back(ho), w.values.push_back(mt);
    }
    EXPECT_EQ(vy::sql::ValuesWriteText(w), now.GetChangedUpdateSql(stored, open));
  }
}

std::vector<double*> Reals(CDlDfRec& r) {
  // The pointers lead into r and are good only while r lives. Their order is fixed, so index k
  // means the same column in each record.
  std::vector<double*> v = {&r.LL, &r.JBDF, &r.DLDF, &r.LLDF, &r.DJDF, &r.DYDL, &r.QTDF,
                            &r.YE, &r.BC1,  &r.BC2,  &r.FL,   &r.ZN,   &r.SZN,  &r.BhDF};
  for (auto& a : r.DL)
    for (auto& b : a)
      for (double& d : b) v.push_back(&d);
  return v;
}
std::vector<int*> Ints(CDlDfRec& r) {
  std::vector<int*> v = {&r.XSDL, &r.JFDL, &r.DJDL};
  for (int* a : {r.TZDL, r.FeDL, r.CuDL, r.ZBDL, r.BJDL}) v.push_back(a), v.push_back(a + 1);
  return v;
}
std::vector<std::string*> Texts(CDlDfRec& r) {
  std::vector<std::string*> v = {&r.HO, &r.KO, &r.JO, &r.WO, &r.UO, &r.MT, &r.FPO, &r.ZNO};
  for (auto& s : r.OPNO) v.push_back(&s);
  for (auto& s : r.T) v.push_back(&s);
  return v;
}

CDlDfRec Base() {
  CDlDfRec r;
  r.HO = "00000001", r.KO = "110000000001", r.JO = "01", r.WO = "0001", r.UO = "01", r.MT = "202603";
  r.CCI = 1;
  return r;
}

// Nothing changed, each column alone, every column at once, CCI among them,
// and the edges of the numbers and texts.
TEST(ValuesRewriteTest, TextOfTheValuesIsTheStatementText) {
  const CDlDfRec stored = Base();
  ExpectSameText(stored, stored);
  CDlDfRec any;
  // Values where number formatting tends to differ: 0.145 and 2.675 have no exact binary form, 0.1
  // + 0.2 is not quite 0.3, -0.0 equals 0.0 yet carries a sign, and NaN is unequal even to itself.
  const std::vector<double> reals = {-0.0,   0.125, 0.145, 2.675, -2.675,          0.29,   0.1 + 0.2, 1.0 / 3,
                                     -1e-9,  1e15,  1e300, 123456789.125, -0.0005, 5e-7,
                                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN()};
  const std::vector<std::string> texts = {"'", "a'b''", "城关镇", "张三  ", " ", "１２３", "?", "'?'"};
  // any only tells how many columns there are; the value goes into a fresh Base, so a failure
  // points at a single column.
  for (size_t k = 0; k < Reals(any).size(); ++k)
    for (double d : reals) {
      CDlDfRec now = Base();
      *Reals(now)[k] = d;
      ExpectSameText(now, stored);
    }
  for (size_t k = 0; k < Ints(any).size(); ++k)
    for (int n : {1, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
      CDlDfRec now = Base();
      *Ints(now)[k] = n;
      ExpectSameText(now, stored);
    }
  // HO and MT are among the texts, so quotes and question marks reach the Where as well as the Set
  // list.
  for (size_t k = 0; k < Texts(any).size(); ++k)
    for (const std::string& t : texts) {
      CDlDfRec now = Base();
      *Texts(now)[k] = t;
      ExpectSameText(now, stored);
    }
  // The seed is fixed, so a failing round can be run again.
  std::mt19937_64 rng(57);
  for (int round = 0; round < 200; ++round) {
    CDlDfRec now = Base();
    for (double* d : Reals(now))
      if (rng() % 2) *d = (static_cast<double>(rng() % 2000000) - 1000000) / (rng() % 2 ? 100 : 7);
    for (int* n : Ints(now))
      if (rng() % 2) *n = static_cast<int>(rng() % 100000) - 5000;
    for (std::string* t : Texts(now))
      if (rng() % 4 == 0) *t = texts[rng() % texts.size()];
    if (rng() % 3 == 0) now.CCI = static_cast<int>(rng() % 6);
    ExpectSameText(now, stored);
    // The reverse direction sets the changed columns back to their Base values, under the key of
    // Base.
    ExpectSameText(stored, now);
  }
}

}  // namespace
