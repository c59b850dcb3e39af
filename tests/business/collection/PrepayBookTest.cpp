// The prepayment day book and the ledger of a settlement number without
// windows: the entry dialog's store and refusals, the modify that replaces
// only the entry as it was read, the grid commands on a mixed selection,
// the command rules, and a receipt that pays at the counter and shows in
// the ledger with its running balance.
#include <gtest/gtest.h>

#include <algorithm>

#include "business/collection/PrepayBook.h"
#include "forms/VyDocData.h"
#include "tests/business/collection/SettleFixture.h"

namespace {

// A day book or ledger document with its default form on the test's file.
class BookDoc : public CVyDocData {
 public:
  // The flag picks one of two sets of prepay functions for all the overrides below. It must agree
  // with the kind given to Open: false with 202 for the day book, true with 203 for the ledger.
  explicit BookDoc(bool ledger) : ledger_(ledger) {}
  void DefineForm(CVyFormDef& def) override {
    ledger_ ? prepay::DefineLedgerForm(def) : prepay::DefineDayBookForm(def);
  }
  // The columns have to be in def before their visibility is applied to them, hence the order of
  // the two calls.
  void DefineColumns(CVyFormDef& def) override {
    ledger_ ? prepay::DefineLedgerColumns(def) : prepay::DefineDayBookColumns(def);
    ApplyColumnVisibility(def);
  }
  int GetColumnVisibility(const CVyFormDef& def, int column) override {
    return ledger_ ? prepay::LedgerColumnVisibility(def, column) : prepay::DayBookColumnVisibility(def, column);
  }
  void DefineNotes(CVyFormDef& def) override {
    ledger_ ? prepay::DefineLedgerNotes(def) : prepay::DefineDayBookNotes(def);
  }
  // Unlike the other definitions, the top words also take the document itself and not just the
  // form.
  void DefineTopWords(CVyFormDef& def) override {
    ledger_ ? prepay::DefineLedgerTopWords(*this, def) : prepay::DefineDayBookTopWords(*this, def);
  }

 private:
  bool ledger_;
};

// Each test starts with two customers settled under the one number 000101 and with operator 102
// signed in, who holds code 1106 only. Tests change the operator with As, enter through New and
// check what the tables hold afterwards.
class PrepayBookTest : public SettleTest {
 protected:
  void SetUp() override {
    SettleTest::SetUp();
    Customer("000101", "000101");
    Customer("000102", "000101");
    As("102", {"1106"});
  }
  // Signs in another operator with exactly these codes.
  void As(const std::string& op, const std::vector<std::string>& codes) {
    // The operator is set first and the codes are loaded last, so that the session ends up with
    // the rights of the new operator and not of the one before.
    app_->m_session.m_sOperatorNo = op;
    // The old codes go first, so the list replaces them and does not add to them. An empty list
    // leaves the operator without rights.
    Exec("DELETE FROM PWR WHERE OPNO='" + op + "'");
    for (const auto& c : codes) Exec("INSERT INTO PWR(OPNO,PWR) VALUES('" + op + "','" + c + "')");
    app_->m_session.LoadPermissions();
  }
  void Open(BookDoc& doc, int kind) {
    // The file, the kind and the name are set before BuildForm, which builds the form from them. A
    // document has to pass through here before rows are loaded into it.
    doc.m_pDb = &db();
    doc.m_nDocKind = kind;
    doc.m_Entry.m_sName = kind == 202 ? "预收款业务" : "预收款明细账";
    doc.BuildForm();
  }
  // A new receipt (refund when refund is set) of day 0310 by the signed-in operator.
  prepay::Outcome New(const std::string& jo, const std::string& in, const std::string& out = "",
                      const std::string& fpo = "0000001") {
    CYSBookRec e;
    // F and MY stay unset: StoreEntry gets the amounts as the texts in and out and works out both.
    // A receipt of 100 becomes F 1 with MY 100.00, a refund of 20 becomes F -1 with MY 20.00.
    e.T = "0310", e.OPNO0 = DlOperatorNo(), e.JO = jo, e.FPO = fpo;
    // true asks for a new entry, so the record to be replaced is a blank one. receipt_ and refund_
    // are passed on to be moved to the next document number when an entry is stored.
    return prepay::StoreEntry(true, CYSBookRec(), e, in, out, receipt_, refund_);
  }
  // The entry (T, Rn) as the grid reads it.
  CYSBookRec Entry(int rn) {
    // The day is fixed at 0310, where New puts its entries. If no row has the serial, the result
    // is a blank record and the test goes on.
    CVyDbRd rd(0, 0, 0, &db());
    EXPECT_TRUE(rd.OpenSql(CYSBookRec::GetSelectSql(rd) + Format("Where T='0310' And Rn=%d", rn)));
    CYSBookRec e;
    if (!rd.IsEOF()) e.ReadRow(rd);
    return e;
  }
  // The whole ledger as text, each value followed by '|' and each row by a line break, so a
  // comparison also catches rows that should not be there.
  std::string Book() { return Rows("YSBook", "T,Rn,JO,FPO,F,MY,OPNO0,OPNO1"); }

