// The report formula evaluator: the calculator with formula variables,
// report functions (day, zw, bb, qvt, bsj, rownum, colnum, co, sql, pzt),
// two caches of report sheets, and the application's formula hook for
// every other name (the modules' report-context and business functions).
// Column formulas, report formulas and data relation checks all run here.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Caculate.h"
#include "shell/formulas/BbRefSheet.h"
#include "shell/formulas/VyVarTable.h"

class CVyDatabase;
namespace vy::sql {
class Connection;
}

class CCaculateChild : public CCaculate {
 public:
  static constexpr int kErrRange = -200;         // "报表区域参数出错！"
  static constexpr int kErrNoDefault = -201;     // "未设置默认报表！"
  static constexpr int kErrNoReport = -202;      // "无此报表！"
  static constexpr int kErrTwoFiles = -203;      // "文件名参数不能多于两个文件！"
  static constexpr int kErrDayYear = -204;       // "取月末日函数据的年参数出错！"
  static constexpr int kErrDayMonth = -205;      // "取月末日函数据的月参数出错！"
  static constexpr int kErrOpenDb = -206;        // "打开数据库失败！"
  static constexpr int kErrMonth = -207;         // "月参数出错！"
  static constexpr int kErrBlock = -208;         // "不能使用块参数！"
  static constexpr int kErrParallel = -209;      // "不能使用并列参数！"
  static constexpr int kErrEntry = -210;         // "同类分录出错！"
  static constexpr int kErrDefaultName = -211;   // "默认表名出错！"
  static constexpr int kErrDefaultFile = -212;   // "默认账务文件名出错！"
  // A variable that needs its own value, directly or through others.
  static constexpr int kErrVarCycle = -213;      // "变量的公式中有循环引用！"
  // sql() is given a statement that would change data.
  static constexpr int kErrSqlWrite = -214;      // "取数语句只能是查询语句！"

  // The session's database is taken now and again by Prepare.
  CCaculateChild();
  ~CCaculateChild() override = default;

  bool GetError(int* code, std::string* text, int* position) override;
  bool GetVariable(std::string_view name, std::string* value, int* type) override;
  bool CallFunction(std::string_view name, std::string_view args, std::string* value, int* type) override;
  // Copies the current cell and both caches, and lends the variables: the
  // other (a nested evaluator, gone before this one's evaluation ends)
  // reads this one's table. The other keeps its own database.
  void CopyContextTo(CCaculate* other) override;
  void CopyErrorFrom(CCaculate* other) override { CCaculate::CopyErrorFrom(other); }
  // Sets up the default sheet from "#d" when none is attached.
  bool Prepare() override;
  std::unique_ptr<CCaculate> CreateObject() const override;

  // Makes m_refSheet hold the report called name.
  bool FindRefSheet(const std::string& name);
  // "A1" or "A1:B3" into (column, row) pairs from 0; -200 when refused.
  bool ParseCellRange(std::string_view text, int cellFirst[2], int cellLast[2]);
  bool ParseCellRef(std::string_view text, int cell[2]);
  // A list of codes ("01;02", or a formula giving one) as a condition on
  // the column: "(KNO Like '01%' OR ...)".
  bool BuildCodeCondition(std::string* codes, const std::string& column, const std::string& suffix);

  // The text of one of the evaluator's own codes, else "".
  static const char* ChildCodeText(int code);

  CVyVarTable m_vars;
  // The table formulas read: m_vars, or the lent one of a nested evaluator.
  const CVyVarTable& Vars() const { return m_pVars ? *m_pVars : m_vars; }
  CBbRefSheet m_defSheet;
  CBbRefSheet m_refSheet;
  int m_nCurCol = 0;
  int m_nCurRow = 0;
  // The cell a running sum() or count() is visiting (horz(), vert()).
  int m_nGroupCol = 0;
  int m_nGroupRow = 0;
  CVyDatabase* m_pDB = nullptr;

 private:
  bool SetError(int code) {
    m_nErrorCode = code;
    return false;
  }
  bool CalcDay(std::string_view args, std::string* value, int* type);
  bool CalcSheetFunc(std::string_view name, std::string_view args, std::string* value, int* type);
  bool CalcCo(std::string_view args, std::string* value, int* type);
  bool CalcSql(std::string_view args, std::string* value, int* type);
  bool CalcPzt(std::string_view args, std::string* value, int* type);

  // The variables being evaluated on the way to this evaluator.
  std::vector<std::string> m_varChain;
  const CVyVarTable* m_pVars = nullptr;  // lent by the evaluator this one is nested in
};

// Whether name has the form of a year database: "dld", the four-digit
// account set and the four-digit year (letter case aside).
bool IsYearDatabaseName(std::string_view name);
// Turns a database name into a table prefix ("dld00012005.dbo."); blanks
// around it are removed, and nothing left gives the empty prefix (the
// connection's own database). Only the name of a year database that exists
// on db's server (db: the session's when null) becomes a prefix: any other
// name gives false and an empty text, so it never reaches a statement.
bool MakeDbPrefix(std::string* name, vy::sql::Connection* db = nullptr);
