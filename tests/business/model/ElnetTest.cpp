#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "business/model/DirSheet.h"
#include "business/model/DlModules.h"
#include "business/model/Elnet.h"
#include "business/model/ElnetTable.h"
#include "tests/business/model/BusinessFixture.h"

using Ans = vy::ui::Answer;

namespace {

// Fills in the key alone. The name stays unset, so tests that insert or modify set NA first,
// because an empty name is refused. The default month is the sheet MakeNetwork creates.
CElnet Node(const std::string& code, const std::string& t = "202601") {
  CElnet n;
  n.T = t;
  n.KNO = code;
  return n;
}

class ElnetTest : public BusinessTest {
 protected:
  // Sheet 202601: substations 01 and 02; lines 0101, 0102 under 01 and 0201
  // under 02; transformers 010201 and 010202 on 0102. Card books 11001 and
  // 11002; a customer on each transformer, one on line 0101, and one older
  // version of the first customer; charge records of 2025-12 and 2026-01;
  // statistics rows.
  void MakeNetwork(vy::sql::Connection* on = nullptr) {
    // With a connection passed in, only the seven nodes are written there; without one the
    // fixture's own database gets the nodes and everything that refers to them.
    vy::sql::Connection* c = on ? on : &db();
    auto add = [&](const char* code, const char* name) {
      CElnet n = Node(code);
      n.NA = name;
      n.ADR = std::string(name) + "路";
      // Six digits mean a transformer, and only those rows get a type, rating, maker and date. The
      // commas keep all four assignments under the one if.
      if (std::string(code).size() == 6) n.SPE = "01", n.RONL = 315, n.SCC = "厂", n.T0 = "20200101";
      ASSERT_TRUE(ExecSqlOn(c, "Insert Into Elnet(" + CElnet::GetColumnList() + ") Values (" + n.GetValueList() + ")"));
    };
    add("01", "东站");
    add("0101", "东一线");
    add("0102", "东二线");
    add("010201", "一号变");
    add("010202", "二号变");
    add("02", "西站");
    add("0201", "西一线");
    if (on) return;
    Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202601','102')");
    Exec("INSERT INTO Byq(KNO,NA) VALUES('01','S9')");
    for (const char* k : {"11001", "11002"}) Exec(std::string("INSERT INTO KBook(KNO,NA) VALUES('") + k + "','卡本')");
    // Start months differ on purpose: 202601 and the empty one count as valid for the sheet and
    // follow a re-coding, while the version starting 202501 has to keep its old node code.
    AddCustomer("00000001", "1100101", 0, 1, "202601");
    AddCustomer("00000001", "1100101", 0, 1, "202501", "202512");
    AddCustomer("00000002", "1100201", 0, 1, "202601");
    AddCustomer("00000003", "1100102", 0, 1, "");
    // Matches by HO alone, so both versions of customer 00000001 point to 010201. That lets a test
    // see the newer row move and the older one stay behind.
    Exec("UPDATE UserInfo SET WO='010201' WHERE HO='00000001'");
    Exec("UPDATE UserInfo SET WO='010202' WHERE HO='00000002'");
    Exec("UPDATE UserInfo SET WO='0101' WHERE HO='00000003'");
    // One charge lies before the sheet month and two in it; after 0102 becomes 0105 the 202512 row
    // still reads 010201 while the 202601 row reads 010501.
    AddCharge("00000001", "1100101", "202512", 10);
    AddCharge("00000001", "1100101", "202601", 20);
    AddCharge("00000002", "1100201", "202601", 20);
    Exec("UPDATE DLDF SET WO='010201' WHERE HO='00000001'");
    Exec("UPDATE DLDF SET WO='010202' WHERE HO='00000002'");
    Exec("INSERT INTO DLDFPer(HO,KO,MT,DJCL,DL,WO) VALUES('00000001','1100101','202601','01',10,'010201')");
    Exec("INSERT INTO Dlrpt2(KO,KNO,MT) VALUES('11001','010201','01')");
    // Tests look at messages by position and count, so anything shown during the setup must be
    // gone before they start.
    Messages().Clear();
  }
  std::string Nodes(const std::string& t = "202601") {
    return Rows("Elnet Where T='" + t + "'", "KNO,NA");
  }
  // Every place that holds a node code.
  std::string References() {
    // Joined into one string so that a single comparison notices a change in any of the four
    // tables. HO, T0 and MT are listed to tell versions and months apart. It needs DLDFPer to
    // exist.
    return Rows("UserInfo", "HO,T0,WO") + Rows("DLDF", "HO,MT,WO") + Rows("DLDFPer", "HO,WO") + Rows("Dlrpt2", "KNO");
  }
};

TEST_F(ElnetTest, WhereParentAndNextCodeTables) {
  // BuildWhere takes 0 for the node itself, 1 for the node with its whole subtree and 2 for direct
  // children. Children are the codes with the same prefix and two more digits: for 01, LIKE '01%'
  // with length 4. The empty code acts as the root above the substations. A transformer can have
  // no children, so its length condition is -1, which no row meets.
  struct {
    const char* code;
    const char* self;
    const char* subtree;
    const char* children;
    const char* parent;
  } cases[] = {
      {"", "Where T='202601' And KNO=''", "Where (T='202601' And KNO LIKE '%')",
       "Where T='202601' And KNO LIKE '%' And Len(KNO)=2", ""},
      {"01", "Where T='202601' And KNO='01'", "Where (T='202601' And KNO LIKE '01%')",
       "Where T='202601' And KNO LIKE '01%' And Len(KNO)=4", ""},
      {"0102", "Where T='202601' And KNO='0102'", "Where (T='202601' And KNO LIKE '0102%')",
       "Where T='202601' And KNO LIKE '0102%' And Len(KNO)=6", "01"},
      {"010201", "Where T='202601' And KNO='010201'", "Where (T='202601' And KNO LIKE '010201%')",
       "Where T='202601' And KNO LIKE '010201%' And Len(KNO)=-1", "0102"},
  };
  for (const auto& c : cases) {
    const CElnet n = Node(c.code);
    EXPECT_EQ(n.BuildWhere(0), c.self) << c.code;
    EXPECT_EQ(n.BuildWhere(1), c.subtree) << c.code;
    EXPECT_EQ(n.BuildWhere(2), c.children) << c.code;
    EXPECT_EQ(CElnet::GetParentCode(c.code), c.parent) << c.code;
  }
  // A month from outside goes in quoted.
  EXPECT_EQ(Node("01", "2026'1").BuildWhere(0), "Where T='2026''1' And KNO='01'");

  MakeNetwork();
  // The next code is the highest child segment plus one: 010201 and 010202 under 0102 give 010203.
  // A parent without children starts at 01, and the parent need not exist, as 03 shows.
  struct {
    const char* parent;
    const char* next;
  } next[] = {{"", "03"}, {"01", "0103"}, {"0102", "010203"}, {"0201", "020101"}, {"03", "0301"}};
  for (const auto& c : next) EXPECT_EQ(Node(c.parent).GetNextChildCode(&db()), c.next) << c.parent;
  // The widest segment taken: the smallest free one, never "00".
  Exec("Insert Into Elnet(T,KNO,NA) Values('202601','0299','末线')");
  // After 0299 there is no further two-digit segment, so the search falls back to gaps: 0201 is
  // taken, 0202 is free.
  EXPECT_EQ(Node("02").GetNextChildCode(&db()), "0202");
  std::vector<CElnet> children;
  EXPECT_EQ(Node("").SelectAll(&db(), children, 2), 2);
  // Mode 2 on a transformer finds nothing because of the impossible length condition, though the
  // node itself exists.
  EXPECT_EQ(Node("010201").Select(&db(), 2), 0);

  std::vector<std::string> codes;
  // Each level is returned as a full prefix rather than a bare segment, which lets it be used
  // directly as a node code. The return value is the number of levels.
  EXPECT_EQ(CElnet::SplitLevels(codes, "010201"), 3);
  EXPECT_EQ(codes, (std::vector<std::string>{"01", "0102", "010201"}));
  EXPECT_EQ(CElnet::SplitLevels(codes, ""), 0);
  std::string path;
  std::vector<std::string> names;
  CElnet t = Node("010201");
  EXPECT_EQ(t.GetPath(&db(), path, codes, names), 1);
  EXPECT_EQ(path, "东站/东二线/一号变");
  CElnet s = Node("02");
  EXPECT_EQ(s.GetPath(&db(), path, codes, names), 1);
  EXPECT_EQ(path, "西站");
  // The parent 01 exists but 0109 does not: a path is not reported for a partly known code.
  CElnet none = Node("0109");
  EXPECT_EQ(none.GetPath(&db(), path, codes, names), 0);
}

TEST_F(ElnetTest, ValidateAndInsert) {
  MakeNetwork();
  // Codes must be non-empty, digits only and within the length limit; names must be non-empty and
  // free of the bar character. The first case has a null message and must pass without showing
  // anything.
  struct {
    const char* code;
    const char* name;
    const char* message;  // null: accepted
  } cases[] = {
      {"0103", "东三线", nullptr},
      {"", "无码", "“代码”不能为空！"},
      {"01a3", "东三线", "代码 ：“01a3”不合适！"},
      {"01020304050", "长", "代码 ：“01020304050”不合适！"},
      {"0103", "", "“名称”不能为空！"},
      {"0103", "东|线", "名称 ：“东|线”不合适！"},
  };
  for (const auto& c : cases) {
    Messages().Clear();
    // An answer is queued only where a message box is expected, so the box can be answered without
    // a user.
    if (c.message) Messages().Push(Ans::Ok);
    CElnet n = Node(c.code);
    n.NA = c.name;
    EXPECT_EQ(n.Validate(true), c.message == nullptr) << c.code << c.name;
    if (c.message) {
      ASSERT_EQ(Messages().Shown().size(), 1u);
      EXPECT_EQ(Messages().Shown()[0].text, c.message);
    }
  }
  Messages().Clear();
  CElnet dup = Node("0101");
  dup.NA = "重";
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(dup.Insert(&db(), true));
  EXPECT_EQ(Messages().Shown().at(0).text, "产生重码，不能插入！");
  // The refusal must also leave the table as it was, with one row for the code.
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From Elnet Where KNO='0101'"), 1);
}

TEST_F(ElnetTest, FirstChildTakesOverWhatWasAttachedToItsParent) {
  MakeNetwork();
  // Customer 3 on line 0101, which has no transformer yet; its version of
  // 2025 stays where it was.
  Exec("UPDATE UserInfo SET WO='0101' WHERE HO='00000001' AND T0='202501'");
  // 010101 is the first transformer under 0101. Customers attached to the line go down to it on
  // insertion, so 00000003 changes from 0101 to 010101.
  CElnet first = Node("010101");
  first.NA = "新变";
  ASSERT_TRUE(first.Insert(&db(), true));
  EXPECT_EQ(Str("Select WO From UserInfo Where HO='00000003'"), "010101");
  EXPECT_EQ(Str("Select WO From UserInfo Where HO='00000001' And T0='202501'"), "0101");
  const std::string after = References();
  // The line already has a transformer now, so a further one takes nothing over, not even the 2025
  // version still attached to 0101.
  CElnet second = Node("010102");
  second.NA = "又一变";
  ASSERT_TRUE(second.Insert(&db(), true));
  EXPECT_EQ(References(), after);
  EXPECT_TRUE(Messages().Shown().empty());
}

TEST_F(ElnetTest, ModifyRecodesSubtreeAndReferencesFromTheSheetMonthOn) {
  MakeNetwork();
  const std::string before = References();
  // The object carries the new values and the second argument names the node to change. With equal
  // codes only the node's own fields are written.
  CElnet renamed = Node("0102");
  renamed.NA = "东二线(改)";
  ASSERT_TRUE(renamed.Modify(&db(), Node("0102"), true));
  EXPECT_EQ(References(), before);  // the name alone: nothing re-coded

  // Moving 0102 to 0105 swaps the prefix throughout the subtree, so 010201 becomes 010501, and the
  // references to these codes are rewritten in the same way.
  CElnet moved = Node("0105");
  moved.NA = "东五线";
  ASSERT_TRUE(moved.Modify(&db(), Node("0102"), true));
  EXPECT_EQ(Nodes(), "01|东站|\n0101|东一线|\n0105|东五线|\n010501|一号变|\n010502|二号变|\n02|西站|\n0201|西一线|\n");
  // Only versions valid from 202601 on and charge months from 202601 on.
  EXPECT_EQ(Rows("UserInfo", "HO,T0,WO"),
            "00000001|202501|010201|\n00000001|202601|010501|\n00000002|202601|010502|\n00000003||0101|\n");
  EXPECT_EQ(Rows("DLDF", "HO,MT,WO"), "00000001|202512|010201|\n00000001|202601|010501|\n00000002|202601|010502|\n");
  EXPECT_EQ(Rows("DLDFPer", "WO"), "010501|\n");
  EXPECT_EQ(Rows("Dlrpt2", "KNO"), "010501|\n");

  Messages().Push(Ans::Ok);
  // Three refusals follow: the target code is taken, the source no longer exists, and the new code
  // is too long for the subtree. None may alter the seven nodes, which the count at the end
  // confirms.
  CElnet taken = Node("0101");
  taken.NA = "东一线";
  EXPECT_FALSE(taken.Modify(&db(), Node("0105"), true));
  EXPECT_EQ(Messages().Shown().at(0).text, "目标代码“0101”产生重码，不能修改！");
  Messages().Clear();
  Messages().Push(Ans::Ok);
  CElnet gone = Node("0108");
  gone.NA = "无";
  EXPECT_FALSE(gone.Modify(&db(), Node("0107"), true));
  EXPECT_EQ(Messages().Shown().at(0).text, "源对象“0107”已不存在，不能修改！");
  Messages().Clear();
  Messages().Push(Ans::Ok);
  // Going from 0105 to 010501 adds two digits to each code below as well, so the transformer
  // 010501 would become 01050101, past the six digits of the lowest level.
  CElnet longer = Node("010501");  // a line with transformers one level down
  longer.NA = "长";
  EXPECT_FALSE(longer.Modify(&db(), Node("0105"), true));
  EXPECT_EQ(Messages().Shown().at(0).text, "源对象“0105”修改成“010501”后代码超长，不能修改！");
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From Elnet"), 7);
}

TEST_F(ElnetTest, DeleteAnswersAndTheirEffects) {
  MakeNetwork();
  // Sets up the special cases: 03 is a referenced substation without lines, 0202 a referenced line
  // with the sibling 0201, and 0709 a code that a customer holds although no such node exists.
  Exec("Insert Into Elnet(T,KNO,NA) Values('202601','03','北站')");
  Exec("INSERT INTO UserInfo(HO,KO,WO,T0) VALUES('00000009','1100109','03','202601')");
  Exec("Insert Into Elnet(T,KNO,NA) Values('202601','0202','西二线')");
  Exec("INSERT INTO UserInfo(HO,KO,WO,T0) VALUES('00000008','1100108','0202','202601')");
  Exec("INSERT INTO UserInfo(HO,KO,WO,T0) VALUES('00000007','1100107','0709','202601')");
  // CanDelete answers 0 for refused, 1 for free to delete and 2 for deletable with the references
  // moved. No row holds 0102 itself; it is refused because customers hang on its transformers, so
  // the subtree counts. For 0709 the missing node is reported before the reference is considered.
  struct {
    const char* code;
    int answer;
    const char* message;
  } cases[] = {
      {"0101", 0, "“0101”已被引用，不能删除！"},  // referenced, has a sibling
      {"0201", 1, ""},                               // not referenced
      {"0102", 0, "“0102”已被引用，不能删除！"},
      {"010201", 0, "“010201”已被引用，不能删除！"},
      {"03", 0, "“03”已被引用，不能删除！"},         // siblings at the top level
      {"0709", 0, "“0709”已不存在！"},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(Node(c.code).CanDelete(&db(), message), c.answer) << c.code;
    EXPECT_EQ(message, c.message) << c.code;
  }
  // The only line of 02, referenced, with no transformer: 2; its customer
  // moves to the substation.
  ASSERT_TRUE(Node("0201").Delete(&db(), true));  // unreferenced
  std::string message;
  EXPECT_EQ(Node("0202").CanDelete(&db(), message), 2);
  ASSERT_TRUE(Node("0202").Delete(&db(), true));
  EXPECT_EQ(Str("Select WO From UserInfo Where HO='00000008'"), "02");

  // Unreferenced line: its transformers go with it.
  Exec("Insert Into Elnet(T,KNO,NA) Values('202601','0103','东三线')");
  Exec("Insert Into Elnet(T,KNO,NA) Values('202601','010301','三号变')");
  ASSERT_TRUE(Node("0103").Delete(&db(), true));
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From Elnet Where KNO Like '0103%'"), 0);

  // The only line of 01 (0101 unreferenced and gone first) lifts its
  // transformers and their customers to the substation's level.
  Exec("UPDATE UserInfo SET WO='01' WHERE HO='00000003'");
  ASSERT_TRUE(Node("0101").Delete(&db(), true));
  EXPECT_EQ(Node("0102").CanDelete(&db(), message), 2);
  // The deleted level is cut out of the codes below it: 010201 loses its middle segment 02 and
  // becomes 0101. Customers and statistics follow, while the 2025 version keeps 010201.
  ASSERT_TRUE(Node("0102").Delete(&db(), true));
  EXPECT_EQ(Nodes(), "01|东站|\n0101|一号变|\n0102|二号变|\n02|西站|\n03|北站|\n");
  EXPECT_EQ(Rows("UserInfo Where HO<'00000007'", "HO,T0,WO"),
            "00000001|202501|010201|\n00000001|202601|0101|\n00000002|202601|0102|\n00000003||01|\n");
  EXPECT_EQ(Rows("Dlrpt2", "KNO"), "0101|\n");

  // The only substation: with descendants 2, alone 0.
  Exec("DELETE FROM Elnet WHERE KNO Like '02%' OR KNO Like '03%'");
  EXPECT_EQ(Node("01").CanDelete(&db(), message), 2);
  Exec("DELETE FROM Elnet WHERE Len(KNO)>2");
  // A substation has no parent to hand its customers to, and with no nodes below it either, the
  // references block the deletion.
  EXPECT_EQ(Node("01").CanDelete(&db(), message), 0);
  EXPECT_EQ(message, "“01”已被引用，不能删除！");
}

TEST_F(ElnetTest, FailedRecodingChangesNothing) {
  MakeNetwork();
  // Leaves DLDFPer out, since that table is dropped below and could no longer be read. The
  // snapshot is taken before the drop.
  auto refs = [this] { return Rows("UserInfo", "HO,T0,WO") + Rows("DLDF", "HO,MT,WO") + Rows("Dlrpt2", "KNO"); };
  const std::string nodes = Nodes(), before = refs();
  Exec("DROP TABLE DLDFPer");  // the last statement of the re-coding is refused
  // Runs a change that must fail and expects two boxes in this order: the database error naming
  // the missing table, then the general failure text. No transaction may remain open afterwards,
  // or later statements would run inside it.
  auto refused = [this](const std::function<bool()>& change) {
    Messages().Clear();
    Messages().Push({Ans::Ok, Ans::Ok});
    EXPECT_FALSE(change());
    ASSERT_EQ(Messages().Shown().size(), 2u);
    EXPECT_NE(Messages().Shown()[0].text.find("DLDFPer"), std::string::npos);
    EXPECT_EQ(Messages().Shown()[1].text, "数据操作失败！");
    EXPECT_FALSE(db().InTransaction());
  };
  refused([this] {
    CElnet moved = Node("0105");
    moved.NA = "东五线";
    return moved.Modify(&db(), Node("0102"), true);
  });
  // By the time DLDFPer is reached the nodes and the other references have already been rewritten,
  // so unchanged rows here mean the rollback covered them all.
  EXPECT_EQ(Nodes(), nodes);
  EXPECT_EQ(refs(), before);
  // Deleting the only line of a substation, and a first child taking over
  // its parent's customers, re-code too.
  Exec("DELETE FROM Elnet WHERE KNO='0101'");
  const std::string left = Nodes();
  refused([this] { return Node("0102").Delete(&db(), true); });
  refused([this] {
    // No customer hangs on 0201, yet the insertion still fails: the take-over statements run
    // whether or not there are rows to move.
    CElnet first = Node("020101");
    first.NA = "新变";
    return first.Insert(&db(), true);
  });
  EXPECT_EQ(Nodes(), left);
  EXPECT_EQ(refs(), before);
}

TEST_F(ElnetTest, KilledRecodingChangesNothing) {
  MakeNetwork();
  const std::string before = Nodes() + References();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // Only the child enters this block and it never leaves it alive, so the rest of the test program
  // is not run a second time.
  if (pid == 0) {
    // Dies once the subtree is re-coded, as the references are.
    SetDlBusyMaker([]() -> std::shared_ptr<void> {
      // SIGKILL cannot be caught, so no destructor or rollback code in the process gets a chance
      // to tidy up; the database alone has to discard the half-done change.
      raise(SIGKILL);
      return nullptr;
    });
    CElnet moved = Node("0105");
    moved.NA = "东五线";
    moved.Modify(&db(), Node("0102"), false);
    // Reached only if the hook was never called. The parent then sees a normal exit with 3 instead
    // of the signal, and the test fails.
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(Nodes() + References(), before);
}

TEST_F(ElnetTest, TwoWorkstationsMovingOneLineMoveItOnce) {
  MakeNetwork();
  Exec("Insert Into Elnet(T,KNO,NA) Values('202601','03','北站')");
  pid_t pids[2];
  // Both processes try to move 0102, each to a different free code, so a target clash cannot be
  // what stops the second one; it has to notice that the source is gone.
  const char* targets[2] = {"0202", "0301"};
  for (int i = 0; i < 2; ++i) {
    pids[i] = fork();
    ASSERT_GE(pids[i], 0);
    if (pids[i] == 0) {
      // A connection of its own, as another workstation has.
      db().Close();
      // The status 100 for a failed connection cannot be mistaken for a result, since the parent
      // adds up the statuses and expects exactly 1.
      if (!db().OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=dld00012026"))) _exit(100);
      CElnet moved = Node(targets[i]);
      moved.NA = "东二线";
      // Exits with 1 for a successful move and 0 for a refused one, which makes the sum the number
      // of moves that took place.
      _exit(moved.Modify(&db(), Node("0102"), false) ? 1 : 0);
    }
  }
  int total = 0;
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    total += WEXITSTATUS(status);
  }
  EXPECT_EQ(total, 1);
  // Either process may win, so the surviving target is looked up before the rows under it are
  // counted.
  const std::string to = GetSqlInt(&db(), "Select Count(*) From Elnet Where KNO='0202'") ? "0202" : "0301";
  // Counts the old subtree together with both targets: one row means the source is completely gone
  // and only the winner's line exists.
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From Elnet Where KNO Like '0102%' Or KNO='0202' Or KNO='0301'"), 1);
  // Three nodes are the line and its two transformers. The two customers and two charges are the
  // ones valid for 202601; the 2025 version and the 202512 charge keep 010201.
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From Elnet Where KNO Like '" + to + "%'"), 3);
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From UserInfo Where WO Like '" + to + "%'"), 2);
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From DLDF Where WO Like '" + to + "%'"), 2);
}

TEST_F(ElnetTest, PasteCopyOntoItselfAndBetweenYearFiles) {
  MakeNetwork();
  // Onto itself: a sibling with the next code, the prefix once.
  CElnet self = Node("0102");
  // PasteCopy writes the code it actually used back into the object: pasting 0102 onto itself
  // finds 0103 as the next free line.
  ASSERT_TRUE(self.PasteCopy(&db(), &db(), Node("0102"), true));
  EXPECT_EQ(self.KNO, "0103");
  // The source is now itself a copy whose name already begins with the prefix, which must not be
  // added again. Only the top node of a copy gets the prefix; the transformers keep their names.
  CElnet again = Node("0103");
  ASSERT_TRUE(again.PasteCopy(&db(), &db(), Node("0103"), true));
  EXPECT_EQ(again.KNO, "0104");
  EXPECT_EQ(Rows("Elnet Where KNO Like '0103%' Or KNO Like '0104%'", "KNO,NA"),
            "0103|复件：东二线|\n010301|一号变|\n010302|二号变|\n0104|复件：东二线|\n010401|一号变|\n010402|二号变|\n");
  // The remaining columns are copied too, not just code and name, and survive a copy of a copy.
  EXPECT_EQ(Str("Select SPE From Elnet Where KNO='010401'"), "01");
  EXPECT_EQ(GetSqlInt(&db(), "Select RONL From Elnet Where KNO='010401'"), 315);

  // From the year file before, under substation 02 of this one.
  CVyDatabase& prev = MakePreviousYear();
  for (const char* c : {"01", "0101", "0102", "010201", "010202"})
    ASSERT_TRUE(ExecSqlOn(&prev, std::string("Insert Into Elnet(T,KNO,NA) Values('202501','") + c + "','旧" + c +
                                      "')"));
  CElnet target = Node("0202");
  // Both the prefix and the month are replaced: 010201 of 202501 arrives as 020201 of 202601. The
  // name gets no copy prefix here because the node is not pasted onto itself.
  ASSERT_TRUE(target.PasteCopy(&db(), &prev, Node("0102", "202501"), true));
  EXPECT_EQ(Rows("Elnet Where KNO Like '0202%'", "T,KNO,NA"),
            "202601|0202|旧0102|\n202601|020201|旧010201|\n202601|020202|旧010202|\n");
  // Onto an existing node of another year file: refused.
  Messages().Clear();
  Messages().Push(Ans::Ok);
  // The code exists in both year files. Unlike a paste onto itself, this does not move on to the
  // next free code.
  CElnet taken = Node("0102");
  EXPECT_FALSE(taken.PasteCopy(&db(), &prev, Node("0102", "202501"), true));
  EXPECT_EQ(Messages().Shown().at(0).text, "目标对象“0102”已存在，不能覆盖！");
  // A source that is gone is said so whatever the flag.
  Messages().Clear();
  Messages().Push(Ans::Ok);
  CElnet lost = Node("0205");
  EXPECT_FALSE(lost.PasteCopy(&db(), &prev, Node("0109", "202501"), false));
  EXPECT_EQ(Messages().Shown().at(0).text, "源对象“0109”已不存在，不能粘贴！");

  // One row refused: the whole paste is undone.
  ASSERT_TRUE(ExecSqlOn(&prev, "Insert Into Elnet(T,KNO,NA) Values('202501','010203','坏|名')"));
  const std::string before = Nodes();
  Messages().Clear();
  Messages().Push({Ans::Ok, Ans::Ok});
  CElnet partial = Node("0203");
  EXPECT_FALSE(partial.PasteCopy(&db(), &prev, Node("0102", "202501"), true));
  EXPECT_EQ(Nodes(), before);
  EXPECT_FALSE(db().InTransaction());
  EXPECT_EQ(Messages().Shown().back().text, "数据操作失败！");
}

TEST_F(ElnetTest, ClipboardTextsTakeOnlyDigits) {
  // The last line must be a six-digit month and those before it node codes. A refused text leaves
  // both outputs empty, so no half-read list can be used by accident.
  struct {
    std::vector<std::string> lines;
    bool ok;
  } cases[] = {
      {{"0102", "0103", "202601"}, true},
      {{"0102"}, false},                      // no month
      {{"0102", "2026"}, false},              // short month
      {{"01'; Delete From Elnet--", "202601"}, false},
      {{"0102", "20260'"}, false},
      {{"", "202601"}, false},
      {{"01020304050", "202601"}, false},     // longer than any code
  };
  for (const auto& c : cases) {
    std::vector<std::string> codes;
    std::string month;
    EXPECT_EQ(ParseElnetClipboard(c.lines, codes, month), c.ok) << c.lines[0];
    if (c.ok) {
      EXPECT_EQ(codes, (std::vector<std::string>{"0102", "0103"}));
      EXPECT_EQ(month, "202601");
    } else {
      EXPECT_TRUE(codes.empty() && month.empty());
    }
  }
}

// A document without windows: the form as the network table defines it.
class TableDoc : public CVyDocData {
 public:
  void DefineForm(CVyFormDef& def) override { DefineElnetTableForm(def); }
  void DefineColumns(CVyFormDef& def) override {
    // The columns have to be defined before the visibility rule can be applied to them.
    DefineElnetTableColumns(def);
    ApplyColumnVisibility(def);
  }
  int GetColumnVisibility(const CVyFormDef& def, int column) override {
    return ElnetTableColumnVisibility(def, column);
  }
  void DefineNotes(CVyFormDef& def) override { DefineElnetTableNotes(def); }
  void DefineTopWords(CVyFormDef& def) override { DefineElnetTableTopWords(*this, def); }
};

TEST_F(ElnetTest, NetworkTableRowsAndHeader) {
  MakeNetwork();
  // Gives one transformer a zero rating and a type missing from Byq. Both cells come out blank,
  // whereas type 01 of the other is shown by its name S9.
  Exec("UPDATE Elnet SET RONL=0, SPE='99' WHERE KNO='010202'");
  TableDoc doc;
  doc.m_pDb = &db();
  doc.BuildForm();
  ASSERT_EQ(doc.m_nShowCount, 7);
  std::string name;
  // A node code limits the rows to that node and its subtree and returns the node's name; an empty
  // code lists the whole sheet. There 01 with its subtree fills rows 0 to 4, so 02 is at index 5.
  ReadElnetTableRows(doc, &db(), "202601", "01", name);
  EXPECT_EQ(name, "东站");
  std::string rows;
  for (const auto& r : doc.m_Rows) {
    for (const auto& c : r) rows += c + "|";
    rows += "\n";
  }
  EXPECT_EQ(rows,
            "01|东站|东站路|||||\n0101|东一线|东一线路|||||\n0102|东二线|东二线路|||||\n"
            "010201|一号变|一号变路|315|S9|厂|20200101|\n010202|二号变|二号变路|||厂|20200101|\n");
  ReadElnetTableRows(doc, &db(), "202601", "", name);
  EXPECT_EQ(doc.GetRowCount(), 7);
  EXPECT_EQ(doc.m_Rows[5][0], "02");

  // Writes each header block as first column, first row, last column, last row and text, so
  // 4,1,7,1 is a title spanning columns 4 to 7 in the first row.
  auto words = [](const CVyFormDef& def) {
    std::string s;
    for (const auto& w : def.m_TopWords) s += vy::Format("%d,%d,%d,%d ", w.nCol1, w.nRow1, w.nCol2, w.nRow2) + w.sWords + "\n";
    return s;
  };
  EXPECT_EQ(words(doc.m_FormDef),
            "1,1,1,2 网络节点\n2,1,2,2 名    称\n3,1,3,2 变电站、变压器或\\供电线路终点地址\n"
            "4,1,7,1 变    压    器\n4,2,4,2 容量(kVA)\n5,2,5,2 规格型号\n6,2,6,2 生产厂家\n7,2,7,2 出厂日期\n");
  // Only the maker shown among the four: its own block over both rows.
  CVyFormDef def = doc.m_FormDef;
  // Dropping the hundreds from nType takes a column out of the header; a value of 104, say, would
  // become 4. Of the columns from 4 up only 7 keeps its value, so the maker moves to position 3
  // and the joint title disappears.
  for (auto& f : def.m_Formulas)
    if (f.nType % 100 >= 4 && f.nType % 100 != 7) f.nType %= 100;
  doc.DefineTopWords(def);
  EXPECT_EQ(words(def), "1,1,1,2 网络节点\n2,1,2,2 名    称\n3,1,3,2 生产厂家\n");

  EXPECT_EQ(ElnetStartText("200501"), "起用时间：2005年01月");
  EXPECT_EQ(ElnetPrintDate(2026, 3, 7), "打印日期： 2026 年 3 月 7 日");

  int focus = -1;
  std::string month;
  // The entry supplies the month and the code may be empty. Length is checked before existence:
  // 010201 is a real node but is refused for having six digits. Focus 0 points to the entry and 1
  // to the code.
  struct {
    const char* entry;
    const char* code;
    const char* message;
    int focus;
  } queries[] = {
      {"", "", "未选择启用时间！", 0},
      {"202601 102", "", "", -1},
      {"202601 102", "0102", "", -1},
      {"202601 102", "010", "网络节点代码长度应为 2 或 4", 1},
      {"202601 102", "010201", "网络节点代码长度应为 2 或 4", 1},
      {"202601 102", "0109", "网络节点代码“0109”不存在！", 1},
  };
  for (const auto& q : queries) {
    // Reset for each query so that a value left by the one before cannot satisfy the check, which
    // is made only for refused queries.
    focus = -1;
    EXPECT_EQ(CheckElnetQuery(&db(), q.entry, q.code, month, &focus), q.message) << q.code;
    if (*q.message) {
      EXPECT_EQ(focus, q.focus) << q.code;
    }
  }
  EXPECT_EQ(month, "202601");
}

}  // namespace
