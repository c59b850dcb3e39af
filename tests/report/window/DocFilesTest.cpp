// A report in files: the mother table (.QVT) with its sub tables (.BSJ)
// in the folder named like it, opened with passwords and saved after rows
// and columns changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/report/window/DocTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using vy::test::Blank;
using vy::test::Messages;
using vy::test::ReadBytes;
using vy::ui::Answer;

// Writes a mother table and three sub tables into a temporary folder, opens and saves them through
// CVybbDoc and reads the files back to see what was stored. The password check accepts whatever
// typed holds at that moment, so a test sets it before opening: "w1" for writing, "r1" for
// read-only. Answers to message boxes are queued with Messages().Push before the call that shows
// them.
struct DocFiles : testing::Test {
  std::string dir = vy::test::TempDir();
  // Built from dir, which must therefore be declared before it.
  std::string qvt = dir + "/R1.QVT";
  std::vector<std::string> asked;      // what the password checks were shown
  std::vector<std::string> progress;

  void SetUp() override {
    // 3 columns x 2 rows; the mother texts leave the second column free for values.
    CVybbData m = Blank(3, 2);
    m.sNa = "电费表";
    m.sWritePsd = "w1";
    m.sReadPsd = "r1";
    // \x01 separates the parts of a cell, counted from 0: "项目" is part 0 of its cell and "=A1"
    // part 1 of the next. The value of a sub table is part 3.
    m.arCellText = {"项目\x01\x01", "\x01=A1\x01", "金额\x01\x01", "电量\x01\x01", "", "合计\x01\x01"};
    ASSERT_TRUE(m.WriteReportFile(qvt));
    std::filesystem::create_directories(dir + "/R1/3");
    Sub(dir + "/R1/1.BSJ", 3, 2, "a");
    Sub(dir + "/R1/2.BSJ", 3, 2, "b");
    Sub(dir + "/R1/3/7.BSJ", 3, 2, "c");
    CVybbDoc::SetPasswordCheck([this](const std::string& stored, const std::string& what) {
      asked.push_back(what);
      return stored == typed;
    });
    CVybbDoc::SetProgressText([this](const std::string& t) { progress.push_back(t); });
  }
  void TearDown() override {
    // The callbacks belong to the class, not to a document, and hold a pointer to this fixture, so
    // they have to go before it does.
    CVybbDoc::SetPasswordCheck(nullptr);
    CVybbDoc::SetProgressText(nullptr);
  }
  // A sub-table file whose cell i holds prefix and i.
  static void Sub(const std::string& path, int cols, int rows, const std::string& prefix) {
    CVybbData s = Blank(cols, rows);
    for (size_t i = 0; i < s.arCellText.size(); ++i) s.arCellText[i] = prefix + std::to_string(i);
    ASSERT_TRUE(s.WriteReportFile(path));
  }
  static CVybbData Read(const std::string& path) {
    CVybbData s;
    // An ASSERT can't be used in a function that returns a value, so after a failed read the
    // checks go on with what was read.
    EXPECT_TRUE(s.ReadReportFile(path, false)) << path;
    return s;
  }
  std::string typed = "w1";
};

TEST_F(DocFiles, OpeningAReportAndItsSubTables) {
  {
    CVybbDoc doc;
    ASSERT_TRUE(doc.OpenReportData(qvt));
    EXPECT_EQ(asked, std::vector<std::string>{qvt});
    EXPECT_FALSE(doc.m_bSubTable);
    EXPECT_EQ(doc.GetCellPart(0, 0, 0), "项目");
  }
  {
    // A sub table found below its report; read-only asks for the read password.
    CVybbDoc doc;
    doc.m_bReadOnly = true;
    typed = "r1";
    ASSERT_TRUE(doc.OpenFromFile(dir + "/R1/3/7.BSJ"));
    EXPECT_EQ(doc.m_sMotherPath, qvt);
    EXPECT_TRUE(doc.m_bSubTable);
    EXPECT_EQ(doc.m_nEditPart, 3);
    // Cell 1 + 1 * 3 = 4 of the sub table, hence "c4".
    EXPECT_EQ(doc.GetCellPart(1, 1, 3), "c4");  // blank mother text: the value
    EXPECT_EQ(doc.GetCellPart(0, 0, 3), "");    // a mother text carries no value
    EXPECT_EQ(doc.GetCellShownText(0, 0, false, false), "项目");
  }
  {
    CVybbDoc doc;
    typed = "wrong";
    EXPECT_FALSE(doc.OpenFromFile(qvt));
    // A missing check must count as a refusal, not as a pass.
    CVybbDoc::SetPasswordCheck(nullptr);  // no password dialog: refused
    EXPECT_FALSE(doc.OpenFromFile(qvt));
  }
  // In a folder of its own, with no report above it.
  const std::string orphan = vy::test::TempDir() + "/9.BSJ";
  Sub(orphan, 1, 1, "x");
  CVybbDoc doc;
  // One answer for each of the two refused files below.
  Messages().Push({Answer::Ok, Answer::Ok});
  EXPECT_FALSE(doc.OpenFromFile(orphan));
  EXPECT_FALSE(doc.OpenFromFile(dir + "/R1.TXT"));
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{orphan + "\n\n无母表文件!", dir + "/R1.TXT\n\n该文件名无效!"}));
}

