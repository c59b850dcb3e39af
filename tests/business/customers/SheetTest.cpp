// The customer record form without windows: the checks of the form and of
// the written row as tables on a real year file, the writes of a new, a
// modified, a batch-modified and a directly modified customer (each whole
// or not at all), the meters, the split and the reset of start readings.
#include "tests/business/customers/SheetFixture.h"

namespace {

// Each case starts from the valid default customer, breaks one thing and tries to enter it. The
// expected text and control number show which check answered, and control 0 means the entry was
// accepted. The accepted cases mark the borders of the rules: a node with sub-nodes is refused by
// default but taken with CCI 5, and a missing main meter is refused with CCI 1 but ignored with
// CCI 2.
TEST_F(SheetTest, EachDatabaseCheckRefusesTheRowAndLeavesNoTrace) {
  // The checks of the written row, in their order; each case breaks one.
  Exec("Insert Into UserInfo(BCl,HO,KO,JO,CCI,BState) Values(0,'000050','0100150','000050','2','0')");
  // The first five digits of KO are the card book, so 000050 sits in book 01001 and 000060 in
  // 01002. A sub-meter in book 01001 that names 000060 as its main meter is therefore refused for
  // the book alone, although that customer exists.
  Exec("Insert Into UserInfo(BCl,HO,KO,JO,CCI,BState) Values(0,'000060','0100260','000060','2','0')");
  struct Case {
    const char* what;
    std::function<void(CUserSheet&)> change;
    const char* text;
    int control;
  } cases[] = {
      {"same number", [](CUserSheet& s) { s.m_rec.HO = "000050", s.m_rec.JO = "000050", s.m_rec.KO = "0100150"; },
       "户号重号！", 1019},
      {"settlement number of nobody", [](CUserSheet& s) { s.m_rec.JO = "000099"; }, "结算号不存在！", 1021},
      {"settles under another customer", [](CUserSheet& s) { s.m_rec.JO = "000050"; }, "ok", 0},
      {"no card book", [](CUserSheet& s) { s.m_rec.KO = "0109901"; }, "卡本号对应的卡本不存在！", 1020},
      {"card number of another", [](CUserSheet& s) { s.m_rec.KO = "0100150"; }, "卡本号重号或数据操作失败！", 1020},
      {"unknown node", [](CUserSheet& s) { s.m_rec.WO = "019999"; }, "网络节点不存在！", 1028},
      {"node with sub-nodes", [](CUserSheet& s) { s.m_rec.WO = "0101"; }, "网络节点不是末端节点！", 1028},
      {"node meter on a node", [](CUserSheet& s) { s.m_rec.WO = "0101", s.m_rec.CCI = 5; }, "ok", 0},
      {"unknown trade", [](CUserSheet& s) { s.m_rec.UO = "09"; }, "用电行业不存在！", 1022},
      {"sub-meter, main meter missing",
       [](CUserSheet& s) { s.m_rec.CCI = 1, s.m_rec.MBO = "000050-000099"; },
       "总表户号不存在、总表分表不在同一卡本或指定的总表户号不是总表或一般考核表！", 1033},
      {"sub-meter, main meter in another book", [](CUserSheet& s) { s.m_rec.CCI = 1, s.m_rec.MBO = "000060"; },
       "总表户号不存在、总表分表不在同一卡本或指定的总表户号不是总表或一般考核表！", 1033},
      {"sub-meter of the book's main meter", [](CUserSheet& s) { s.m_rec.CCI = 3, s.m_rec.MBO = "000050"; }, "ok", 0},
      {"main meter is not checked", [](CUserSheet& s) { s.m_rec.CCI = 2, s.m_rec.MBO = "000099"; }, "ok", 0},
      {"unknown bank", [](CUserSheet& s) { s.m_rec.DFJS = 2, s.m_rec.TSBank = "09"; }, "托收电费银行不存在！", 1039},
      {"unknown band", [](CUserSheet& s) { s.m_rec.LLQH = 1, s.m_rec.LLLevel = 0.85; }, "力率档次不存在！", 1055},
      {"main power factor, not a sub-meter", [](CUserSheet& s) { s.m_rec.LLQH = 3; },
       "“总表功率因数”考核的用户应为分表用户！", 1055},
      {"unknown active model", [](CUserSheet& s) { s.m_rec.BH[0][0][0] = "09"; }, "1只有功电能表型号不存在！", 1045},
      {"unknown reactive model",
       [](CUserSheet& s) {
         // The first reactive model, 01, is known and the second, 09, is not, so the message has
         // to count from one and name meter 2. LLQH = 1 is needed here: without that assessment
         // the reactive models are not looked at, as the following case shows.
         s.m_rec.LLQH = 1, s.m_rec.LLLevel = 0.9, s.m_rec.BNUM[1] = 2, s.m_rec.BH[1][0][0] = "01";
         s.m_rec.BH[1][1][0] = "09";
       },
       "2只无功电能表型号不存在！", 1045},
      {"reactive models unchecked without assessment", [](CUserSheet& s) { s.m_rec.BNUM[1] = 1; }, "ok", 0},
      {"unknown tariff class", [](CUserSheet& s) { s.m_rec.DJCL[1] = "09", s.m_rec.DLPer[1] = 0; },
       "第2项电价类别不存在！", 1044},
  };
  // All cases share one year file and each must find it as the first one did. The state is
  // therefore taken before every entry and compared after it, for refused and accepted cases
  // alike.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Everything();
    CUserSheet s = Valid();
    c.change(s);
    SheetRefusal r;
    const bool ok = s.InsertNewCustomer(r);
    EXPECT_EQ(ok ? "ok" : r.text, c.text);
    EXPECT_EQ(r.control, c.control);
    if (ok) {
      // An accepted entry is removed by hand so that the next case can use number 000001 again.
      // The log and reading tables can be emptied outright because the two customers inserted
      // above got rows in UserInfo only.
      Exec("Delete From UserInfo Where HO='000001'");
      Exec("Delete From TXInfo");
      Exec("Delete From BJDL");
    }
    EXPECT_EQ(Everything(), before);
  }
  // Without a network sheet.
  Exec("Delete From DirSheet");
  // This is the unchanged valid customer that the cases start from, so the empty network table is
  // the only reason left for a refusal. The row list below confirms that nothing was written.
  EXPECT_EQ(Enter(Valid()), "未建立用电网络表！");
  EXPECT_EQ(Rows("UserInfo", "HO"), "000050|\n000060|\n");
}

