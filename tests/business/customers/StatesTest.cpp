/*
 * Takes customers through archiving, changing, closing and cutting power, and back through the
 * cancelling steps. Starting a change adds an unarchived version beside the one in use; archiving
 * it gives it a start month and ends the earlier version the month before. The tests run a step
 * under Shown, which returns the messages, and then read the versions with Chain and the log with
 * Log. The order of steps matters, since the state left by one decides whether the next is
 * allowed, and the expected months are written for 2026.
 */
#include <gtest/gtest.h>

#include "tests/business/customers/CustomersFixture.h"

namespace {

using StatesTest = CustomersTest;
using V = std::vector<std::string>;
// At namespace scope, so the lambdas without captures can use it.
const V kOne{"000001"};

// Chain gives version:state:start:end for each version, and Log gives version:state:operator. So
// "0:6:202605:202607;1:1:202608:;" is version 0, replaced after running from May to July, and
// version 1, in use from August with no end yet. Each block continues from the state the one
// before it left.
TEST_F(StatesTest, OneCustomerThroughTheStates) {
  const std::string t = Today();
  AddCustomer("000001", "1100101", 0, 0, "");
  Exec("Insert Into BJDL(MT,HO,DL00) Values('','000001',12.5)");
  AddLogRow("000001", 0, 0);
  // Archived from month 5: the start readings get the month.
  EXPECT_EQ(Shown([] { CUserInfoRec::Archive("5", kOne); }), V{});
  EXPECT_EQ(Chain("000001"), "0:1:202605:;");
  EXPECT_EQ(Str("Select MT From BJDL"), "202605");
  EXPECT_EQ(Str("Select T From TXInfo Where CL='1'"), t);

  // A change, archived after a charge record of month 7: it starts in 8.
  EXPECT_EQ(Shown([] { CUserInfoRec::StartChange(kOne); }), V{});
  EXPECT_EQ(Shown([] { CUserInfoRec::StartChange(kOne); }), V{"户号为“000001”的用户的上一次变更尚未复核！"});
  AddCharge("000001", "1100101", "202607", 10);
  // Month 3 is asked for, but July is already charged, so the version starts in 202608 and version
  // 0 ends in 202607.
  EXPECT_EQ(Shown([] { CUserInfoRec::Archive("3", kOne); }), V{});
  EXPECT_EQ(Chain("000001"), "0:6:202605:202607;1:1:202608:;");
  EXPECT_EQ(Log("000001"), "0:0:101;0:1:101;1:1:101;1:6:101;");

  // Closing waits for the charges to be settled and paid.
  EXPECT_EQ(Shown([] { CUserInfoRec::Close(kOne); }), V{"户号为“000001”的用户2026年07月的电费未结算！"});
  // A filled OPNO2 marks the charge as settled, which moves the refusal on to the payment. 20 less
  // 19.99 leaves 0.01 and still counts as owing; 20 less 19.9992 leaves 0.0008 and counts as paid.
  Exec("Update DLDF Set OPNO2='101',DLDF=20,BC1=19.99");
  EXPECT_EQ(Shown([] { CUserInfoRec::Close(kOne); }), V{"户号为“000001”的用户的电费未结清！"});
  Exec("Update DLDF Set BC1=19.9992");
  // 11001 is the card book of card 1100101, and its month 09 becomes the end month 202609 of the
  // closed version.
  Exec("Insert Into CBBook(MT,BKO) Values('09','11001')");
  EXPECT_EQ(Shown([] { CUserInfoRec::Close(kOne); }), V{});
  EXPECT_EQ(Chain("000001"), "0:6:202605:202607;1:7:202608:202609;");
  EXPECT_EQ(Shown([] { CUserInfoRec::CutPower(kOne); }), V{"户号为“000001”的用户已被销户，不能被停电！"});

  // Reopened only by the operator who closed it.
  SignInAs("102");
  EXPECT_EQ(Shown([] { CUserInfoRec::CancelClose(kOne); }),
            V{"户号为“000001”的用户是由“101”操作员销户的，不能由您来执行取消操作！"});
  EXPECT_EQ(Chain("000001"), "0:6:202605:202607;1:7:202608:202609;");
  SignInAs("101");
  EXPECT_EQ(Shown([] { CUserInfoRec::CancelClose(kOne); }), V{});
  EXPECT_EQ(Chain("000001"), "0:6:202605:202607;1:1:202608:;");
  EXPECT_EQ(Shown([] { CUserInfoRec::CancelClose(kOne); }), V{"户号为“000001”的用户没有被销户，不能执行此操作！"});

  // Cut and restored twice: a row each time.
  EXPECT_EQ(Shown([] { CUserInfoRec::RestorePower(kOne); }),
            V{"户号为“000001”的用户没有被停电，不能执行“停电终止恢复供电”操作！"});
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Shown([] { CUserInfoRec::CutPower(kOne); }), V{});
    EXPECT_EQ(Chain("000001"), "0:6:202605:202607;1:8:202608:;");
    EXPECT_EQ(Shown([] { CUserInfoRec::Close(kOne); }), V{"户号为“000001”的用户已被停电，不能被销户！"});
    EXPECT_EQ(Shown([] { CUserInfoRec::RestorePower(kOne); }), V{});
  }
  // Restoring puts the version back into state 1 but is logged as 9, so the two rounds leave two
  // rows of 8 and two of 9.
  EXPECT_EQ(Log("000001"), "0:0:101;0:1:101;1:1:101;1:6:101;1:8:101;1:8:101;1:9:101;1:9:101;");

  // Cancelling the archiving puts the version before back into use.
  EXPECT_EQ(Shown([] { CUserInfoRec::CancelArchive(kOne); }), V{});
  // Version 1 loses its start month and returns to state 0, and version 0 goes from 6 back to 1
  // with its end month removed. In the log only the archiving row 1:1 disappears; the rows of the
  // change, the cuts and the restorations stay.
  EXPECT_EQ(Chain("000001"), "0:1:202605:;1:0::;");
  EXPECT_EQ(Log("000001"), "0:0:101;0:1:101;1:6:101;1:8:101;1:8:101;1:9:101;1:9:101;");
  // Cancelling the change deletes the version with its log rows.
  std::string error;
  ASSERT_TRUE(CUserInfoRec::DeleteUnarchivedVersion("000001", -1, error)) << error;
  EXPECT_EQ(Chain("000001") + Log("000001"), "0:1:202605:;0:0:101;0:1:101;");
  EXPECT_FALSE(db().InTransaction());
}

