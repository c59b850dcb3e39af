// Every complete statement the system sends, filled with sample values,
// translates and is valid SQLite syntax.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Functions.h"
#include "platform/sqlserver/Translator.h"
#include "platform/text/Gbk.h"
#include "tests/support/SqlInventory.h"

namespace vy::sql::test {
namespace {

// Names resolve without tables: the test is about syntax.
class NoCatalogue : public TranslateContext {
 public:
  // The statements are written in Transact-SQL, so they are read by that dialect's rules.
  Dialect dialect() const override { return Dialect::TSql; }
  bool IsCurrentDatabase(const std::string& db) const override { return db == "x"; }
  std::string AttachSchema(const std::string& db) override { return db; }
  std::string CatalogueView(const std::string& schema, const std::string& view) override { return view + "__" + schema; }
  // No table is known, so the translator gets no column types here and must still produce a
  // statement.
  const TableInfo* Table(const std::string&, const std::string&) override { return nullptr; }
};

TEST(StatementsTest, EveryStatementOfTheSystemTranslates) {
  std::vector<std::string> all = vy::test::SystemStatements();
  // Without the inventory there is nothing to check, so the test is skipped, not passed.
  if (all.empty()) GTEST_SKIP() << "no statement inventory at " << VY_SQL_STATEMENTS_FILE;
  EXPECT_GT(all.size(), 600u);
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  // Registered before anything is prepared, so that "no such function" below means a function the
  // translation calls and the project does not supply.
  RegisterFunctions(db);
  NoCatalogue ctx;
  int failures = 0;
  for (const std::string& raw : all) {
    std::string sql = vy::test::FillSample(raw);
    try {
      std::vector<Token> toks = Tokenize(sql);
      for (StatementRange r : SplitBatch(toks)) {
        Translation tr = Translate(toks, r, ctx);
        for (const std::string& s : tr.sql) {
          sqlite3_stmt* st = nullptr;
          if (sqlite3_prepare_v2(db, s.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            std::string m = sqlite3_errmsg(db);
            // The database has no tables, so errors such as a missing table are expected and
            // ignored. These three messages depend on the statement's text and the registered
            // functions alone.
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
      // A text that cannot be tokenized or translated is counted and the loop goes on, so one run
      // reports every failing statement.
      ADD_FAILURE() << raw << "\n -> " << sql << "\n -> " << e.what();
      ++failures;
    }
  }
  sqlite3_close(db);
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace vy::sql::test
