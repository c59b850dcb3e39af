// The meter-reading sheet without windows: opening a book, its rows and
// read-only rule, the save with its five lists, and the book commands of
// the list with their enabling.
#include "tests/business/billing/SheetFixture.h"

namespace {

// Three openings of one book follow each other here, and the CBBook row carries the state between
// them. The first stamps it for operator 101 with reader 102, the second changes reader and day,
// and the third comes from an operator who did not enter the book.
TEST_F(SheetTest, OpeningStampsTheBookAndShowsTheMeters) {
  Meters("11000001", 1);
  Meters("11000002", 2);
  Meters("11000003", 3);
  Readings("11000002", 0, 0);  // a stored row of March, every reading 0
  // February's 480 comes back below as the March start reading of the first meter in row 2.
  AddCharge("11000003", kBook, "202602", 480);
  auto doc = OpenSheet(&db(), {kBook}, "102", "05");
  ASSERT_TRUE(doc);
  // CB and CDT hold the reader and reading day given to OpenSheet, LR and LDT the signed-in
  // operator and the entry day. SH and JF stay empty, which keeps the sheet editable.
  EXPECT_EQ(Rows("CBBook", "MT,BKO,CB,CDT,LR,LDT,SH,JF"), "03|1100101|102|05|101|05|||\n");
  EXPECT_FALSE(doc->m_bReadOnly);
  ASSERT_EQ(doc->GetRowCount(), 3);
  // The counts run parallel to the rows: index 0 belongs to 11000001 with one meter, index 2 to
  // 11000003 with three.
  EXPECT_EQ(doc->m_sheet.m_MeterCounts, (std::vector<int>{1, 2, 3}));
  // Start readings from February, an empty start without earlier data.
  EXPECT_EQ(At(*doc, 2, cbd::StartCode(0)), "480");
  EXPECT_EQ(At(*doc, 0, cbd::StartCode(0)), "");
  EXPECT_EQ(At(*doc, 0, cbd::EndCode(0)), "");
  EXPECT_EQ(At(*doc, 0, cbd::MeterNoCode(0)), "B11000001");
  EXPECT_EQ(doc->m_sheet.NoteValue("抄表员"), "抄表员：(102)李抄表");
  EXPECT_EQ(doc->m_sheet.NoteValue("卡本"), "卡本：(1100101)一号本");
  EXPECT_EQ(doc->m_sheet.NoteValue("抄表日期"), "抄表日期：2026年03月05日");
  EXPECT_EQ(doc->m_sheet.NoteValue("审核员"), "审核员：");
  // The header blocks of the three meters over their columns.
  int blocks = 0;
  // Searching backwards from position 0 can match at the start of the text alone, so this is a
  // prefix test, and its bool adds 0 or 1 to the count.
  for (const CVyFormTopWord& w : doc->m_FormDef.m_TopWords) blocks += w.sWords.rfind("第 ", 0) == 0;
  EXPECT_EQ(blocks, 3);

  // A new reader restamps the book's records with the status, together.
  Type(*doc, "11000001", 0, "10", "20");
  // The answers have to be queued before the save, because SaveData takes them while it runs.
  Messages().Push({Ans::Ok, Ans::Ok});
  ASSERT_TRUE(doc->SaveData(false));
  auto again = OpenSheet(&db(), {kBook}, "103", "07");
  ASSERT_TRUE(again);
  // The two columns are joined in the query: reader 103 and day 07 give 10307. The next check
  // expects the same pair in the record already saved for March, so the status row and the
  // readings name one reader.
  EXPECT_EQ(Str("Select CB+CDT From CBBook"), "10307");
  EXPECT_EQ(Str("Select OPNO0+T0 From DLDF Where HO='11000001' And MT='202603'"), "10307");

  // Another operator sees the sheet read-only and writes nothing.
  app_->m_session.m_sOperatorNo = "102";
  // The reader 102 and day 09 passed here must not reach the status row, because its LR is still
  // 101. The joined value below stays 101, 103 and 07.
  auto other = OpenSheet(&db(), {kBook}, "102", "09");
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->m_bReadOnly);
  EXPECT_EQ(Str("Select LR+CB+CDT From CBBook"), "10110307");
  Messages().Push({Ans::Ok});
  // True does not mean stored here: the refusal is seen in the message, not in the return value.
  EXPECT_TRUE(other->SaveData(false));
  EXPECT_EQ(Messages().Shown().back().text, "该文档是只读的，不能存盘！");
}