  // The document numbers offered for the next receipt and the next refund. They run separately,
  // one for each direction.
  std::string receipt_ = "0000001", refund_ = "0000001";
};

TEST_F(PrepayBookTest, NewEntriesAreRefusedInTheDialogsOrderOrStoredWithTheDaysNextSerial) {
  struct Case {
    const char *jo, *in, *out, *fpo, *message;
    prepay::Field focus;
  };
  // Each row has one fault. An amount of 0.001 counts as zero although the field is filled.
  // Document numbers of six and of eight digits are both refused, while the seven digits of the
  // other rows pass. The focus names the field the clerk is sent back to.
  const Case refused[] = {
      {"000101", "", "", "0000001", "金额不能全为零！", prepay::Field::Receipt},
      {"000101", "0.001", "-0.001", "0000001", "金额不能全为零！", prepay::Field::Receipt},
      {"000101", "100", "", "000001", "单据号码长度不正确！", prepay::Field::Fpo},
      {"000101", "", "5", "00000001", "单据号码长度不正确！", prepay::Field::Fpo},
      {"000999", "100", "", "0000001", "此结算号不存在！", prepay::Field::Jo},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.message);
    const prepay::Outcome o = New(c.jo, c.in, c.out, c.fpo);
    EXPECT_FALSE(o.stored);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.focus, c.focus);
  }
  // A refusal must leave no trace: no entry in the ledger and no document number used up.
  EXPECT_EQ(Book(), "");
  EXPECT_EQ(receipt_, "0000001");

  // Another day's serials do not count; this day's highest does.
  Prepay("000101", "0309", 9, 1, 1);
  // Serial 9 belongs to day 0309, so this first entry of 0310 gets serial 1.
  ASSERT_TRUE(New("000101", "100").stored);
  Prepay("000101", "0310", 7, 1, 1);
  // With serial 7 now the highest of 0310, the refund gets 8; the gap from 2 to 6 is not filled.
  ASSERT_TRUE(New("000101", "", "20", "0000001").stored);
  EXPECT_EQ(receipt_, "0000002");
  EXPECT_EQ(refund_, "0000002");
  // The amount is stored without a sign and F carries the direction. The entries made through New
  // have an empty OPNO1, which means they still wait for review.
  EXPECT_EQ(Rows("YSBook", "T,Rn,F,MY,HO,MT,OPNO0,OPNO1"),
            "0309|9|1|1.00|||101|102|\n0310|1|1|100.00|||102||\n0310|7|1|1.00|||101|102|\n"
            "0310|8|-1|20.00|||102||\n");
}