TEST_F(DocFiles, AReportFileNotWrittenYetIsANewReport) {
  CVybbDoc doc;
  // A count left from earlier work, to show that opening clears it.
  doc.m_nChange[2] = 4;
  ASSERT_TRUE(doc.OpenFromFile(dir + "/New.QVT"));
  EXPECT_EQ(doc.m_sMotherPath, dir + "/New.QVT");
  EXPECT_EQ(doc.m_nChange, (std::array<int, 10>{}));
  EXPECT_EQ(doc.m_data.varTable.m_nSoft, 3);
  const size_t vars = doc.m_data.varTable.m_items.size();
  doc.ResetNewReport();
  // A second reset must not add the built-in variables again.
  EXPECT_EQ(doc.m_data.varTable.m_items.size(), vars);
  EXPECT_TRUE(asked.empty());
}

TEST_F(DocFiles, ASubTableOfAnotherSizeAsksFirst) {
  typed = "w1";
  Sub(dir + "/R1/4.BSJ", 2, 1, "s");
  CVybbDoc doc;
  Messages().Push(Answer::No);
  EXPECT_FALSE(doc.OpenFromFile(dir + "/R1/4.BSJ"));
  EXPECT_EQ(Messages().Texts().at(0), qvt + ":3栏,2行\n" + dir + "/R1/4.BSJ:2栏,1行\n\n该表和母表的栏、行数目不相等,打开吗?");
  Messages().Push(Answer::Yes);
  ASSERT_TRUE(doc.OpenFromFile(dir + "/R1/4.BSJ"));
  // Cell 1 of the sub table, counted with its own 2 columns.
  EXPECT_EQ(doc.GetCellPart(1, 0, 3), "s1");
  EXPECT_EQ(doc.GetCellPart(1, 1, 3), "");  // outside the common rows
}

TEST_F(DocFiles, ANewSubTableOfAReadOnlyReportStaysReadOnly) {
  typed = "r1";
  CVybbDoc doc;
  doc.m_bReadOnly = true;
  // The file does not exist, so this starts a new sub table under R1, and that must not lift the
  // read-only state.
  ASSERT_TRUE(doc.OpenFromFile(dir + "/R1/8.BSJ"));
  EXPECT_TRUE(doc.m_bReadOnly);
  EXPECT_TRUE(doc.WriteReportFiles(true));  // read-only: nothing written
  EXPECT_FALSE(std::filesystem::exists(dir + "/R1/8.BSJ"));
}

TEST_F(DocFiles, WritingASubTableSplitsTheValuesOff) {
  CVybbDoc doc;
  ASSERT_TRUE(doc.OpenFromFile(dir + "/R1/1.BSJ"));
  doc.m_data.nCurCol = 1;
  doc.m_data.nCurRow = 1;
  doc.SetCellText(1, 1, "99");
  doc.m_nChange[0] = 1;
  ASSERT_TRUE(doc.WriteReportFiles(true));
  EXPECT_EQ(doc.m_nChange[0], 0);
  const CVybbData sub = Read(dir + "/R1/1.BSJ");
  // Only cells without a mother text carry values: "a1" and the new "99" stay, the other four are
  // emptied.
  EXPECT_EQ(sub.arCellText, (std::vector<std::string>{"", "a1", "", "", "99", ""}));
  const CVybbData mother = Read(qvt);
  // The value is left out of the mother file: four parts, all of them empty.
  EXPECT_EQ(mother.arCellText[4], "\x01\x01\x01");
  EXPECT_EQ(mother.arCellText[1], "\x01=A1\x01\x01");

  // A write that fails keeps the old file and the unsaved state.
  const auto old = ReadBytes(dir + "/R1/1.BSJ");
  // Reports zero items written, so that the save fails part way.
  CVybbData::SetWriteFunction([](const void*, size_t, size_t, FILE*) -> size_t { return 0; });
  doc.m_nChange[0] = 1;
  // The pending row and column change has to outlive the failure as well, or a later save would
  // not pass it on to the other sub tables.
  doc.m_changes.push_back({0, 0, 1, 0});
  Messages().Push(Answer::Ok);
  EXPECT_FALSE(doc.WriteReportFiles(true));
  CVybbData::SetWriteFunction(nullptr);
  EXPECT_EQ(doc.m_nChange[0], 1);
  EXPECT_EQ(doc.m_changes.size(), 1u);
  EXPECT_EQ(ReadBytes(dir + "/R1/1.BSJ"), old);
}

