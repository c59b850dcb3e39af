// The engine behind the report window's summarising (F8): a small program
// names the source reports by database prefix, account sets, years, report
// and sub-table numbers; their numeric cells are added into a working copy
// of the target, scaled down by a power of ten and rounded.
#pragma once
#include <string>
#include <vector>

#include "report/sheet/VybbData.h"
#include "shell/formulas/BbRefSheet.h"

// The target as the report window hands it over.
struct VybbSumTarget {
  std::string sNa;      // the report's name
  int nNo = 0;
  std::string subNo;
  int rows = 0;
  int cols = 0;
  std::vector<std::string> values;  // part 3 of every cell
  std::vector<VyIntPair> numFmt;
  std::string sFmtText;  // the stored program with its settings
  std::string database;  // the signed-in year file
};

class CVybbSumRun {
 public:
  static constexpr const char* kScaleLabels[7] = {"不缩小", "十  倍", "一百倍", "一千倍", "一万倍", "十万倍", "百万倍"};

  explicit CVybbSumRun(VybbSumTarget target);

  // The program shown when the sheet holds none.
  static std::string DefaultProgram(const std::string& prefix);
  // Appends the source paths of every block of program; false after the
  // first error (shown), the paths found before it kept.
  bool GenerateSources(const std::string& program, std::vector<std::string>* paths);
  // Loads one source and adds it into the working copy; false when the
  // operator chooses to stop.
  bool AddSource(const std::string& path);
  // The source list (one path a line) added into the working copy; false
  // when there is none (shown) or the operator stopped.
  bool Summarise(const std::string& sourceList);
  // Takes the program (when shown) and the settings; true when the sheet's
  // program text changed, the new text in NewFmtText().
  bool SaveProgram(bool ask);

  std::string m_sProgram;
  std::string m_sStored;
  std::string m_sSources;
  int m_nScale = 0;
  int m_nDecimals = 2;
  bool m_bClear = true;
  std::string TargetName() const { return m_target.sNa + "\\" + m_target.subNo; }
  const CBbRefSheet& Work() const { return m_work; }
  const std::string& NewFmtText() const { return m_sNewFmtText; }

 private:
  bool ProcessBlock(const std::string values[5], const int lines[5], std::vector<std::string>* paths);
  std::string Prefix() const;

  VybbSumTarget m_target;
  CBbRefSheet m_work;
  std::string m_sNewFmtText;
};