// The start is the latest of the chosen month, the month after the last charge and the month after
// the previous version's start. For "3", 202605 and 202609 these are 202603, 202606 and 202610, so
// it starts in 202610. A charge in 202612 would push it to 202701, outside the year, and is
// refused; an empty chain marks that case.
TEST_F(StatesTest, StartMonthOfAnArchivedChange) {
  // chosen month, last charge month, previous version's start, start or refusal.
  struct Case {
    const char* chosen;
    const char* charge;
    const char* before;
    const char* chain;
  } cases[] = {
      {"3", "202607", "202601", "0:6:202601:202607;1:1:202608:;"},
      {"3", "202612", "202601", ""},
      {"3", "202605", "202609", "0:6:202609:202609;1:1:202610:;"},
      {"1", "", "202405", "0:6:202405:202512;1:1:202601:;"},
      {"9", "202603", "202601", "0:6:202601:202608;1:1:202609:;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.chosen) + " " + c.charge + " " + c.before);
    // The log has to be emptied too: an archiving row left by the previous case would make the
    // next archiving be refused as already done.
    Exec("Delete From UserInfo"), Exec("Delete From DLDF"), Exec("Delete From TXInfo");
    AddCustomer("000001", "1100101", 0, 1, c.before);
    AddCustomer("000001", "1100101", 1, 0, "");
    if (*c.charge) AddCharge("000001", "1100101", c.charge, 10);
    const V shown = Shown([&] { CUserInfoRec::Archive(c.chosen, kOne); });
    if (*c.chain) {
      EXPECT_EQ(shown, V{});
      EXPECT_EQ(Chain("000001"), c.chain);
    } else {
      EXPECT_EQ(shown, V{"户号为“000001”的用户不能在本年被审核归档！"});
      EXPECT_EQ(Chain("000001"), vy::Format("0:1:%s:;1:0::;", c.before));
    }
  }
  // A version with its archiving row already there stays unaudited.
  Exec("Delete From UserInfo"), Exec("Delete From DLDF");
  AddCustomer("000001", "1100101", 0, 0, "");
  AddLogRow("000001", 0, 1);
  EXPECT_EQ(Shown([] { CUserInfoRec::Archive("5", kOne); }), V{"户号为“000001”的用户已被审核归档！"});
  EXPECT_EQ(Chain("000001"), "0:0::;");
  EXPECT_EQ(Shown([] { CUserInfoRec::Archive("5", V{"000009"}); }), V{"户号为“000009”的用户已不存在！"});
  // A month outside 1 to 12, or none, is ignored without a message and without a change.
  for (const char* month : {"0", "13", ""}) {
    EXPECT_EQ(Shown([&] { CUserInfoRec::Archive(month, kOne); }), V{});
    EXPECT_EQ(Shown([&] { CUserInfoRec::ChangeStartMonth(month, kOne); }), V{});
  }
  EXPECT_EQ(Chain("000001"), "0:0::;");
}

// The five customers each meet a different refusal: a start in an earlier year, archiving by
// operator 102, no archiving row in the log, a settled charge in the start month, and a closed
// customer. One call handles them all, so a refusal must not stop the ones after it.
TEST_F(StatesTest, CancelArchiveRefusalsAndTheChargeQuestion) {
  AddCustomer("000001", "1100101", 0, 1, "202505");
  AddLogRow("000001", 0, 1);
  AddCustomer("000002", "1100102", 0, 1, "202603");
  AddLogRow("000002", 0, 1, "102");
  AddCustomer("000003", "1100103", 0, 1, "202603");
  AddCustomer("000004", "1100104", 0, 1, "202603");
  AddLogRow("000004", 0, 1);
  AddCharge("000004", "1100104", "202603", 10);
  Exec("Update DLDF Set OPNO2='101'");
  AddCustomer("000005", "1100105", 0, 7, "202603", "202604");
  const std::string before = Everything();
  EXPECT_EQ(Shown([] { CUserInfoRec::CancelArchive({"000001", "000002", "000003", "000004", "000005"}); }, 5),
            (V{"户号为“000001”的用户是在2025年05月审核归档的，不能在本月执行取消操作！",
               "户号为“000002”的用户是由“102”操作员审核归档的，不能由您来执行取消操作！",
               "户号为“000003”的用户的审核归档日志不存在，不能执行取消操作！",
               "户号为“000004”的用户2026年03月的电费已结算，不能在本月执行取消操作！",
               "户号为“000005”的用户已被销户，不能执行“取消用户信息审核归档”操作！"}));
  EXPECT_EQ(Everything(), before);

  // An unsettled record of the start month: asked, with no transaction open.
  Exec("Update DLDF Set OPNO2=''");
  Exec("Insert Into DLDFPer(HO,MT,DJCL) Values('000004','202603','01')");
  // Starts as true so that the check fails if the probe is never asked.
  bool openWhileAsked = true;
  Messages().Clear();
  Messages().Push(Ans::No);
  CUserInfoRec::CancelArchive({"000004"});
  ASSERT_EQ(Messages().Texts(), V{"    户号为“000004”的用户2026年03月已有电费记录，\n若要执行取消操作，系统将删除电费记录，继续吗？"});
  EXPECT_EQ(Messages().Shown()[0].buttons, vy::ui::Buttons::YesNo);
  EXPECT_EQ(Chain("000004"), "0:1:202603:;");
  Messages().Clear();
  Messages().Push(Ans::Yes);
  // Stands in front of the scripted answers and notes, at the moment the question is shown,
  // whether a transaction is open. A transaction held while a user thinks would keep its locks for
  // as long as the question stays up.
  struct Probe : vy::ui::MessageSink {
    CVyDatabase* db;
    bool* open;
    vy::ui::ScriptedMessages* inner;
    vy::ui::Answer Show(const vy::ui::Message& m) override {
      *open = db->InTransaction();
      return inner->Show(m);
    }
  } probe;
  probe.db = &db(), probe.open = &openWhileAsked, probe.inner = &Messages();
  vy::ui::MessageSink* was = vy::ui::Install(&probe);
  CUserInfoRec::CancelArchive({"000004"});
  // The probe is a local object, so the earlier sink has to be put back before the function ends.
  vy::ui::Install(was);
  EXPECT_FALSE(openWhileAsked);
  EXPECT_EQ(Chain("000004"), "0:0::;");
  EXPECT_EQ(Count("Select Count(*) From DLDF") + Count("Select Count(*) From DLDFPer"), 0);
}

// A version that starts in 202612 leaves no later month of the year for a change, so it is
// refused, while one from 202512 may be changed. Only the new version is logged, as 1:6.
TEST_F(StatesTest, ChangeAndClosingEdges) {
  AddCustomer("000001", "1100101", 0, 1, "202612");
  AddCustomer("000002", "1100102", 0, 1, "202512");
  EXPECT_EQ(Shown([] { CUserInfoRec::StartChange({"000001", "000002"}); }),
            V{"户号为“000001”的用户本年度不能再变更！"});
  EXPECT_EQ(Chain("000001") + Chain("000002"), "0:1:202612:;0:1:202512:;1:0::;");
  EXPECT_EQ(Log("000002"), "1:6:101;");
  // No book status row: the end of the year before, but never before the
  // version's start.
  AddCustomer("000003", "1100103", 0, 1, "202502");
  AddCustomer("000004", "1100104", 0, 1, "202603");
  // Month 00 leads to the end month 202512. 000003 started in 202502 and ends there; 000004
  // started in 202603, so its end is raised to 202603.
  Exec("Insert Into CBBook(MT,BKO) Values('00','11001')");
  EXPECT_EQ(Shown([] { CUserInfoRec::Close({"000003", "000004"}); }), V{});
  EXPECT_EQ(Chain("000003") + Chain("000004"), "0:7:202502:202512;0:7:202603:202603;");
  EXPECT_EQ(Log("000003") + Log("000004"), "0:7:101;0:7:101;");
}

// The previous version's end moves along with the start, so the two stay adjacent: moving from
// 202603 to 202606 extends it to 202605, and moving to 202601 shortens it to 202512. Charges of
// 202603 or 202604 block the move, but one of 202602 belongs to the previous version and does not.
TEST_F(StatesTest, MovingTheStartMonth) {
  struct Case {
    const char* month;
    const char* charge;
    const char* message;
    const char* chain;
  } cases[] = {
      {"6", "", "", "0:6:202501:202605;1:1:202606:;"},
      {"1", "", "", "0:6:202501:202512;1:1:202601:;"},
      {"4", "202604", "户号为“000001”的用户是在此月份已有电量电费记录！", "0:6:202501:202602;1:1:202603:;"},
      {"6", "202603", "户号为“000001”的用户是在此月份已有电量电费记录！", "0:6:202501:202602;1:1:202603:;"},
      {"6", "202602", "", "0:6:202501:202605;1:1:202606:;"},
      {"3", "", "", "0:6:202501:202602;1:1:202603:;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.month) + " " + c.charge);
    Exec("Delete From UserInfo"), Exec("Delete From DLDF");
    AddCustomer("000001", "1100101", 0, 6, "202501", "202602");
    AddCustomer("000001", "1100101", 1, 1, "202603");
    if (*c.charge) AddCharge("000001", "1100101", c.charge, 10);
    EXPECT_EQ(Shown([&] { CUserInfoRec::ChangeStartMonth(c.month, kOne); }), *c.message ? V{c.message} : V{});
    EXPECT_EQ(Chain("000001"), c.chain);
  }
  Exec("Delete From UserInfo"), Exec("Delete From DLDF");
  // The previous version itself starts in 202604, so moving the next one there would leave it
  // without a month.
  AddCustomer("000001", "1100101", 0, 6, "202604", "202604");
  AddCustomer("000001", "1100101", 1, 1, "202605");
  AddCustomer("000002", "1100102", 0, 1, "202505");
  AddCustomer("000003", "1100103", 0, 0, "");
  EXPECT_EQ(Shown([] { CUserInfoRec::ChangeStartMonth("4", {"000001", "000002", "000003"}); }),
            (V{"户号为“000001”的用户的前一张信息表恰在此月！", "户号为“000002”的用户是在以前年度被审核归档的！",
               "户号为“000003”的用户的末张信息表不是在使用的信息表！"}));
  EXPECT_EQ(Chain("000001"), "0:6:202604:202604;1:1:202605:;");
}

TEST_F(StatesTest, ARefusedStatementLeavesTheCustomerAsItWas) {
  AddCustomer("000001", "1100101", 0, 0, "");
  AddCustomer("000002", "1100102", 0, 1, "202603");
  Exec("Insert Into CBBook(MT,BKO) Values('05','11001')");
  const std::string before = Everything();
  // The log row is the last statement of each step.
  Refuse("TXInfo", "INSERT");
  // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
  // and the braced list needs one common type.
  for (auto op : {+[] { CUserInfoRec::Archive("5", {"000001"}); }, +[] { CUserInfoRec::Close({"000002"}); },
                  +[] { CUserInfoRec::CutPower({"000002"}); }, +[] { CUserInfoRec::StartChange({"000002"}); }}) {
    const V shown = Shown(op);
    // Asserted rather than expected, because the next line reads the second message. Two messages
    // come from one refused statement, and only the text of the closing one is fixed here.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "数据操作失败！");
    EXPECT_EQ(Everything(), before);
    EXPECT_FALSE(db().InTransaction());
  }
}

}  // namespace
