// A report in the report tables of a year database: opened with the
// read-only offer and both passwords, its sub tables reshaped with it in one
// transaction.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <deque>

#include "platform/paths/Paths.h"
#include "report/sheet/ReportPassword.h"
#include "tests/report/sheet/ReportDbFixture.h"
#include "tests/report/window/DocTestSupport.h"

namespace {

using vy::test::Messages;
using vy::ui::Answer;

// Opens, reshapes and saves report 1 through CVybbDoc and reads the stored tables back. SetUp
// saves a report of three columns and two rows with a write and a read password, plus the sub
// tables 1, 2 and 2\1, and puts two hooks on CVybbDoc: one answers password questions from typed,
// the other counts finished saves in refills. A test fills typed before it opens a document. The
// hooks are static and capture the fixture, so TearDown must remove them before it goes.
struct DocDatabase : ReportDbTest {
  std::deque<std::string> typed;  // what the operator types, one per dialog
  std::vector<std::string> asked;
  int refills = 0;

  void SetUp() override {
    ReportDbTest::SetUp();
    CVybbData s = Sample("电费表");
    s.sWritePsd = "w1";
    s.sReadPsd = "r1";
    ASSERT_TRUE(s.SaveReportToDb("", 1, "", false, &db()));
    // Values are listed row by row, so with three columns the index is column + 3 * row: x4 is
    // column 1 of row 1.
    SaveSub(db(), 1, "1", "一月", {"", "", "", "", "x4", "x5"});
    SaveSub(db(), 1, "2", "二月", {"", "", "y2", "", "y4", ""});
    SaveSub(db(), 1, "2\\1", "二月一日", {"", "", "", "", "z4", "z5"});
    CVybbDoc::SetPasswordCheck([this](const std::string& stored, const std::string& what) {
      asked.push_back(what);
      // An empty queue stands for the operator cancelling, so a question the test did not expect
      // makes the opening fail.
      if (typed.empty()) return false;  // cancelled
      const std::string t = typed.front();
      typed.pop_front();
      return CheckReportPassword(stored, t);
    });
    CVybbDoc::SetAfterDatabaseSave([this](CVybbDoc&) { ++refills; });
  }
  void TearDown() override {
    CVybbDoc::SetPasswordCheck(nullptr);
    CVybbDoc::SetAfterDatabaseSave(nullptr);
    ReportDbTest::TearDown();
  }
  // The document reads its place and mode from these members, so they are set before
  // OpenReportData. Null means that the opening was refused.
  std::unique_ptr<CVybbDoc> Open(const std::string& sub, bool readOnly) {
    auto d = std::make_unique<CVybbDoc>();
    d->m_bInDb = true;
    d->m_nNo = 1;
    d->m_sSubNo = sub;
    d->m_bReadOnly = readOnly;
    if (!d->OpenReportData("")) return nullptr;
    return d;
  }
  std::vector<std::string> SubValues(const std::string& sub) {
    CVybbData s;
    EXPECT_TRUE(s.LoadReportFromDb("", 1, sub, false, &db()));
    std::vector<std::string> v;
    for (const std::string& t : s.arCellText) {
      // The value is the last of the parts joined by 0x01. For a text without that mark rfind
      // gives npos, and npos + 1 wraps to 0, so the whole text is returned.
      const size_t p = t.rfind('\x01');
      v.push_back(t.substr(p + 1));
    }
    return v;
  }
};

TEST_F(DocDatabase, PasswordsAndTheReadOnlyOffer) {
  // After a wrong write password the operator may go on read-only, and then the read password is
  // asked for. That is why w1 fails as the second entry, and why the document stays marked
  // read-only although it did not open.
  struct Case {
    const char* name;
    bool readOnly;
    std::vector<std::string> typed;
    std::vector<Answer> answers;
    bool opens;
    bool endsReadOnly;
  } cases[] = {
      {"write password", false, {"w1"}, {}, true, false},
      {"wrong, then read-only with the read password", false, {"no", "r1"}, {Answer::Yes}, true, true},
      {"wrong, read-only refused", false, {"no"}, {Answer::No}, false, false},
      {"wrong twice", false, {"no", "w1"}, {Answer::Yes}, false, true},
      {"read-only from the start", true, {"r1"}, {}, true, true},
      {"read-only, the write password is not the read one", true, {"w1"}, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    typed.assign(c.typed.begin(), c.typed.end());
    Messages().Clear();
    for (Answer a : c.answers) Messages().Push(a);
    CVybbDoc d;
    d.m_bInDb = true;
    d.m_nNo = 1;
    d.m_bReadOnly = c.readOnly;
    EXPECT_EQ(d.OpenReportData(""), c.opens);
    EXPECT_EQ(d.m_bReadOnly, c.endsReadOnly);
    // Nothing may be left over: each entry provided was really asked for.
    EXPECT_TRUE(typed.empty());
    if (!c.answers.empty()) {
      EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"你想以只读方式打开此报表吗？"});
    }
  }
  EXPECT_EQ(asked.at(0), "电费表");
}

