// Writes parsed statements as SQLite SQL with SQL Server's meaning: names
// resolved (own database = main, others attached), functions mapped to ss_*,
// '+' decided at run time, literals bound as parameters, write coercion,
// decimal comparisons rounded, constant-prefix LIKE as an index range.
#pragma once
#include <string>
#include <vector>

#include "platform/sqlserver/Ast.h"
#include "platform/sqlserver/Translator.h"

namespace vy::sql {

// What the rewriter knows of an expression's SQL Server type.
struct Inferred {
  enum Kind { Unknown, Text, Int, Numeric, Float } k = Unknown;
  int scale = -1;
};

struct ScopeTable {
  std::string corr;    // the name columns qualify it by
  std::string table;   // its own name
  const TableInfo* info = nullptr;
};

struct Scope {
  std::vector<ScopeTable> tables;
  const Scope* parent = nullptr;
};

class Rewriter {
 public:
  Rewriter(TranslateContext& ctx, Translation& tr) : ctx_(ctx), tr_(tr) {}

  // Literals go into the SQL text instead of parameters (DDL, several
  // statements in one translation).
  bool inlineLiterals = false;

  std::string Expr(const vy::sql::Expr& e, const Scope& s);
  std::string Select(const vy::sql::Select& s, const Scope* parent, std::vector<std::string>* names = nullptr,
                     const std::vector<const ColumnInfo*>* coerce = nullptr, std::vector<int>* scales = nullptr);
  // A table as SQLite names it ("main"."t", "x"."t", temp."#t").
  std::string Table(const TableName& n, std::string* schema = nullptr);
  const TableInfo* Info(const TableName& n);
  Inferred Infer(const vy::sql::Expr& e, const Scope& s);
  bool StoredText(const vy::sql::Expr& e, const Scope& s);
  // Wraps value SQL for a write into column c.
  std::string Coerce(const std::string& value, const vy::sql::Expr* e, const ColumnInfo* c, const Scope& s);
  std::string Literal(const vy::sql::Expr& e);
  std::string Param(Bind::Kind k, int lit, bool peek = false);
  void GuardLiteral(int lit, const std::string& value, int mode = 0);
  // The decimal literals of e keep their number of decimals in a reuse.
  void GuardScales(const vy::sql::Expr& e);
  static std::string Quote(const std::string& name);
  static std::string QuoteText(const std::string& text);
  std::string Type(const TypeSpec& t, bool forCast);

 private:
  std::string Func(const vy::sql::Expr& e, const Scope& s);
  std::string Compare(const vy::sql::Expr& e, const Scope& s);
  // One side of a range on a text column: x >= text (x > text when strict)
  // below, x < text (x <= text when not strict) above.
  struct TextBound {
    bool set = false;
    std::string text;
    bool strict = false;
    std::string sql;                          // the term, or
    const vy::sql::Expr* plain = nullptr;     // the comparison that writes it
  };
  struct TextRange {
    const ColumnInfo* info = nullptr;
    std::string col;  // as written in the translation
    TextBound lo, hi;
    bool cut = false;  // outside the range (<>): either side, not both
    std::vector<int> lits;
  };
  bool LeftBounds(const vy::sql::Expr& e, const Scope& s, TextRange* r);
  bool LeftRange(const vy::sql::Expr& e, const Scope& s, std::string* out);
  bool PlainBound(const vy::sql::Expr& e, const Scope& s, TextRange* r);
  std::string And(const vy::sql::Expr& e, const Scope& s);
  std::string Like(const vy::sql::Expr& e, const Scope& s);
  // scale: the decimals of a numeric x, which its text keeps; -1 otherwise.
  std::string CastTo(const std::string& x, const TypeSpec& t, int scale = -1);
  std::string ColumnRef(const vy::sql::Expr& e, const Scope& s);
  const ColumnInfo* FindColumn(const vy::sql::Expr& e, const Scope& s);
  std::string From(const vy::sql::Select& s, Scope* scope);

  TranslateContext& ctx_;
  Translation& tr_;
};

}  // namespace vy::sql
