// Every complete statement the system sends, filled with sample values,
// translates and is valid SQLite syntax.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <regex>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Functions.h"
#include "platform/sqlserver/Translator.h"
#include "platform/text/Gbk.h"

namespace vy::sql::test {
namespace {

// Names resolve without tables: the test is about syntax.
class NoCatalogue : public TranslateContext {
 public:
  Dialect dialect() const override { return Dialect::TSql; }
  bool IsCurrentDatabase(const std::string& db) const override { return db == "x"; }
  std::string AttachSchema(const std::string& db) override { return db; }
  std::string CatalogueView(const std::string& schema, const std::string& view) override { return view + "__" + schema; }
  const TableInfo* Table(const std::string&, const std::string&) override { return nullptr; }
};

// printf placeholders to sample values; the inventory's \t and \\ to characters.
std::string Fill(std::string s) {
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

std::vector<std::string> StatementsOfKindS() {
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
    out.push_back(vy::Utf8ToGbk(s));  // the system's texts are GBK
  }
  return out;
}

TEST(StatementsTest, EveryStatementOfTheSystemTranslates) {
  std::vector<std::string> all = StatementsOfKindS();
  if (all.empty()) GTEST_SKIP() << "no statement inventory at " << VY_SQL_STATEMENTS_FILE;
  EXPECT_GT(all.size(), 600u);
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  RegisterFunctions(db);
  NoCatalogue ctx;
  int failures = 0;
  for (const std::string& raw : all) {
    std::string sql = Fill(raw);
    try {
      std::vector<Token> toks = Tokenize(sql);
      for (StatementRange r : SplitBatch(toks)) {
        Translation tr = Translate(toks, r, ctx);
        for (const std::string& s : tr.sql) {
          sqlite3_stmt* st = nullptr;
          if (sqlite3_prepare_v2(db, s.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::string m = sqlite3_errmsg(db);
            if (m.find("syntax error") != std::string::npos || m.find("no such function") != std::string::npos ||
                m.find("wrong number of arguments") != std::string::npos) {
              ADD_FAILURE() << raw << "\n -> " << s << "\n -> " << m;
              ++failures;
            }
          }
          sqlite3_finalize(st);
        }
      }
    } catch (const SqlError& e) {
      ADD_FAILURE() << raw << "\n -> " << sql << "\n -> " << e.what();
      ++failures;
    }
  }
  sqlite3_close(db);
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace vy::sql::test