// Where a case breaks two fields, as with the name and the address, the message tells which check
// runs first. The last two cases set the selection above one: the customer's own numbers, card and
// operator are then left untested, and so are fields whose flag is off, even when they hold values
// that a single customer would be refused for.
TEST_F(SheetTest, FormChecksRunInTheirOrder) {
  struct Case {
    const char* what;
    std::function<void(CUserSheet&)> change;
    const char* text;
    int control;
  } cases[] = {
      {"proposed row still 新增", [](CUserSheet& s) { s.m_rec.HO = "新增"; }, "户号不合适！", 1019},
      {"number too long", [](CUserSheet& s) { s.m_rec.HO = "0000001"; }, "户号不合适！", 1019},
      {"number 0", [](CUserSheet& s) { s.m_rec.HO = "0"; }, "户号不合适！", 1019},
      {"name before address", [](CUserSheet& s) { s.m_rec.HA.clear(), s.m_rec.ADR.clear(); }, "户名不能为空！", 1023},
      {"address", [](CUserSheet& s) { s.m_rec.ADR.clear(); }, "地址不能为空！", 1025},
      {"metering mode", [](CUserSheet& s) { s.m_rec.DNFS = -1; }, "未选择有效的“电能计量方式”！", 1034},
      {"metering level", [](CUserSheet& s) { s.m_rec.CCI = 6; }, "未选择有效的“电能计量层次”！", 1031},
      {"short main number", [](CUserSheet& s) { s.m_rec.MBO = "12"; }, "未指定总表户号或总表户号码长不足！", 1033},
      {"own main number", [](CUserSheet& s) { s.m_rec.MBO = "000002+000001"; }, "总表户号不能是自身户号！", 1033},
      {"settlement mode", [](CUserSheet& s) { s.m_rec.DFJS = -1; }, "未选择有效的“电费结算方式”！", 1038},
      {"bank", [](CUserSheet& s) { s.m_rec.DFJS = 2, s.m_rec.TSBank = "0"; }, "托收电费银行不合适！", 1039},
      {"account", [](CUserSheet& s) { s.m_rec.DFJS = 2, s.m_rec.TSBank = "1"; }, "托收电费的银行账号不能为空！", 1040},
      {"settlement number", [](CUserSheet& s) { s.m_rec.JO = "0"; }, "结算号不合适！", 1021},
      {"card number", [](CUserSheet& s) { s.m_rec.KO.clear(); }, "卡本号不能为空！", 1020},
      {"node", [](CUserSheet& s) { s.m_rec.WO.clear(); }, "供电网络节点不能为空！", 1028},
      {"trade", [](CUserSheet& s) { s.m_rec.UO = "abc"; }, "用电行业不合适！", 1022},
      {"entry date", [](CUserSheet& s) { s.m_sEntryDate = "20260230"; }, "建档时间不合适！", 1042},
      {"entering operator", [](CUserSheet& s) { s.m_sEntryOpno.clear(); }, "建档人为空！", 1102},
      {"meters after the form", [](CUserSheet& s) { s.m_rec.BH[0][0][1].clear(); }, "未录入第1只有功电能表的表号！", 1045},
      {"split after the meters", [](CUserSheet& s) { s.m_rec.DLPer[0] = 50; }, "电量未被100％的划分！", 1044},
      {"several selected: numbers and card not tested",
       [](CUserSheet& s) { s.m_nSelected = 3, s.m_rec.HO = "x", s.m_rec.KO.clear(), s.m_sEntryOpno.clear(); }, "ok", 0},
      {"several selected: unticked fields not tested",
       [](CUserSheet& s) { s.m_nSelected = 2, s.SetFlags(false), s.m_rec.HA.clear(), s.m_rec.DFJS = -1; }, "ok", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUserSheet s = Valid();
    c.change(s);
    SheetRefusal r;
    // The meters and the split belong to a single customer, so they are checked only when exactly
    // one is selected. The && stops at a form refusal, which keeps the form's text in r and proves
    // that meters and split come after the form.
    const bool ok = s.CheckForm(true, r) && (s.m_nSelected != 1 || s.CheckMeteringAndSplit(r));
    EXPECT_EQ(ok ? "ok" : r.text, c.text);
    EXPECT_EQ(r.control, c.control);
  }
  // The direct modification: no entry checks; meters before the split.
  CUserSheet m = Valid();
  // Three things are wrong at once. The date "x" must pass because CheckForm is called with false,
  // which leaves the entry checks out. Of the other two, the missing meter count has to be
  // reported before the split of 90 %, and the split shows up only once the count is put right.
  m.m_nSelected = 0, m.m_sEntryDate = "x", m.m_rec.BNUM[0] = 0, m.m_rec.DLPer[0] = 90;
  SheetRefusal r0;
  EXPECT_TRUE(m.CheckForm(false, r0));
  EXPECT_FALSE(m.CheckMeteringAndSplit(r0));
  EXPECT_EQ(r0.text + vy::Format(" %d", r0.control), "未选择有功电能表数目！ 1045");
  m.m_rec.BNUM[0] = 1;
  EXPECT_FALSE(m.CheckMeteringAndSplit(r0));
  EXPECT_EQ(r0.text + vy::Format(" %d", r0.control), "电量未被100％的划分！ 1044");
  // Codes are written zero-padded; a mode other than bank collection drops
  // the bank.
  CUserSheet s = Valid("12");
  // The checks rewrite the record in place, so they are called one by one here and the record is
  // read afterwards. "12" becomes 000012, "7" becomes 000007 and trade "1" becomes 01. With DFJS =
  // 1 both the bank and its account are emptied, hence nothing after the last bar.
  s.m_rec.JO = "7", s.m_rec.UO = "1", s.m_rec.TSBank = "01", s.m_rec.TSBankZH = "6222", s.m_rec.DFJS = 1;
  SheetRefusal r;
  ASSERT_TRUE(s.CheckNameFields(r) && s.CheckModeFields(r) && s.CheckCodeFields(r));
  EXPECT_EQ(s.m_rec.HO + "|" + s.m_rec.JO + "|" + s.m_rec.UO + "|" + s.m_rec.TSBank + s.m_rec.TSBankZH,
            "000012|000007|01|");
}

// An entry touches three tables: the customer row, its log row and, when there are any, its start
// readings. The test reads all three after a success, then lets one of the later writes fail and
// expects the customer row to vanish with it.
TEST_F(SheetTest, EntryWritesRowReadingsAndLogTogether) {
  CUserSheet s = Valid();
  s.m_bHasReadings = true;
  // The reading comes back as 123.457, rounded to three decimals, so four decimals are given here
  // to make the rounding visible.
  s.m_readings.DL[0][0][0] = 123.4567;
  EXPECT_EQ(Enter(s), "ok");
  EXPECT_EQ(Chain("000001"), "0:0::;");
  EXPECT_EQ(Log("000001"), "0:0:101;");
  EXPECT_EQ(Str("Select T From TXInfo"), "20260110");
  EXPECT_EQ(Rows("BJDL", "HO,MT,DL00"), "000001||123.457|\n");

  // A refused start-reading row (a trigger of the year file) takes the
  // whole entry back; a refused log row too.
  for (const char* table : {"BJDL", "TXInfo"}) {
    SCOPED_TRACE(table);
    Refuse(table, "INSERT");
    const std::string before = Everything();
    Messages().Clear();
    Messages().Push(Ans::Ok);
    // The number and the card are new, so none of the duplicate checks can answer first and the
    // refusal must come from the trigger. The second round can reuse them only because the first
    // one left nothing behind.
    s.m_rec.HO = "000002", s.m_rec.KO = "0100102", s.m_rec.JO = "000002";
    EXPECT_EQ(Enter(s), "数据操作失败！");
    EXPECT_EQ(Everything(), before);
    Allow(table);
  }
  // Without start readings the row of the number is deleted with the entry.
  Exec("Insert Into BJDL(MT,HO,DL00) Values('','000003',5)");
  // This sheet does not set m_bHasReadings, so the row left under 000003 must go and not be taken
  // over by the new customer. The row of 000001 has to stay, which shows that the deletion is
  // limited to the entered number.
  CUserSheet t = Valid("000003", "0100103");
  EXPECT_EQ(Enter(t), "ok");
  EXPECT_EQ(Rows("BJDL", "HO"), "000001|\n");
}

// A renumbering has to follow the customer into other rows too: settlement numbers and main meter
// numbers of other customers, the log and the start readings. Customer 000002 points at 000001 in
// both JO and MBO to make this visible.
TEST_F(SheetTest, ModifyingRenumbersWithItsReferencesInOneStep) {
  ASSERT_EQ(Enter(Valid("000001", "0100101")), "ok");
  CUserSheet b = Valid("000002", "0100102");
  b.m_rec.JO = "000001", b.m_rec.CCI = 1, b.m_rec.MBO = "000001";
  b.m_rec.CCI = 0;  // settles under 000001, main number field holds it
  ASSERT_EQ(Enter(b), "ok");
  Exec("Insert Into BJDL(MT,HO,DL00) Values('','000001',7)");

  CUserSheet s;
  // Loading a single customer also fetches what is not in its row: whether it has start readings
  // and which operator entered it. ModifyCustomer works from this sheet, so the tests load before
  // they change any field.
  s.LoadSelection(1, "000001");
  EXPECT_TRUE(s.m_bHasReadings);
  EXPECT_EQ(s.m_sEntryOpno, "101");
  s.m_rec.HO = "000009", s.m_rec.JO = "000009";
  SheetRefusal r;
  ASSERT_TRUE(s.ModifyCustomer("000001", r)) << r.text;
  // 000002 was not edited, yet its settlement and main meter numbers went from 000001 to 000009.
  // Its own number and card are unchanged.
  EXPECT_EQ(Customers(), "000002|0|0|0100102|000009|张三|000009|\n000009|0|0|0100101|000009|张三||\n");
  EXPECT_EQ(Log("000009"), "0:0:101;");
  EXPECT_EQ(Rows("BJDL", "HO,DL00"), "000009|7.000|\n");

  // A refused step of the modification (the log rewrite) leaves all as it was.
  Refuse("TXInfo", "UPDATE");
  const std::string before = Everything();
  // Loaded again under the new number, because the first renumbering is already in the file. The
  // trigger refuses only the update of the log, so the customer row, the references and the
  // readings must all come back to 000009.
  s.LoadSelection(1, "000009");
  s.m_rec.HO = "000008", s.m_rec.JO = "000008";
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(s.ModifyCustomer("000009", r));
  EXPECT_EQ(Everything(), before);
}

// Four customers are prepared so that each meets its own refusal: 000002 is a main meter, 000003
// has a second version, 000004 was entered by operator 102, and 000007 does not exist. The cases
// run in order on one file, and the last one really moves 000002 to book 01002, so a case added
// after it finds the customer there.
TEST_F(SheetTest, ModificationRefusals) {
  ASSERT_EQ(Enter(Valid("000001", "0100101")), "ok");
  CUserSheet main = Valid("000002", "0100102");
  main.m_rec.CCI = 2;
  ASSERT_EQ(Enter(main), "ok");
  // Version 0 is in use from 202601 and version 1 is an open change with its log row. A customer
  // with an earlier version keeps its number, so the change from 000003 to 000033 is refused
  // although the open version itself may be edited.
  AddCustomer("000003", "0100103", 0, 1, "202601");
  AddCustomer("000003", "0100103", 1, 0, "");
  AddLogRow("000003", 1, 6);
  CUserSheet other = Valid("000004", "0100104");
  other.m_sEntryOpno = "102";
  ASSERT_EQ(Enter(other), "ok");
  struct Case {
    const char* ho;
    std::function<void(CUserSheet&)> change;
    const char* text;
  } cases[] = {
      {"000007", [](CUserSheet&) {}, "被修改的用户不存在"},
      {"000003", [](CUserSheet& s) { s.m_rec.HO = "000033"; }, "不能被修改用户的户号!"},
      {"000004", [](CUserSheet& s) { s.m_rec.HA = "李四"; }, "不能修改别的操作员录入的用户信息!"},
      {"000002", [](CUserSheet& s) { s.m_rec.KO = "0100202"; }, "该用户为总表用户，不能将其修改到其他卡本!"},
      {"000002", [](CUserSheet& s) { s.m_rec.CCI = 0, s.m_rec.KO = "0100202"; }, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string before = Everything();
    CUserSheet s;
    s.LoadSelection(1, c.ho);
    // There is no row to load for 000007, so the number is set by hand. It comes before the
    // change, which may replace it, as the case of 000003 does.
    s.m_rec.HO = c.ho;
    c.change(s);
    SheetRefusal r;
    const bool ok = s.ModifyCustomer(c.ho, r);
    EXPECT_EQ(ok ? "ok" : r.text, c.text);
    if (!ok) {
      EXPECT_EQ(Everything(), before);
    }
  }
  // State 1 means the version is archived and in use. The same customer could be edited while in
  // state 0, so the state alone brings the refusal.
  Exec("Update UserInfo Set BState='1' Where HO='000001'");
  CUserSheet s;
  s.LoadSelection(1, "000001");
  SheetRefusal r;
  EXPECT_FALSE(s.ModifyCustomer("000001", r));
  EXPECT_EQ(r.text, "该用户的信息不能被修改!");
}

// Both batch calls go through the list customer by customer: a refusal shows a message and takes
// that number off the list, and the others are still written. Afterwards the list holds just the
// customers that were changed.
TEST_F(SheetTest, BatchWritesTickedFieldsAndDropsRefusedCustomers) {
  for (const char* ho : {"000001", "000002", "000003"}) {
    // ho + 4 steps over the first four characters, so 000002 gives "02" and the card 0100102.
    CUserSheet s = Valid(ho, std::string("01001") + (ho + 4));
    if (std::string(ho) == "000002") s.m_sEntryOpno = "102";
    ASSERT_EQ(Enter(s), "ok");
  }
  Exec("Insert Into BJDL(MT,HO,DL00) Values('','000003',9)");
  CUserSheet form;
  form.LoadSelection(3, "");
  CUserInfoRec tmpl = form.m_rec;
  // Both fields differ from the stored ones but only the address gets its flag below. The name in
  // the template must therefore not reach any row, which the row list checks by still finding the
  // old name.
  tmpl.ADR = "南街2号", tmpl.HA = "不写";
  form.m_bFlags[2] = true;  // address only
  // 000002 belongs to operator 102 and 000005 does not exist, which makes two messages and so two
  // queued answers. The messages come in the order of the list.
  std::vector<std::string> numbers{"000001", "000002", "000003", "000005"};
  Messages().Clear();
  for (int i = 0; i < 2; ++i) Messages().Push(Ans::Ok);
  form.BatchModify(tmpl, numbers);
  EXPECT_EQ(Messages().Texts(),
            (std::vector<std::string>{"不能修改别的操作员录入的用户信息!", "户号为＜000005＞的用户信息表不存在！"}));
  EXPECT_EQ(numbers, (std::vector<std::string>{"000001", "000003"}));
  EXPECT_EQ(Rows("UserInfo", "HO,HA,ADR"), "000001|张三|南街2号|\n000002|张三|北街1号|\n000003|张三|南街2号|\n");
  // Each keeps its own start readings.
  EXPECT_EQ(Rows("BJDL", "HO,DL00"), "000003|9.000|\n");

  // One split to all: a split of 90 % is refused for every one.
  CUserInfoRec split;
  split.Reset();
  // 60 and 30 make 90, so the template itself is refused, once for each of the two customers, and
  // the list ends up empty. Raising the second share to 40 completes the 100.
  split.DJCL[0] = "01", split.DLPer[0] = 60, split.DJCL[1] = "02", split.DLPer[1] = 30;
  numbers = {"000001", "000003"};
  // The split columns are added to the compared state so that a share written in spite of the
  // refusal would show up in them.
  const std::string before = Everything() + Rows("UserInfo", "HO,DJCL0,DLPer0,DJCL1,DLPer1");
  Messages().Clear();
  for (int i = 0; i < 2; ++i) Messages().Push(Ans::Ok);
  CUserSheet::BatchTariffSplit(split, numbers);
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>(2, "电量未被100％的划分！")));
  EXPECT_TRUE(numbers.empty());
  EXPECT_EQ(Everything() + Rows("UserInfo", "HO,DJCL0,DLPer0,DJCL1,DLPer1"), before);
  split.DLPer[1] = 40;
  numbers = {"000001", "000002"};
  Messages().Clear();
  Messages().Push(Ans::Ok);
  CUserSheet::BatchTariffSplit(split, numbers);
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"户号为＜000002＞的用户信息表操作员不符，不能被修改！"}));
  // Only 000001 has the new split. 000002 was refused because of its operator, and 000003 was not
  // in the second list, so both keep the 100 % of class 01 they were entered with.
  EXPECT_EQ(Rows("UserInfo", "HO,DJCL0,DLPer0,DJCL1,DLPer1"),
            "000001|01|60|02|40|\n000002|01|100||0|\n000003|01|100||0|\n");
}