// The first case is the editable one: right 1007, a single book, a status row entered by operator
// 101, and no SH or JF. The other cases each break one of these conditions, so a failure points at
// the condition that was missed.
TEST_F(SheetTest, ReadOnlyRule) {
  struct Case {
    bool right, several, row;
    const char *lr, *sh, *jf;
    bool readOnly;
  } cases[] = {
      {true, false, true, "101", "", "", false}, {false, false, true, "101", "", "", true},
      {true, true, true, "101", "", "", true},   {true, false, false, "", "", "", true},
      {true, false, true, "102", "", "", true},  {true, false, true, "101", "103", "", true},
      {true, false, true, "101", "", "103", true},
  };
  Meters("11000001", 1);
  SheetDoc doc;
  // The document is not opened through OpenSheet. Book and month are set by hand, since IsReadOnly
  // needs them to find the CBBook row the loop writes.
  doc.m_sheet.m_sBook = kBook;
  doc.m_sheet.m_sMonth = "03";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.right << c.several << c.row << c.lr << c.sh << c.jf);
    SetRights(c.right ? std::vector<std::string>{"1007"} : std::vector<std::string>{});
    // The row of the previous case has to go first; otherwise the case without a status row would
    // still find one.
    Exec("DELETE FROM CBBook");
    if (c.row) Exec(vy::Format("INSERT INTO CBBook(MT,BKO,CB,CDT,LR,LDT,SH,SDT,JF,JDT) VALUES('03','%s','101','05','%s',"
                               "'05','%s','','%s','')", kBook, c.lr, c.sh, c.jf));
    doc.m_sheet.m_bSeveral = c.several;
    EXPECT_EQ(doc.IsReadOnly(), c.readOnly);
  }
}

// The five lists of a save and the rule for customers without consumption.
TEST_F(SheetTest, SaveListsTheRowsItCannotStore) {
  Meters("11000001", 1);             // typed: stored
  Meters("11000002", 2);             // meter 2 without its end reading
  Meters("11000003", 1, 250);        // no consumption, capacity 250: kept
  Meters("11000004", 1, 50);         // no consumption, 50 kVA, HGBZ 0: removed
  // Meters sets HGBZ to 1, which would let this customer keep its record at 50 kVA. With 0 the
  // record goes when there is no consumption.
  Exec("UPDATE UserInfo SET HGBZ='0' WHERE HO='11000004'");
  Meters("11000005", 1);             // settled
  // This customer gets an old record so that its removal can be seen: Stored returns an empty text
  // after the save.
  Readings("11000004", 30, 31);
  Readings("11000005", 50, 60);
  // A filled OPNO2 is what marks the record as settled, and the save must then leave it alone
  // although 60 to 70 is typed for it below.
  Exec("UPDATE DLDF SET OPNO2='103',T2='20260320' WHERE HO='11000005'");
  auto doc = OpenSheet(&db(), {kBook});
  ASSERT_TRUE(doc);
  Type(*doc, "11000001", 0, "100", "150.5");
  Type(*doc, "11000002", 0, "10", "12");
  Type(*doc, "11000002", 1, "7", "");
  Type(*doc, "11000003", 0, "40", "40");
  Type(*doc, "11000004", 0, "31", "31");
  Type(*doc, "11000005", 0, "60", "70");
  Messages().Clear();
  // A row without a customer number and one of an unknown customer.
  doc->AddBlankRow();
  // A row added by hand needs its own meter count, because m_MeterCounts is matched to the rows by
  // position.
  doc->m_sheet.m_MeterCounts.push_back(1);
  doc->AddBlankRow();
  doc->m_sheet.m_MeterCounts.push_back(1);
  // The five customers take rows 0 to 4 and the first blank row is 5, so this is the second blank
  // row. The first list names the row without a number by that zero-based index, 5.
  At(*doc, 6, cbd::kHo) = "99999999";
  At(*doc, 6, cbd::StartCode(0)) = "1";
  // Taken after the opening and before the save, so the last check compares the settled record
  // with its state just before SaveData.
  const std::string settled = Stored("11000005");
  // One answer for each of the five lists, which are shown one after another in the order checked
  // below.
  Messages().Push({Ans::Ok, Ans::Ok, Ans::Ok, Ans::Ok, Ans::Ok});
  ASSERT_TRUE(doc->SaveData(false));
  std::vector<std::string> shown;
  for (const auto& m : Messages().Shown()) shown.push_back(m.text);
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "下列行数的抄表记录无户号：\n5\n\t这些记录行不能存盘！",
                       "下列户号的抄表记录未录起数：\n11000002\t\n\t这些记录行不能存盘！",
                       "下列户号的用户的电费已结算：\n11000005\t\n\t这些记录行不能存盘！",
                       "下列户号的用户信息不存在：\n99999999\t\n\t这些记录行不能存盘！",
                       "下列户号的用户未录抄表数：\n11000003\t11000004\t\n\t这些记录行不能存盘！"}));
  EXPECT_EQ(Stored("11000001"), "100.000|150.500|0.000|0.000|0.000|0.000|101|05||0|0.00|\n");
  // Meter 2 was typed with start 7 and no end. Its end is stored equal to the start, 7.000 and
  // 7.000, so it adds no consumption.
  EXPECT_EQ(Stored("11000002"), "10.000|12.000|7.000|7.000|0.000|0.000|101|05||0|0.00|\n");
  // 40 to 40 is no consumption, yet at 250 kVA the record is stored. The customer is named in the
  // fifth list all the same, next to 11000004, whose record is removed.
  EXPECT_EQ(Stored("11000003"), "40.000|40.000|0.000|0.000|0.000|0.000|101|05||0|0.00|\n");
  EXPECT_EQ(Stored("11000004"), "");
  EXPECT_EQ(Stored("11000005"), settled);
}

