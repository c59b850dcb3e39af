// The inventory of the system's statements (shared/sql-statements.txt):
// the statements of kind S, filled with sample values, and the year file's
// tables and indexes.
#pragma once
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/sqlserver/Tokenizer.h"
#include "platform/text/Gbk.h"

namespace vy::test {

// printf placeholders to sample values; the inventory's \t and \\ to characters.
inline std::string FillSample(std::string s) {
  s = std::regex_replace(s, std::regex(R"(\\t)"), "\t");
  s = std::regex_replace(s, std::regex(R"(\\\\)"), "\\");
  s = std::regex_replace(s, std::regex("%s\\.%s\\.%s"), "x.dbo.x");
  // optional tails ("%s" after a literal or at the end: a clause or nothing)
  s = std::regex_replace(s, std::regex("%%'%s"), "%%'");
  s = std::regex_replace(s, std::regex("(Order By \\w+) %s$"), "$1");
  s = std::regex_replace(s, std::regex("%[-0-9]*s"), "x");
  s = std::regex_replace(s, std::regex("%[-0-9]*d"), "1");
  s = std::regex_replace(s, std::regex("%[0-9]*\\.?[0-9]*l?f"), "1.5");
  s = std::regex_replace(s, std::regex("%%"), "%");
  return s;
}

// The statements of kind S ("  S  " lines of section A), as the system
// holds them (GBK), unfilled.
inline std::vector<std::string> SystemStatements() {
  std::vector<std::string> out;
  std::ifstream in(VY_SQL_STATEMENTS_FILE);
  std::string line;
  bool inA = false;
  while (std::getline(in, line)) {
    if (line.rfind("A. ", 0) == 0) inA = true;
    if (line.rfind("B. ", 0) == 0) break;
    if (!inA || line.rfind("  S  ", 0) != 0) continue;
    std::string s = line.substr(5);
    size_t also = s.find("    [also:");
    if (also != std::string::npos) s.resize(also);
    out.push_back(vy::Utf8ToGbk(s));
  }
  return out;
}

// The year file's tables and indexes ("[Part] CREATE ..." lines of
// section B).
inline std::vector<std::string> YearFileSchema() {
  std::vector<std::string> out;
  std::ifstream in(VY_SQL_STATEMENTS_FILE);
  std::string line;
  bool inB = false;
  while (std::getline(in, line)) {
    if (line.rfind("B. ", 0) == 0) inB = true;
    if (line.rfind("C. ", 0) == 0) break;
    if (!inB || line.empty() || line[0] != '[') continue;
    size_t at = line.find("] ");
    if (at == std::string::npos) continue;
    std::string s = vy::Trim(line.substr(at + 2));
    if (!vy::sql::EqualsNoCase(s.substr(0, 7), "CREATE ")) continue;
    size_t note = s.find("  (");
    if (note != std::string::npos) s.resize(note);
    out.push_back(vy::Utf8ToGbk(s));
  }
  return out;
}

}  // namespace vy::test
