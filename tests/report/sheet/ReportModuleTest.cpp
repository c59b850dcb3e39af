// The report module: carry-over of layouts and file groups, the
// standard-interface exchange, default variables and opening reports.
#include <sys/stat.h>

#include <cstdio>

#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "report/sheet/BbInfoRec.h"
#include "shell/admin/InterfaceFile.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

using vy::ui::Answer;

using ReportModule = ReportDbTest;

// Tests the report module between two year files: carrying layouts and groups from db() to other,
// exporting reports to text files and importing them again, the default variables, and opening
// reports through a replaceable window side. The exchange tests share a fixture that stores two
// reports with monthly sub tables and offers a temporary folder for the files. Template factory
// and file chooser are static hooks, so the test that sets them also clears them.
TEST_F(ReportModule, CarryOverTwiceEqualsOnce) {
  ASSERT_TRUE(Sample("资产表").SaveReportToDb("", 5, "", false, &db()));
  CVybbData eight = Sample("利润表");
  // Two column breaks give report 8 two rows in bbInfo2, which are counted in the target further
  // down.
  eight.arColBreak = {1, 2};
  ASSERT_TRUE(eight.SaveReportToDb("", 8, "", false, &db()));
  // Gives the source a stored value. After the carry-over the target must have the sub table's row
  // in bbInfo7 but nothing in bbInfo6.
  SaveSub(db(), 5, "1", "一月", {"9"});
  ASSERT_TRUE(CBbDataType::InsertDefaultFormats(&db(), 2005));
  // The target already holds its own report 5, with one cell more.
  CVybbData own = Sample("本年资产表");
  // Index 2 is the third cell of the first row, read back below as nx=3, ny=1, since the table
  // counts from 1.
  own.arCellText[2] = "本年";
  ASSERT_TRUE(own.SaveReportToDb("", 5, "", false, &other));
  Exec(other, "Insert Into FMT1(N1,Na) Values(1,'本年格式')");

  // Takes only the row count of each table. Contents that must not change are checked one by one
  // further down.
  auto snapshot = [&] {
    std::string s;
    for (const char* t : {"bbInfo", "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7", "FMT1",
                          "FMT2", "FMT3", "SheetTab", "VYVAR"})
      s += vy::Format("%s=%d ", t, Int(other, std::string("Select Count(*) From ") + t));
    return s;
  };
  CBbDataType module;
  for (int pass = 0; pass < 2; ++pass) {
    module.CarryForward(0, "0", &db(), &other, nullptr);
    module.CarryForward(0, "1", &db(), &other, nullptr);
    module.CarryForward(1, "0", &db(), &other, nullptr);  // another kind: nothing
  }
  // Taken after two full passes, so the comparison below sets a third pass against them. The
  // counts stay equal only if rows already in the target are not added again.
  const std::string once = snapshot();
  module.CarryForward(0, "0", &db(), &other, nullptr);
  module.CarryForward(0, "1", &db(), &other, nullptr);
  EXPECT_EQ(snapshot(), once);
  // Report 5 keeps the target's rows; report 8 came over whole, without values.
  EXPECT_EQ(Str(other, "Select rtrim(sNa) From bbInfo Where nNo=5"), "本年资产表");
  EXPECT_EQ(Str(other, "Select rtrim(sValue) From bbInfo5 Where nNo=5 And nx=3 And ny=1"), "本年");
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo2 Where nNo=8"), 2);
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo5 Where nNo=8"), Int(db(), "Select Count(*) From bbInfo5 Where nNo=8"));
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo6"), 0);
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo7 Where nNo=5 And sSubNo='1'"), 1);
  EXPECT_EQ(Str(other, "Select rtrim(Na) From FMT1 Where N1=1"), "本年格式");
  EXPECT_EQ(Int(other, "Select Count(*) From FMT3"), 14);
}