// An end of 90 below a start of 100 makes the save ask first. The three answers are tried on the
// same document: No and Cancel come before Yes, so the count of 0 after No is not disturbed by a
// stored record.
TEST_F(SheetTest, EndBelowStartIsAsked) {
  Meters("11000001", 1);
  auto doc = OpenSheet(&db(), {kBook});
  ASSERT_TRUE(doc);
  Type(*doc, "11000001", 0, "100", "90");
  std::string text;
  // The check returns false when it finds such a customer and fills the text. SaveData shows that
  // text with its question appended, as the comparison after the No answer proves.
  EXPECT_FALSE(doc->m_sheet.CheckEndReadings(text));
  EXPECT_EQ(text, "下列用户的表计数止数小于起数：\n11000001");
  Messages().Push({Ans::No});
  // No returns true with nothing stored, while Cancel below returns false. A caller therefore
  // can't take true as proof that the readings were written.
  EXPECT_TRUE(doc->SaveData(false));
  EXPECT_EQ(Messages().Shown().back().text, text + "\n\n存盘吗？");
  EXPECT_EQ(Count("Select Count(*) From DLDF"), 0);
  Messages().Push({Ans::Cancel});
  EXPECT_FALSE(doc->SaveData(false));
  Messages().Push({Ans::Yes});
  EXPECT_TRUE(doc->SaveData(false));
  EXPECT_EQ(Stored("11000001"), "100.000|90.000|0.000|0.000|0.000|0.000|101|05||0|0.00|\n");
}

// Saving again rewrites only what changed; new readings withdraw the
// computation with its parts, unchanged readings keep both.
TEST_F(SheetTest, SavingAgainAndComputedRecords) {
  Meters("11000001", 1);
  Meters("11000002", 1);
  Meters("11000003", 1, 50);
  Exec("UPDATE UserInfo SET HGBZ='1' WHERE HO='11000003'");
  Exec("CREATE TABLE Gone(HO Char(8))");
  // The trigger logs the customer of every DLDF row deleted. A rewritten record has the same
  // contents as before, so comparing the table alone would not reveal the rewrite.
  vy::test::AddYearFileTrigger(kYear, "GoneRow", "AFTER DELETE", "DLDF", "", "INSERT INTO Gone VALUES(OLD.HO)");
  auto doc = OpenSheet(&db(), {kBook});
  ASSERT_TRUE(doc);
  Type(*doc, "11000001", 0, "100", "150");
  Type(*doc, "11000002", 0, "200", "260");
  // 5 to 5 is no consumption, so this customer is listed at each save of the sheet, and one answer
  // is queued before each of them.
  Type(*doc, "11000003", 0, "5", "5");
  Messages().Push({Ans::Ok});
  ASSERT_TRUE(doc->SaveData(false));
  const std::string first = Rows("DLDF", "HO,DL000,DL001,OPNO0,T0");
  Messages().Push({Ans::Ok});
  ASSERT_TRUE(doc->SaveData(false));
  EXPECT_EQ(Rows("DLDF", "HO,DL000,DL001,OPNO0,T0"), first);
  // Only the customer without consumption was written again.
  EXPECT_EQ(Rows("Gone", "HO"), "11000003|\n");

  // Both computed, with parts.
  Exec("UPDATE DLDF SET OPNO1='101',T1='20',JFDL=50,DLDF=26,JBDF=3");
  for (const char* ho : {"11000001", "11000002"})
    Exec(vy::Format("INSERT INTO DLDFPer(HO,MT,KO,DJCL,DL,DF,T2) VALUES('%s','202603','%s','01',50,26,'')", ho,
                    kBook));
  // The stored day becomes 04 while the sheet still holds 05. The record then differs in its stamp
  // but not in its readings, which forces a rewrite that must carry the computation over.
  Exec("UPDATE DLDF SET T0='04' WHERE HO='11000002'");
  // The end moves from 150 to 170, so the old computation no longer fits. The save empties OPNO1,
  // sets JFDL and DLDF to 0 and deletes the customer's parts.
  Type(*doc, "11000001", 0, "100", "170");
  Messages().Push({Ans::Ok});
  ASSERT_TRUE(doc->SaveData(false));
  EXPECT_EQ(Stored("11000001"), "100.000|170.000|0.000|0.000|0.000|0.000|101|05||0|0.00|\n");
  EXPECT_EQ(Count("Select Count(*) From DLDFPer Where HO='11000001'"), 0);
  // Rewritten for its stamp only: still computed, its part kept.
  EXPECT_EQ(Stored("11000002"), "200.000|260.000|0.000|0.000|0.000|0.000|101|05|101|50|26.00|\n");
  EXPECT_EQ(Count("Select Count(*) From DLDFPer Where HO='11000002'"), 1);
}

