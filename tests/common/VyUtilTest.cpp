/*
 * Exercises helpers for report file paths, printer text, tab-separated cells, the default font and
 * printer ports. Report files end in QVT, and their sub-tables are BSJ files in a folder named
 * after the report, with numbered levels below it. The path tests first split and build such names
 * as plain strings; the file tests then look them up in a temporary folder. Texts are GBK, so
 * several cases check that a two-byte character is neither split nor mistaken for a separator.
 */
#include "common/VyUtil.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/PrinterPort.h"
#include "platform/paths/Paths.h"
#include "tests/support/TestSupport.h"

namespace {

const CVyUtil util;

TEST(FileNamePartsTest, ExtensionTitleAndFolder) {
  // The dot belongs to the folder, so the file has no extension. Extensions come back in upper
  // case, which lets callers compare them directly.
  EXPECT_EQ(util.GetFileExt("c:/dir.x/file"), "");
  EXPECT_EQ(util.GetFileExt("/data/r1.qvt"), "QVT");
  EXPECT_EQ(util.GetFileExt("D:\\REP\\R1.Bsj"), "BSJ");
  EXPECT_EQ(util.GetFileExt("noext"), "");
  // Only the last dot ends the title, so b.c.qvt gives b.c.
  EXPECT_EQ(util.GetFileTitle("c:\\a\\b.c.qvt"), "b.c");
  EXPECT_EQ(util.GetFileTitle("/data/报表/月报.QVT"), "月报");
  EXPECT_EQ(util.GetFileTitle("name"), "name");
  EXPECT_EQ(util.GetFileDir("c:\\a\\"), "c:");
  EXPECT_EQ(util.GetFileDir("c:\\a\\b.qvt"), "c:\\a");
  EXPECT_EQ(util.GetFileDir("/data/rep/R1.QVT"), "/data/rep");
  EXPECT_EQ(util.GetFileDir("/data"), "");
  EXPECT_EQ(util.GetFileDir("name"), "");
  EXPECT_EQ(util.GetFileDir("a\\\\b"), "");
}

// The second byte of this character equals the backslash. A search byte by byte would cut the name
// in half, so the scan has to step over whole characters.
TEST(FileNamePartsTest, ASecondByteIsNoSeparator) {
  const std::string name = "乗";  // 0x81 0x5C
  EXPECT_EQ(util.GetFileTitle("/data/" + name), name);
  EXPECT_EQ(util.GetFileDir("/data/" + name), "/data");
  EXPECT_EQ(util.GetFileDir("/data/" + name + "/x"), "/data/" + name);
}

TEST(ParseReportPathTest, ClassifiesAndSplits) {
  std::string folder = "untouched", chain = "untouched";
  int number = -1;
  EXPECT_EQ(util.ParseReportPath("/data/r1.qvt", &folder, &number, &chain), CVyUtil::kReportFile);
  EXPECT_EQ(util.ParseReportPath("R1\\3\\7.bsj", &folder, &number, &chain), CVyUtil::kSubTableFile);
  EXPECT_EQ(util.ParseReportPath("R1.txt", &folder, &number, &chain), CVyUtil::kOtherFile);
  // For the three file kinds the outputs are not written; they are filled only for a sub-table
  // folder.
  EXPECT_EQ(folder, "untouched");
  EXPECT_EQ(number, -1);

  struct Case {
    const char* path;
    const char* folder;
    int number;
    const char* chain;
  } cases[] = {
      {"D:\\REP\\R1\\3\\7\\9", "D:\\REP\\R1", 3, "7\\9"},
      {"D:\\REP\\R1", "D:\\REP\\R1", 0, ""},
      {"5", "", 5, ""},
      {"dld00012005/12/3/5", "DLD00012005", 12, "3\\5"},
      {"DLD00012005\\12", "DLD00012005", 12, ""},
      {"DLD00012005", "DLD00012005", 0, ""},
      {"8\\9", "", 8, "9"},
  };
  // The outputs carry over from case to case, so an expected 0 or empty text also proves that the
  // call resets them.
  for (const Case& c : cases) {
    EXPECT_EQ(util.ParseReportPath(c.path, &folder, &number, &chain), CVyUtil::kSubTableFolder) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(number, c.number) << c.path;
    EXPECT_EQ(chain, c.chain) << c.path;
  }
}

TEST(MakeSubTablePathTest, ResolvesReferences) {
  struct Case {
    const char* reference;
    const char* base;
    const char* result;
  } cases[] = {
      {"5", "D:\\REP\\R1\\3\\7", "D:\\REP\\R1\\3\\5"},
      {"8\\9", "D:\\REP\\R1\\3\\7", "D:\\REP\\R1\\8\\9"},
      {"8/9", "D:\\REP\\R1\\3\\7", "D:\\REP\\R1\\8\\9"},
      {"5", "D:\\REP\\R1\\3", "D:\\REP\\R1\\5"},
      {"dld00012005\\12\\3", "DLD00012004\\1", "DLD00012005\\12\\3"},
      // A report without a sub-table number parses back to the same report.
      {"dld00012005\\12", "DLD00012004\\1", "DLD00012005\\12"},
      // File names and other extensions are left as they are.
      {"/data/r1.qvt", "DLD00012004\\1", "/data/r1.qvt"},
      {"7", "/data/r1.qvt", "7"},
  };
  for (const Case& c : cases) {
    std::string path = c.reference;
    util.MakeSubTablePath(&path, c.base);
    EXPECT_EQ(path, c.result) << c.reference << " from " << c.base;
  }
}

// Creates the folders and a one-byte file. The path must contain a slash: without one rfind finds
// nothing and the whole name would be made a folder.
void Touch(const std::string& path) {
  vy::MakeDirs(path.substr(0, path.rfind('/')));
  std::ofstream(vy::NativePath(path)) << "x";
}

TEST(ReportFilesTest, FindTemplateFileWalksUp) {
  const std::string root = vy::test::TempDir();
  Touch(root + "/rep/R1.QVT");
  Touch(root + "/rep/R1/3/7.BSJ");
  // From R1/3/7.BSJ the search tries the name of each enclosing folder as a report: first
  // R1/3.QVT, which does not exist yet, then R1.QVT.
  EXPECT_EQ(util.FindTemplateFile(root + "/rep/R1/3/7.BSJ"), root + "/rep/R1.QVT");
  // The nearest report above wins.
  Touch(root + "/rep/R1/3.QVT");
  EXPECT_EQ(util.FindTemplateFile(root + "/rep/R1/3/7.BSJ"), root + "/rep/R1/3.QVT");
  EXPECT_EQ(util.FindTemplateFile(root + "/other/x/1.BSJ"), "");
  EXPECT_EQ(util.FindTemplateFile("1.BSJ"), "");
}

TEST(ReportFilesTest, FileNamesMatchWithoutRegardToCase) {
  const std::string root = vy::test::TempDir();
  Touch(root + "/rep/月报.qvt");
  Touch(root + "/rep/月报/1.bsj");
  // The file on disk ends in .bsj and .qvt in lower case. The result carries the name as stored on
  // disk, not as it was asked for.
  EXPECT_EQ(util.FindTemplateFile(root + "/rep/月报/1.BSJ"), root + "/rep/月报.qvt");
  EXPECT_TRUE(util.FindDataFile(root + "/rep/月报.QVT"));
  // Folders keep their own case.
  EXPECT_EQ(util.FindTemplateFile(root + "/REP/月报/1.BSJ"), "");
}

TEST(ReportFilesTest, FindDataFileLooksBesideAndBelow) {
  const std::string root = vy::test::TempDir();
  Touch(root + "/rep/R1.QVT");
  Touch(root + "/rep/R2.QVT");
  Touch(root + "/rep/R2/5/9/4.BSJ");
  Touch(root + "/rep/R3.QVT");
  Touch(root + "/rep/R3.BSJ");
  Touch(root + "/rep/R4.QVT");
  Touch(root + "/rep/R4/notes.txt");
  // R1 has no data at all, R2 has it three levels down, R3 right beside the report, and R4 has a
  // folder holding only a text file, which does not count.
  EXPECT_FALSE(util.FindDataFile(root + "/rep/R1.QVT"));
  EXPECT_TRUE(util.FindDataFile(root + "/rep/R2.QVT"));
  EXPECT_TRUE(util.FindDataFile(root + "/rep/R3.QVT"));
  EXPECT_FALSE(util.FindDataFile(root + "/rep/R4.QVT"));
}

TEST(ReportFilesTest, SearchFileDepthFirst) {
  const std::string root = vy::test::TempDir();
  Touch(root + "/a/b/c/x.BSJ");
  // folder is both input and output: it names where to start and, on success, receives the full
  // path found. It is therefore set again before each further call.
  std::string folder = root;
  EXPECT_TRUE(util.SearchFile("*.BSJ", &folder));
  EXPECT_EQ(folder, root + "/a/b/c/x.BSJ");
  // A trailing slash on the start folder must not lead to a doubled one in the result.
  folder = root + "/";
  EXPECT_TRUE(util.SearchFile("?.bsj", &folder));
  EXPECT_EQ(folder, root + "/a/b/c/x.BSJ");
  folder = root;
  EXPECT_FALSE(util.SearchFile("*.QVT", &folder));
  for (const char* bad : {"a b", "#", "%", ";", "a/b", "a\\b"}) {
    folder = root;
    EXPECT_FALSE(util.SearchFile(bad, &folder)) << bad;
  }
  // An empty start folder finds nothing; it does not stand for the current folder or the root.
  folder.clear();
  EXPECT_FALSE(util.SearchFile("*.BSJ", &folder));
}

TEST(StripFormatCodesTest, VisibleTextAndConsumedBytes) {
  // Kept apart from the text that follows, because a hex escape takes in all hex digits after it:
  // written in one literal, the A and the letters behind it would become part of the number.
  const std::string esc = "\x1b";
  const std::string fs = "\x1c";
  struct Case {
    std::string text;
    // The limit counts visible bytes, while consumed also counts the codes. For ab, ESC C, cd with
    // limit 3 the result is abc: 3 bytes taken and 5 consumed, the two of the code included.
    int maxLen;
    std::string visible;
    int taken;
    int consumed;
  } cases[] = {
      {"abc", 10, "abc", 3, 3},
      {esc + "Aabc", 10, "abc", 3, 5},
      {esc + "Ofont" + fs + "xy", 10, "xy", 2, 9},
      {esc + "Oxy", 10, "Oxy", 3, 4},           // no separator: only the escape
      {esc + "Zab", 10, "Zab", 3, 4},           // another letter becomes text
      {"ab" + esc, 10, "ab", 2, 3},             // a lone escape at the end
      {esc + "A" + esc + "Babc", 0, "", 0, 4},  // nothing taken: the codes before
      {"abcdef", 3, "abc", 3, 3},
      {"ab" + esc + "Ccd" + esc + "D", 3, "abc", 3, 5},
      {"a电费", 2, "a电", 3, 3},                // a character is taken whole
      {"abc", -1, "", 0, 0},
      {esc + "电", 10, "电", 2, 3},            // an escape does not split a character
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // len goes in as the limit and comes back as the number of visible bytes taken. The return
    // value tells the caller where to continue in the original text.
    int len = c.maxLen;
    EXPECT_EQ(util.StripFormatCodes(&text, &len), c.consumed) << c.text;
    EXPECT_EQ(text, c.visible) << c.text;
    EXPECT_EQ(len, c.taken) << c.text;
  }
}

TEST(TabbedCellTest, LinesAndColumns) {
  const std::string text = "a\tb\r\nc\t\td\n";
  EXPECT_EQ(util.GetTabbedCell(text, 0, 0), "a");
  // Lines end at the line feed alone, so the carriage return stays in the last cell of the line.
  EXPECT_EQ(util.GetTabbedCell(text, 0, 1), "b\r");
  // Two tabs in a row enclose an empty cell. A line or column outside the text also gives an empty
  // string, so the two cannot be told apart.
  EXPECT_EQ(util.GetTabbedCell(text, 1, 1), "");
  EXPECT_EQ(util.GetTabbedCell(text, 1, 2), "d");
  EXPECT_EQ(util.GetTabbedCell(text, 1, 3), "");
  EXPECT_EQ(util.GetTabbedCell(text, 2, 0), "");
  EXPECT_EQ(util.GetTabbedCell(text, 3, 0), "");
  EXPECT_EQ(util.GetTabbedCell(text, -1, 0), "");
}

TEST(DefaultFontTest, SongTwelvePoint) {
  VyLogFont f = util.GetDefaultFont();
  EXPECT_EQ(f.height, 16);
  EXPECT_EQ(f.weight, 400);
  EXPECT_EQ(f.charSet, 134);
  EXPECT_EQ(f.pitchAndFamily, 32);
  EXPECT_EQ(f.faceName, "宋体");
  EXPECT_FALSE(f.italic || f.underline || f.strikeOut);
}

TEST(PrinterPortTest, UnknownPrinterGivesNoPort) {
  std::string port = "stale";
  // Either the print system answers (and knows no such printer) or it
  // cannot be asked; the port is empty in both cases.
  bool ok = util.GetPrinterPort("no such printer 岱湖帆", &port);
  EXPECT_EQ(port, "");
  (void)ok;
}

TEST(PrinterPortTest, UnreachablePrintSystemIsAFailure) {
  const std::string sock = vy::test::TempDir() + "/no-cups.sock";
  // A server name starting with a slash is taken by CUPS as a local socket. No such socket exists,
  // so the connection fails without depending on the machine's print system.
  cupsSetServer(sock.c_str());
  std::string port = "stale";
  // Non-fatal checks are used so that the server setting is restored below even if one fails.
  EXPECT_FALSE(GetPrinterPort("any", &port));
  EXPECT_EQ(port, "");
  // Returns CUPS to its default server, since the setting outlives this test.
  cupsSetServer(nullptr);
}

}  // namespace
