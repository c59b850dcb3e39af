/*
 * Tests the system parameters from their defaults to the dialog that edits them. CDlParams holds
 * integers, reals and texts in three lists, and a stored row in SysCsTab under Cs 9130 finds its
 * place by CsN, which is kind times 100 plus position. An edit is first judged by DecideParamEdit,
 * then confirmed or handed to an applier, stored, and read again into the copy of each module. The
 * last test covers the list of statistics items.
 */
#include <gtest/gtest.h>

#include "business/model/DlParams.h"
#include "common/VyCsTab.h"
#include "tests/forms/FormsFixture.h"

namespace {

// A module that holds parameters, as the business modules do.
class ParamModule : public CVyDataType, public CDlParams {};

class ParamsTest : public FormsTest {
 protected:
  // Writes the row directly, past the checks of an edit, so a test can store numbers and values
  // that the dialog would not accept.
  void Store(int csn, const std::string& value) {
    ASSERT_TRUE(db().ExecSQL(vy::Format("INSERT INTO SysCsTab(Cs,CsN,CsNa,CsVal) VALUES(9130,%d,'x','%s')", csn,
                                        value.c_str())));
  }
  ParamModule* AddModule() {
    auto* m = new ParamModule;
    app_->AddModule(m, nullptr);
    return m;
  }
};

TEST_F(ParamsTest, DefaultsWithoutStoredRows) {
  CDlParams p;
  // A list of wrong length and content shows that SetDefaultParams replaces it whole. Loading from
  // a table without rows must then change nothing.
  p.m_nParams.assign(3, 9);
  p.SetDefaultParams();
  p.LoadParams(&db());
  ASSERT_EQ(p.m_nParams.size(), 27u);
  ASSERT_EQ(p.m_dParams.size(), 3u);
  ASSERT_EQ(p.m_sParams.size(), 5u);
  EXPECT_EQ(p.m_nParams, (std::vector<int32_t>{5, 2, 2, 2, 2, 2, 6, 3, 2, 2, 7, 2, 2, 0, 315, 50, 186, 10, 7, 7,
                                                7, 0, 1, 1, 0, 0, 1}));
  EXPECT_EQ(p.m_dParams, (std::vector<double>{0.02, 10.0, 0.15}));
  EXPECT_EQ(p.m_sParams[1], "014");
  EXPECT_EQ(p.m_sParams[4], "1;2:01;02,2;3");
  std::vector<std::string> ints, reals, texts;
  CDlParams::GetParamNames(ints, reals, texts);
  EXPECT_EQ(ints.size(), 27u);
  EXPECT_EQ(ints[6], "户号码长(位)");
  EXPECT_EQ(ints[26], "分公司码长(位)");
  EXPECT_EQ(reals[0], "每KWH收代征资金(元)");
  EXPECT_EQ(texts.size(), 5u);
}

TEST_F(ParamsTest, StoredRowsAssignedByNumber) {
  Store(6, "8");
  Store(27, "4");    // no parameter
  // 103 would be the fourth real and 205 the sixth text, but there are three and five, so both
  // rows are passed over.
  Store(103, "1.5");
  Store(205, "abc");
  Store(100, "0.030000");
  // An empty text is a stored value of its own and replaces the default "014".
  Store(201, "");
  Store(13, "abc");  // no number: the value stays
  CDlParams p;
  p.LoadParams(&db());
  CDlParams defaults;
  EXPECT_EQ(p.m_nParams[6], 8);
  EXPECT_EQ(p.m_nParams[13], 0);
  EXPECT_DOUBLE_EQ(p.m_dParams[0], 0.03);
  EXPECT_EQ(p.m_sParams[1], "");
  // The accepted changes are made to a fresh set as well. Comparing whole lists then proves that
  // the rows without a parameter touched nothing else.
  defaults.m_nParams[6] = 8;
  defaults.m_dParams[0] = 0.03;
  defaults.m_sParams[1] = "";
  EXPECT_EQ(p.m_nParams, defaults.m_nParams);
  EXPECT_EQ(p.m_dParams, defaults.m_dParams);
  EXPECT_EQ(p.m_sParams, defaults.m_sParams);
}

TEST_F(ParamsTest, ReloadResetsEveryCopyAndTheFirstModuleAnswers) {
  EXPECT_EQ(GetDlParams(), nullptr);
  // A module without parameters comes first, so GetDlParams has to pass over it rather than take
  // the first module of the list.
  app_->AddModule(new CVyDataType, nullptr);
  ParamModule* first = AddModule();
  ParamModule* second = AddModule();
  EXPECT_EQ(GetDlParams(), first);
  first->m_nParams[1] = 7;  // held from another year file
  second->m_nParams[1] = 7;
  Store(2, "4");
  // The reload sets defaults before it reads the rows. Parameter 1 has no row and returns from 7
  // to 2, parameter 2 takes the stored 4.
  ReloadBusinessParams();
  for (ParamModule* m : {first, second}) {
    EXPECT_EQ(m->m_nParams[1], 2);
    EXPECT_EQ(m->m_nParams[2], 4);
  }
  // LoadParams alone keeps what is not stored.
  first->m_nParams[1] = 7;
  first->LoadParams();
  EXPECT_EQ(first->m_nParams[1], 7);
}

TEST_F(ParamsTest, EditDecisions) {
  CDlParams p;
  p.m_dParams[0] = 0.02;
  // Unchanged, Refused, Confirm and Apply are the four outcomes. Apply is for the code lengths at
  // positions 0, 6 and 26, which an applier has to carry out; other accepted changes need a
  // confirmation. Reals count to six decimals, so 0.0200004 equals 0.02, while a trailing blank
  // already makes a text different.
  struct Case {
    int kind, pos;
    const char* typed;
    ParamEditStep step;
    const char* value;
  } cases[] = {
      {0, 6, "6", ParamEditStep::Unchanged, ""},
      {0, 6, "9", ParamEditStep::Refused, ""},
      {0, 6, "8", ParamEditStep::Apply, "8"},
      {0, 6, "1", ParamEditStep::Refused, ""},
      {0, 13, "-1", ParamEditStep::Confirm, "-1"},
      {0, 13, "1", ParamEditStep::Refused, ""},
      {0, 16, "186", ParamEditStep::Unchanged, ""},
      {0, 16, "255", ParamEditStep::Confirm, "255"},
      {0, 16, "256", ParamEditStep::Refused, ""},
      {0, 0, "3", ParamEditStep::Apply, "3"},
      {0, 26, "2", ParamEditStep::Apply, "2"},
      {0, 26, "3", ParamEditStep::Refused, ""},
      {0, 10, "10", ParamEditStep::Confirm, "10"},
      {0, 14, "x", ParamEditStep::Confirm, "0"},  // no number reads 0
      {1, 0, "0.0200004", ParamEditStep::Unchanged, ""},
      {1, 0, "0.03", ParamEditStep::Confirm, "0.030000"},
      {1, 0, "-0.5", ParamEditStep::Refused, ""},
      {2, 1, "014", ParamEditStep::Unchanged, ""},
      {2, 1, "014 ", ParamEditStep::Confirm, "014 "},
      {2, 1, "", ParamEditStep::Confirm, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " for " + std::to_string(c.kind * 100 + c.pos));
    const ParamEdit e = DecideParamEdit(p, c.kind, c.pos, c.typed);
    EXPECT_EQ(e.step, c.step);
    // The value is compared only where the edit would go on to be stored.
    if (c.step != ParamEditStep::Refused && c.step != ParamEditStep::Unchanged) {
      EXPECT_EQ(e.value, c.value);
    }
  }
  EXPECT_EQ(DecideParamEdit(p, 0, 6, "9").message, "户号码长(位)\n\n\t其值范围应在：2～8之间！");
  EXPECT_EQ(DecideParamEdit(p, 1, 2, "-1").message, "参数值不能负数！");
  // Old and new number are both handed on, because the applier needs the two lengths.
  const ParamEdit e = DecideParamEdit(p, 0, 6, "8");
  EXPECT_EQ(e.oldInt, 6);
  EXPECT_EQ(e.newInt, 8);
}

TEST_F(ParamsTest, ListTextsAndStoredRowReplaced) {
  CDlParams p;
  // The list drops trailing zeros, while the value text keeps the six decimals in which a real is
  // stored.
  EXPECT_EQ(ParamListText(p, 1, 0), "0.02");
  EXPECT_EQ(ParamListText(p, 1, 1), "10");
  EXPECT_EQ(ParamValueText(p, 1, 0), "0.020000");
  EXPECT_EQ(ParamListText(p, 0, 13), "0");
  p.m_dParams[2] = 0;
  EXPECT_EQ(ParamListText(p, 1, 2), "0");

  ASSERT_TRUE(StoreSystemParam(&db(), 1, 0, "0.030000"));
  ASSERT_TRUE(StoreSystemParam(&db(), 1, 0, "0.040000"));
  // Storing twice leaves one row: the second call replaces the first instead of adding to it.
  EXPECT_EQ(Count("Select Count(*) From SysCsTab Where Cs=9130"), 1);
  CVyCsTab row;
  ASSERT_EQ(CVyCsTab(&db()).Select(9130, 100, row), 1);
  EXPECT_EQ(row.CsNa, "每KWH收代征资金(元)");
  EXPECT_EQ(row.CsVal, "0.040000");
  CDlParams q;
  q.LoadParams(&db());
  EXPECT_DOUBLE_EQ(q.m_dParams[0], 0.04);
}

TEST_F(ParamsTest, ConfirmQuestion) {
  Messages().Push({Ans::No, Ans::Yes});
  EXPECT_FALSE(ConfirmParamChange());
  EXPECT_TRUE(ConfirmParamChange());
  ASSERT_EQ(Messages().Shown().size(), 2u);
  EXPECT_EQ(Messages().Shown()[0].text,
            "    系统参数值不要随意改动，确需改动时，\n应停止其他所有人的操作，否则，将会导致系\n"
            "统混乱、修改失败或修改不完整！继续吗？");
  EXPECT_EQ(Messages().Shown()[0].icon, vy::ui::Icon::Question);
  EXPECT_EQ(Messages().Shown()[0].buttons, vy::ui::Buttons::YesNo);
}

TEST_F(ParamsTest, EditDialogOutcomes) {
  AddModule();
  // The checks look at the second module, because GetDlParams answers with the first and a change
  // made only there would go unnoticed.
  ParamModule* second = AddModule();
  auto stored = [this](int csn) {
    return GetSqlString(&db(), vy::Format("Select CsVal From SysCsTab Where Cs=9130 And CsN=%d", csn));
  };
  // The current value: no question, nothing written.
  EXPECT_TRUE(ValidateParamEdit(0, 16, "186"));
  EXPECT_TRUE(ValidateParamEdit(1, 0, "0.0200001"));
  EXPECT_TRUE(Messages().Shown().empty());
  // Refused: the dialog stays.
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(ValidateParamEdit(0, 16, "256"));
  // No keeps a real or a text open, closes an integer; nothing stored.
  Messages().Push({Ans::No, Ans::No, Ans::No});
  // The return value tells whether the dialog may close: a No keeps it open for kinds 1 and 2 and
  // closes it for kind 0.
  EXPECT_FALSE(ValidateParamEdit(1, 1, "12"));
  EXPECT_FALSE(ValidateParamEdit(2, 1, "01"));
  EXPECT_TRUE(ValidateParamEdit(0, 16, "255"));
  EXPECT_EQ(Count("Select Count(*) From SysCsTab Where Cs=9130"), 0);
  // Yes stores and every copy follows.
  Messages().Push({Ans::Yes, Ans::Yes, Ans::Yes});
  EXPECT_TRUE(ValidateParamEdit(0, 13, "-1"));
  EXPECT_TRUE(ValidateParamEdit(1, 1, "12"));
  EXPECT_TRUE(ValidateParamEdit(2, 1, ""));
  EXPECT_EQ(stored(13), "-1");
  EXPECT_EQ(stored(101), "12.000000");
  EXPECT_EQ(stored(201), "");
  EXPECT_EQ(second->m_nParams[13], -1);
  EXPECT_EQ(second->m_sParams[1], "");
  Messages().Clear();

  // A code length needs its applier: refused with a message while there is
  // none, the dialog closes and the old value stays.
  Messages().Push(Ans::Ok);
  EXPECT_TRUE(ValidateParamEdit(0, 6, "8"));
  EXPECT_EQ(Messages().Texts().size(), 1u);
  EXPECT_EQ(stored(6), "");
  std::vector<int> applied;
  bool result = false;
  // The applier records its arguments and answers with result, so the same edit can be run as a
  // failure and as a success. It refers to local variables and is removed below.
  SetParamApplier([&](int pos, int32_t oldValue, int32_t newValue) {
    applied = {pos, oldValue, newValue};
    return result;
  });
  EXPECT_TRUE(ValidateParamEdit(0, 6, "8"));
  // Position 6, old length 6, new length 8. The applier answered false, so the length is not
  // stored.
  EXPECT_EQ(applied, (std::vector<int>{6, 6, 8}));
  EXPECT_EQ(stored(6), "");
  result = true;
  EXPECT_TRUE(ValidateParamEdit(0, 6, "8"));
  EXPECT_EQ(stored(6), "8");
  EXPECT_EQ(second->m_nParams[6], 8);
  SetParamApplier(nullptr);

  // A store the database refuses is shown and keeps the dialog open.
  // (a table that takes no row without its extra column)
  ASSERT_TRUE(db().ExecSQL("Drop Table SysCsTab"));
  // The column X allows no NULL and has no default, so the insert of the new row fails after the
  // old one was taken out. The old 0.15 has to survive that.
  ASSERT_TRUE(db().ExecSQL("CREATE TABLE SysCsTab(Cs INT,CsN INT,CsNa Char(60),CsVal Char(200),X INT NOT NULL)"));
  ASSERT_TRUE(db().ExecSQL("INSERT INTO SysCsTab(Cs,CsN,CsNa,CsVal,X) VALUES(9130,102,'','0.15',1)"));
  Messages().Clear();
  Messages().Push({Ans::Yes, Ans::Ok});
  EXPECT_FALSE(ValidateParamEdit(1, 2, "0.2"));
  EXPECT_EQ(stored(102), "0.15");  // the replaced row is back
  EXPECT_EQ(Messages().Shown().size(), 2u);
  // rfind with start 0 can match at the beginning only, so this tests how the message starts.
  EXPECT_EQ(Messages().Texts()[1].rfind("执行下列SQL语句时出错！", 0), 0u);
}

// The lists are reused from call to call, so each call must replace their content. The first flag
// cuts the 31 items to 21, and the second leaves out 1, 10, 11 and 12 as well and gives 17
// whatever the first flag is.
TEST(StatItems, ListsByFlags) {
  std::vector<std::string> names, exprs;
  std::vector<int> numbers;
  EXPECT_EQ(CDlParams::GetStatItems(false, false, names, numbers, exprs), 31);
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers[5], 30);
  EXPECT_EQ(numbers.back(), 94);
  // Item 77 stands at index 25, just before the five items 90 to 94, and adds up the six fee
  // columns.
  EXPECT_EQ(exprs[25], "JBDF+DLDF+LLDF+DJDF+DYDL+QTDF");
  EXPECT_EQ(CDlParams::GetStatItems(true, false, names, numbers, exprs), 21);
  EXPECT_EQ(numbers, (std::vector<int>{1, 10, 11, 12, 20, 50, 51, 52, 70, 71, 72, 73, 74, 75, 76, 77, 90, 91, 92,
                                       93, 94}));
  EXPECT_EQ(CDlParams::GetStatItems(true, true, names, numbers, exprs), 17);
  EXPECT_EQ(numbers, (std::vector<int>{20, 50, 51, 52, 70, 71, 72, 73, 74, 75, 76, 77, 90, 91, 92, 93, 94}));
  EXPECT_EQ(exprs[1], "BhDL");
  // With the second flag set, items 51 and 72 are summed from the columns DL and DF.
  EXPECT_EQ(exprs[2], "DL");
  EXPECT_EQ(exprs[6], "DF");
  EXPECT_EQ(names[6], "电量电费");
  EXPECT_EQ(CDlParams::GetStatItems(false, true, names, numbers, exprs), 17);
}

}  // namespace