// Holds what both directions of the exchange need: reports stored in db(), a folder for the files,
// helpers to read and write them, and a way to empty the target. Tests that import more than once
// must empty it each time, since they look reports up by the numbers the import gives them.
class Interface : public ReportDbTest {
 protected:
  // Two reports of 3 x 30 cells, twelve month sub tables each, a second
  // level sub table and a text cell.
  void SetUp() override {
    ReportDbTest::SetUp();
    for (int no : {4, 6}) {
      CVybbData s = vy::test::Blank(30, 3);
      // The apostrophe here and in the cell a'b further down must get through the database
      // statements and the text files unharmed.
      s.sNa = no == 4 ? "资产表" : "利'润表";
      // The control characters around the text belong to the stored cell only: the exported line
      // and the imported cell must both read 项目.
      s.arCellText[0] = "\x1bG项目\x01\x01";
      // This format makes the second cell a text cell. Its value 401 is therefore exported with
      // type 2, whereas the number 1.5 in the last cell gets type 1.
      s.arNumFmt[1] = {-1, 0};
      ASSERT_TRUE(s.SaveReportToDb("", no, "", false, &db()));
      for (int m = 1; m <= 12; ++m) {
        CVybbData v = vy::test::Blank(30, 3);
        v.sTitle = "月";
        v.arCellText[0] = "99";                                 // hidden by the mother's text
        // Report number times 100 plus the month makes each value traceable: 401 is report 4 in
        // January, 612 is report 6 in December.
        v.arCellText[1] = vy::Format("%d", no * 100 + m);      // a text cell
        v.arCellText[2 * 30 + 29] = vy::Format("%d.5", m);     // row 3, column 30
        v.arCellText[30 + 2] = "a'b";
        ASSERT_TRUE(v.SaveSubTableToDb("", no, vy::Format("%d", m), true, &db()));
      }
      // A sub table below month 3. It must not appear in the exported file, which holds the twelve
      // months alone.
      SaveSub(db(), no, "3\\5", "月", {"1", "2"});
    }
    folder_ = vy::test::TempDir();
  }
  std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    // Takes the name as given, so a caller with a non-ASCII name converts it with NativePath
    // first; WriteFile does that by itself. A file that cannot be opened gives an empty list.
    FILE* f = std::fopen((folder_ + "/" + file).c_str(), "r");
    char buf[512];
    while (f && std::fgets(buf, sizeof buf, f)) lines.push_back(buf);
    if (f) std::fclose(f);
    return lines;
  }
  void WriteFile(const std::string& name, const std::string& text) {
    FILE* f = std::fopen(vy::NativePath(folder_ + "/" + name).c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  // A fresh year file with empty report tables, as the import gets it.
  void FreshTarget() {
    // Empties the report tables only; format, group and variable tables keep their rows.
    for (const char* t : {"bbInfo", "bbInfo1", "bbInfo2", "bbInfo3", "bbInfo4", "bbInfo5", "bbInfo6", "bbInfo7"})
      Exec(other, std::string("Delete From ") + t);
  }
  std::string folder_;
};

TEST_F(Interface, ExportAndImportCarryTheReports) {
  const std::string section = CBbDataType::InterfaceSection(&db());
  EXPECT_NE(section.find("[报表]\n报表数=2\n报表名=资产表,报表4.txt\n报表名=利'润表,报表6.txt\n字段数=6\n"),
            std::string::npos);
  CBbDataType::ExportInterface(&db(), 2005, folder_);
  const std::vector<std::string> lines = Lines(vy::NativePath("报表4.txt"));
  ASSERT_EQ(lines.size(), 12u * 90u);  // the second-level sub table is left out
  EXPECT_EQ(lines[0], "2005\t1\t1\t1\t2\t项目\n");  // the mother's text wins
  EXPECT_EQ(lines[1], "2005\t1\t1\t2\t2\t401\n");   // a text cell
  EXPECT_EQ(lines[89], "2005\t1\t3\t30\t1\t1.5\n");

  const std::string index = "[帐套]\n会计年度=2005\n" + section;
  CBbDataType::ImportInterface(&other, 2005, index, folder_);
  std::vector<CBbInfoRec> list;
  CBbInfoRec().LoadList("Where sSubNo='' Order By nNo", list, &other);
  ASSERT_EQ(list.size(), 2u);
  // The import numbers reports from 1 in the order of the index, so 4 and 6 become 1 and 2. The
  // checks on nNo=2 below therefore look at the former report 6.
  EXPECT_EQ(list[0].nNo, 1);
  EXPECT_EQ(list[0].sNa, "资产表");
  EXPECT_EQ(list[1].sNa, "利'润表");
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo7 Where nNo=2 And sSubNo<>''"), 12);
  CVybbData r;
  ASSERT_TRUE(r.LoadReportFromDb("", 2, "12", true, &other));
  EXPECT_EQ(r.nColNum, 30);
  EXPECT_EQ(r.nRowNum, 3);
  EXPECT_EQ(r.arCellText[1], "612");
  EXPECT_EQ(r.arCellText[2 * 30 + 29], "12.5");
  EXPECT_EQ(r.arCellText[30 + 2], "a'b");
  EXPECT_EQ(r.arCellText[0], "项目");
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo3 Where nNo=2 And sFlg='0' And nValue=400"), 30);
}

TEST_F(Interface, ImportSkipsWhatDoesNotFitAndRefusesPaths) {
  // Of these lines only the first two can be stored. They also set the size of the report, 60
  // columns by 900 rows, so each limit itself must be accepted and one more refused.
  WriteFile("a.txt",
            "2005\t1\t1\t60\t1\t7\n"      // column 60 fits a sheet
            "2005\t1\t900\t1\t1\t8\n"     // row 900 too
            "2005\t1\t1\t61\t1\tx\n"      // column 61 does not
            "2005\t1\t901\t1\t1\tx\n"
            "2004\t1\t1\t1\t1\tx\n"       // another year
            "2005\t13\t1\t1\t1\tx\n"      // period 13
            "2005\t1\t1\t1\t1\n"          // a field short
            "\r\n");
  WriteFile("b.txt", "");
  // Here the value comes first in the line. Six fields are announced and five are placed; the year
  // at the end of the line is not among them.
  const std::string head = "[报表]\n字段数=6\n字段=值,0,2\n字段=会计期间,1,2\n字段=行号,2,2\n字段=列号,3,2\n字段=类型,4,2\n";
  // Fields in another order.
  WriteFile("c.txt", "v\t2\t3\t4\t1\t2005\n");
  const std::string index = "[报表]\n报表数=4\n报表名=甲,a.txt\n报表名=乙,b.txt\n报表名=丙,../a.txt\n报表名=丁,none.txt\n"
                            "字段数=6\n字段=会计年度,0,2\n字段=会计期间,1,2\n字段=行号,2,2\n字段=列号,3,2\n"
                            "字段=类型,4,2\n字段=值,5,2\n";
  // One answer is enough: only the name that leads out of the folder raises a message. The empty
  // file and the missing one pass without any.
  vy::test::Messages().Push(Answer::Ok);
  FreshTarget();
  CBbDataType::ImportInterface(&other, 2005, index, folder_);
  ASSERT_EQ(vy::test::Messages().Shown().size(), 1u);
  EXPECT_NE(vy::test::Messages().Texts()[0].find("丙,../a.txt"), std::string::npos);
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo6 Where nNo=1"), 2);
  EXPECT_EQ(Int(other, "Select nColNum From bbInfo Where nNo=1"), 60);
  EXPECT_EQ(Int(other, "Select nRowNum From bbInfo Where nNo=1"), 900);
  // An empty data file: a report of 10 x 4 without values; the refused and
  // the missing file: no rows at all.
  EXPECT_EQ(Int(other, "Select nRowNum*100+nColNum From bbInfo Where nNo=2"), 1004);
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo7 Where nNo=2"), 1);
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo7 Where nNo In (3,4)"), 0);

  // Without this the reports of the first import would still be there, and the next check could
  // not rely on number 1.
  FreshTarget();
  CBbDataType::ImportInterface(&other, 2005, head + "报表数=1\n报表名=戊,c.txt\n", folder_);
  // With the field places from head, the line v, 2, 3, 4, 1 reads as value v, period 2, row 3,
  // column 4, type 1. It must end up in sub table 2 at nx=4, ny=3.
  EXPECT_EQ(Str(other, "Select rtrim(sValue) From bbInfo6 Where nNo=1 And sSubNo='2' And nx=4 And ny=3"), "v");
  // Without 类型 nothing is imported.
  FreshTarget();
  CBbDataType::ImportInterface(&other, 2005,
                               "[报表]\n字段数=5\n字段=值,0,2\n字段=会计期间,1,2\n字段=行号,2,2\n字段=列号,3,2\n"
                               "报表数=1\n报表名=戊,c.txt\n",
                               folder_);
  EXPECT_EQ(Int(other, "Select Count(*) From bbInfo"), 0);
}

TEST_F(ReportModule, DefaultVariablesAndRegistration) {
  // Only asked for its lists and never registered, so it can live on the stack. Registered modules
  // are made with new because the application takes them over.
  CBbDataType module;
  CVyVarTable t;
  module.SetDefaultVars(t);
  ASSERT_EQ(t.GetSize(), 25);
  EXPECT_EQ(t.GetAt(0).m_strVar, "#z");
  EXPECT_EQ(t.GetAt(3).m_strExp, "dir()");
  EXPECT_EQ(t.GetAt(14).m_nType, 100);
  EXPECT_EQ(t.GetAt(24).m_strVar, "#jc");
  EXPECT_EQ(t.GetAt(23).m_strExp, "iif(#y<10,num(#y),iif(#y=10,\"十\",\"十\"+right(num(#y),2)))");
  std::vector<std::string> codes, titles;
  module.GetOperations(codes, titles);
  EXPECT_EQ(codes, (std::vector<std::string>{"01", "02", "03", "04"}));
  std::vector<int> ids;
  std::vector<std::string> names, tables;
  module.GetTableGroups(ids, names, tables);
  EXPECT_EQ(tables, (std::vector<std::string>{"bbInfo bbInfo1", "FMT1 FMT2 FMT3 SheetTab"}));
}

// A report window side that records what it was asked to open.
class RecordingTemplate : public CVybbDocTemplateHook {
 public:
  // The vector is borrowed from the test and must outlive each template made with it.
  explicit RecordingTemplate(std::vector<std::string>* opened) : opened_(opened) {}
  wxDocTemplate* GetDocTemplate() override { return nullptr; }
  // Notes the path and the access mode, then returns no document, so the test needs no window.
  CVybbDoc* OpenReport(const std::string& path, bool, int, const std::string&, bool readOnly, bool) override {
    opened_->push_back(path + (readOnly ? " ro" : " rw"));
    return nullptr;
  }

 private:
  std::vector<std::string>* opened_;
};

TEST_F(ReportModule, OpeningReports) {
  // Registered before a template factory is set, so opening a report has nothing to work with. The
  // call must answer with a message and a null document.
  auto* bare = new CBbDataType;
  bare->Register();
  ASSERT_EQ(app->GetModule(3), bare);
  EXPECT_EQ(bare->m_sTabLabel, "报表");
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_EQ(bare->OpenReportWindow("", true, 5, "", false), nullptr);
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"没有安装报表处理模块！"});
  EXPECT_EQ(vy::test::Messages().Shown()[0].icon, vy::ui::Icon::Stop);

  std::vector<std::string> opened;
  // The factory captures the local vector by reference and is kept in static state. It must be
  // cleared before the test returns, or later calls would write to a vector that is gone.
  CBbDataType::SetTemplateFactory([&opened] { return std::make_unique<RecordingTemplate>(&opened); });
  CBbDataType::SetFileChooser([](VyReportFileChoice* c) {
    c->paths = {"/a/1.QVT", "/a/2.BSJ", "/b/3.QVT"};
    c->readOnly = true;
    return true;
  });
  auto* module = new CBbDataType;  // the application owns it once registered
  module->Register();
  module->OpenReportFiles();
  EXPECT_EQ(opened, (std::vector<std::string>{"/a/1.QVT ro", "/a/2.BSJ ro", "/b/3.QVT ro"}));
  // A chooser that returns false stands for a cancelled dialog: nothing more may be opened, so the
  // count stays at three.
  CBbDataType::SetFileChooser([](VyReportFileChoice*) { return false; });
  module->OpenReportFiles();
  EXPECT_EQ(opened.size(), 3u);
  CBbDataType::SetTemplateFactory(nullptr);
  CBbDataType::SetFileChooser(nullptr);
}

}  // namespace
