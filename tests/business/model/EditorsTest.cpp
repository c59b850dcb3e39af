/*
 * Checks the editor of the dated parameter sheets, where a DirSheet row gives class, month and
 * operator, and the values lie in a table per class. Open() takes the latest sheet or, with the
 * right and in the current year, makes the first one; Close() removes a sheet left empty. Between
 * them LoadRows gives display text, EditValues turns a shown row into input fields, and SaveRow or
 * DeleteRow writes if the sheet is editable. The command rules, row checks and tariff checks are
 * also tested without an open sheet.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "business/model/DlEditors.h"
#include "business/model/DlTariff.h"
#include "res/CommandIds.h"
#include "tests/business/model/BusinessFixture.h"

namespace {

using Row = std::vector<std::string>;

// The first sheet can be made only in the current year, so tests that need one take the year from
// the clock. tm_year counts from 1900.
int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

class EditorsTest : public BusinessTest {
 protected:
  // A sheet of the class made by the operator.
  void Sheet(int cl, const std::string& t, const std::string& opno = "101") {
    Exec(vy::Format("Insert Into DirSheet(Cl,T,OPNO) Values('%d','%s','%s')", cl, t.c_str(), opno.c_str()));
  }
  // An editor open on the latest sheet of the class, with its right.
  CDlParamSheet Opened(int cl, const std::string& right) {
    // The rights must be set before Open(), which uses them to decide whether the sheet can be
    // edited.
    SetRights({right});
    CDlParamSheet s(cl);
    EXPECT_TRUE(s.Open());
    return s;
  }
};

TEST_F(EditorsTest, FirstSheetOfTheYearMadeAtOpeningAndGoneWhenLeftEmpty) {
  // Replaces the signed-in year, without which the test would depend on when it is run.
  app_->m_session.m_nYear = ThisYear();
  SetRights({"1004"});
  CDlParamSheet s(kSheetBh2);
  ASSERT_TRUE(s.Open());
  EXPECT_EQ(s.m_sheet.T, vy::Format("%d01", ThisYear()));
  EXPECT_EQ(s.MonthText(), vy::Format("%d年01月", ThisYear()));
  EXPECT_TRUE(s.m_bEditable);
  s.Close();
  // Open() wrote the sheet to the year file at once, so leaving it without rows has to delete it
  // again.
  EXPECT_EQ(Count("Select Count(*) From DirSheet"), 0);

  // A sheet with rows stays.
  ASSERT_TRUE(s.Open());
  ASSERT_TRUE(s.SaveRow({}, {"100", "1.5", "2"}, true, ""));
  s.Close();
  EXPECT_EQ(Count("Select Count(*) From DirSheet Where Cl='4'"), 1);
  EXPECT_TRUE(Messages().Texts().empty());
}

TEST_F(EditorsTest, NoSheetToShowClosesTheEditor) {
  // Without the right nothing is made.
  SetRights({});
  // Without the right a missing sheet is no error: Open() returns false and shows nothing.
  EXPECT_FALSE(CDlParamSheet(kSheetBh1).Open());
  EXPECT_TRUE(Messages().Texts().empty());
  // A year file of another year: the first sheet is refused and the
  // editor does not go on under its month.
  app_->m_session.m_nYear = ThisYear() - 1;
  SetRights({"1003"});
  CDlParamSheet s(kSheetBh1);
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(s.Open());
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"不能增加非当前年度对象！"}));
  EXPECT_EQ(Count("Select Count(*) From DirSheet"), 0);

  // No power-factor band: the message, and the sheet just made goes again.
  Messages().Clear();
  app_->m_session.m_nYear = ThisYear();
  SetRights({"1001"});
  Messages().Push(Ans::Ok);
  // The sheet is made before the bands are looked for, so this failure has a sheet to take back.
  EXPECT_FALSE(CDlParamSheet(kSheetLLiPercent).Open());
  ASSERT_EQ(Messages().Texts(), (std::vector<std::string>{"未定义力率档次！"}));
  EXPECT_EQ(Messages().Shown()[0].icon, vy::ui::Icon::None);
  EXPECT_EQ(Count("Select Count(*) From DirSheet"), 0);
}

TEST_F(EditorsTest, OnlyTheLatestSheetOfItsOwnOperatorIsEditable) {
  CDirSheetRec jan{"202601", "101"}, jul{"202607", "101"}, other{"202607", "102"};
  // A sheet is editable when the right is held, it is the latest of its class and its operator is
  // the one signed in, here 101. No latest sheet or an empty shown sheet means read-only.
  struct Case {
    bool right;
    const CDirSheetRec* latest;
    CDirSheetRec shown;
    bool editable;
  } cases[] = {
      {true, &jul, jul, true},     {false, &jul, jul, false}, {true, &jul, jan, false},
      {true, &other, other, false}, {true, nullptr, jan, false}, {true, &jul, {"", ""}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsDlSheetEditable(c.right, c.latest, c.shown, "101"), c.editable) << c.shown.T << c.right;

  // In the year file: another operator's latest sheet is read-only.
  Sheet(kSheetBh2, "202601");
  Sheet(kSheetBh2, "202607", "102");
  CDlParamSheet s = Opened(kSheetBh2, "1004");
  EXPECT_EQ(s.m_sheet.T, "202607");
  EXPECT_FALSE(s.m_bEditable);
  // The refusal comes from the read-only state, without a message, and nothing is written.
  EXPECT_FALSE(s.SaveRow({}, {"100", "1", "1"}, true, ""));
  EXPECT_EQ(Count("Select Count(*) From Bh2"), 0);
  // Choosing the older sheet keeps it read-only; a sheet of his own at
  // the end is editable.
  EXPECT_TRUE(s.ShowSheet({"202601", "101"}));
  EXPECT_FALSE(s.m_bEditable);
  // Choosing the sheet already shown returns false, as there is nothing to change.
  EXPECT_FALSE(s.ShowSheet({"202601", "101"}));
  Exec("Update DirSheet Set OPNO='101' Where T='202607'");
  EXPECT_TRUE(s.ShowSheet({"202607", "101"}));
  EXPECT_TRUE(s.m_bEditable);
}

TEST_F(EditorsTest, CommandRules) {
  // Adding depends on the class as well as on editability: meter losses and tariffs list a row per
  // model or class, so there is nothing to add. Modify and delete are allowed here with a row
  // selected, and delete is refused without one. Find works on a read-only sheet.
  struct Case {
    int cl, command;
    bool editable;
    int selected;
    bool chooser, allowed;
  } cases[] = {
      {kSheetBh2, ID_SHEET_VERSIONS, false, 0, true, true},
      {kSheetBh2, ID_SHEET_VERSIONS, true, 1, false, false},  // no version list installed
      {kSheetBh2, ID_ITEM_ADD, true, 0, true, true},
      {kSheetBh2, ID_ITEM_ADD, false, 0, true, false},
      {kSheetDnbDl, ID_ITEM_ADD, true, 0, true, false},
      {kSheetElPrice, ID_ITEM_ADD, true, 0, true, false},
      {kSheetLLiPercent, ID_ITEM_MODIFY, true, 1, true, true},
      {kSheetLLiPercent, ID_ITEM_OPEN, true, 0, true, false},
      {kSheetLLiPercent, ID_ITEM_OPEN, false, 1, true, false},
      {kSheetElPrice, ID_ITEM_DELETE, true, 1, true, true},
      {kSheetElPrice, ID_ITEM_DELETE, true, 0, true, false},
      {kSheetBh1, ID_EDIT_PASTE, true, 1, true, false},
      {kSheetBh1, ID_EDIT_COPY, true, 1, true, false},
      {kSheetBh1, ID_EDIT_FIND, false, 0, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DlParamListAllows(c.cl, c.command, c.editable, c.selected, c.chooser), c.allowed)
        << c.cl << " " << c.command;
}

TEST_F(EditorsTest, RowChecksInOrder) {
  // The first fault in field order is reported, so the row with -0.1 and -1 names field 1. Power
  // factors run from 0.01 to 1 with a small tolerance: 1.000001 passes and 1.5 does not. A
  // negative percentage is accepted, and a ratio may reach 100 but not 100.01.
  struct Case {
    int cl, kind;
    Row values;
    std::string message;
    int field;
  } cases[] = {
      {kSheetLLiPercent, 0, {"0.005", "5"}, "实际力率不合适!", 0},
      {kSheetLLiPercent, 0, {"1.5", "5"}, "实际力率不合适!", 0},
      {kSheetLLiPercent, 0, {"abc", "5"}, "实际力率不合适!", 0},
      {kSheetLLiPercent, 0, {"0.01", "-3"}, "", -1},
      {kSheetLLiPercent, 0, {"1.000001", "0"}, "", -1},
      {kSheetBh1, 0, {"-1", "1", "1", "1", "1"}, "计量容量不合适!", 0},
      {kSheetBh1, 0, {"50", "-0.1", "-1", "1", "1"}, "有功铜损电量比不合适!", 1},
      {kSheetBh1, 1, {"50", "0", "0", "1", "-1"}, "无功铁损电量不合适!", 4},
      {kSheetBh1, 2, {"50", "-0.1", "0", "1", "1"}, "不合适!", 1},
      {kSheetBh1, 2, {"50", "0", "0", "-1", "1"}, "月满载电量不合适!", 3},
      {kSheetBh1, 2, {"50", "0", "0", "1", "-2"}, "空损电量不合适!", 4},
      {kSheetBh2, 0, {"-5", "1", "1"}, "计量电度不合适!", 0},
      {kSheetBh2, 0, {"100", "100", "100"}, "", -1},
      {kSheetBh2, 0, {"100", "100.01", "1"}, "有功铜损电量比不合适!", 1},
      {kSheetBh2, 0, {"100", "1", "100.01"}, "无功铜损电量比不合适!", 2},
      {kSheetDnbDl, 0, {"-1"}, "表损电量不合适!", 0},
      {kSheetDnbDl, 0, {"0"}, "", -1},
  };
  for (const Case& c : cases) {
    CDlParamSheet s(c.cl);
    // The kind chooses the meaning of the five values and so the message: field 4 is reactive iron
    // loss under kind 1 and no-load loss under kind 2.
    s.m_nKind = c.kind;
    const DlRowRefusal r = s.CheckRow(c.values);
    EXPECT_EQ(r.message, c.message) << c.cl << " " << c.values[0];
    EXPECT_EQ(r.field, c.field) << c.message;
  }
}

TEST_F(EditorsTest, RowsShownWrittenReplacedAndDeleted) {
  Exec("Insert Into LLiDir(Dci) Values(0.85)");
  Exec("Insert Into LLiDir(Dci) Values(0.9)");
  Sheet(kSheetLLiPercent, "202601");
  CDlParamSheet p = Opened(kSheetLLiPercent, "1001");
  EXPECT_EQ(p.m_bands, (std::vector<std::string>{"0.85", "0.9"}));
  EXPECT_DOUBLE_EQ(p.m_dBand, 0.9);
  EXPECT_EQ(p.RowEditor("").caption, "功率因数调整电费比率表(力率档次：0.9)");
  ASSERT_TRUE(p.SaveRow({}, {"0.8", "5"}, true, ""));
  ASSERT_TRUE(p.SaveRow({}, {"0.9", "0"}, true, ""));
  // The same power factor again replaces its row.
  ASSERT_TRUE(p.SaveRow({}, {"0.80", "7.5"}, true, ""));
  EXPECT_EQ(p.LoadRows(), (std::vector<Row>{{"0.8", "7.5"}, {"0.9", "0"}}));
  // Modified through the values read back from the list.
  const Row first = p.LoadRows()[0];
  EXPECT_EQ(p.EditValues(&first), (Row{"0.8", "7.5"}));
  // The old values find the row and the new ones replace it, key included, so 0.8 is gone and 0.75
  // stands in its place.
  ASSERT_TRUE(p.SaveRow(p.EditValues(&first), {"0.75", "10"}, false, ""));
  EXPECT_EQ(p.LoadRows(), (std::vector<Row>{{"0.75", "10"}, {"0.9", "0"}}));
  ASSERT_TRUE(p.DeleteRow(p.LoadRows()[1]));
  EXPECT_EQ(p.LoadRows().size(), 1u);

  // The no-load kind stores no copper-loss ratios.
  Sheet(kSheetBh1, "202601");
  CDlParamSheet b = Opened(kSheetBh1, "1003");
  b.m_nKind = 2;
  std::vector<int> widths;
  std::vector<std::string> titles;
  b.Columns(widths, titles);
  EXPECT_EQ(titles, (std::vector<std::string>{"计量容量", "月满载电量", "有功空损电量"}));
  // The input still has five values; 3 and 4 are the copper ratios, which this kind writes as 0.
  // The 2 at the start of the stored row is the kind.
  ASSERT_TRUE(b.SaveRow({}, {"100", "3", "4", "720", "35"}, true, ""));
  EXPECT_EQ(Rows("Bh1", "RN,RL,FeDl0,FeDl1,CuDl0,CuDl1"), "2|100|720|35|0.0000|0.0000|\n");
  const Row shown = b.LoadRows()[0];
  EXPECT_EQ(shown, (Row{"100", "720", "35"}));
  // A shown row has three columns but the input five fields, so the two ratios are filled in as
  // empty to keep 720 and 35 in their places.
  EXPECT_EQ(b.EditValues(&shown), (Row{"100", "", "", "720", "35"}));
  b.m_nKind = 0;
  // The list is filtered by kind: the row saved under 2 does not appear under 0.
  EXPECT_TRUE(b.LoadRows().empty());

  // Ratios by consumption with two decimals at least; zero shows as 0.
  Sheet(kSheetBh2, "202601");
  CDlParamSheet c = Opened(kSheetBh2, "1004");
  ASSERT_TRUE(c.SaveRow({}, {"1000", "1.5", "0"}, true, ""));
  EXPECT_EQ(c.LoadRows(), (std::vector<Row>{{"1000", "1.50", "0"}}));
  // The temporary list lives to the end of the expression, so the pointer holds during the call. A
  // zero ratio becomes an empty input field.
  EXPECT_EQ(c.EditValues(&c.LoadRows()[0]), (Row{"1000", "1.50", ""}));

  // Every meter model is listed; a deleted loss shows 0 again.
  Exec("Insert Into Dnb(KNO,NA,ZL,XL,L0,L1) Values('01','DD862',6,2,5,20)");
  Exec("Insert Into Dnb(KNO,NA,ZL,XL,L0,L1) Values('02','DT862',6,2,5,20)");
  Sheet(kSheetDnbDl, "202601");
  CDlParamSheet m = Opened(kSheetDnbDl, "1005");
  EXPECT_EQ(m.RowEditor("02").caption, "电能表表损电量(02)");
  // The list does not hold the model in the edited values, so its code is passed as the last
  // argument.
  ASSERT_TRUE(m.SaveRow({"0"}, {"12"}, false, "02"));
  EXPECT_EQ(m.LoadRows(), (std::vector<Row>{{"01", "DD862", "0"}, {"02", "DT862", "12"}}));
  ASSERT_TRUE(m.DeleteRow(m.LoadRows()[1]));
  EXPECT_EQ(m.LoadRows()[1], (Row{"02", "DT862", "0"}));
  EXPECT_TRUE(Messages().Texts().empty());
}

TEST_F(EditorsTest, RefusedWritesSayFalseAndShowTheirMessage) {
  Sheet(kSheetBh2, "202601");
  CDlParamSheet s = Opened(kSheetBh2, "1004");
  ASSERT_TRUE(s.SaveRow({}, {"100", "1", "1"}, true, ""));
  // With the table gone both statements fail, and each failure shows one message; hence the two
  // answers.
  Exec("Drop Table Bh2");
  Messages().Push({Ans::Ok, Ans::Ok});
  EXPECT_FALSE(s.SaveRow({"100", "1", "1"}, {"200", "1", "1"}, false, ""));
  EXPECT_FALSE(s.DeleteRow({"100", "1.00", "1.00"}));
  EXPECT_EQ(Messages().Texts().size(), 2u);
}

TEST_F(EditorsTest, AnEmptySheetOfAnotherOperatorStaysOnClosing) {
  Sheet(kSheetBh2, "202601", "102");
  CDlParamSheet s = Opened(kSheetBh2, "1004");
  Messages().Push(Ans::Ok);
  // The sheet has no rows, so closing tries to delete it, but it belongs to operator 102.
  s.Close();
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"不能删除别人处理的对象！"}));
  EXPECT_EQ(Count("Select Count(*) From DirSheet"), 1);
}

TEST_F(EditorsTest, TariffRowsPerClassWithTheirKinds) {
  Exec("Insert Into ElPriceCl(KNO,NA) Values('01','居民生活')");
  Exec("Insert Into ElPriceCl(KNO,NA) Values('02','一般工商业')");
  Exec("Insert Into ElPriceCl(KNO,NA) Values('03','大工业')");
  Exec("Insert Into ElPriceCl(KNO,NA) Values('04','旧价')");
  Sheet(kSheetElPrice, "202601");
  // Kind 9 is none of the known ones; the list shows it as stored instead of putting a name in its
  // place.
  Exec("Insert Into ElPrice(T,KNO,CL,PRI) Values('202601','04','9','1')");
  CDlParamSheet s = Opened(kSheetElPrice, "1002");
  CElPriceRec row;
  row.T = "202601", row.KNO = "01";
  ASSERT_TRUE(SaveDlTariffRow("202601", row, 0, "0.5200"));
  row.KNO = "02";
  ASSERT_TRUE(SaveDlTariffRow("202601", row, 1, "100,200,0.45,0.50"));
  // Class 03 has no price row and is listed as the single kind with an empty price.
  EXPECT_EQ(s.LoadRows(), (std::vector<Row>{{"01", "居民生活", "单一", "0.5200"},
                                            {"02", "一般工商业", "分段", "100,200,0.45,0.50"},
                                            {"03", "大工业", "单一", ""},
                                            {"04", "旧价", "9", "1"}}));
  EXPECT_EQ(DlPriceKindOfName("复合"), "2");
  EXPECT_EQ(DlPriceKindOfName("9"), "9");
  // Deleting resets the class; it stays listed.
  ASSERT_TRUE(s.DeleteRow(s.LoadRows()[1]));
  EXPECT_EQ(s.LoadRows()[1], (Row{"02", "一般工商业", "单一", ""}));
  // The rows of 01 and 04 remain; 03 had none.
  EXPECT_EQ(Count("Select Count(*) From ElPrice"), 2);
}

TEST_F(EditorsTest, TariffRowChecks) {
  // A single price must be above zero, with four decimals passing and five refused. In a stepped
  // one the first half of the list is quantities and the second half prices: 100,200,0.45,0.50
  // means 100 and 200 at 0.45 and 0.50. Quantities must be whole numbers, and a first quantity of
  // 0 is accepted under kind 2.
  struct Case {
    int kind;
    std::string text, message;
    int field;
    std::string cleaned;
  } cases[] = {
      {-1, "0.5", "没有选择类别!", 0, "0.5"},
      {0, "0.5200", "", -1, "0.5200"},
      {0, "0", "价格不合适!", 1, "0"},
      {0, "0.0000001", "价格不合适!", 1, "0.0000001"},
      {0, "123456789", "价格不合适!", 1, "123456789"},
      {0, "0.12345", "价格不合适!", 1, "0.12345"},
      {0, "100,200", "价格不合适!", 1, "100,200"},
      {1, ",100,,200,0.45,0.50,", "", -1, "100,200,0.45,0.50"},
      {2, "0,500,11,12", "", -1, "0,500,11,12"},
      {1, "0.45", "没有对电量、电价进行分段!", 1, "0.45"},
      {2, "100,200.5,0.45,0.50", "电量必须是整数!", 1, "100,200.5,0.45,0.50"},
  };
  // Not const, since the check removes surplus commas from the text itself.
  for (Case& c : cases) {
    const DlTariffCheck r = CheckDlTariffRow(c.kind, c.text);
    EXPECT_EQ(r.message, c.message) << c.text;
    EXPECT_EQ(r.field, c.field) << c.text;
    EXPECT_EQ(c.text, c.cleaned);
  }
  std::string t = "100,200.5,0.45,0.50";
  const DlTariffCheck r = CheckDlTariffRow(1, t);
  // The selection marks the faulty part for the user: it starts at 4, after "100,", and is 5
  // characters long.
  EXPECT_EQ(t.substr(r.selStart, r.selLength), "200.5");
}

}  // namespace
