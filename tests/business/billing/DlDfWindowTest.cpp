// The energy-and-charge window without its windows: the enabling of its
// commands, the checks of its dialogs, one overprinted invoice, the
// collection message and an added record.
#include <gtest/gtest.h>

#include <set>

#include "business/billing/DlDfWindow.h"
#include "platform/paths/Paths.h"
#include "tests/business/billing/BillingFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/YearFileTrigger.h"

using vy::test::Messages;
namespace cmd = dldfcmd;

namespace {

// Only the fields a case varies are written: by default a month is chosen and both operator
// numbers are empty. The counts are taken as given, so a state need not come from real records.
DlDfWindowState State(int items, int selected, bool month = true, const std::string& opno2 = "",
                      const std::string& opno4 = "") {
  DlDfWindowState s;
  s.items = items, s.selected = selected, s.month = month, s.opno2 = opno2, s.opno4 = opno4;
  return s;
}

}  // namespace

// Every case asks on behalf of operator "102". A case's `rights` replaces the sign-in's rights, so
// a command is judged from the arguments alone, without a database.
TEST(DlDfWindowRules, CommandsOpenByRecordSelectionAndRight) {
  struct Case {
    int command;
    DlDfWindowState state;
    std::set<std::string> rights;
    bool installed;
    bool open;
  };
  const std::set<std::string> all{"1007", "1101"}, none;
  // Cancelling a settlement has one open row: one record selected, opno2 equal to the asking
  // "102", opno4 empty, both rights held and `installed` true. The closed rows around it each
  // change a single one of these, so a failure points at the condition that was lost. Adjusting is
  // the opposite case: the same opno2 "102" closes it.
  const Case cases[] = {
      {cmd::kSelectAll, State(0, 0), none, false, false},
      {cmd::kInvertSelection, State(3, 0), none, false, true},
      {cmd::kAdjust, State(3, 1), all, true, true},
      {cmd::kCompute, State(3, 1), {"1101"}, true, false},
      {cmd::kCalculatorAdjust, State(3, 2), all, true, false},
      {cmd::kAdjust, State(3, 1, true, "102"), all, true, false},
      {cmd::kCancelSettlement, State(3, 1, true, "102"), all, true, true},
      {cmd::kCancelSettlement, State(3, 1, true, "103"), all, true, false},
      {cmd::kCancelSettlement, State(3, 1, true, "102", "104"), all, true, false},
      {cmd::kCancelSettlement, State(3, 1, true, ""), all, true, false},
      {cmd::kCancelSettlement, State(3, 1, true, "102"), {"1007"}, true, false},
      {cmd::kCancelSettlement, State(3, 1, true, "102"), all, false, false},
      {cmd::kOverprint, State(3, 0), all, true, false},
      {cmd::kOverprint, State(3, 2), none, false, true},
      {cmd::kConfirmCollection, State(3, 2), {"1101"}, true, true},
      {cmd::kConfirmCollection, State(3, 2), {"1007"}, true, false},
      {cmd::kConfirmCollection, State(3, 2), all, false, false},
      {cmd::kAddRecord, State(3, 0, true), {"1007"}, true, true},
      {cmd::kAddRecord, State(3, 0, false), all, true, false},
      {cmd::kCheckConsistency, State(0, 0), {"1007"}, true, true},
      {cmd::kCheckConsistency, State(3, 1), {"1101"}, true, false},
      {cmd::kReceipt, State(0, 0), none, false, true},
      {cmd::kFirstLayout + 1, State(0, 0), none, false, true},
  };
  for (const Case& c : cases) {
    auto right = [&](const std::string& code) { return c.rights.count(code) > 0; };
    EXPECT_EQ(IsDlDfCommandEnabled(c.command, c.state, "102", right, c.installed), c.open)
        << c.command << " selected " << c.state.selected << " opno2 " << c.state.opno2;
  }
}

// The two directions mark "none" differently: -1 for a command that is no layout, because 0 is a
// real layout (44359), and 0 for a layout without a command, as layout 1 is. The numbers are
// therefore not consecutive: 44360 is layout 2, not 1.
TEST(DlDfWindowRules, FormatCommandsAndMenu) {
  EXPECT_EQ(DlDfLayoutOfCommand(44359), 0);
  EXPECT_EQ(DlDfLayoutOfCommand(44360), 2);
  EXPECT_EQ(DlDfLayoutOfCommand(44362), 4);
  EXPECT_EQ(DlDfLayoutOfCommand(44328), -1);
  EXPECT_EQ(DlDfCommandOfLayout(4), 44362);
  EXPECT_EQ(DlDfCommandOfLayout(1), 0);
  const std::vector<int> menu = DlDfMenuCommands(4);
  EXPECT_EQ(std::vector<int>(menu.begin(), menu.begin() + 6), (std::vector<int>{44359, 44360, 44361, 44362, 0, 44328}));
  EXPECT_EQ(menu.back(), 43025);
  EXPECT_EQ(DlDfCommandText(44362), "显示电量电费单(格式4)");
}

