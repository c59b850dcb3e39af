// The register window's rules without a display: command enabling, the
// remembered search, condition files, the operator's Set clause and the
// customer card's cells and values.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "business/customers/CustomerCard.h"
#include "business/customers/CustomerRegister.h"
#include "tests/business/customers/CustomersFixture.h"

namespace {

// The RegisterRules and CustomerCard cases are plain TEST cases and run without this fixture. The
// cases that take it get the database, the data directory and the message capture of
// CustomersTest.
class RegisterTest : public CustomersTest {};

// Runs a table of command, selection and granted rights through IsRegisterCommandEnabled, then
// repeats three commands with the hooks removed. Rows come in contrasting pairs that differ only
// in the selection or the right, so a wrong result points to the rule behind it.
TEST(RegisterRules, MenuEnablingBySelectionAndPermission) {
  // Both hooks must be set before the table runs: 43006 and 44343 are refused without them, as the
  // end of this case shows, and their true and false rows would then prove nothing about selection
  // or rights.
  SetCustomerModifyHook([](CUserInfoRec&) { return true; });
  SetResetStartReadingsHook([](const std::string&, CUserInfoRec&) {});
  // The values are the number of selected customers, the number of versions and the index of the
  // shown version, counted from 0. So {1, 3, 2} is one customer at the last of three versions, and
  // {1, 1, 0} is at the first and last at once.
  const RegisterSelection none{0, 0, 0}, oneFirst{1, 3, 0}, oneLast{1, 3, 2}, oneOnly{1, 1, 0}, two{2, 0, 0};
  const auto all = [](const std::string&) { return true; };
  const auto noneRight = [](const std::string&) { return false; };
  // Grants every right except one, so a false row proves that the command asks for exactly that
  // right. For 44369 the row without "0912" is false while the row without "0907" stays true: it
  // depends on the first and not on the second.
  const auto but = [](const char* code) { return [code](const std::string& c) { return c != code; }; };
  struct Case {
    int command;
    RegisterSelection s;
    std::function<bool(const std::string&)> right;
    bool enabled;
  };
  // 43012 is on at index 2 of 3 and off at index 0, 43013 the other way round, and with a single
  // version 43012 is off. 43006 wants the last version of one customer, so index 0 of 3 and two
  // selected customers both refuse it. The rows with noneRight are commands that need no right at
  // all.
  const Case cases[] = {
      {43012, oneLast, all, true},        {43012, oneFirst, all, false},     {43012, oneOnly, all, false},
      {43013, oneFirst, all, true},       {43013, oneLast, all, false},      {43112, none, noneRight, true},
      {44321, none, noneRight, true},     {44354, oneOnly, all, true},       {44354, oneOnly, but("0908"), false},
      {44354, none, all, false},          {44314, two, all, true},           {44314, two, but("0902"), false},
      {44315, oneOnly, but("0902"), false}, {43006, oneLast, all, true},     {43006, oneFirst, all, false},
      {43006, two, all, false},           {43006, oneLast, but("0907"), false}, {44342, two, all, false},
      {44342, oneOnly, all, true},        {44343, two, all, false},          {44343, oneLast, but("0907"), false},
      {44356, oneOnly, all, true},        {44356, two, all, false},          {44356, oneOnly, but("0907"), false},
      {44369, two, all, true},            {44369, two, but("0912"), false},  {44369, two, but("0907"), true},
      {44316, two, all, true},            {44370, two, but("0903"), false},  {44317, oneOnly, all, true},
      {44318, oneOnly, but("0904"), false}, {44319, two, all, true},         {44320, two, but("0905"), false},
      {44319, none, all, false},          {57642, none, noneRight, true},    {43025, none, noneRight, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsRegisterCommandEnabled(c.command, c.s, c.right), c.enabled)
        << c.command << " selected " << c.s.selected << " index " << c.s.index << "/" << c.s.versions;
  // Without the entry dialogs their commands stay greyed.
  SetCustomerModifyHook(nullptr);
  // The hooks are kept outside this case, so they must be cleared here or they would stay set for
  // later cases in the same process.
  SetResetStartReadingsHook(nullptr);
  EXPECT_FALSE(IsRegisterCommandEnabled(43006, oneLast, all));
  EXPECT_FALSE(IsRegisterCommandEnabled(44343, oneLast, all));
  // 44342 stays enabled with the same selection and rights, so the two refusals above come from
  // the missing hooks alone.
  EXPECT_TRUE(IsRegisterCommandEnabled(44342, oneLast, all));
  // The menu: 27 entries, separators at their places.
  const std::vector<int>& menu = RegisterMenuCommands();
  // Must stop the case on a mismatch, because the checks below index up to entry 26.
  ASSERT_EQ(menu.size(), 27u);
  // A separator is stored as command 0. The seven of them leave 20 real commands in the 27
  // entries.
  for (int sep : {2, 6, 9, 15, 18, 21, 24}) EXPECT_EQ(menu[sep], 0) << sep;
  EXPECT_EQ(RegisterCommandText(menu[0]), "上一张\tCtrl+PaUp");
  EXPECT_EQ(RegisterCommandText(menu[26]), "反向选择(&F)\tCtrl+R");
}

// The remembered search is a list of five strings. The case follows it from a list that is too
// short, through defaults, to a stored search read back again.
TEST(RegisterRules, QueryParametersAreDefaultedAndRemembered) {
  std::vector<std::string> p = {"3"};
  RegisterQuery q = ReadRegisterQuery(p);
  // A list of the wrong length is replaced as a whole, in the caller's vector too: the "3" is not
  // kept as the kind, which becomes 0.
  EXPECT_EQ(p, (std::vector<std::string>{"0", "", "0", "", "01"}));
  EXPECT_EQ(q.kind, 0);
  EXPECT_EQ(q.startMonth, "01");
  q.kind = 13, q.state = -1, q.text = "x";
  // 199 bytes, then a double-byte character across the 200th byte.
  q.condition = "HA='" + std::string(193, 'a') + "' " + "\xd6\xd0" + "ZZ";
  // The condition is 4 + 193 + 2 = 199 bytes before the double-byte character, which fills bytes
  // 200 and 201. Cutting at 200 would leave half a character, so the stored text ends at 199 and
  // the character and "ZZ" are dropped.
  StoreRegisterSearch(q, p);
  EXPECT_EQ(p[0], "13");
  EXPECT_EQ(p[2], "-1");
  // Single quotes are stored as double quotes, and reading turns them back, so the round trip
  // below gives the operator's own quotes again.
  EXPECT_EQ(p[3], "HA=\"" + std::string(193, 'a') + "\" ");
  EXPECT_EQ(ReadRegisterQuery(p).condition, "HA='" + std::string(193, 'a') + "' ");
  // A text below the limit keeps its final double-byte character: only the quotes change.
  EXPECT_EQ(StoredCondition("HA='\xd6\xd0'"), "HA=\"\xd6\xd0\"");
}

TEST(RegisterRules, TariffClassesAndLogTexts) {
  EXPECT_EQ(AddTariffClass("", "01"), "01");
  EXPECT_EQ(AddTariffClass("01", "03"), "01;03");
  // A class already in the list is not added twice, and the list keeps its order.
  EXPECT_EQ(AddTariffClass("01;03", "01"), "01;03");
  // A separator already at the end is used as it is, so no empty entry arises between "01" and
  // "03".
  EXPECT_EQ(AddTariffClass("01;", "03"), "01;03");
  // The comparison must be by whole entries: "01" is a part of "011" but not an entry of the list,
  // so it is added.
  EXPECT_EQ(AddTariffClass("011", "01"), "011;01");
  EXPECT_EQ(LogEntryTexts(1, 2, "20260105", "101"), (std::vector<std::string>{"20260105", "审核归档(2)", "101"}));
  // Kind 5 has no name, so only the number in brackets is left, where kind 1 above puts its name
  // before it.
  EXPECT_EQ(LogEntryTexts(5, 2, "", "")[1], "(2)");
}

TEST_F(RegisterTest, WhereFilesKeepLineBreaks) {
  const std::string path = vy::DataDir() + "/cond.Where";
  const std::string text = "KO Like '01%'\nAnd HA<>'a\xd6\xd0'\n\nOr DFJS='2'";
  ASSERT_TRUE(WriteWhereFile(path, text));
  // Opened in binary and compared raw, because the next check is about the exact bytes of each
  // line break.
  std::ifstream in(path, std::ios::binary);
  std::stringstream raw;
  raw << in.rdbuf();
  // Each "\n" is written as "\r\r\n", the empty line included, so two breaks in a row give six
  // bytes.
  EXPECT_EQ(raw.str(), "KO Like '01%'\r\r\nAnd HA<>'a\xd6\xd0'\r\r\n\r\r\nOr DFJS='2'");
  std::string back;
  ASSERT_TRUE(ReadWhereFile(path, back));
  EXPECT_EQ(back, text);
  // An edit's CR LF is one break; files of other workstations with CR LF
  // or plain LF read alike.
  ASSERT_TRUE(WriteWhereFile(path, "a\r\nb"));
  ASSERT_TRUE(ReadWhereFile(path, back));
  EXPECT_EQ(back, "a\nb");
  for (const char* file : {"a\r\nb\r\n", "a\nb\n", "a\r\r\nb\r\r\n"}) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(path, std::ios::binary) << file;
    ASSERT_TRUE(ReadWhereFile(path, back));
    EXPECT_EQ(back, "a\nb\n") << file;
  }
  // The directory "none" does not exist, so both directions must report failure by their result.
  EXPECT_FALSE(ReadWhereFile(vy::DataDir() + "/none/x.Where", back));
  EXPECT_FALSE(WriteWhereFile(vy::DataDir() + "/none/x.Where", "a"));
}

TEST_F(RegisterTest, SetClausesAcceptedAndRefused) {
  struct Case {
    const char* text;
    bool ok;
    const char* word;
  };
  const Case cases[] = {
      {"Set TELNO='123'", true, ""},
      {"set TELNO='1''2', HA=Rtrim(HA)+'甲'", true, ""},
      {"Set GDF=GDF*2+1.5, ZB=Cast(Left(TELNO,2) As Int)", true, ""},
      {"Set LLQH=Case When LLQH='1' Then '2' Else LLQH End", true, ""},
      {"Set TELNO='a--b;c/*'", true, ""},
      {"Set 字段名=字段值,字段名=字段值,...", false, ""},
      {"TELNO='1'", false, "TELNO"},
      {"Set TELNO='1' Where HO='000001'", false, "Where"},
      {"Set TELNO='1'; Delete From UserInfo", false, ";"},
      {"Set TELNO='1' -- all", false, "--"},
      {"Set TELNO='1' /* x */", false, "/*"},
      {"Set TELNO=(Select Max(TELNO) From UserInfo)", false, "Select"},
      {"Set BState='1'", false, "BState"},
      {"Set bstate='1'", false, "bstate"},
      {"Set HO='000009'", false, "HO"},
      {"Set T0='202601'", false, "T0"},
      {"Set NOSUCH='1'", false, "NOSUCH"},
      {"Set TELNO=NOSUCH", false, "NOSUCH"},
      {"Set TELNO=Exec('x')", false, "Exec"},
      {"Set TELNO=", false, "="},
      {"Set TELNO='1',", false, ""},
      {"Set TELNO=('1'", false, "("},
      {"Set TELNO='1')", false, ")"},
      {"Set TELNO=@@version", false, "@@version"},
      {"Set TELNO='1", false, "Set TELNO='1"},
  };
  for (const Case& c : cases) {
    std::string word;
    EXPECT_EQ(CheckSetClause(c.text, word), c.ok) << c.text;
    // An empty expected word means that the word is not checked here, as for the initial text and
    // the trailing comma. For accepted clauses it is not looked at.
    if (!c.ok && *c.word) {
      EXPECT_EQ(word, c.word) << c.text;
    }
  }
}

// ApplySetClause adds its own Where part and runs one update for each listed customer, limited to
// versions with BState 0. Customer 000002 has one archived and one open version, so it shows that
// limit within a single customer.
TEST_F(RegisterTest, SetClauseChangesOnlyUnarchivedVersionsInOneTransaction) {
  AddCustomer("000001", "01001", 0, 0, "");
  AddCustomer("000002", "01001", 0, 1, "202601");
  AddCustomer("000002", "01001", 1, 0, "");
  AddCustomer("000003", "01001", 0, 0, "");
  const std::vector<std::string> list = {"000001", "000002", "000003"};
  // The initial text is refused with its word and runs nothing.
  const std::string before = Everything();
  EXPECT_EQ(Shown([&] { EXPECT_FALSE(ApplySetClause(&db(), "Set 字段名=字段值,字段名=字段值,...", list)); }),
            (std::vector<std::string>{"SQL语句不合适！\n字段名"}));
  EXPECT_EQ(Shown([&] { EXPECT_FALSE(ApplySetClause(&db(), "Set BState='1'", list)); }),
            (std::vector<std::string>{"SQL语句不合适！\nBState"}));
  EXPECT_EQ(Everything(), before);
  // HO may be read in a value although it is refused as a target. Success shows no message.
  EXPECT_TRUE(Shown([&] { EXPECT_TRUE(ApplySetClause(&db(), "Set TELNO='555'+HO", list)); }).empty());
  // Each open version gets '555' with its own number, such as 555000001. Version 0 of 000002 has
  // state 1 and keeps its empty TELNO.
  EXPECT_EQ(Rows("UserInfo", "HO,BCl,BState,TELNO"),
            "000001|0|0|555000001|\n000002|0|1||\n000002|1|0|555000002|\n000003|0|0|555000003|\n");
  // A statement refused at the second customer leaves the first unchanged.
  vy::test::AddYearFileTrigger(kYear, "refuse2", "BEFORE UPDATE", "UserInfo", "Rtrim(OLD.HO)='000002'");
  // Taken after the first successful change, so the comparison at the end expects the 555 numbers
  // and not the empty values from the start.
  const std::string changed = Everything() + Rows("UserInfo", "HO,BCl,TELNO");
  const std::vector<std::string> shown = Shown([&] { EXPECT_FALSE(ApplySetClause(&db(), "Set TELNO='9'", list)); });
  ASSERT_FALSE(shown.empty());
  // The message carries the failing statement. It names 000002, so the update of 000001 had
  // already run and must have been rolled back for the last check to hold.
  EXPECT_NE(shown[0].find("Update UserInfo Set TELNO='9' Where HO='000002' And BState='0'"), std::string::npos);
  EXPECT_EQ(Everything() + Rows("UserInfo", "HO,BCl,TELNO"), changed);
}

TEST(CustomerCard, ItemCountsAndSpansByPriceParts) {
  struct Case {
    int parts, rows, cells;
  };
  for (const Case& c : {Case{1, 18, 78}, Case{3, 19, 84}, Case{4, 19, 84}}) {
    std::vector<int> counts;
    EXPECT_EQ(GetCardRowItemCounts(counts, c.parts), c.cells) << c.parts;
    EXPECT_EQ(static_cast<int>(counts.size()), c.rows) << c.parts;
    // Starts with three items so that the layout has to replace the size it is given.
    std::vector<CVyCardItem> items(3);
    BuildCardLayout(items, c.parts);
    // Must stop the case on a mismatch, because the cells below are addressed by index.
    ASSERT_EQ(static_cast<int>(items.size()), c.cells);
    // k is the number of tariff rows: 1 for one part, 2 for three or four, since a row holds two
    // parts. Rows are 100 high, so 18 rows end at 1800. Rows below the tariff block are addressed
    // with k added, as in 15 + k.
    const int k = c.rows - 17, bottom = c.rows * 100;
    // The 电量划分 label covers the header row and every tariff row.
    const CVyCardItem& split = items[CardCellIndex(counts, 11, 0)];
    EXPECT_EQ(split.m_sText, "电\\量\\划\\分");
    // The label starts at row 11 and ends below the last tariff row: at 1300 with one part, at
    // 1400 with three.
    EXPECT_EQ(split.m_Rect, (VyCardRect{0, 1100, 10, (12 + k) * 100}));
    EXPECT_EQ(split.m_Border, (VyCardRect{2, 1, 1, 0}));
    // Each row's cells run from 0 (or a span from above) to 170.
    for (int r = 0; r < c.rows; ++r) {
      if (r == 2) continue;  // under the network node's two rows
      const CVyCardItem& last = items[CardCellIndex(counts, r, counts[r] - 1)];
      EXPECT_EQ(last.m_Rect.right, 170) << r;
      EXPECT_EQ(last.m_Border.right, 2) << r;
    }
    // Labels and values by their marks; the outer frame doubled.
    const CVyCardItem& label = items[0];
    EXPECT_EQ(label.m_sText, "类别");
    EXPECT_EQ(label.m_Border, (VyCardRect{2, 2, 1, 1}));
    EXPECT_EQ(label.m_nOverlay, 0);
    EXPECT_EQ(label.m_nAlign, CVyCardItem::kAlignCentre);
    // The six values differ between label and value cells only in the first, which is 1 here and 0
    // for the value below.
    EXPECT_EQ(std::vector<int>(label.m_nFurther, label.m_nFurther + 6), (std::vector<int>{1, 1, 0, 2, 2, 1}));
    const CVyCardItem& value = items[1];
    EXPECT_TRUE(value.m_sText.empty());
    EXPECT_EQ(value.m_nOverlay, 1);
    EXPECT_EQ(value.m_nAlign, CVyCardItem::kAlignLeft);
    EXPECT_EQ(std::vector<int>(value.m_nFurther, value.m_nFurther + 6), (std::vector<int>{0, 1, 0, 2, 2, 1}));
    // Bank and account read as one cell; the last row reaches the bottom.
    const CVyCardItem& bank = items[CardCellIndex(counts, 15 + k, 3)];
    const CVyCardItem& account = items[CardCellIndex(counts, 16 + k, 0)];
    // No line is drawn between bank and account: this border has no bottom and the account's has
    // no top.
    EXPECT_EQ(bank.m_Border.bottom, 0);
    EXPECT_EQ(account.m_Border, (VyCardRect{1, 0, 2, 2}));
    EXPECT_EQ(account.m_Rect, (VyCardRect{114, bottom - 100, 170, bottom}));
    // This label covers the last two rows, so the final row has no cell of its own at the left and
    // the account is its cell 0.
    EXPECT_EQ(items[CardCellIndex(counts, 15 + k, 0)].m_Rect, (VyCardRect{0, bottom - 200, 20, bottom}));
    EXPECT_EQ(items[CardCellIndex(counts, 15 + k, 0)].m_Border.bottom, 2);
    EXPECT_EQ(items[CardCellIndex(counts, 12 + k, 0)].m_sText, "力  率");
  }
  // Built again with fewer parts, the array shrinks.
  std::vector<CVyCardItem> items;
  BuildCardLayout(items, 4);
  BuildCardLayout(items, 1);
  EXPECT_EQ(items.size(), 78u);
}

// Fills the same layout three times from one record: after a reset, with values set, and with the
// fixed amount and bank changed. The later fills must overwrite what the earlier ones left in the
// cells.
TEST_F(RegisterTest, CardValuesOfAVersion) {
  Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('01','居民')");
  Exec("INSERT INTO UserClass(KNO,NA) VALUES('01','城镇居民')");
  Exec("INSERT INTO GlBank(KNO,NA) VALUES('05','工行')");
  CUserInfoRec u;
  u.Reset();
  std::vector<CVyCardItem> items;
  BuildCardLayout(items, 3);
  std::vector<int> counts;
  GetCardRowItemCounts(counts, 3);
  // Captures by reference, so it reads the cells as the latest fill left them.
  auto at = [&](int r, int n) { return items[CardCellIndex(counts, r, n)].m_sText; };
  // A reset record: what the register shows before a customer is chosen.
  FillCardValues(u, items, 3);
  EXPECT_EQ(at(0, 1), "开户");
  EXPECT_EQ(at(4, 3), "低供低计");
  EXPECT_EQ(at(5, 1), "普通表");
  EXPECT_EQ(at(6, 1), "无");
  EXPECT_EQ(at(6, 3), "无");
  EXPECT_EQ(at(7, 1), "1表");
  EXPECT_EQ(at(8, 0), "1 电能表表号：、  型号：()");
  EXPECT_EQ(at(8, 1), "");
  // With three parts there are two tariff rows, so rows below the block are written as their
  // number without it plus 2.
  EXPECT_EQ(at(13 + 2, 1), "0.22  KV");
  EXPECT_EQ(at(14 + 2, 3), "未审核");
  EXPECT_EQ(at(0, 0), "类别");  // labels stay

  u.BCl = 3, u.T0 = "200503", u.T1 = "";
  u.HGBZ = 3, u.DLY[0][0] = 100, u.DLY[0][1] = 5, u.DLY[1][0] = 10000, u.DLY[1][1] = 100;
  u.LLQH = 0, u.BNUM[1] = 2, u.BH[1][1][1] = "R2";
  u.DNFS = 9, u.UO = "01";
  // Two tariff parts share a row, six cells wide. Class "02" has no row in ElPriceCl, so its cell
  // shows the code with no name.
  u.DJCL = {"01", "02", "01"}, u.DLPer = {60, 30, 10}, u.DJJPer = {100, 0, 5};
  u.GDF = 35.5, u.GDFNote = "N";
  u.DFJS = 2, u.TSBank = "", u.TSBankZH = "6222";
  FillCardValues(u, items, 3);
  EXPECT_EQ(at(0, 1), "变更(3)");
  EXPECT_EQ(at(3, 3), "2005年03月");
  EXPECT_EQ(at(3, 5), "");
  // Nothing to show still gives the brackets here, while the cell of an empty bank code, (17, 3),
  // stays blank.
  EXPECT_EQ(at(3, 1), "()");
  EXPECT_EQ(at(4, 1), "(01)城镇居民");
  EXPECT_EQ(at(4, 3), "");
  EXPECT_EQ(at(6, 1), "有、变比：100／5");
  EXPECT_EQ(at(6, 3), "有、变比：10000／100");
  EXPECT_EQ(at(7, 3), "无");
  EXPECT_EQ(at(9, 1), "2 电能表表号：R2、  型号：()");
  // Parts 0, 1 in the left groups, part 2 right of the first row, the
  // right group of the second row empty.
  EXPECT_EQ(at(12, 0), "(01)居民");
  EXPECT_EQ(at(12, 1), "60％");
  EXPECT_EQ(at(12, 2), "100％");
  EXPECT_EQ(at(13, 0), "(02)");
  EXPECT_EQ(at(12, 3), "(01)居民");
  EXPECT_EQ(at(12, 5), "5％");
  EXPECT_EQ(at(13, 3), "");
  EXPECT_EQ(at(16, 1), "35.50、 说明：N");
  EXPECT_EQ(at(17, 3), "");
  EXPECT_EQ(at(18, 0), "6222");
  u.GDF = 0;
  u.TSBank = "05";
  FillCardValues(u, items, 3);
  // With an amount of 0 only the note is shown, without the amount and its caption.
  EXPECT_EQ(at(16, 1), "N");
  EXPECT_EQ(at(17, 3), "(05)工行");
}

}  // namespace