TEST_F(PrepayBookTest, AModifyReplacesOnlyTheUnreviewedEntryAsItWasRead) {
  // Each case changes the ledger between reading and storing, or changes nothing, and then tries
  // to store over the entry that was read. An empty message means the store went through.
  struct Case {
    const char* name;
    const char* meanwhile;  // run between reading the row and storing
    const char *in, *out;
    const char* message;  // empty: stored
    const char* after;    // the day's entries afterwards
  };
  // The last case shows why day and serial are not enough to find the entry again: 0310 with
  // serial 1 exists and has the same amount, but it is now another operator's entry for another
  // number. It must be left as it is.
  const Case cases[] = {
      {"unchanged", "", "100", "", "", "1|000101|0000001|1|100.00|102||\n"},
      {"to a refund", "", "", "40.5", "", "1|000101|0000001|-1|40.50|102||\n"},
      {"to a number nobody carries", "", "60", "", "此结算号不存在！", "1|000101|0000001|1|100.00|102||\n"},
      {"reviewed meanwhile", "UPDATE YSBook SET OPNO1='103'", "60", "", "源数据记录不存在或已被复核！",
       "1|000101|0000001|1|100.00|102|103|\n"},
      {"deleted meanwhile", "DELETE FROM YSBook", "60", "", "源数据记录不存在或已被复核！", ""},
      {"changed meanwhile", "UPDATE YSBook SET MY=70", "60", "", "源数据记录不存在或已被复核！",
       "1|000101|0000001|1|70.00|102||\n"},
      // Deleted, and its serial taken by another operator's new entry.
      {"serial taken again", "UPDATE YSBook SET OPNO0='104',JO='000102'", "60", "", "源数据记录不存在或已被复核！",
       "1|000102|0000001|1|100.00|104||\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With the ledger emptied, the entry made next gets serial 1 in every case, which Entry(1) and
    // the expected rows count on.
    Exec("DELETE FROM YSBook");
    ASSERT_TRUE(New("000101", "100").stored);
    // Taken before the meanwhile statement runs. This copy is what the clerk saw, and StoreEntry
    // compares the ledger with it.
    const CYSBookRec old = Entry(1);
    if (*c.meanwhile) Exec(c.meanwhile);
    CYSBookRec e = old;
    if (std::string(c.name) == "to a number nobody carries") e.JO = "000999";
    // false asks for a modify: old says which entry is to be replaced and what it held, e and the
    // two amounts say what it becomes.
    const prepay::Outcome o = prepay::StoreEntry(false, old, e, c.in, c.out, receipt_, refund_);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.stored, !*c.message);
    // stored and changed differ when the clerk confirms the same values: 100 stored over 100
    // succeeds but reports no change.
    EXPECT_EQ(o.changed, !*c.message && std::string(c.name) != "unchanged");
    EXPECT_EQ(Rows("YSBook", "Rn,JO,FPO,F,MY,OPNO0,OPNO1"), c.after);
  }
}

TEST_F(PrepayBookTest, GridCommandsOnAMixedSelectionActOnlyOnTheRowsTheyMay) {
  // In F, 1 is a receipt, -1 a refund and -2 the use of the advance for a charge. The four rows
  // give each command one reason to act and several to hold back.
  Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES"
       "('000101','0310','0000001','','',1,1,10,'102',''),"        // own, unreviewed
       "('000101','0310','0000002','','',2,1,20,'102','103'),"     // own, reviewed
       "('000101','0310','0000003','','',3,-1,30,'104',''),"       // another operator's
       "('000101','0310','0000009','000101','202602',4,-2,40,'102','')");  // a charge payment
  BookDoc doc(false);
  Open(doc, 202);
  prepay::LoadDayBookRows(doc, "0310", "0310", "", "");
  doc.AddBlankRow();  // what an empty grid shows: no entry
  std::vector<CYSBookRec> rows;
  // The blank row is read without failure and goes into the selection too, so the commands have to
  // pass over it themselves.
  for (int r = 0; r < doc.GetRowCount(); ++r) {
    CYSBookRec e;
    // The day is handed in because the grid has no column for it.
    ASSERT_TRUE(prepay::ReadDayBookRow(doc, r, "0310", e));
    rows.push_back(e);
  }
  // Nor is there a column for F, so these lines check that it is recovered from the row: 30 as a
  // refund gives -1, and 40 paid for a customer's month gives -2.
  EXPECT_EQ(rows[2].F, -1);
  EXPECT_EQ(rows[3].F, -2);
  EXPECT_EQ(rows[3].HO, "000101");

  struct Step {
    const char* what;
    const char* op;
    int ran;
    const char* stamps;  // Rn:OPNO1 of the entries left
  };
  // The steps build on each other. Delete by 102 takes entry 1 only: 2 is reviewed, 3 is another
  // operator's, 4 is a charge payment. Review by 105 then stamps 3 alone. Cancel by 103 clears 2,
  // which 103 reviewed, and leaves 3 with the stamp of 105. A second cancel finds nothing.
  const Step steps[] = {
      {"delete", "102", 1, "2:103 3: 4: "},
      {"review", "105", 1, "2:103 3:105 4: "},
      {"cancel", "103", 1, "2: 3:105 4: "},
      {"cancel", "103", 0, "2: 3:105 4: "},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.what) + " by " + s.op);
    // The result is the number of entries acted on, not the number selected.
    const int ran = std::string(s.what) == "delete"   ? prepay::DeleteEntries(rows, s.op)
                    : std::string(s.what) == "review" ? prepay::ReviewEntries(rows, s.op)
                                                      : prepay::CancelReviews(rows, s.op);
    EXPECT_EQ(ran, s.ran);
    std::string stamps;
    // One whole number and one text are read from each row, the serial and the stamp.
    CVyDbRd rd(1, 0, 1, &db());
    ASSERT_TRUE(rd.OpenSql("SELECT Rn,OPNO1 FROM YSBook ORDER BY Rn"));
    // OPNO1 is trimmed so that padding cannot make an unreviewed entry look stamped in the
    // comparison.
    for (; !rd.IsEOF(); rd.MoveNext()) stamps += Format("%d:", rd.m_nValues[0]) + TrimCharSet(rd.m_sValues[0], " ") + " ";
    EXPECT_EQ(stamps, s.stamps);
    // The grid's rows as they stand now.
    prepay::LoadDayBookRows(doc, "0310", "0310", "", "");
    // The commands match entries as they were read, so the copies from before the last step would
    // no longer fit those it changed.
    rows.clear();
    for (int r = 0; r < doc.GetRowCount(); ++r) {
      CYSBookRec e;
      ASSERT_TRUE(prepay::ReadDayBookRow(doc, r, "0310", e));
      rows.push_back(e);
    }
  }
  // Rows that a command may not touch are passed over without a message box.
  EXPECT_TRUE(Messages().Shown().empty());

  // A row changed on another workstation since the grid read it is neither
  // reviewed nor deleted as it was shown.
  Exec("DELETE FROM YSBook");
  Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('000101','0310','0000001','','',1,1,100,'102','')");
  prepay::LoadDayBookRows(doc, "0310", "0310", "", "");
  CYSBookRec shown;
  ASSERT_TRUE(prepay::ReadDayBookRow(doc, 0, "0310", shown));
  Exec("UPDATE YSBook SET MY=1000");
  // The returned counts are not looked at; the ledger line below proves both refusals. The entry
  // is still there, so it was not deleted, and its last field is empty, so it was not reviewed.
  prepay::ReviewEntries({shown}, "105");
  prepay::DeleteEntries({shown}, "102");
  EXPECT_EQ(Book(), "0310|1|000101|0000001|1|1000.00|102||\n");
}