// The model's ZL of 5 puts the limit at 100000: 99999.9 passes and 100000 itself is refused. When
// several faults meet, a start beyond the limit outranks an end beyond it, and that outranks a
// negative reading. A missing model also outranks the negative one.
TEST(DlDfWindowRules, MeterReadingsWithinTheDials) {
  CDnbRec five;
  five.KNO = "05", five.ZL = 5, five.XL = 1;
  struct Case {
    double start, end;
    const CDnbRec* model;
    const char* message;
  } cases[] = {
      {0, 99999.9, &five, ""},
      {0, 100000, &five, "电能表止数超界！"},
      {100000, 0, &five, "电能表起数超界！"},
      {100000, 100000, &five, "电能表起数超界！"},
      {-1, 5, &five, "电表数不能为负数！"},
      {-1, 100000, &five, "电能表止数超界！"},  // the last fault is told
      {-1, 5, nullptr, "电能表型号不存在！"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckMeterReadings(c.start, c.end, c.model), c.message) << c.start << " " << c.end;
}

// The length must match exactly: eleven characters get the same message as nine.
TEST(DlDfWindowRules, InvoiceNumberAndCollectionDate) {
  EXPECT_EQ(CheckInvoiceNo("0001234567", 10), "");
  EXPECT_EQ(CheckInvoiceNo("000123456", 10), "发票位数不足！");
  EXPECT_EQ(CheckInvoiceNo("00012345678", 10), "发票位数不足！");
  // `focus` names the field to return to: 0 year, 1 month, 2 day, and -1 when the date is
  // accepted. 1899 is also outside the data year but gets the "too small" message, so that check
  // comes first. 2025-12-31 is a real date and still yields no date text, since only an accepted
  // date is handed back.
  struct Case {
    const char *y, *m, *d;
    int dataYear;
    const char* message;
    int focus;
    const char* date;
  } cases[] = {
      {"2026", "02", "29", 2026, "日期不合适！", 2, ""},
      {"2028", "02", "29", 2028, "", -1, "20280229"},
      {"2026", "03", "31", 2026, "", -1, "20260331"},
      {"1899", "03", "01", 2026, "年份太小！", 0, ""},
      {"2026", "13", "01", 2026, "月份不合适！", 1, ""},
      {"2026", "04", "31", 2026, "日期不合适！", 2, ""},
      {"2025", "12", "31", 2026, "电费收取时间不在本年度内", 0, ""},
  };
  for (const Case& c : cases) {
    int focus = -1;
    std::string date;
    EXPECT_EQ(CheckCollectDate(c.y, c.m, c.d, c.dataYear, focus, date), c.message) << c.y << c.m << c.d;
    EXPECT_EQ(focus, c.focus) << c.y << c.m << c.d;
    EXPECT_EQ(date, c.date);
  }
}

// An empty note sets no restriction. Otherwise only the list after "&3:" counts, wherever it
// stands and with or without a closing semicolon: in "x&3:0,3;&4:2" layout 3 prints, while layout
// 2 appears under "&4:" alone and does not.
TEST(DlDfWindowRules, InvoiceLayoutsOfTheCustomerNote) {
  EXPECT_TRUE(InvoicePrintsInLayout("", 0));
  EXPECT_TRUE(InvoicePrintsInLayout("&3:2;", 2));
  EXPECT_FALSE(InvoicePrintsInLayout("&3:2;", 0));
  EXPECT_TRUE(InvoicePrintsInLayout("x&3:0,3;&4:2", 3));
  EXPECT_FALSE(InvoicePrintsInLayout("x&3:0,3;&4:2", 2));
  EXPECT_TRUE(InvoicePrintsInLayout("&3:4", 4));
}

// A line holds six numbers. The sixth is followed by a line break instead of a tab, so the seventh
// starts a new line, and a line that ends early keeps its tab. A heading appears only for a list
// with entries, and two empty lists give no message at all.
TEST(DlDfWindowRules, OneMessageListsTheRefused) {
  EXPECT_EQ(CollectionRefusedMessage({}, {}), "");
  EXPECT_EQ(CollectionRefusedMessage({"1", "2", "3", "4", "5", "6", "7"}, {"9"}),
            "下列户号的用户的抄表数据未审核：\n1\t2\t3\t4\t5\t6\n7\t\n下列户号的用户的电费先前已结算：\n9\t\n"
            "\t不能确认上述户号的用户的电费结算！");
  EXPECT_EQ(CollectionRefusedMessage({}, {"9"}), "下列户号的用户的电费先前已结算：\n9\t\n\t不能确认上述户号的用户的电费结算！");
}

class DlDfWindowTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    // One meter of each kind, but LLQH '0' switches the power-factor assessment off. The reactive
    // meter therefore exists and has readings, yet its adjustment must stay closed.
    Customer("00000001", "BNUM0=1,BNUM1=1,LLQH='0',BH000='05',BH001='M1',BH100='05',BH101='R1'");
    Readings("00000001", 100, 200, 10, 20);
  }
  // A trigger of the year file refuses what the condition says.
  void Refuse(const std::string& when) { vy::test::AddYearFileTrigger(kYear, "refuse", "BEFORE UPDATE", "DLDF", when); }
};