TEST_F(DocDatabase, ASubTableOpensWithItsValues) {
  typed = {"w1"};
  auto d = Open("2", false);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->m_bSubTable);
  EXPECT_EQ(d->m_nEditPart, 3);
  // The arguments are column, then row: (1, 1) is index 4 and (2, 0) is index 2. Where the sub
  // table has no value, as at (0, 0), the mother text shows.
  EXPECT_EQ(d->GetCellShownText(1, 1, false, false), "y4");
  EXPECT_EQ(d->GetCellShownText(2, 0, false, false), "y2");
  EXPECT_EQ(d->GetCellShownText(0, 0, false, false), "项目");
  EXPECT_EQ(d->WindowName(), "(1)电费表\\2");
}

TEST_F(DocDatabase, ChangedRowsAndColumnsReshapeEverySubTableInOneTransaction) {
  typed = {"w1"};
  auto d = Open("", false);
  ASSERT_TRUE(d);
  vy::test::RecordRowsCols(*d, 1, 0, 1, 0);   // a column before column 1: 4 x 2
  vy::test::RecordRowsCols(*d, 0, 0, 0, -1);  // the first row goes: 4 x 1
  ASSERT_EQ(d->m_data.nColNum, 4);
  ASSERT_EQ(d->m_data.nRowNum, 1);
  // This text is what the trigger below reacts to, so the save fails late, at the report's own
  // cells.
  d->SetCellText(1, 0, "boom");

  // The report's texts are refused after the sub tables were written:
  // nothing of the save stays.
  sqlite3* h = nullptr;
  // A second connection to the same file plants the trigger, and the document's own connection
  // then runs into it.
  ASSERT_EQ(sqlite3_open((vy::DataDir() + "/MQIS/dld00012005.db").c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h,
                         "CREATE TRIGGER refuse BEFORE INSERT ON bbInfo5 WHEN NEW.sValue LIKE 'boom%' "
                         "BEGIN SELECT RAISE(ABORT,'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  Messages().Push(Answer::Ok);
  EXPECT_FALSE(d->SaveWithSubTables());
  EXPECT_EQ(Messages().Shown().size(), 1u);
  EXPECT_EQ(SubValues("1"), (std::vector<std::string>{"", "", "", "", "x4", "x5"}));
  EXPECT_EQ(Int(db(), "Select nColNum From bbInfo Where nNo=1"), 3);
  // The recorded changes survive the failed save, so the next one can apply them again.
  EXPECT_EQ(d->m_changes.size(), 2u);
  EXPECT_EQ(refills, 0);
  ASSERT_EQ(sqlite3_exec(h, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);

  Messages().Clear();
  ASSERT_TRUE(d->SaveWithSubTables());
  EXPECT_EQ(refills, 1);
  EXPECT_TRUE(d->m_changes.empty());
  EXPECT_EQ(Int(db(), "Select nColNum From bbInfo Where nNo=1"), 4);
  EXPECT_EQ(Int(db(), "Select nRowNum From bbInfo Where nNo=1"), 1);
  // Row 1 of sub table 1 was empty, x4, x5. The new column before column 1 makes it empty, empty,
  // x4, x5, and row 0 is gone. In sub table 2 the y2 goes with that row.
  EXPECT_EQ(SubValues("1"), (std::vector<std::string>{"", "", "x4", "x5"}));
  EXPECT_EQ(SubValues("2"), (std::vector<std::string>{"", "", "y4", ""}));
  EXPECT_EQ(SubValues("2\\1"), (std::vector<std::string>{"", "", "z4", "z5"}));
}

TEST_F(DocDatabase, TheOpenSubTableKeepsTheWindowsValues) {
  typed = {"w1"};
  auto d = Open("1", false);
  ASSERT_TRUE(d);
  // This edit is not saved when the columns change. The reshaping must start from the window's
  // values here, or the stored x4 would come back.
  d->SetCellText(1, 1, "new");
  vy::test::RecordRowsCols(*d, 0, 0, 1, 0);  // a column before column 0: 4 x 2
  ASSERT_TRUE(d->SaveWithSubTables());
  // With a column before column 0, index 4 (column 1, row 1) moves to column 2 of four, 2 + 1 * 4
  // = 6. In sub table 2, which is not open, y2 moves from index 2 to 3.
  EXPECT_EQ(SubValues("1"), (std::vector<std::string>{"", "", "", "", "", "", "new", "x5"}));
  EXPECT_EQ(SubValues("2"), (std::vector<std::string>{"", "", "", "y2", "", "", "y4", ""}));
  EXPECT_EQ(Int(db(), "Select nColNum From bbInfo Where nNo=1"), 4);
}

TEST_F(DocDatabase, ADeletionBeyondTheSubTableAsksAndNoSavesNothing) {
  typed = {"w1"};
  auto d = Open("", false);
  ASSERT_TRUE(d);
  // An entry the stored report cannot take (rows from 5 on): every sub table refuses it.
  d->m_changes.push_back({0, 5, 0, -1});
  // The three sub tables are refused one after the other, each with its own message; the fourth
  // box is the question, and No ends the save.
  Messages().Push({Answer::Ok, Answer::Ok, Answer::Ok, Answer::No});
  EXPECT_FALSE(d->SaveWithSubTables());
  const auto texts = Messages().Texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "(1)电费表\\1\n\n行、栏起始坐标不合理，修改失败！");
  EXPECT_NE(texts[3].find("(1)电费表\\2\\1"), std::string::npos);
  // The refused entry stays recorded, and the hook for a finished save was not called.
  EXPECT_EQ(d->m_changes.size(), 1u);
  EXPECT_EQ(refills, 0);
}

}  // namespace