// Two customers have BState 7 and a March record each. Saving the book deletes the record of
// 11000002 with its part, but keeps both for 11000003, whose OPNO2 shows that it is settled.
TEST_F(SheetTest, ClosedCustomersLoseTheirUnsettledRecords) {
  Meters("11000001", 1);
  Meters("11000002", 1);
  Meters("11000003", 1);
  Readings("11000002", 1, 2);
  Readings("11000003", 1, 2);
  Exec("UPDATE UserInfo SET BState='7' WHERE HO IN ('11000002','11000003')");
  Exec("UPDATE DLDF SET OPNO2='103' WHERE HO='11000003'");
  Exec("INSERT INTO DLDFPer(HO,MT,KO,DJCL,T2) VALUES('11000002','202603','1100101','01','')");
  Exec("INSERT INTO DLDFPer(HO,MT,KO,DJCL,T2) VALUES('11000003','202603','1100101','01','20260320')");
  auto doc = OpenSheet(&db(), {kBook});
  ASSERT_TRUE(doc);
  Type(*doc, "11000001", 0, "1", "9");
  ASSERT_TRUE(doc->SaveData(false));
  EXPECT_EQ(Rows("DLDF", "HO"), "11000001|\n11000003|\n");
  EXPECT_EQ(Rows("DLDFPer", "HO"), "11000003|\n");
}

// Codes 12, 15 and 18 are the stops, one per meter. With two meters the move goes from 12 to 15
// and then to 12 of the next row; on the last row it stays at 15. A count of 0 is treated like one
// meter.
TEST_F(SheetTest, EnterAndRightByMeterCount) {
  using M = CReadingSheet::KeyMove;
  struct Case {
    int code, count;
    bool last;
    M move;
    int target;
    // Set when the target lies in the following row rather than in the current one.
    bool next;
  } cases[] = {
      {11, 1, false, M::Framework, 11, false}, {14, 3, false, M::Framework, 14, false},
      {12, 1, false, M::Move, 12, true},       {12, 0, false, M::Move, 12, true},
      {12, 1, true, M::Stay, 12, false},       {12, 2, false, M::Move, 15, false},
      {15, 2, false, M::Move, 12, true},       {15, 2, true, M::Stay, 15, false},
      {15, 3, false, M::Move, 18, false},      {18, 3, false, M::Move, 12, true},
      {18, 3, true, M::Stay, 18, false},       {2, 1, false, M::Move, 12, false},
      {10, 3, false, M::Move, 12, false},      {13, 3, false, M::Move, 15, false},
      {16, 3, false, M::Move, 18, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << "/" << c.count << "/" << c.last);
    // The start value 0 matches no expected target, so the function has to set the target even for
    // Framework and Stay, where it is the code passed in.
    int target = 0;
    bool next = false;
    EXPECT_EQ(CReadingSheet::EndReadingMove(c.code, c.count, c.last, target, next), c.move);
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(next, c.next);
  }
}

