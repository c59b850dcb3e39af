/*
 * Prints layouts and lists to real PDF files and checks what ended up in them. Page count and page
 * sizes are read straight from the file's bytes, so these checks need no other program. Texts and
 * their positions come from running pdftotext, and those checks are left out where it is not
 * installed. Expected positions are given in tenths of a millimetre and converted to points before
 * they are compared. The list tests also store page settings in a database, which the print run
 * finds by the list's print id.
 */
#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/VyDatabase.h"
#include "controls/wx/PdfPrint.h"
#include "controls/wx/VyListCtrl.h"
#include "controls/wx/VyListPrint.h"
#include "controls/wx/VyPrintLayout.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

// Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(vy::NativePath(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// With VY_SHOTS set, a copy of the file is kept there for a look.
void Keep(const std::string& path, const char* name) {
  if (const char* dir = std::getenv("VY_SHOTS")) {
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary) << ReadBytes(path);
  }
}

// What the file's own bytes tell: the page count of the page tree and the
// size of each page, in points.
struct PdfFacts {
  bool isPdf = false;
  bool complete = false;  // ends with the end-of-file marker
  // Stays -1 when no page tree is found, so a broken file cannot pass for one with no pages.
  int count = -1;
  std::vector<std::pair<double, double>> pages;
};

PdfFacts ReadPdf(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  PdfFacts f;
  f.isPdf = bytes.rfind("%PDF-1.", 0) == 0;
  // Only the last 32 bytes are searched. A shorter file is searched from its start, since the
  // unsigned subtraction would wrap around.
  f.complete = bytes.find("%%EOF", bytes.size() > 32 ? bytes.size() - 32 : 0) != std::string::npos;
  std::smatch m;
  // [^>]* keeps the match inside one dictionary, so the count is taken from the page tree and not
  // from a later object.
  if (std::regex_search(bytes, m, std::regex(R"(/Type\s*/Pages\b[^>]*/Count\s+(\d+))")))
    f.count = std::stoi(m[1]);
  // Only boxes that start at 0 0 match, so the two captured numbers are the width and height
  // themselves.
  const std::regex box(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), box); it != std::sregex_iterator(); ++it)
    f.pages.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return f;
}

// Tenths of a millimetre in points.
double Points(int tenths) { return tenths * 72.0 / 254.0; }

bool HavePdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// The text of one page (or all pages at 0), as UTF-8, with pdftotext.
std::string PdfText(const std::string& path, int page = 0, const char* options = "-layout") {
  std::string cmd = std::string("pdftotext ") + options;
  // First and last page are the same, which limits the output to that page; page 0 leaves both
  // options out and gives the whole file.
  if (page > 0) cmd += vy::Format(" -f %d -l %d", page, page);
  // The final dash makes pdftotext write to standard output, where the pipe picks it up.
  cmd += " '" + vy::NativePath(path) + "' -";
  std::string text;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
  }
  return text;
}

// The box of a word on a page (pdftotext -bbox), in points.
struct WordBox {
  bool found = false;
  double left = 0, top = 0, right = 0, bottom = 0;
};

WordBox FindWord(const std::string& path, int page, const std::string& gbkWord) {
  const std::string html = PdfText(path, page, "-bbox");
  // The raw string needs its own delimiter because the pattern contains a closing bracket followed
  // by a quote, which would end a plain one.
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  // The tests' texts are GBK but pdftotext writes UTF-8, so the word is converted before it is
  // compared.
  const std::string utf8 = vy::GbkToUtf8(gbkWord);
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    // The whole word has to be equal, and the first such word on the page wins. Text with spaces
    // is split into several words, so search for one part of it.
    if ((*it)[5] != utf8) continue;
    return {true, std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])};
  }
  return {};
}

// Sets only what the tests vary; width, face and weight keep the defaults of CVyPrintField.
CVyPrintField Field(int number, const std::string& name, const std::string& text, int x, int y, int height) {
  CVyPrintField f;
  f.number = number, f.name = name, f.text = text, f.x = x, f.y = y, f.fontHeight = height;
  return f;
}

}  // namespace