TEST_F(PrepayBookTest, CommandRulesNeedOneDayTheOwnFilterAndTheRights) {
  Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES"
       "('000101','0310','0000001','','',1,1,10,'102',''),('000101','0310','0000002','','',2,1,20,'102','103'),"
       "('000101','0310','0000009','000101','202602',3,-2,40,'102','')");
  BookDoc doc(false);
  Open(doc, 202);
  // Loaded once for all cases. They differ only in the state and the rights passed in, with the
  // row number pointing into these three rows.
  prepay::LoadDayBookRows(doc, "0310", "0310", "102", "");
  struct Case {
    const char* name;
    const char *first, *last, *filter;
    std::vector<std::string> codes;
    int row;
    const char* enabled;  // 43004 43006 43007 44334 44332 44333 43112 as 0/1
  };
  // Only 43006 looks at the row: it needs one that is unreviewed and no charge payment. 43004,
  // 43007 and 44334 need one day, the operator's own filter and code 1106. 44332 and 44333 need
  // one day and code 1107, whatever the filter. 43112 stays on throughout.
  const Case cases[] = {
      {"own day, unreviewed row", "0310", "0310", "102", {"1106", "1107"}, 0, "1111111"},
      {"reviewed row", "0310", "0310", "102", {"1106", "1107"}, 1, "1011111"},
      {"charge payment", "0310", "0310", "102", {"1106", "1107"}, 2, "1011111"},
      {"no row", "0310", "0310", "102", {"1106", "1107"}, -1, "1011111"},
      {"a period", "0301", "0310", "102", {"1106", "1107"}, 0, "0000001"},
      {"another operator's filter", "0310", "0310", "103", {"1106", "1107"}, 0, "0000111"},
      {"every operator", "0310", "0310", "", {"1106", "1107"}, 0, "0000111"},
      {"review right only", "0310", "0310", "102", {"1107"}, 0, "0000111"},
      {"entry right only", "0310", "0310", "102", {"1106"}, 0, "1111001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    As("102", c.codes);
    // The fields are first day, last day, operator filter, signed-in operator and row, where -1
    // means that no row is chosen.
    const prepay::DayBookState s{c.first, c.last, c.filter, "102", c.row};
    std::string got;
    // The order of the commands is the order of the digits in enabled; the two must change
    // together.
    for (int cmd : {43004, 43006, 43007, 44334, 44332, 44333, 43112})
      got += prepay::DayBookAllows(cmd, s, doc) ? '1' : '0';
    EXPECT_EQ(got, c.enabled);
  }
  // With a column taken out of the stored form the rows cannot be read
  // and modify is off.
  As("102", {"1106", "1107"});
  // Removes the OPNO1 column, found by the last two digits of nType. Without it a row cannot tell
  // whether it was reviewed.
  auto& f = doc.m_FormDef.m_Formulas;
  f.erase(std::remove_if(f.begin(), f.end(), [](const CVyFormFormula& x) { return x.nType % 100 == prepay::kOpno1; }),
          f.end());
  // The form is stored first and then built again, so that the document takes up the shortened
  // form. The rows are loaded after that to fit the new columns.
  ASSERT_TRUE(doc.m_FormDef.Store(nullptr, true));
  doc.BuildForm();
  prepay::LoadDayBookRows(doc, "0310", "0310", "102", "");
  CYSBookRec e;
  EXPECT_FALSE(prepay::ReadDayBookRow(doc, 0, "0310", e));
  // Day, filter, right and row are those of the first case above, where 43006 was on, so only the
  // missing column can turn it off.
  EXPECT_FALSE(prepay::DayBookAllows(43006, {"0310", "0310", "102", "102", 0}, doc));
}