// The deletion is made to fail at the start readings first, and the customer and its log row must
// then still be there. With the trigger gone the same call succeeds and leaves no row of the
// customer in any table, including the log.
TEST_F(SheetTest, DeletingTakesTheStartReadingsAlong) {
  ASSERT_EQ(Enter(Valid()), "ok");
  Exec("Insert Into BJDL(MT,HO,DL00) Values('','000001',9)");
  Refuse("BJDL", "DELETE");
  std::string error;
  Messages().Push(Ans::Ok);
  const std::string before = Everything();
  EXPECT_FALSE(CUserSheet::DeleteEntered("000001", 0, error));
  EXPECT_EQ(Everything(), before);
  Allow("BJDL");
  EXPECT_TRUE(CUserSheet::DeleteEntered("000001", 0, error)) << error;
  EXPECT_EQ(Everything(), "");
}

// The change is written into the customer row and into the charge records from the month the
// version starts. The version starts in 202603, so the records of 202603 and 202605 take the new
// settlement number and the one of 202602 keeps the old.
TEST_F(SheetTest, DirectModificationCarriesCodesIntoLaterCharges) {
  AddCustomer("000001", "0100101", 0, 1, "202603", "", "BH000,BH001,DJCL0,DLPer0", "'01','1','01',100");
  Exec("Update UserInfo Set WO='010101'");
  AddCustomer("000002", "0100102", 0, 1, "202601");
  for (const char* mt : {"202602", "202603", "202605"}) {
    AddCharge("000001", "0100101", mt, 10);
    Exec(std::string("Insert Into DLDFPer(HO,KO,JO,MT,CCI) Values('000001','0100101','000001','") + mt + "','0')");
    Exec(std::string("Insert Into YSBook(JO,HO,MT) Values('000001','000001','") + mt + "')");
  }
  CUserSheet s;
  s.m_nSelected = 0;
  ASSERT_TRUE(s.m_rec.LoadLatest("000001"));
  // State and start month are spoiled in memory only. The row must still read state 1 and 202603
  // afterwards, and the records corrected must be chosen by that stored month, so neither value
  // may be taken from the sheet.
  s.m_rec.JO = "000002", s.m_rec.CCI = 2, s.m_rec.BState = 0, s.m_rec.T0.clear();  // an older copy
  SheetRefusal r;
  ASSERT_TRUE(s.SaveModification(r)) << r.text;
  EXPECT_EQ(Rows("UserInfo", "HO,JO,CCI,BState,T0"), "000001|000002|2|1|202603|\n000002|000002||1|202601|\n");
  EXPECT_EQ(Rows("DLDF", "MT,JO,CCI"), "202602|000001|0|\n202603|000002|2|\n202605|000002|2|\n");
  // Here only the settlement number follows. CCI stays 0, whereas in DLDF it became 2.
  EXPECT_EQ(Rows("DLDFPer", "MT,JO,CCI"), "202602|000001|0|\n202603|000002|0|\n202605|000002|0|\n");
  EXPECT_EQ(Rows("YSBook", "MT,JO"), "202602|000001|\n202603|000002|\n202605|000002|\n");

  // A refused correction takes the row back with it; a closed customer is
  // refused.
  Refuse("DLDFPer", "UPDATE");
  // The KO column of DLDF is read as well, because a correction already made there must also be
  // undone when the one in DLDFPer is refused.
  const std::string before = Everything() + Rows("DLDF", "KO");
  ASSERT_TRUE(s.m_rec.LoadLatest("000001"));
  s.m_rec.KO = "0100109";
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(s.SaveModification(r));
  EXPECT_EQ(Everything() + Rows("DLDF", "KO"), before);
  Exec("Update UserInfo Set BState='7',T1='202606' Where HO='000001'");
  EXPECT_FALSE(s.SaveModification(r));
  EXPECT_EQ(r.text, "该用户的信息不能被修改!");
}