TEST_F(DocFiles, ChangedRowsAndColumnsReshapeEverySubTable) {
  Sub(dir + "/R1/3/short.BSJ", 3, 1, "s");
  CVybbDoc doc;
  ASSERT_TRUE(doc.OpenFromFile(qvt));
  vy::test::RecordRowsCols(doc, 1, 0, 2, 0);   // two columns before column 1
  vy::test::RecordRowsCols(doc, 0, 1, 0, -1);  // the second row goes
  ASSERT_EQ(doc.m_data.nColNum, 5);
  ASSERT_EQ(doc.m_data.nRowNum, 1);
  const std::vector<std::string> files = {qvt, dir + "/R1/1.BSJ", dir + "/R1/2.BSJ", dir + "/R1/3/7.BSJ",
                                          dir + "/R1/3/short.BSJ"};
  std::vector<std::vector<uint8_t>> before;
  for (const auto& f : files) before.push_back(ReadBytes(f));

  // The short table cannot lose its second row: No saves nothing.
  Messages().Push({Answer::Ok, Answer::No});
  EXPECT_FALSE(doc.SaveWithSubTables());
  const auto texts = Messages().Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], dir + "/R1/3/short.BSJ\n\n删除区域过大，修改失败！");
  EXPECT_NE(texts[1].find(dir + "/R1/3/short.BSJ"), std::string::npos);
  // Nothing may be written before the question is answered, so even the tables that could be
  // reshaped are untouched.
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ReadBytes(files[i]), before[i]) << files[i];
  // Both changes are still pending, which lets the second save below try the same again.
  EXPECT_EQ(doc.m_changes.size(), 2u);
  EXPECT_TRUE(doc.IsModified());

  Messages().Clear();
  progress.clear();
  Messages().Push({Answer::Ok, Answer::Yes});
  ASSERT_TRUE(doc.SaveWithSubTables());
  EXPECT_TRUE(doc.m_changes.empty());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_NE(std::find(progress.begin(), progress.end(), "处理:" + dir + "/R1/3/7.BSJ"), progress.end());
  for (const char* name : {"1", "2", "3/7"}) {
    const CVybbData s = Read(dir + "/R1/" + name + ".BSJ");
    const std::string p = name == std::string("1") ? "a" : name == std::string("2") ? "b" : "c";
    EXPECT_EQ(s.nColNum, 5) << name;
    EXPECT_EQ(s.nRowNum, 1) << name;
    // Two empty columns now stand before the old column 1, and the second row, with values 3 to 5,
    // is gone. "a0" stays although the mother has a text there: files that are not open are only
    // reshaped.
    EXPECT_EQ(s.arCellText, (std::vector<std::string>{p + "0", "", "", p + "1", p + "2"})) << name;
  }
  EXPECT_EQ(ReadBytes(dir + "/R1/3/short.BSJ"), before[4]);  // kept as it was
  const CVybbData mother = Read(qvt);
  EXPECT_EQ(mother.nColNum, 5);
  EXPECT_EQ(mother.nRowNum, 1);
  // The cell with "=A1" moved from column 1 to column 1 + 2 = 3.
  EXPECT_EQ(mother.arCellText[3], "\x01=A1\x01\x01");
}

TEST_F(DocFiles, TheOpenSubTableKeepsItsValuesAndOtherWindowsStopTheSave) {
  CVybbDoc doc, other;
  ASSERT_TRUE(doc.OpenFromFile(dir + "/R1/2.BSJ"));
  ASSERT_TRUE(other.OpenFromFile(dir + "/R1/1.BSJ"));
  doc.SetCellText(1, 1, "new");
  vy::test::RecordRowsCols(doc, 3, 0, 1, 0);  // a column at the end
  // Both windows are listed, but the message names only the other one: its table would be reshaped
  // on disk behind its back.
  CVybbDoc::SetOpenDocuments([&] { return std::vector<CVybbDoc*>{&doc, &other}; });
  Messages().Push(Answer::Ok);
  EXPECT_FALSE(doc.SaveWithSubTables());
  EXPECT_EQ(Messages().Texts().at(0),
            "    请关闭下列已打开的报表后，\n才可以将当前的报表存盘！\n\n    " + dir + "/R1/1.BSJ");
  CVybbDoc::SetOpenDocuments(nullptr);
  ASSERT_TRUE(doc.SaveWithSubTables());
  // The open table is written from the document, so "b0" under a mother text is dropped. "new"
  // sits at 1 + 1 * 4 = 5 in the 4 columns.
  EXPECT_EQ(Read(dir + "/R1/2.BSJ").arCellText, (std::vector<std::string>{"", "b1", "", "", "", "new", "", ""}));
  EXPECT_EQ(Read(dir + "/R1/1.BSJ").arCellText, (std::vector<std::string>{"a0", "a1", "a2", "", "a3", "a4", "a5", ""}));
}

}  // namespace