// What is compared is consumption, end minus start, for each meter. The limit is 50 percent of the
// month before: 90 against 100 differs by 10 percent and passes, 70 against 40 differs by 75
// percent and is reported.
TEST_F(SheetTest, ComparisonWithTheMonthBefore) {
  Meters("11000001", 1);
  Meters("11000002", 2);
  Meters("11000003", 1);
  AddCharge("11000001", kBook, "202602", 100);
  AddCharge("11000002", kBook, "202602", 100);
  // Gives the second meter a February consumption of 40; the first meter's 100 matches the 100
  // typed for March.
  Exec("UPDATE DLDF SET DL010=0,DL011=40 WHERE HO='11000002'");
  auto doc = OpenSheet(&db(), {kBook});
  ASSERT_TRUE(doc);
  Type(*doc, "11000001", 0, "100", "190");  // 90 against 100: within 50 %
  Type(*doc, "11000002", 0, "100", "200");
  Type(*doc, "11000002", 1, "50", "120");   // 70 against 40
  Type(*doc, "11000003", 0, "0", "500");    // not there last month
  // Starts as true so that the check for false proves that CompareLastMonth resets it.
  bool error = true;
  // The digit after the underscore is the zero-based meter, so _1 is the second one. 11000003 is
  // not reported, having no February record to compare with.
  EXPECT_EQ(doc->m_sheet.CompareLastMonth(error), "下列用户本月的表计数与上月相比变化幅度过大：\n11000002_1");
  EXPECT_FALSE(error);
  // Without an end reading the meter drops out of the comparison; it is not taken as a fall from
  // 40 to nothing.
  Type(*doc, "11000002", 1, "50", "");
  EXPECT_EQ(doc->m_sheet.CompareLastMonth(error), "本月和上月用户的表计数相比变化幅度都在50％内");

  // January: December of the year before, or the message without it.
  Type(*doc, "11000002", 1, "50", "60");
  // The month is changed on the open sheet, so the typed readings stay and are now compared with
  // December. No database of the year before exists yet, which is reported through both the
  // message and the error flag.
  doc->m_sheet.m_sMonth = "01";
  EXPECT_EQ(doc->m_sheet.CompareLastMonth(error), "无上年度数据！");
  EXPECT_TRUE(error);
  CVyDatabase& prev = MakePreviousYear();
  AddCustomer("11000002", kBook, 0, 1, "202501", "", "", "", &prev);
  AddCharge("11000002", kBook, "202512", 100, 0, &prev);
  // December's consumption becomes 1 against the 100 typed in the sheet, so this time the first
  // meter is reported, as _0.
  ASSERT_TRUE(prev.ExecSQL("UPDATE DLDF SET DL000=100,DL001=101 WHERE HO='11000002'"));
  Exec("UPDATE UserInfo SET T0='202501'");
  EXPECT_EQ(doc->m_sheet.CompareLastMonth(error), "下列用户本月的表计数与上月相比变化幅度过大：\n11000002_0");
  EXPECT_FALSE(error);
}