// The base input passes on its own: two active meters with model and number, and mode 0, which
// asks for no reactive meters. Start readings are all or none, so giving one of two is refused
// while giving none is accepted. A ratio with one side 0 is refused whichever side it is.
TEST_F(SheetTest, MeterChecksInTheirOrder) {
  auto base = [] {
    MeterInput in;
    in.mode = 0, in.count[0] = 2;
    in.model[0][0] = in.model[0][1] = "01 DD862";
    in.number[0][0] = "11", in.number[0][1] = "12";
    return in;
  };
  struct Case {
    const char* what;
    std::function<void(MeterInput&)> change;
    const char* text;
    int control;
  } cases[] = {
      {"no mode", [](MeterInput& m) { m.mode = -1; }, "未选择力率电费考核方式！", 1050},
      {"no band", [](MeterInput& m) { m.mode = 1; }, "未选择力率考核档次！", 1055},
      {"rate too small", [](MeterInput& m) { m.mode = 2, m.level = 0.0005; }, "力率的固定调整率不合适！", 1051},
      {"rate 0.001", [](MeterInput& m) { m.mode = 2, m.level = 0.001; }, "ok", 0},
      {"price 0", [](MeterInput& m) { m.mode = 4; }, "力率的固定调整价不合适！", 1051},
      {"current ratio 100/0", [](MeterInput& m) { m.current = true, m.ratio[0][0] = 100; },
       "互感器的变比的比项不合适！", 1065},
      {"voltage ratio 0/100", [](MeterInput& m) { m.voltage = true, m.ratio[1][1] = 100; },
       "互感器的变比的比项不合适！", 1067},
      {"no count", [](MeterInput& m) { m.count[0] = -1; }, "未选择电能表数目！", 1058},
      {"no model", [](MeterInput& m) { m.model[0][1].clear(); }, "未选择电能表型号！", 1103},
      {"no number", [](MeterInput& m) { m.number[0][1].clear(); }, "未录入电能表的表号！", 1104},
      {"one start of two", [](MeterInput& m) { m.start[0][0] = "5"; }, "未录入电能表的起数！", 1117},
      {"reactive count in mode 1", [](MeterInput& m) { m.mode = 1, m.band = "0.9"; }, "未选择电能表数目！", 1059},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeterInput in = base();
    c.change(in);
    CUserInfoRec rec;
    rec.Reset();
    CDlDfRec readings;
    // Set to true beforehand, and the accepted cases type no start reading, so validation has to
    // work with a flag left from earlier input.
    bool has = true;
    SheetRefusal r;
    const bool ok = ValidateMeterInput(in, rec, readings, has, r);
    EXPECT_EQ(ok ? "ok" : r.text, c.text);
    EXPECT_EQ(r.control, c.control);
  }
  // Main-meter power factor: no reactive meters; fewer meters empty the rest.
  MeterInput in = base();
  in.mode = 3, in.count[0] = 1, in.current = true, in.ratio[0][0] = 100, in.ratio[0][1] = 5;
  in.start[0][0] = "12.5";
  CUserInfoRec rec;
  rec.Reset();
  // The record carries leftovers from an earlier state: a reactive meter, its model and a power
  // factor level. Mode 3 has to clear them, since the input does not overwrite them with values of
  // its own.
  rec.BNUM[1] = 1, rec.BH[1][0][0] = "01", rec.BH[0][2][1] = "13", rec.LLLevel = 0.9;
  CDlDfRec readings;
  bool has = false;
  SheetRefusal r;
  ASSERT_TRUE(ValidateMeterInput(in, rec, readings, has, r)) << r.text;
  EXPECT_TRUE(has);
  // With the count lowered to 1, number 12 is still in the input but must not reach the record,
  // hence the empty place after 11. The typed start 12.5 is read from DL[0][0][1].
  EXPECT_EQ(vy::Format("%d %d %d %g %d/%d %s|%s|%s %g", rec.LLQH, rec.BNUM[0], rec.BNUM[1], rec.LLLevel, rec.DLY[0][0],
                       rec.DLY[0][1], rec.BH[0][0][1].c_str(), rec.BH[0][1][1].c_str(), rec.BH[1][0][0].c_str(),
                       readings.DL[0][0][1]),
            "3 1 0 0 100/5 11|| 12.5");
  EXPECT_EQ(rec.HGBZ, 1);
  // No start reading typed: none kept.
  in.start[0][0].clear();
  ASSERT_TRUE(ValidateMeterInput(in, rec, readings, has, r));
  EXPECT_FALSE(has);
}

