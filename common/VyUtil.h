// Report and sub-table path rules, file-name parts and cell texts of report
// sheets. A report file has the extension ".QVT"; its sub-tables live in a
// folder named like the report file without its extension, as numbered
// ".BSJ" files and numbered subfolders for nested sub-tables (R1/3/7 is
// sub-table 7 of sub-table 3 of report R1).
//
// Paths are GBK texts. "/" is the separator of this system and "\" (written
// in paths of older report files and formulas) is read as one too; results
// use "/". Extensions and file names compare without regard to letter case,
// as the report files were written by a system whose file names were so;
// the letter case of the paths themselves is kept, since the file system
// here is case sensitive.
#pragma once
#include <string>
#include <string_view>

// The font of report cells and lists by default.
struct VyLogFont {
  int height = 16;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charSet = 134;  // GB2312
  int outPrecision = 0;
  int clipPrecision = 0;
  int quality = 0;
  int pitchAndFamily = 32;
  std::string faceName = "宋体";
};

class CVyUtil {
 public:
  // ParseReportPath results.
  static constexpr int kSubTableFolder = 1;
  static constexpr int kReportFile = 2;
  static constexpr int kSubTableFile = 3;
  static constexpr int kOtherFile = -2;

  CVyUtil() = default;
  virtual ~CVyUtil() = default;

  // The text after the last "." of the last component, upper case; empty
  // when there is none.
  std::string GetFileExt(std::string_view path) const;
  // The last component without its extension.
  std::string GetFileTitle(std::string_view path) const;
  // The path without its last component and trailing separator (a trailing
  // separator of the path is dropped first); empty when nothing is left.
  std::string GetFileDir(std::string_view path) const;

  // The report file a sub-table path belongs to: tries R1/3/7.QVT, R1/3.QVT,
  // R1.QVT ... up to the root; empty when none exists.
  std::string FindTemplateFile(std::string_view path) const;
  // Whether folder/title.BSJ exists or a *.BSJ file lies anywhere below
  // folder/title.
  bool FindDataFile(std::string_view path) const;
  // The first file matching pattern (wildcards * and ?) in folder or, depth
  // first, below it; *folder becomes its path.
  bool SearchFile(std::string_view pattern, std::string* folder) const;
  // 2 report file, 3 sub-table file, -2 other file (outputs untouched), 1 a
  // sub-table folder: *folder the report's folder, *number the sub-table and
  // *chain the nested numbers below it ("7/9").
  int ParseReportPath(std::string_view path, std::string* folder, int* number,
                      std::string* chain) const;
  // Resolves the sub-table reference *path made from the sub-table path base.
  void MakeSubTablePath(std::string* path, std::string_view base) const;

  // The visible text of a cell text with escape-led format codes: at most
  // *maxLen bytes, *maxLen set to the bytes taken; returns the bytes of text
  // consumed, codes included.
  int StripFormatCodes(std::string* text, int* maxLen) const;
  // The cell at line (by line feeds) and column (by tabs), from 0.
  std::string GetTabbedCell(std::string_view text, int line, int column) const;
  // See GetPrinterPort (PrinterPort.h).
  bool GetPrinterPort(const char* printerName, std::string* port) const;
  VyLogFont GetDefaultFont() const { return VyLogFont{}; }
};