TEST_F(SheetTest, ListEnabling) {
  using namespace bookcmd;
  // The rights are a text of four-digit codes separated by blanks, and a right is held when its
  // code occurs in it. An empty text therefore means no rights.
  auto allow = [](int command, int filter, int items, int selected, bool month, const std::string& rights) {
    return AllowBookCommand(command, {filter, items, selected, month},
                            [&](const std::string& code) { return rights.find(code) != std::string::npos; });
  };
  const std::string all = "1008 1009 1016 1017 1018 1019";
  struct Case {
    int command, filter, items, selected;
    bool month;
    const char* rights;
    bool allowed;
  } cases[] = {
      {kOpen, 0, 3, 1, true, "", true},          {kOpen, 0, 3, 2, true, "", false},
      {kDelete, 1, 3, 2, true, "", true},        {kDelete, 2, 3, 1, true, "", false},
      {kOpenEach, 0, 3, 2, true, "", true},      {kOpenEach, 0, 3, 1, true, "", false},
      {kAudit, 1, 3, 1, true, "1008", true},     {kAudit, 2, 3, 1, true, "1008", false},
      {kAudit, 0, 3, 1, false, "1008", false},   {kAudit, 0, 3, 1, true, "1009", false},
      {kCancelAudit, 2, 3, 1, true, "1008", true}, {kCancelAudit, 1, 3, 1, true, "1008", false},
      {kCompute, 3, 3, 2, true, "1009", true},   {kCancelCompute, 0, 3, 0, true, "1009", false},
      {kCompute, 0, 3, 1, true, "1008", false},  {kConfirmMonth, 0, 3, 1, true, "1016", false},
  };
  // Opening needs exactly one selected book and opening each at least two. The last case holds
  // right 1016 and is still refused, because no collection hook is set at this point; the loop
  // must run before the hook is installed.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " filter " << c.filter << " selected " << c.selected);
    EXPECT_EQ(allow(c.command, c.filter, c.items, c.selected, c.month, c.rights), c.allowed);
  }
  // The collection commands wait for their ledger, then follow their rights.
  SetBookCollectionHook([](int, const std::vector<std::string>&, const std::string&) {});
  const std::pair<int, const char*> rights[] = {{kConfirmMonth, "1016"}, {kConfirmYear, "1016"},
                                                {kCancelMonth, "1017"},  {kCancelYear, "1017"},
                                                {kReviewMonth, "1018"},  {kReviewYear, "1018"},
                                                {kCancelReviewMonth, "1019"}, {kCancelReviewYear, "1019"}};
  for (const auto& [command, code] : rights) {
    // Neither list items nor a month are needed here: one selected book and the command's own
    // right are enough. The two checks after it take away the selection, then the right.
    EXPECT_TRUE(allow(command, 0, 0, 1, false, code)) << command;
    EXPECT_FALSE(allow(command, 0, 3, 0, true, all)) << command;
    EXPECT_FALSE(allow(command, 0, 3, 1, true, "1008 1009")) << command;
  }
  // The hook is shared by the whole process and would outlive this test, so it is emptied again
  // and the collection commands are refused as before.
  SetBookCollectionHook({});
}

// Audit, cancelled audit and deleted month: whole books, only where the
// rows allow it, and never a settled record.
TEST_F(SheetTest, BookCommandsLeaveSettledRecordsAlone) {
  Meters("11000001", 1);
  Meters("11000002", 1);
  Readings("11000001", 1, 5);
  Readings("11000002", 1, 5);
  // OPNO3 is 104, not the operator 101 who audits below, so an audit or its cancelling that
  // touched this settled record would change the snapshot.
  Exec("UPDATE DLDF SET OPNO2='102',T2='20260320',OPNO3='104',FPO='F1' WHERE HO='11000002'");
  Exec("INSERT INTO DLDFPer(HO,MT,KO,DJCL,T2) VALUES('11000002','202603','1100101','01','20260320')");
  Exec("INSERT INTO DLDFPer(HO,MT,KO,DJCL,T2) VALUES('11000001','202603','1100101','01','')");
  BookRow(kBook, "", "");
  const std::string settled = Rows("DLDF Where HO='11000002'", "OPNO2,OPNO3,FPO,DL001");
  EXPECT_EQ(AuditBooks(3, {kBook, "1100102"}), 2);  // the second without a status row
  EXPECT_EQ(Str("Select SH From CBBook"), "101");
  EXPECT_EQ(Str("Select OPNO3 From DLDF Where HO='11000001'"), "101");
  EXPECT_EQ(AuditBooks(3, {kBook}), 0);  // already audited
  Exec("UPDATE CBBook SET JF='101'");
  EXPECT_EQ(CancelBookAudits(3, {kBook}), 0);  // computed first
  Exec("UPDATE CBBook SET JF=''");
  // The book was audited by 101. Cancelling as 103 must change nothing, and the operator is set
  // back afterwards so that the same call succeeds.
  app_->m_session.m_sOperatorNo = "103";
  EXPECT_EQ(CancelBookAudits(3, {kBook}), 0);  // another auditor
  app_->m_session.m_sOperatorNo = "101";
  EXPECT_EQ(CancelBookAudits(3, {kBook}), 1);
  EXPECT_EQ(Str("Select SH+SDT From CBBook"), "");
  EXPECT_EQ(Str("Select OPNO3 From DLDF Where HO='11000001'"), "");
  EXPECT_EQ(Rows("DLDF Where HO='11000002'", "OPNO2,OPNO3,FPO,DL001"), settled);

  // No leaves the month in place and counts 0 books. The same call answered with Yes then deletes
  // the status row, the unsettled record and its part, while the settled customer keeps both.
  Messages().Push({Ans::No});
  EXPECT_EQ(DeleteBookMonths(3, {kBook}), 0);
  EXPECT_EQ(Messages().Shown().back().text, "真的要删除“03月份1100101”本抄表本吗？");
  Messages().Push({Ans::Yes});
  EXPECT_EQ(DeleteBookMonths(3, {kBook}), 1);
  EXPECT_EQ(Count("Select Count(*) From CBBook"), 0);
  EXPECT_EQ(Rows("DLDF", "HO"), "11000002|\n");
  EXPECT_EQ(Rows("DLDFPer", "HO"), "11000002|\n");
  EXPECT_EQ(Rows("DLDF Where HO='11000002'", "OPNO2,OPNO3,FPO,DL001"), settled);

  // Without the right nothing runs, whatever the list offered.
  SetRights({});
  // The deletion above took the status row. With an unaudited one put back, the book could be
  // audited again, so the 0 comes from the missing right.
  BookRow(kBook, "", "");
  EXPECT_EQ(AuditBooks(3, {kBook}), 0);
}

}  // namespace