TEST(PdfPrintTest, LayoutFieldsLandOnTheirMillimetres) {
  const std::string dir = vy::test::TempDir();
  CVyPrintLayout layout;
  layout.AddField(Field(1, "户名", "张三", 500, 400, 40));  // 50 mm, 40 mm
  // Number 1000 makes this a user field, which prints its name. Its text must therefore not appear
  // anywhere in the PDF, as the last check confirms.
  layout.AddField(Field(1000, "自定义", "ignored", 1200, 2500, 30));
  const std::string pdf = dir + "/overprint.pdf";
  ASSERT_TRUE(layout.PrintToPdf(pdf));
  // Copied before the checks, so the PDF can be looked at even when one of them fails.
  Keep(pdf, "overprint.pdf");

  const PdfFacts f = ReadPdf(pdf);
  EXPECT_TRUE(f.isPdf);
  EXPECT_TRUE(f.complete);
  EXPECT_EQ(f.count, 1);
  ASSERT_EQ(f.pages.size(), 1u);
  // 2100 * 72 / 254 is about 595.28 points, and the height 2970 gives about 841.89.
  EXPECT_NEAR(f.pages[0].first, Points(2100), 0.01) << "A4 width";
  EXPECT_NEAR(f.pages[0].second, Points(2970), 0.01) << "A4 height";

  // GTEST_SKIP leaves the test at once, so whatever can be checked without pdftotext has to come
  // before it.
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed: the text is not checked";
  const WordBox name = FindWord(pdf, 1, "张三");
  ASSERT_TRUE(name.found) << PdfText(pdf, 1, "-bbox");
  EXPECT_NEAR(name.left, Points(500), 0.5) << "the field's left end at 50 mm";
  EXPECT_NEAR(name.top, Points(400), 1.0) << "its top at 40 mm";
  // 40 units of 2.54 tenths: a font of 101 dots; two ideographs are two
  // of its ems wide.
  EXPECT_NEAR(name.right - name.left, 2 * Points(101), 0.5);
  const WordBox user = FindWord(pdf, 1, "自定义");
  ASSERT_TRUE(user.found) << "a user field prints its name";
  EXPECT_NEAR(user.left, Points(1200), 0.5);
  EXPECT_NEAR(user.top, Points(2500), 1.0);
  EXPECT_EQ(PdfText(pdf).find("ignored"), std::string::npos);
}

TEST(PdfPrintTest, PaperOfBrokenMillimetresAndFailures) {
  const std::string dir = vy::test::TempDir();
  CVyPrintLayout layout;
  // Exactly 14 by 11 inches, so the page must measure 1008 by 792 points.
  layout.m_nPaperWidth = 3556, layout.m_nPaperHeight = 2794;  // 宽行打印纸
  layout.AddField(Field(1, "金额", "壹佰", 3000, 2000, 16));
  const std::string pdf = dir + "/wide.pdf";
  ASSERT_TRUE(layout.PrintToPdf(pdf));
  const PdfFacts f = ReadPdf(pdf);
  EXPECT_EQ(f.count, 1);
  ASSERT_EQ(f.pages.size(), 1u);
  EXPECT_NEAR(f.pages[0].first, Points(3556), 0.01);
  EXPECT_NEAR(f.pages[0].second, Points(2794), 0.01);
  // A condition and not a skip, because the failure case below has to run without pdftotext too.
  if (HavePdfToText()) {
    const WordBox w = FindWord(pdf, 1, "壹佰");
    ASSERT_TRUE(w.found);
    EXPECT_NEAR(w.left, Points(3000), 0.5) << "a tenth of a millimetre stays one dot on any paper";
  }

  // A folder that does not exist: the job does not start, nothing is left.
  const std::string bad = dir + "/no such folder/x.pdf";
  // The failed start shows a message, so its answer must be waiting before PrintToPdf is called.
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(layout.PrintToPdf(bad));
  EXPECT_EQ(vy::test::Messages().Texts().back(), "无法启动打印作业！");
  EXPECT_FALSE(std::ifstream(vy::NativePath(bad)).good());
}

namespace {

// A list whose print title comes from its own print id.
class PdfList : public CVyListCtrl {
 public:
  explicit PdfList(wxWindow* parent) : CVyListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 300)) {
    InitList();
    InsertColumns({100, 300, 100}, {"户号", "户名", "电费"});
  }
  // The tests set the same id 4712 as printId when they save settings; with another id the print
  // run would not find them.
  bool GetPrintInfo(int* id, std::string* title) const override {
    *id = 4712;
    *title = "用户电费清单";
    return true;
  }
  // Row 7 becomes 0007, 张三 and 70.50. The four-digit number marks each row, so the tests can tell
  // which page it was printed on.
  void Fill(int n) {
    for (int i = 1; i <= n; ++i) AppendItem({vy::Format("%04d", i), "张三", vy::Format("%d.50", i * 10)});
  }
};

class PdfListPrintTest : public testing::Test {
 protected:
  // Creates the year database first and then connects to it, as db can only open a database that
  // exists.
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012005"));
    master.Close();
    ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=dld00012005"));
    ASSERT_TRUE(db.ExecSQL("CREATE TABLE SYSCSTAB(CS INT,CSN INT,CSNA CHAR(200),CSVAL CHAR(200))"));
    dlg = new wxDialog(nullptr, wxID_ANY, "print");
    // The list is a child of the dialog, which owns it.
    list = new PdfList(dlg);
    out = vy::test::TempDir();
  }
  void TearDown() override {
    // Destroying the dialog takes the list with it, so the list must not be deleted separately.
    dlg->Destroy();
    db.Close();
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  CVyDatabase db;
  wxDialog* dlg = nullptr;
  PdfList* list = nullptr;
  std::string out;
};

}  // namespace

