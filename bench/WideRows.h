// The wide table of the record-set row benchmarks, the same on both
// engines: 20 columns (integers, numbers of two decimals with every tenth
// row's last one NULL, texts of CHAR(n)) and 1,000 rows, written through
// the layer.
#pragma once
#include <string>

#include "platform/sqlserver/Connection.h"
#include "platform/text/Gbk.h"

namespace vybench {

constexpr int kWideRows = 1000;
constexpr int kWideInts = 4, kWideNums = 8, kWideTexts = 8;

inline int WideTextWidth(int c) { return 12 + 4 * c; }

inline std::string WideText(int i, int c) {
  static const char* names[] = {"张三", "李四", "王五", "赵六", "孙七"};
  if (c == 0) return vy::Format("%08d", i);
  if (c == 1) return vy::Format("%s%d", names[i % 5], i % 97);
  if (c == 2) return vy::Format("城关镇%d村%d组", i % 30, i % 12);
  return vy::Format("%0*d", 2 + c, i * (c + 1) % 100000);
}

// Row i's number column c; false for the NULLs.
inline bool WideNumber(int i, int c, int* whole, int* cents) {
  if (c == 7 && i % 10 == 0) return false;
  *whole = i * (c + 1) % 10000, *cents = (i + c) % 100;
  return true;
}

// "I0,…,N0,…,S0,…"
inline std::string WideColumns() {
  std::string s;
  for (int c = 0; c < kWideInts; ++c) s += vy::Format("%sI%d", c ? "," : "", c);
  for (int c = 0; c < kWideNums; ++c) s += vy::Format(",N%d", c);
  for (int c = 0; c < kWideTexts; ++c) s += vy::Format(",S%d", c);
  return s;
}

// The table and its rows through the layer.
inline void CreateWideThroughLayer(vy::sql::Connection& db) {
  std::string cols;
  for (int c = 0; c < kWideInts; ++c) cols += vy::Format("%sI%d Int", c ? "," : "", c);
  for (int c = 0; c < kWideNums; ++c) cols += vy::Format(",N%d Numeric(14,2)", c);
  for (int c = 0; c < kWideTexts; ++c) cols += vy::Format(",S%d Char(%d)", c, WideTextWidth(c));
  db.ExecuteSQL("CREATE TABLE WIDE(" + cols + ")");
  db.BeginTrans();
  for (int i = 0; i < kWideRows; ++i) {
    std::string values;
    for (int c = 0; c < kWideInts; ++c) values += vy::Format("%s%d", c ? "," : "", i * (c + 1));
    for (int c = 0; c < kWideNums; ++c) {
      int whole, cents;
      values += WideNumber(i, c, &whole, &cents) ? vy::Format(",%d.%02d", whole, cents) : std::string(",NULL");
    }
    for (int c = 0; c < kWideTexts; ++c) values += ",'" + WideText(i, c) + "'";
    db.ExecuteSQL("Insert Into WIDE(" + WideColumns() + ") Values(" + values + ")");
  }
  db.CommitTrans();
}

}  // namespace vybench