namespace {

// The days are checked against the length of the month, 30 for April and 28 for February 2026, and
// the reading day comes first: with 31 for both days in April, it is the one reported. Entering on
// the day of reading is allowed, entering before it is not.
TEST(BookEntryCheck, RefusesDaysOutsideTheMonth) {
  struct Case {
    const char *month, *read, *entry, *reader, *message;
    int focus;
  } cases[] = {
      {"202604", "31", "31", "101", "抄表日期不合适！", 0}, {"202604", "0", "5", "101", "抄表日期不合适！", 0},
      {"202604", "30", "31", "101", "录入日期不合适！", 1}, {"202602", "28", "29", "101", "录入日期不合适！", 1},
      {"202603", "10", "09", "101", "录入日期不能早于抄表日期！", 0},
      {"202603", "10", "10", "", "没有选择抄表员！", 2},    {"202603", "31", "31", "102", "", 2},
  };
  for (const Case& c : cases) {
    // Focus is 0 for the reading day, 1 for the entry day and 2 for the reader. Starting from -1
    // shows that it is set in every case, also to 2 when the message is empty.
    int focus = -1;
    EXPECT_EQ(CheckBookEntry(c.month, c.read, c.entry, c.reader, focus), c.message) << c.month << c.read << c.entry;
    EXPECT_EQ(focus, c.focus) << c.month << c.read << c.entry;
  }
}

}  // namespace

namespace {

// A refused insert keeps the customer's old row and the save goes on.
TEST_F(SheetTest, RefusedInsertKeepsTheOldRow) {
  Meters("11000001", 1);
  Meters("11000002", 1);
  Readings("11000001", 10, 20);
  auto doc = OpenSheet(&db(), {kBook});
  ASSERT_TRUE(doc);
  // The trigger refuses new rows of 11000001 only. A changed record is saved by deleting the old
  // row and inserting the new one, so the refusal comes after the delete, and the old end of 20
  // must be brought back.
  vy::test::AddYearFileTrigger(kYear, "refuse", "BEFORE INSERT", "DLDF", "NEW.HO='11000001'");
  Type(*doc, "11000001", 0, "10", "30");
  Type(*doc, "11000002", 0, "5", "8");
  Messages().Push({Ans::Ok});
  ASSERT_TRUE(doc->SaveData(false));
  EXPECT_EQ(Str("Select DL001 From DLDF Where HO='11000001'"), "20.000");
  EXPECT_EQ(Str("Select DL001 From DLDF Where HO='11000002'"), "8.000");
}

}  // namespace

namespace {

// A customer without consumption keeps its record unless it is small
// (below parameter 14, here 200 kVA) and of a kind that pays no basic
// charge.
TEST_F(SheetTest, NoConsumptionRuleOfTheBasicChargeCapacity) {
  // At 200 kVA the record is kept even with HGBZ 0; at 199 the other columns decide. HGBZ 0, DNFS
  // 2 or 3 and CCI 3 each lose it, while CCI 2 or DNFS 4 with HGBZ 1 keep it.
  struct Case {
    int zb;
    const char *hgbz, *dnfs, *cci;
    bool kept;
  } cases[] = {
      {200, "0", "0", "0", true}, {199, "1", "0", "0", true},  {199, "0", "0", "0", false},
      {199, "1", "2", "0", false}, {199, "1", "3", "0", false}, {199, "1", "1", "1", false},
      {199, "1", "0", "3", false}, {199, "1", "0", "2", true},  {199, "1", "4", "0", true},
  };
  const int n = int(std::size(cases));
  for (int i = 0; i < n; ++i) {
    const std::string ho = vy::Format("1100%04d", i);
    Meters(ho, 1, cases[i].zb);
    Exec(vy::Format("UPDATE UserInfo SET HGBZ='%s',DNFS='%s',CCI='%s' WHERE HO='%s'", cases[i].hgbz, cases[i].dnfs,
                    cases[i].cci, ho.c_str()));
    // The old record from 50 to 60 makes a removal visible. 60 to 60 is typed later, so every
    // customer reaches the rule with no consumption.
    Readings(ho, 50, 60);
  }
  auto doc = OpenSheet(&db(), {kBook});
  ASSERT_TRUE(doc);
  for (int i = 0; i < n; ++i) Type(*doc, vy::Format("1100%04d", i), 0, "60", "60");
  // One answer is enough for the nine customers, since they are named together in one list.
  Messages().Push(Ans::Ok);
  ASSERT_TRUE(doc->SaveData(false));
  for (int i = 0; i < n; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(Count(vy::Format("Select Count(*) From DLDF Where HO='1100%04d'", i)), c.kept ? 1 : 0)
        << c.zb << " HGBZ " << c.hgbz << " DNFS " << c.dnfs << " CCI " << c.cci;
  }
}

}  // namespace