// The empty first entry stands for no month and is offered even before there are books. Searching
// without a month is limited to the customer number, and then the customer must exist.
TEST_F(DlDfWindowTest, SearchChecksAndMonthsOfTheBooks) {
  EXPECT_EQ(FindUserMonthEntries(), (std::vector<std::string>{""}));
  BookRow();
  CCBBookRec may;
  may.MT = "05", may.BKO = kBook;
  ASSERT_TRUE(may.Save());
  EXPECT_EQ(FindUserMonthEntries(), (std::vector<std::string>{"", "03 月", "04 月", "05 月"}));
  struct Case {
    int kind;
    const char *value, *month, *message;
  } cases[] = {
      {5, "张", "03", ""},
      {0, "", "03", "检索条件值不能为空！"},
      {2, "1100101", "", "未指定月份时，检索类别只能是“户号”！"},
      {0, "00000001", "", ""},
      {0, "00000009", "", "户号“00000009”对应的用户不存在！"},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckFindUser(c.kind, c.value, c.month), c.message) << c.kind << c.value;
}

TEST_F(DlDfWindowTest, AdjustmentClosesWhatTheCustomerHasNot) {
  CUserInfoRec user;
  user.Reset();
  ASSERT_TRUE(user.LoadForMonth(kMonth, "00000001"));
  EXPECT_TRUE(IsAdjustReadingOpen(user, 0, 0));
  EXPECT_FALSE(IsAdjustReadingOpen(user, 0, 1));
  EXPECT_FALSE(IsAdjustReadingOpen(user, 1, 0));  // no power-factor assessment
  EXPECT_FALSE(IsAdjustEnergyOpen(user, 1));
  std::vector<CDnbRec> models;
  // The customer's meter 0 names model '05', so the row has to be there before the models are
  // loaded for its dial limit to be found.
  Exec("INSERT INTO Dnb(KNO,NA,ZL,XL) VALUES('05','DD5',5,1)");
  CDnbRec::LoadAll(models);
  CDlDfRec rec = Record("00000001");
  // Values are planted in fields this customer cannot use. The check changes the record it is
  // given: it clears these and the stored reactive reading, and leaves meter 0 and the first
  // adjustment energy alone.
  rec.DL[0][1][1] = 7, rec.TZDL[0] = 3, rec.TZDL[1] = 4;
  int kind = -1, meter = -1;
  EXPECT_EQ(CheckAdjustment(rec, user, models, kind, meter), "");
  EXPECT_EQ(rec.DL[0][0][1], 200);
  EXPECT_EQ(rec.DL[0][1][1], 0);
  EXPECT_EQ(rec.DL[1][0][1], 0);
  EXPECT_EQ(rec.TZDL[0], 3);
  EXPECT_EQ(rec.TZDL[1], 0);
  // `kind` and `meter` report which reading is at fault, here active meter 0, so that the dialog
  // can go back to it.
  rec.DL[0][0][1] = 100000;
  EXPECT_EQ(CheckAdjustment(rec, user, models, kind, meter), "电能表止数超界！");
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(meter, 0);
}

