// The engines behind the report window's calculation (F5) and audit (F7):
// they walk the areas of a sheet cell by cell, evaluate each cell's fetch
// or audit formula with the report's variables and keep what the dialogs
// show. The window hands them the cell parts through VybbSheetParts and
// writes their results back as one undo step.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "report/sheet/VybbData.h"
#include "shell/formulas/CaculateChild.h"
#include "shell/formulas/VyVarTable.h"

// What a report-engine dialog needs of the open report.
struct VybbSheetParts {
  std::string reportName;
  int rows = 0;
  int cols = 0;
  std::vector<std::string> formulas;  // part 1 of every cell
  std::vector<std::string> audits;    // part 2
  std::vector<std::string> values;    // part 3, the sub table's values
  std::vector<VyIntPair> numFmt;
  CVyVarTable vars;
  int selMode = 0;
  int curCol = 0;
  int curRow = 0;
  std::vector<VyRect4> selRects;
  VyRect4 sel;
};

// The name under which formulas see the report: the sub path of a report
// file, "database\nNo\subNo" for a report kept in the year database.
std::string VybbReportName(const std::string& subPath, bool fromDb, const std::string& database, int nNo,
                           const std::string& subNo);
// The areas the selection asks for, clipped to the sheet.
std::vector<VyRect4> VybbAreas(const VybbSheetParts& parts);
// "全部：A1 至 C3", "单区域：...", "单元格：B2" or "多区域：共 2 个区域".
std::string VybbAreaText(const std::vector<VyRect4>& areas, int rows, int cols);

// Walks areas cell by cell, row by row and left to right.
class CVybbAreaRun {
 public:
  explicit CVybbAreaRun(VybbSheetParts parts);
  virtual ~CVybbAreaRun() = default;

  bool IsFinished() const { return m_nArea >= static_cast<int>(m_areas.size()); }
  bool AtStart() const;
  // "&B.开始", "&C.继续" or "&S.确认".
  std::string ButtonText() const;
  std::string CellName() const;
  std::string AreaText() const { return VybbAreaText(m_areas, m_parts.rows, m_parts.cols); }
  const std::vector<VyRect4>& Areas() const { return m_areas; }
  int CurCol() const { return m_nCol; }
  int CurRow() const { return m_nRow; }
  // The working cells, with every value computed so far.
  const std::vector<std::string>& Values() const { return m_eval.m_defSheet.Cells(); }
  const VybbSheetParts& Parts() const { return m_parts; }
  void SetPause(bool pause) { m_bPause = pause; }
  bool Pause() const { return m_bPause; }

  // The default button: from the current cell on until the end or, with
  // pause, a failing cell, which stays current.
  void Run();
  // The next cell, evaluated; the one left is not evaluated again.
  void Next();

 protected:
  // Evaluates the current cell; false when its formula failed.
  virtual bool Evaluate() = 0;
  // Moves on; true while a cell is left.
  virtual bool Advance();
  void Load();
  int Index() const { return m_nCol + m_nRow * m_parts.cols; }
  bool StepInArea();
  void StartArea(int area);

  VybbSheetParts m_parts;
  std::vector<VyRect4> m_areas;
  int m_nArea = 0;
  int m_nCol = 0;
  int m_nRow = 0;
  bool m_bPause = false;
  CCaculateChild m_eval;
};

// Fills the cells from their fetch formulas, in passes by case prefix.
class CVybbCalcRun : public CVybbAreaRun {
 public:
  explicit CVybbCalcRun(VybbSheetParts parts);
  // The formula edit's text becomes the current cell's formula.
  void StoreFormula(const std::string& formula);
  // The current cell's formula ("" on a sheet without cells).
  const std::string& Formula() const;
  const std::vector<std::string>& Formulas() const { return m_parts.formulas; }
  const std::string& Result() const { return m_sResult; }
  const std::string& Outcome() const { return m_sOutcome; }
  int PassNo() const { return m_nPass; }

 protected:
  bool Evaluate() override;
  bool Advance() override;

 private:
  void StartPasses();
  int m_nPass = 0;
  int m_nMaxCase = 0;
  int m_nDone = 0;
  std::vector<char> m_counted;  // cells of the area counted in this pass
  std::string m_sResult;
  std::string m_sOutcome;
};

// Checks the cells against their audit formulas; one result row per cell.
class CVybbAuditRun : public CVybbAreaRun {
 public:
  struct Row {
    std::string cell, note, outcome, formula;
  };
  explicit CVybbAuditRun(VybbSheetParts parts);
  const std::vector<Row>& Rows() const { return m_rows; }
  // The row written last, -1 before any.
  int LastRow() const { return m_nLastRow; }

 protected:
  bool Evaluate() override;

 private:
  std::vector<Row> m_rows;
  int m_nLastRow = -1;
};