TEST_F(PrepayBookTest, RowsNotesAndHeaderOfTheDayBook) {
  Prepay("000101", "0301", 1, 1, 5);
  Prepay("000101", "0305", 1, -1, 1234.5);
  Exec("UPDATE YSBook SET OPNO0='103' WHERE T='0305'");
  BookDoc doc(false);
  Open(doc, 202);
  EXPECT_EQ(doc.m_nShowCount, 10);
  std::string words;
  // Each heading as first-last column, then first-last header row. "5-8/1-1" lies across columns 5
  // to 8 in the top row, with the refund and the charge payment headings beneath it.
  for (const CVyFormTopWord& w : doc.m_FormDef.m_TopWords)
    words += Format("%d-%d/%d-%d:", w.nCol1, w.nCol2, w.nRow1, w.nRow2) + w.sWords + " ";
  EXPECT_EQ(words,
            "5-8/1-1:付    款 5-5/2-3:退款 6-8/2-2:付电费 6-6/3-3:户号 7-7/3-3:月 8-8/3-3:金额 1-1/1-3:处理号 "
            "2-2/1-3:结算号 3-3/1-3:单据号 4-4/1-3:收款 9-9/1-3:操作 10-10/1-3:复核 ");
  prepay::LoadDayBookRows(doc, "0301", "0310", "", "");
  ASSERT_EQ(doc.GetRowCount(), 2);
  // Row cells count from 0, headings from 1: index 3 is the receipt in column 4, index 4 the
  // refund in column 5. The refund shows without a minus sign and without a thousands separator.
  EXPECT_EQ(doc.m_Rows[0][3], "5.00");
  EXPECT_EQ(doc.m_Rows[1][4], "1234.50");
  // The filter goes by OPNO0, who entered the row. Only the entry of 0305 was given to 103.
  prepay::LoadDayBookRows(doc, "0301", "0310", "103", "");
  EXPECT_EQ(doc.GetRowCount(), 1);
  // A period that ends before it begins gives an empty grid.
  prepay::LoadDayBookRows(doc, "0310", "0301", "", "");
  EXPECT_EQ(doc.GetRowCount(), 0);
  // A single day is written once; for a period the year stands only before the first day.
  EXPECT_EQ(prepay::DayBookPeriodText(2026, "0105", "0105"), "2026年01月05日");
  EXPECT_EQ(prepay::DayBookPeriodText(2026, "0105", "0131"), "2026年01月05日 至 01月31日");
  // Starts with a leftover value to show that the list is replaced and not extended.
  std::vector<std::string> params{"x"};
  prepay::InitDayBookParams(params, "0105", "102");
  EXPECT_EQ(params, (std::vector<std::string>{"0105", "102", "", "0000001", "0000001", "0105"}));
}