namespace {

// The sheet is not opened; its month, book list and index are set by hand. Of the three chosen
// books, 1100102 has no status row and can't be a destination.
TEST_F(SheetTest, StepsBetweenTheChosenBooksWithAStatusRow) {
  for (const char* b : {"1100101", "1100103"}) BookRow(b, "", "");
  SheetDoc doc;
  CReadingSheet& s = doc.m_sheet;
  s.m_sMonth = "03";
  s.m_Books = {"1100101", "1100102", "1100103"};
  s.m_nIndex = 0;
  s.m_sBook = "1100101";
  ASSERT_TRUE(s.MoveToBook(0));  // skips the book without a status row
  EXPECT_EQ(s.m_sBook, "1100103");
  EXPECT_EQ(s.m_nIndex, 2);
  ASSERT_TRUE(s.MoveToBook(0));  // wraps around
  EXPECT_EQ(s.m_sBook, "1100101");
  // From index 0 this also ends at 1100103. With two reachable books, either argument leads to the
  // other one.
  ASSERT_TRUE(s.MoveToBook(1));
  EXPECT_EQ(s.m_sBook, "1100103");
  Exec("DELETE FROM CBBook WHERE BKO='1100101'");
  // After the deletion the current book is the only one left with a status row. The move fails and
  // the sheet stays on its book.
  EXPECT_FALSE(s.MoveToBook(1));
  EXPECT_EQ(s.m_sBook, "1100103");
}

}  // namespace

namespace {

// A stored row shows a zero reading of a meter the customer has as "0";
// without a stored row, or beyond the meter count, a zero stays empty.
TEST_F(SheetTest, ZeroReadingsOfStoredRows) {
  Meters("11000001", 2);
  Meters("11000002", 1);
  Readings("11000001", 0, 5);
  auto doc = OpenSheet(&db(), {kBook});
  ASSERT_TRUE(doc);
  EXPECT_EQ(At(*doc, 0, cbd::StartCode(0)), "0");
  EXPECT_EQ(At(*doc, 0, cbd::EndCode(0)), "5");
  EXPECT_EQ(At(*doc, 0, cbd::StartCode(1)), "0");
  // The sheet has columns for a third meter, but this customer's count is 2, so the cell stays
  // empty although the row is stored.
  EXPECT_EQ(At(*doc, 0, cbd::StartCode(2)), "");
  EXPECT_EQ(At(*doc, 1, cbd::StartCode(0)), "");
}

// A reading another tool left NULL stays empty, to be read, never a 0 to
// be saved and billed.
TEST_F(SheetTest, NullReadingsOfStoredRowsStayEmpty) {
  Meters("11000001", 2);
  Readings("11000001", 3, 5);
  // DL000 is the start of the first meter and DL011 the end of the second. Each meter thus has one
  // NULL next to a real value, and the second meter's start must still show as 0.
  Exec("UPDATE DLDF SET DL000=NULL,DL011=NULL WHERE HO='11000001'");
  auto doc = OpenSheet(&db(), {kBook});
  ASSERT_TRUE(doc);
  EXPECT_EQ(At(*doc, 0, cbd::StartCode(0)), "");
  EXPECT_EQ(At(*doc, 0, cbd::EndCode(0)), "5");
  EXPECT_EQ(At(*doc, 0, cbd::StartCode(1)), "0");
  EXPECT_EQ(At(*doc, 0, cbd::EndCode(1)), "");
}

}  // namespace