TEST_F(DlDfWindowTest, InvoiceNumberWrittenAndStoredBeforeItPrints) {
  CDlDfRec rec = Record("00000001");
  std::string number = "A00098";
  std::vector<std::string> stored;
  std::string fpoWhilePrinting;
  auto store = [&] { stored.push_back(number); };
  // The print callback reads the database while printing, which proves the order: the record
  // already holds A00098, and the next number A00099 is already stored. Both callbacks see
  // `number` by reference, so `store` records the stepped value.
  ASSERT_TRUE(OverprintInvoice(rec, number, 1, store, [&] {
    fpoWhilePrinting = Str("Select FPO From DLDF Where HO='00000001'");
    return true;
  }));
  EXPECT_EQ(fpoWhilePrinting, "A00098");
  EXPECT_EQ(stored, (std::vector<std::string>{"A00099"}));
  EXPECT_EQ(number, "A00099");
  // A continued invoice takes two forms; a number that cannot step ends empty.
  ASSERT_TRUE(OverprintInvoice(rec, number, 2, store, [] { return true; }));
  EXPECT_EQ(number, "A00101");
  std::string last = "999";
  ASSERT_TRUE(OverprintInvoice(rec, last, 1, store, [] { return true; }));
  EXPECT_EQ(last, "");
  // A failed print puts both back.
  number = "A00200";
  stored.clear();
  // Putting back means three things: `number` returns to A00200, `store` is called once more with
  // it, and the record regains "999", the number of its last successful print, not an empty one.
  EXPECT_FALSE(OverprintInvoice(rec, number, 1, store, [] { return false; }));
  EXPECT_EQ(number, "A00200");
  EXPECT_EQ(stored.back(), "A00200");
  EXPECT_EQ(Str("Select FPO From DLDF Where HO='00000001'"), "999");
}

// The trigger refuses only updates that change FPO. As the write comes first, its failure must
// stop everything after it: no printing, no storing, no stepped number, and one message to the
// user.
TEST_F(DlDfWindowTest, RefusedInvoiceNumberPrintsNothing) {
  Refuse("NEW.FPO<>OLD.FPO");
  CDlDfRec rec = Record("00000001");
  std::string number = "000100";
  bool printed = false, stored = false;
  Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(OverprintInvoice(rec, number, 1, [&] { stored = true; }, [&] { return printed = true; }));
  EXPECT_FALSE(printed);
  EXPECT_FALSE(stored);
  EXPECT_EQ(number, "000100");
  EXPECT_EQ(Str("Select FPO From DLDF Where HO='00000001'"), "");
  EXPECT_EQ(Messages().Texts().size(), 1u);
}

TEST_F(DlDfWindowTest, AddedRecordIsNotComputed) {
  Customer("00000002", "");
  // The card book is the first five characters of KO.
  Customer("00000003", "", "1100901");
  std::string ho;
  // Cleared here so that the last check covers the additions alone: refusals come back as the
  // returned text and never as a message box.
  Messages().Clear();
  EXPECT_EQ(AddDlDfRecord("x", kMonth, ho), "户号错误！");
  // Up to eight digits are accepted and padded with zeros, so "1" means 00000001; nine digits are
  // an error.
  EXPECT_EQ(AddDlDfRecord("123456789", kMonth, ho), "户号错误！");
  EXPECT_EQ(AddDlDfRecord("1", kMonth, ho), "该用户本月的电量电费记录已存在！");
  EXPECT_EQ(AddDlDfRecord("9", kMonth, ho), "该户号对应的用户不存在！");
  EXPECT_EQ(AddDlDfRecord("2", kMonth, ho), "无本月抄表本！");
  // The book 11001 serves customer 2 but not customer 3, whose KO 1100901 belongs to book 11009.
  BookRow("11001", "103", "104");
  EXPECT_EQ(AddDlDfRecord("3", kMonth, ho), "无本月抄表本！");
  ASSERT_EQ(AddDlDfRecord("2", kMonth, ho), "");
  EXPECT_EQ(ho, "00000002");
  // The new row takes OPNO3 from the book's "103", while OPNO1 and T1 stay empty, which marks it
  // as not computed.
  EXPECT_EQ(Rows("DLDF", "HO,MT,KO,OPNO0,T0,OPNO3,OPNO1,T1,OPNO2"),
            "00000001|202603|1100101||15|||||\n00000002|202603|1100101|101|05|103||||\n");
  EXPECT_TRUE(Messages().Texts().empty());
}

// `rec` is read before the settlement and still shows none, so the refusal has to come from the
// stored row. The reading 300 stays in memory and DL001 keeps 200.
TEST_F(DlDfWindowTest, SettledMeanwhileIsTold) {
  CDlDfRec rec = Record("00000001");
  Exec("UPDATE DLDF SET OPNO2='102' WHERE HO='00000001'");
  rec.DL[0][0][1] = 300;
  Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(SaveAdjustedReadings(rec));
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"户号为“00000001”的用户 202603 月份的电费已结算！"}));
  EXPECT_EQ(Str("Select DL001 From DLDF Where HO='00000001'"), "200.000");
}