// A row is tariff class, percentage and levy percentage. A class may appear twice only if the
// repeated row has no share: 100 and 0 pass, 50 and 50 do not. A share without a class does not
// count, so 100 % on an empty class is still an incomplete split.
TEST_F(SheetTest, SplitRulesAndMainClass) {
  struct Case {
    std::vector<SplitRow> rows;
    const char* text;
    int control;
  } cases[] = {
      {{{"01 居民照明", 60, 0}, {"02 非居民", 40, 0}, {}}, "ok", 0},
      {{{"01 居民照明", 60, 0}, {"02 非居民", 30, 0}, {}}, "电量未被100％的划分！", 1006},
      {{{"01 居民照明", 100, 0}, {"01 居民照明", 0, 0}, {}}, "ok", 0},
      {{{"01 居民照明", 50, 0}, {"01 居民照明", 50, 0}, {}}, "电价类别重复！", 1003},
      {{{"01 居民照明", 101, 0}, {}, {}}, "单项电价计费电量超过100％！", 1001},
      {{{"01 居民照明", 100, 120}, {}, {}}, "代征资金计费电量超过100％！", 1002},
      {{{"01 居民照明", 100, -5}, {}, {}}, "ok", 0},
      {{{}, {"", 100, 0}, {}}, "电量未被100％的划分！", 1006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CUserInfoRec rec;
    rec.Reset();
    SheetRefusal r;
    const bool ok = ValidateSplitRows(c.rows, rec, r);
    EXPECT_EQ(ok ? "ok" : r.text, c.text);
    EXPECT_EQ(r.control, c.control);
    if (ok) {
      // A negative levy is not refused but stored as 0, as with -5. One above 100 does not get
      // here, because 120 is refused.
      EXPECT_EQ(rec.DJJPer[0], std::min(100, std::max(0, c.rows[0].levy)));
    }
  }
  CUserInfoRec rec;
  // The class with the largest share is the main one, and at 50 to 50 the first in the list wins,
  // not the lower code. With empty lists the result must be overwritten with an empty text, since
  // main still holds 05 from the call before.
  rec.DJCL = {"02", "01", ""}, rec.DLPer = {50, 50, 0};
  std::string main;
  rec.GetMainTariffClass(main);
  EXPECT_EQ(main, "02");
  rec.DJCL = {"03", "05"}, rec.DLPer = {30, 70};
  rec.GetMainTariffClass(main);
  EXPECT_EQ(main, "05");
  rec.DJCL.clear(), rec.DLPer.clear();
  rec.GetMainTariffClass(main);
  EXPECT_EQ(main, "");
}

// The first row of texts is for active meters and the second for reactive ones. With two active
// and one reactive meter, three readings are required, so the empty text for the second active
// meter is refused before the file is touched.
TEST_F(SheetTest, ResetOfStartReadingsReplacesTheRowWhole) {
  CUserInfoRec rec;
  rec.Reset();
  rec.HO = "000001", rec.BNUM[0] = 2, rec.LLQH = 1, rec.BNUM[1] = 1;
  CDlDfRec readings;
  readings.HO = "000001", readings.MT = "202603";
  Exec("Insert Into BJDL(MT,HO,DL00) Values('202603','000001',4)");
  SheetRefusal r;
  std::string texts[2][3] = {{"10", "", ""}, {"3", "", ""}};
  EXPECT_FALSE(SaveResetReadings(rec, readings, texts, r));
  EXPECT_EQ(r.text + vy::Format(" %d", r.control), "未录入电能表的起数！ 1117");
  texts[0][1] = "20.5";
  // The old row with 4.000 must survive a refused insert, so removing it and writing the new one
  // have to stand or fall together.
  Refuse("BJDL", "INSERT");
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(SaveResetReadings(rec, readings, texts, r));
  EXPECT_EQ(Rows("BJDL", "MT,DL00"), "202603|4.000|\n");
  Allow("BJDL");
  ASSERT_TRUE(SaveResetReadings(rec, readings, texts, r));
  EXPECT_EQ(Rows("BJDL", "MT,DL00,DL01,DL10"), "202603|10.000|20.500|3.000|\n");
  // All readings empty is a valid input and means that there are none: the call succeeds and the
  // existing row is deleted without a new one.
  const std::string none[2][3];
  ASSERT_TRUE(SaveResetReadings(rec, readings, none, r));
  EXPECT_EQ(Rows("BJDL", "MT"), "");
}

}  // namespace