// A receipt entered and reviewed by another operator pays at the counter,
// and the ledger lists it with the payment and the running balances.
TEST_F(PrepayBookTest, AReviewedReceiptPaysAtTheCounterAndTheLedgerRunsItsBalance) {
  // The balance brought forward: serial -1 on day 0101, already reviewed, so its 20 counts from
  // the start.
  Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('000101','0101','','','',-1,1,20,'101','101')");
  ASSERT_TRUE(New("000101", "100").stored);
  EXPECT_DOUBLE_EQ(CYSBookRec::GetBalance("000101"), 20);  // not reviewed yet
  // Another operator signs in to review, with 1107 and without the right to enter.
  As("103", {"1107"});
  BookDoc day(false);
  Open(day, 202);
  prepay::LoadDayBookRows(day, "0310", "0310", "102", "");
  CYSBookRec e;
  ASSERT_TRUE(prepay::ReadDayBookRow(day, 0, "0310", e));
  ASSERT_EQ(prepay::ReviewEntries({e}, DlOperatorNo()), 1);
  // 20 brought forward and the 100 just reviewed.
  EXPECT_DOUBLE_EQ(CYSBookRec::GetBalance("000101"), 120);

  // Belongs to customer 000102, but is settled under 000101, so the advance of the number pays for
  // either customer.
  Record("000102", "000101", "202602", 30, {30});
  As("101", {});
  ASSERT_TRUE(SettleAtCounter("000101", CounterInput{"20260320"}));
  // The advance covers the whole 30, so BC1, the cash, is zero and BC2, the advance used, is 30.
  EXPECT_EQ(Rows("DLDF", "HO,BC1,BC2"), "000102|0.00|30.00|\n");
  // 120 less the 30 used. The payment lowers the balance at once although it has no review stamp;
  // a receipt has to wait for one.
  EXPECT_DOUBLE_EQ(CYSBookRec::GetBalance("000101"), 90);
  // Left unreviewed on purpose: the ledger below lists it and already takes the 15 off its running
  // balance.
  Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('000101','0325','0000001','','',1,-1,15,'102','')");

  BookDoc ledger(true);
  Open(ledger, 203);
  std::vector<std::string> params;
  prepay::InitLedgerParams(params);
  EXPECT_EQ(params, std::vector<std::string>{"000001"});
  CUserInfoRec u;
  // The customer is looked up first because the ledger is loaded with its HA.
  ASSERT_TRUE(prepay::FindSettlementCustomer("000101", u));
  prepay::LoadLedgerRows(ledger, "000101", u.HA);
  std::string rows;
  for (const auto& r : ledger.m_Rows) {
    for (const auto& c : r) rows += c + "|";
    rows += "\n";
  }
  // 日期 单据号 收款 退款 户号 电费月 付电费 余额 操作 复核 (处理号 hidden)
  EXPECT_EQ(rows,
            "01.01|年初余额|20.00|||||20.00|101|101|\n"
            "03.10|0000001|100.00|||||120.00|102|103|\n"
            "03.20|0000000001|||000102|202602|30.00|90.00|101||\n"
            "03.25|0000001||15.00||||75.00|102||\n");
  for (const CVyFormHeadNote& n : ledger.m_FormDef.m_HeadNotes) {
    if (n.sNote == "结算号") {
      EXPECT_EQ(n.sWords, "000101");
    }
    if (n.sNote == "户名") {
      EXPECT_EQ(n.sWords, "户000101");
    }
  }
}

TEST_F(PrepayBookTest, TheLedgerNamesTheCustomerNumberedAsTheSettlementNumberElseTheLowest) {
  // The fixture's customers go, so that only the three rows below can be found. 000101 has two
  // versions, the later one from 202603.
  Exec("DELETE FROM UserInfo");
  AddCustomer("000101", "01001", 0, 1, "202601", "202602");
  AddCustomer("000101", "01001", 1, 1, "202603");
  AddCustomer("000102", "01001", 0, 1, "202601");
  CUserInfoRec u;
  // All three rows now carry number 000102. Customer 000102 wins although 000101 is lower, because
  // its own number is the settlement number.
  Exec("UPDATE UserInfo SET JO='000102'");
  ASSERT_TRUE(prepay::FindSettlementCustomer("000102", u));
  EXPECT_EQ(u.HO, "000102");
  // No customer is numbered 000200, so the lowest one, 000101, is taken, and of its two versions
  // the one that begins in 202603.
  Exec("UPDATE UserInfo SET JO='000200'");
  ASSERT_TRUE(prepay::FindSettlementCustomer("000200", u));
  EXPECT_EQ(u.HO + "/" + u.T0, "000101/202603");
  EXPECT_FALSE(prepay::FindSettlementCustomer("000300", u));
}

}  // namespace