TEST_F(PdfListPrintTest, ThreePagesWithTitleHeaderFooterAndPageNumbers) {
  // 60 rows fill two pages of 27 and leave 6, rows 55 to 60, for the third.
  list->Fill(60);
  CVyListPageSettings s;
  s.printId = 4712;
  s.title = "用户电费清单";  // the setup dialog stores the title it shows
  s.header = "单位：一所";
  s.Save(&db);  // the footer keeps its default "   第 %0/%1 页"
  const std::string pdf = out + "/list.pdf";
  ASSERT_TRUE(PrintListToPdf(*list, pdf, &db));
  Keep(pdf, "list.pdf");

  const PdfFacts f = ReadPdf(pdf);
  EXPECT_TRUE(f.isPdf);
  EXPECT_EQ(f.count, 3) << "60 rows at 27 a page";
  ASSERT_EQ(f.pages.size(), 3u);
  for (const auto& [w, h] : f.pages) {
    EXPECT_NEAR(w, Points(2100), 0.01);
    EXPECT_NEAR(h, Points(2970), 0.01);
  }

  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed: the text is not checked";
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const std::string text = PdfText(pdf, page);
    for (const char* t : {"用户电费清单", "单位：一所", "户号", "户名", "电费"})
      EXPECT_NE(text.find(vy::GbkToUtf8(t)), std::string::npos) << t << "\n" << text;
    EXPECT_NE(text.find(vy::GbkToUtf8(vy::Format("第 %d/3 页", page))), std::string::npos) << text;
    // Rows 27 (p - 1) + 1 ... 27 p.
    EXPECT_NE(text.find(vy::Format("%04d", 27 * (page - 1) + 1)), std::string::npos);
    // The first row of the next page must not be on this one: 0028 is missing from page 1 and 0055
    // from page 2.
    EXPECT_EQ(text.find(vy::Format("%04d", 27 * page + 1)), std::string::npos);
  }
  EXPECT_NE(PdfText(pdf, 3).find("0060"), std::string::npos);

  // The title centred between the 20 mm margins, below the top margin;
  // the footer three spaces in from the left margin, below the grid
  // (40 mm + 28 rows of 8 mm, a frame of two 0.2 mm pens).
  const WordBox title = FindWord(pdf, 1, "用户电费清单");
  ASSERT_TRUE(title.found);
  // The margins are equal, so the centre between them is the middle of the paper, 2100 / 2 = 1050.
  EXPECT_NEAR((title.left + title.right) / 2, Points(1050), 1.0);
  EXPECT_GT(title.top, Points(200));
  // The title row is 120 high below a margin of 200, so it ends at 320.
  EXPECT_LT(title.bottom, Points(320));
  // The spaces in the footer make 第 a word of its own for pdftotext, so it can be looked up alone.
  const WordBox footer = FindWord(pdf, 2, "第");
  ASSERT_TRUE(footer.found);
  EXPECT_GT(footer.left, Points(200) + 1.0);
  // The grid starts at 200 + 120 + 80 = 400, below margin, title and header. Its 28 rows are the
  // column headings and 27 items, so it ends at 2640 plus the frame.
  EXPECT_GT(footer.top, Points(400 + 28 * 80));
  // The footer is one row of 80 high, so with the frame of 4 it has to end above 2724.
  EXPECT_LT(footer.bottom, Points(400 + 28 * 80 + 4 + 80));
}

TEST_F(PdfListPrintTest, LandscapePagesAndTheSessionDatabase) {
  list->Fill(3);
  CVyListPageSettings s;
  s.printId = 4712;
  s.orientation = 1;
  s.Save(&db);
  const std::string pdf = out + "/landscape.pdf";
  ASSERT_TRUE(PrintListToPdf(*list, pdf, &db));
  const PdfFacts f = ReadPdf(pdf);
  EXPECT_EQ(f.count, 1);
  ASSERT_EQ(f.pages.size(), 1u);
  EXPECT_NEAR(f.pages[0].first, Points(2970), 0.01) << "A4 turned: 297 mm wide";
  EXPECT_NEAR(f.pages[0].second, Points(2100), 0.01);

  // Without a database and no signed-in one, the defaults print.
  const std::string plain = out + "/plain.pdf";
  // Landscape is still stored in db, but this call is given no database. Portrait width in the
  // result shows that the stored settings were not used.
  ASSERT_TRUE(PrintListToPdf(*list, plain));
  ASSERT_EQ(ReadPdf(plain).pages.size(), 1u);
  EXPECT_NEAR(ReadPdf(plain).pages[0].first, Points(2100), 0.01);
}
