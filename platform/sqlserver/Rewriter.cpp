/*
 * Writes parsed T-SQL as SQLite text. Select drives the work: for each branch of a UNION it has
 * From fill a Scope with the tables, then passes the select list and the clauses to Expr, which
 * hands operators, functions and patterns to Compare, And, Like and Func. Infer works out the type
 * SQL Server would give an expression, which decides the conversion calls that Compare, Expr and
 * Coerce write. Literals mostly become numbered parameters in tr_.binds, and where the text
 * depends on a literal's value, tr_.guards records that, so that a kept translation is reused only
 * for values it suits.
 */
#include "platform/sqlserver/Rewriter.h"

#include <algorithm>
#include <functional>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Functions.h"
#include "platform/sqlserver/Server.h"
#include "platform/text/Gbk.h"

namespace vy::sql {
namespace {

// These type-name tests compare exactly, so they rely on names that are already in lower case. A
// name that none of them accepts is left to the single comparisons in Type and CastTo, and is
// refused there if those do not know it either.
bool IsInt(const std::string& t) {
  return t == "int" || t == "integer" || t == "long" || t == "smallint" || t == "tinyint" || t == "bit" ||
         t == "bigint";
}
bool IsChar(const std::string& t) { return t == "char" || t == "nchar" || t == "character"; }
bool IsVarchar(const std::string& t) { return t == "varchar" || t == "nvarchar"; }
bool IsNumericType(const std::string& t) { return t == "numeric" || t == "decimal" || t == "dec"; }
bool IsFloat(const std::string& t) { return t == "float" || t == "real" || t == "double"; }
bool IsDate(const std::string& t) { return t == "datetime" || t == "smalldatetime" || t == "date"; }

// Only a Numeric column carries a scale over: a NUMERIC(14,2) column gives Numeric with scale 2.
// Kinds not listed keep the default Inferred, so no conversion is chosen on their account.
Inferred FromColumn(const ColumnType& t) {
  Inferred r;
  switch (t.kind) {
    case ColumnType::Char:
    case ColumnType::VarChar:
    case ColumnType::Text: r.k = Inferred::Text; break;
    case ColumnType::Int: r.k = Inferred::Int; break;
    case ColumnType::Numeric:
      r.k = Inferred::Numeric;
      r.scale = t.s;
      break;
    case ColumnType::Float: r.k = Inferred::Float; break;
    default: break;
  }
  return r;
}

// Tells Compare whether a side is the result of arithmetic or of a call, and so may carry binary
// rounding noise. Plain columns, literals and casts do not count, and parentheses are looked
// through.
bool IsComputed(const Expr& e) {
  switch (e.k) {
    case EK::Binary:
    case EK::Func:
    case EK::Case:
    case EK::Subquery:
    case EK::Unary: return true;
    case EK::Paren: return IsComputed(*e.args[0]);
    default: return false;
  }
}

bool IsComparison(const std::string& op) {
  return op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

// Callers pass the lowest accepted count, so a function taking two or three arguments reports 2.
// It does not return, so nothing after a call to it runs.
[[noreturn]] void ArgCount(const std::string& f, int n) {
  throw SqlError("The " + f + " function requires " + std::to_string(n) + " argument(s).", 174);
}

}  // namespace

// An embedded double quote is doubled, so a"b becomes "a""b" and stays one identifier.
std::string Rewriter::Quote(const std::string& n) {
  std::string r = "\"";
  for (char c : n) {
    r += c;
    if (c == '"') r += '"';
  }
  return r + "\"";
}

// A quote inside the text is doubled: it's becomes 'it''s'.
std::string Rewriter::QuoteText(const std::string& t) {
  std::string r = "'";
  for (char c : t) {
    r += c;
    if (c == '\'') r += '\'';
  }
  return r + "'";
}

// A parameter's number is its position in tr_.binds, counted from 1, and it is written into the
// text, so the parts of a statement may be built in an order other than the one they are read in.
// With peek nothing is added: the answer is the text the last parameter was given, including the
// collation that Literal appends to a text, so that Coerce can recognise it.
std::string Rewriter::Param(Bind::Kind k, int lit, bool peek) {
  if (peek) {  // the text the last parameter was written as
    std::string r = "?" + std::to_string(tr_.binds.size());
    return k == Bind::Text ? r + " COLLATE SSCI" : r;
  }
  tr_.binds.push_back(Bind{k, lit});
  return "?" + std::to_string(tr_.binds.size());
}

// A negative index means the value is no literal of the statement, so there is nothing to guard.
// Calls without a mode pass the value the text was built from; 1 and 2 go with LIKE patterns, 3
// with a count of decimals, 4 and 5 with a negated number that does or does not fit its column.
void Rewriter::GuardLiteral(int lit, const std::string& value, int mode) {
  if (lit >= 0) tr_.guards.push_back(Guard{lit, value, mode});
}

// Ties the translation to the number of decimals of each decimal literal under the expression, not
// to its value: 12.50 records 2, so 99.75 may reuse the text and 99.7 may not. For a subquery only
// the first select item is followed, since that is the one Infer takes the type from.
void Rewriter::GuardScales(const vy::sql::Expr& e) {
  if (e.k == EK::Literal && e.litKind == Tok::Decimal) {
    size_t dot = e.text.find('.');
    GuardLiteral(e.lit, std::to_string(dot == std::string::npos ? 0 : e.text.size() - dot - 1), 3);
  }
  for (auto& a : e.args) GuardScales(*a);
  if (e.sub && !e.sub->items.empty() && e.sub->items[0].e) GuardScales(*e.sub->items[0].e);
}

// Inlined literals are part of the text itself and so are guarded by value, while parameters need
// no guard here. A text carries its collation in both forms, because a bare SQLite parameter has
// none.
std::string Rewriter::Literal(const vy::sql::Expr& e) {
  if (inlineLiterals) {
    GuardLiteral(e.lit, e.text);
    if (e.litKind == Tok::String) return QuoteText(e.text) + " COLLATE SSCI";
    return e.text;
  }
  if (e.litKind == Tok::String) return Param(Bind::Text, e.lit) + " COLLATE SSCI";
  return Param(Bind::Number, e.lit);
}

// Returns the quoted name as SQLite shall see it, and through schemaOut the bare schema for a
// later ctx_.Table lookup. An empty schema stands for the current database and is left out of the
// name. Naming another database has side effects: it is attached and noted in tr_.databases.
std::string Rewriter::Table(const TableName& n, std::string* schemaOut) {
  std::string schema;
  std::string t = n.table();
  if (n.temp) {
    schema = "temp";
  } else {
    if (n.parts.size() >= 2) {
      // The owner is the part just before the table. It may be left empty, as in db..t, or be dbo
      // in any case; another owner is answered as an unknown object.
      const std::string& owner = n.parts[n.parts.size() - 2];
      if (!owner.empty() && !EqualsNoCase(owner, "dbo"))
        throw SqlError("Invalid object name '" + GbkLeft(owner + "." + t, 80) + "'.", 208);
    }
    std::string db = n.parts.size() == 3 ? n.parts[0] : std::string();
    bool catalogue = EqualsNoCase(t, "sysdatabases") || EqualsNoCase(t, "sysobjects") || EqualsNoCase(t, "syscolumns");
    if (!db.empty() && !ctx_.IsCurrentDatabase(db)) {
      if (EqualsNoCase(db, "master")) {
        // Of master only sysdatabases can be read. That one name falls through to the code below,
        // which serves it from the temp schema.
        if (!EqualsNoCase(t, "sysdatabases")) throw SqlError("Invalid object name 'master.dbo." + GbkLeft(t, 80) + "'.", 208);
      } else if (catalogue) {
        // The catalogue of another database is read through a view in the temp schema. Returning
        // here keeps the name away from the tests below, which would point it at the current
        // connection's own catalogue.
        std::string view = ctx_.CatalogueView(ctx_.AttachSchema(db), LowerAscii(t));
        bool known = false;
        // Each database is listed once, whatever the case it is written in, even when several
        // tables of the statement come from it.
        for (auto& d : tr_.databases) known = known || EqualsNoCase(d, db);
        if (!known) tr_.databases.push_back(db);
        if (schemaOut) *schemaOut = "temp";
        return "temp." + Quote(view);
      } else {
        schema = ctx_.AttachSchema(db);
        bool known = false;
        for (auto& d : tr_.databases) known = known || EqualsNoCase(d, db);
        if (!known) tr_.databases.push_back(db);
      }
    }
    if (EqualsNoCase(t, "sysdatabases")) {
      tr_.usesSysdatabases = true;
      schema = "temp";
    } else if (catalogue) {
      schema = "temp";
    }
  }
  if (schemaOut) *schemaOut = schema;
  return schema.empty() ? Quote(t) : Quote(schema) + "." + Quote(t);
}

// Goes through Table for the schema, so it shares that method's errors and side effects: asking
// for the columns of a table in another database attaches that database too.
const TableInfo* Rewriter::Info(const TableName& n) {
  std::string schema;
  Table(n, &schema);
  return ctx_.Table(schema, n.table());
}

// Gives the type as a column declares it. The defaults differ from those of CastTo: CHAR without a
// length is CHAR(1) here and 30 in a cast, and VARCHAR without one is 8000.
std::string Rewriter::Type(const TypeSpec& t, bool) {
  const std::string& n = t.name;
  if (IsInt(n)) return "INT";
  if (IsChar(n)) return "CHAR(" + std::to_string(t.a < 1 ? 1 : t.a) + ") COLLATE SSCI";
  if (IsVarchar(n)) return "VARCHAR(" + std::to_string(t.max || t.a < 1 ? 8000 : t.a) + ") COLLATE SSCI";
  if (IsNumericType(n)) {
    // A missing precision is 18 and a missing scale 0, so NUMERIC(10) becomes (10,0) and a bare
    // NUMERIC (18,0).
    int p = t.a < 1 ? 18 : t.a, s = t.b < 0 ? 0 : t.b;
    if (p > 38 || s > p) throw SqlError("Column or parameter #1: Specified column precision " + std::to_string(p) + " is greater than the maximum precision of 38.", 2750);
    // SQLite takes a column's affinity from words inside the type name, and REAL in this one gives
    // real affinity. Under a plain NUMERIC name a value such as 12.0 would be stored as the
    // integer 12.
    return "REAL_NUMERIC(" + std::to_string(p) + "," + std::to_string(s) + ")";
  }
  if (n == "money") return "REAL_NUMERIC(19,4)";
  if (n == "smallmoney") return "REAL_NUMERIC(10,4)";
  if (IsFloat(n)) return "FLOAT";
  if (n == "text" || n == "ntext") return "TEXT COLLATE SSCI";
  if (n == "image" || n == "binary" || n == "varbinary") return "BLOB";
  if (IsDate(n)) return "DATETIME COLLATE SSCI";
  throw SqlError("Column, parameter, or variable #1: Cannot find data type " + GbkLeft(n, 60) + ".", 2715);
}

// Wraps an SQL text in the conversion that a CAST calls for. A scale of 0 or more is passed on to
// the character conversions as a last argument, so that a numeric is written with its type's
// decimals; -1 leaves the argument out. The other types ignore it.
std::string Rewriter::CastTo(const std::string& x, const TypeSpec& t, int scale) {
  const std::string& n = t.name;
  std::string dec = scale >= 0 ? "," + std::to_string(scale) : std::string();
  if (IsInt(n)) return "ss_int(" + x + ")";
  if (IsChar(n)) return "ss_char(" + x + "," + std::to_string(t.a < 1 ? 30 : t.a) + ",0" + dec + ")";
  if (IsVarchar(n) || n == "text" || n == "ntext")
    return "ss_varchar(" + x + "," + std::to_string(t.max || t.a < 1 ? (t.a < 0 && !t.max ? 30 : 8000) : t.a) + ",0" +
           dec + ")";
  if (IsNumericType(n)) return "ss_num(" + x + "," + std::to_string(t.a < 1 ? 18 : t.a) + "," + std::to_string(t.b < 0 ? 0 : t.b) + ")";
  if (n == "money") return "ss_num(" + x + ",19,4)";
  if (IsFloat(n)) return "ss_float(" + x + ")";
  // A date is passed through without a conversion call, so the value keeps the form the expression
  // gave it.
  if (IsDate(n)) return x;
  throw SqlError("Type " + GbkLeft(n, 60) + " is not a defined system type.", 243);
}

namespace {
// Types whose write coercion leaves a value of the same type as it is.
bool SameWriteType(const ColumnType& a, const ColumnType& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case ColumnType::Char:
    // Lengths must be equal, not merely fit: a CHAR(10) value copied into a CHAR(12) column still
    // lacks two blanks of padding, so it has to go through Coerce.
    case ColumnType::VarChar: return a.n == b.n;
    case ColumnType::Numeric: return a.p == b.p && a.s == b.s;
    case ColumnType::Int:
    case ColumnType::Float: return true;
    default: return false;
  }
}
}  // namespace

// Finds the declaration behind a column reference, searching the innermost scope first and then
// outwards. The qualifier may be the alias or the table's name. A null result means that the type
// is not known here, not that the column is wrong: callers then write the expression without
// relying on a type.
const ColumnInfo* Rewriter::FindColumn(const vy::sql::Expr& e, const Scope& s) {
  if (e.k != EK::Column) return nullptr;
  const std::string& col = e.names.back();
  std::string q = e.names.size() >= 2 ? e.names[e.names.size() - 2] : std::string();
  for (const Scope* sc = &s; sc; sc = sc->parent) {
    for (auto& t : sc->tables) {
      if (!q.empty() && !EqualsNoCase(q, t.corr) && !EqualsNoCase(q, t.table)) continue;
      if (!t.info) {
        // A qualifier that matched settles which table is meant, so the search ends even when that
        // table's columns are unknown. Without a qualifier the table is passed over and a later
        // one may still supply the column.
        if (!q.empty()) return nullptr;
        continue;
      }
      if (const ColumnInfo* c = t.info->Find(col)) return c;
      if (!q.empty()) return nullptr;
    }
  }
  return nullptr;
}

// An operand whose value is a text whatever the row (or NULL): a text
// literal, a column of a text type (stored with text affinity), or two of
// them joined. Inferred types of other expressions say what SQL Server
// would make of them, not what SQLite holds.
bool Rewriter::StoredText(const vy::sql::Expr& e, const Scope& s) {
  switch (e.k) {
    case EK::Literal: return e.litKind == Tok::String;
    case EK::Column: {
      const ColumnInfo* c = FindColumn(e, s);
      return c && FromColumn(c->type).k == Inferred::Text;
    }
    case EK::Paren: return StoredText(*e.args[0], s);
    case EK::Binary: return e.op == "+" && StoredText(*e.args[0], s) && StoredText(*e.args[1], s);
    default: return false;
  }
}

// Gives the type and scale SQL Server would assign, without writing any SQL. Unknown makes callers
// fall back on the plain or the general form. A scale of -1 means the number of decimals is not
// known, or does not apply, as for Int and Float.
Inferred Rewriter::Infer(const vy::sql::Expr& e, const Scope& s) {
  Inferred r;
  switch (e.k) {
    case EK::Literal:
      if (e.litKind == Tok::String) r.k = Inferred::Text;
      if (e.litKind == Tok::Integer) r.k = Inferred::Int;
      if (e.litKind == Tok::Float) r.k = Inferred::Float;
      if (e.litKind == Tok::Decimal) {
        r.k = Inferred::Numeric;
        size_t dot = e.text.find('.');
        r.scale = dot == std::string::npos ? 0 : static_cast<int>(e.text.size() - dot - 1);
      }
      return r;
    case EK::Column:
      if (const ColumnInfo* c = FindColumn(e, s)) return FromColumn(c->type);
      return r;
    case EK::Paren: return Infer(*e.args[0], s);
    case EK::Unary:
      if (e.op == "not") return Inferred{Inferred::Int, -1};
      return Infer(*e.args[0], s);
    case EK::Variable: return Inferred{Inferred::Int, -1};
    case EK::Binary: {
      if (e.op == "and" || e.op == "or" || IsComparison(e.op)) return Inferred{Inferred::Int, -1};
      Inferred a = Infer(*e.args[0], s), b = Infer(*e.args[1], s);
      if (e.op == "+" && a.k == Inferred::Text && b.k == Inferred::Text) return a;
      if (a.k == Inferred::Unknown || b.k == Inferred::Unknown) return r;
      // A text that meets a number takes the number's side: Int beside an Int, otherwise Numeric
      // with scale 0. So '3' + 1 is an Int, and '3' * 12.50 goes on as a Numeric with scales 0 and
      // 2.
      if (a.k == Inferred::Text) a = Inferred{b.k == Inferred::Int ? Inferred::Int : Inferred::Numeric, 0};
      if (b.k == Inferred::Text) b = Inferred{a.k == Inferred::Int ? Inferred::Int : Inferred::Numeric, 0};
      if (a.k == Inferred::Float || b.k == Inferred::Float) return Inferred{Inferred::Float, -1};
      if (a.k == Inferred::Int && b.k == Inferred::Int) return a;
      // An Int counts as scale 0, and an unknown scale on either side makes the result's scale
      // unknown. With scales 2 and 1, a product has 3 decimals, a quotient 6 (the larger of 6 and
      // both scales), and a sum or difference 2.
      int sa = a.k == Inferred::Int ? 0 : a.scale, sb = b.k == Inferred::Int ? 0 : b.scale;
      if (sa < 0 || sb < 0) return Inferred{Inferred::Numeric, -1};
      if (e.op == "*") return Inferred{Inferred::Numeric, sa + sb};
      if (e.op == "/") return Inferred{Inferred::Numeric, std::max(6, std::max(sa, sb))};
      return Inferred{Inferred::Numeric, std::max(sa, sb)};
    }
    case EK::Func: {
      const std::string& f = e.op;
      if (f == "count" || f == "len" || f == "charindex" || f == "datalength" || f == "ascii" || f == "year" ||
          f == "month" || f == "day")
        return Inferred{Inferred::Int, -1};
      if (f == "isnull" || f == "coalesce") {
        // The first argument whose type is known decides. A NULL literal has none, so
        // COALESCE(NULL, 5) is an Int.
        for (auto& a : e.args) {
          Inferred t = Infer(*a, s);
          if (t.k != Inferred::Unknown) return t;
        }
        return r;
      }
      if (f == "sum" || f == "max" || f == "min" || f == "abs" || f == "round" || f == "sign" || f == "avg") {
        if (e.args.empty() || e.args[0]->k == EK::Star) return r;
        return Infer(*e.args[0], s);
      }
      if (f == "val") return Inferred{Inferred::Float, -1};
      if (f == "floor" || f == "ceiling" || f == "power" || f == "sqrt" || f == "exp" || f == "log" || f == "log10")
        return Inferred{Inferred::Float, -1};
      // A function not named above counts as text, and Compare converts it when it meets a number:
      // LEFT(code, 4) = 2024 is written with ss_int around ss_left. A function added with a
      // numeric result needs its own case above.
      return Inferred{Inferred::Text, -1};
    }
    case EK::Case: {
      // The arguments lie in the order operand (if there is one), WHEN, THEN, WHEN, THEN and so
      // on, so the first THEN is at 2 or at 1. Its type stands for the whole CASE.
      size_t i = e.caseOperand ? 2 : 1;
      if (i < e.args.size()) return Infer(*e.args[i], s);
      return r;
    }
    case EK::Cast:
    case EK::Convert: {
      const std::string& n = e.type.name;
      if (IsInt(n)) return Inferred{Inferred::Int, -1};
      if (IsNumericType(n) || n == "money") return Inferred{Inferred::Numeric, n == "money" ? 4 : std::max(0, e.type.b)};
      if (IsFloat(n)) return Inferred{Inferred::Float, -1};
      return Inferred{Inferred::Text, -1};
    }
    case EK::Subquery: {
      const vy::sql::Select& q = *e.sub;
      if (q.items.empty() || q.items[0].e->k == EK::Star) return r;
      // The scope that From fills while writing a subquery is not at hand here, so one is rebuilt
      // from the table names, just to find the first item's type. Derived tables are left out of
      // it. The outer scope is its parent, so correlated columns resolve too.
      Scope inner;
      inner.parent = &s;
      for (auto& t : q.from) {
        if (t.sub) continue;
        inner.tables.push_back(ScopeTable{t.alias.empty() ? t.name.table() : t.alias, t.name.table(), Info(t.name)});
      }
      return Infer(*q.items[0].e, inner);
    }
    default: return r;
  }
}

// Fits a value to the column it is written to. v is the SQL already written for e; without a
// target column it is returned as it is. A literal, or a negated number that fits, is swapped for
// a parameter converted on binding; the rest is wrapped in the call for the column's type.
std::string Rewriter::Coerce(const std::string& v, const vy::sql::Expr* e, const ColumnInfo* c, const Scope& s) {
  if (!c) return v;
  if (e && e->k == EK::Null) return "NULL";
  const ColumnType& t = c->type;
  // A literal is converted once, when it is bound, instead of by a function
  // call inside the statement; the result and the errors are the same.
  if (e && e->k == EK::Literal && !inlineLiterals) {
    Bind b{Bind::CharValue, e->lit};
    b.text = e->litKind == Tok::String;
    bool done = true;
    if ((t.kind == ColumnType::Char || t.kind == ColumnType::VarChar) && b.text) {
      b.n = t.n;
      b.pad = t.kind == ColumnType::Char;
    } else if (t.kind == ColumnType::Int) {
      b.kind = Bind::IntValue;
    } else if (t.kind == ColumnType::Numeric) {
      b.kind = Bind::NumValue;
      b.p = t.p;
      b.s = t.s;
    } else {
      // A number literal for a text column, and literals for float, date and long text columns,
      // are not converted on binding; they go on to the switch at the end.
      done = false;
    }
    if (done) {
      // the plain parameter emitted for v stays unused in the text; drop it
      if (!tr_.binds.empty() && v == Param(tr_.binds.back().kind, tr_.binds.back().literal, true)) tr_.binds.pop_back();
      // If the plain parameter was the last one, this takes over its number: ?3 is dropped and ?3
      // comes back with the conversion attached. Dropping one from the middle would shift the
      // numbers already written into the text.
      tr_.binds.push_back(b);
      return "?" + std::to_string(tr_.binds.size());
    }
  }
  // A negative number literal likewise, where its value fits: a function
  // call in the statement would make the engine keep a statement journal
  // for a write of several rows. One that does not fit keeps the call,
  // which refuses it only when a row is written.
  if (e && e->k == EK::Unary && e->op == "-" && !inlineLiterals && e->args[0]->k == EK::Literal &&
      e->args[0]->litKind != Tok::String && e->args[0]->lit >= 0 &&
      (t.kind == ColumnType::Int || t.kind == ColumnType::Numeric)) {
    const vy::sql::Expr& lit = *e->args[0];
    const bool isIntColumn = t.kind == ColumnType::Int;
    // The guard's value names the target as precision and scale. An Int column is written as -1,0,
    // and a NUMERIC(14,2) column as 14,2.
    const int p = isIntColumn ? -1 : t.p, sc = isIntColumn ? 0 : t.s;
    bool isInt = false;
    long long i = 0;
    double d = 0;
    // The swap is made only when v is exactly the (-?n) that Expr writes for a unary minus and n
    // is the last parameter, belonging to this very literal. The two forms must be changed
    // together, or the match fails and the function call is written instead.
    if (!tr_.binds.empty() && v == "(-" + Param(tr_.binds.back().kind, tr_.binds.back().literal, true) + ")" &&
        tr_.binds.back().literal == lit.lit) {
      const std::string column = std::to_string(p) + "," + std::to_string(sc);
      if (!NegatedWrite(lit.text, p, sc, &isInt, &i, &d)) {
        // Kept for values that do not fit only.
        GuardLiteral(lit.lit, column, 5);
      } else {
        tr_.binds.pop_back();
        Bind b{isIntColumn ? Bind::NegIntValue : Bind::NegNumValue, lit.lit};
        b.p = p, b.s = sc;
        tr_.binds.push_back(b);
        // The text holds only a bare parameter, so it suits just those literals whose negated
        // value fits the column. Another value is translated anew and takes the branch above,
        // which guards with mode 5 and keeps the call.
        GuardLiteral(lit.lit, column, 4);
        return "?" + std::to_string(tr_.binds.size());
      }
    }
  }
  switch (t.kind) {
    case ColumnType::Char:
    case ColumnType::VarChar: {
      // A numeric is written with its type's decimals: 12.5 from a Numeric(14,2) is "12.50".
      std::string dec;
      if (e) {
        Inferred a = Infer(*e, s);
        if (a.k == Inferred::Numeric && a.scale >= 0) {
          // The count of decimals goes into the text, so the literals it came from are guarded by
          // theirs: a 12.5 written here yields ",1", which would be wrong for a 12.55.
          GuardScales(*e);
          dec = "," + std::to_string(a.scale);
        }
      }
      return std::string(t.kind == ColumnType::Char ? "ss_char(" : "ss_varchar(") + v + "," + std::to_string(t.n) + ",1" +
             dec + ")";
    }
    case ColumnType::Int: return "ss_int(" + v + ")";
    case ColumnType::Numeric: {
      std::string x = v;
      // A number literal is rounded from its own digits, not from a double.
      if (e && e->k == EK::Literal && e->litKind != Tok::String) {
        x = inlineLiterals ? QuoteText(e->text) : Param(Bind::LiteralText, e->lit);
        if (inlineLiterals) GuardLiteral(e->lit, e->text);
      }
      return "ss_num(" + x + "," + std::to_string(t.p) + "," + std::to_string(t.s) + ")";
    }
    case ColumnType::Float: return "ss_float(" + v + ")";
    default: return v;
  }
}

// Only the last two parts of a name are kept, so dbo.t.c becomes "t"."c", where t may also be an
// alias.
std::string Rewriter::ColumnRef(const vy::sql::Expr& e, const Scope&) {
  const auto& n = e.names;
  if (n.size() == 1) return Quote(n[0]);
  return Quote(n[n.size() - 2]) + "." + Quote(n.back());
}

// Left(column, n) against a text of exactly n characters, none of them a
// blank or a control byte, compares under SSCI as the column itself does
// against that text (equal: the column begins with it, as a prefix LIKE),
// so it becomes a range an index on the column can serve instead of a call
// per row. Both literals are guarded: another length or text is translated
// anew.
bool Rewriter::LeftBounds(const vy::sql::Expr& e, const Scope& s, TextRange* r) {
  if (e.k != EK::Binary || e.args.size() != 2) return false;
  const vy::sql::Expr& a = *e.args[0];
  const vy::sql::Expr& b = *e.args[1];
  if (a.k != EK::Func || a.op != "left" || a.args.size() != 2 || b.k != EK::Literal || b.litKind != Tok::String)
    return false;
  const vy::sql::Expr& col = *a.args[0];
  const vy::sql::Expr& len = *a.args[1];
  if (col.k != EK::Column || len.k != EK::Literal || len.litKind != Tok::Integer) return false;
  const ColumnInfo* c = FindColumn(col, s);
  if (!c || (c->type.kind != ColumnType::Char && c->type.kind != ColumnType::VarChar)) return false;
  const std::string& t = b.text;
  size_t chars = 0;
  // Counts characters, not bytes: a byte from 0x81 to 0xFE followed by another is one GBK
  // character, so two such pairs and two digits are 4 characters in 6 bytes. A blank, a control
  // byte or 0xFF ends the attempt, since the range would then not match what Left() compares.
  for (size_t i = 0; i < t.size(); ++chars) {
    const unsigned char ch = static_cast<unsigned char>(t[i]);
    if (ch <= 0x20 || ch == 0xFF) return false;
    i += ch >= 0x81 && ch <= 0xFE && i + 1 < t.size() ? 2 : 1;
  }
  // LEFT(code, 4) = '2024' passes, while a text of three or five characters does not and is left
  // to the ordinary comparison through ss_left. An empty text is refused as well.
  if (chars == 0 || len.text != std::to_string(chars)) return false;
  const std::string& op = e.op;
  if (op != "=" && op != "<>" && op != "<" && op != ">=" && op != "<=" && op != ">") return false;
  // The result is filled in only once all the tests have passed, so a refused term leaves it
  // untouched and And can offer the same entry to PlainBound.
  r->info = c;
  r->col = ColumnRef(col, s);
  r->lits = {len.lit, b.lit};
  // A <> leaves two open ranges, one on either side of the prefix. This flag makes LeftRange join
  // them with OR and keeps And from merging them with other bounds.
  r->cut = op == "<>";
  // The text followed by 0xFF sorts above the texts that begin with it. So LEFT(c, 4) = '2024'
  // holds from '2024' inclusive up to '2024' plus 0xFF exclusive.
  const std::string x = r->col, lo = QuoteText(t) + " COLLATE SSCI", hi = QuoteText(t + '\xFF') + " COLLATE SSCI";
  // Lower bounds made here include their text and upper bounds exclude theirs; the strict flag
  // says so to And when two bounds have the same text.
  auto lower = [&](const std::string& text, const std::string& sql) { r->lo = TextBound{true, text, false, sql}; };
  auto upper = [&](const std::string& text, const std::string& sql) { r->hi = TextBound{true, text, true, sql}; };
  // A prefix of a code or a month is mostly a coarse class (a year, an
  // office) that may hold the whole table, and the planner has no samples
  // to tell: its range is rated a little coarser than a range of another
  // key (a card book's LIKE), which keeps the preference, and still finer
  // than walking an index for the order of a GROUP BY.
  if (op == "=") {
    // SQLite's likelihood() returns its first argument unchanged and only tells the planner how
    // often to expect it to be true, so the result of the comparison does not depend on the 0.15.
    lower(t, "likelihood(" + x + " >= " + lo + ",0.15)");
    upper(t + '\xFF', "likelihood(" + x + " < " + hi + ",0.15)");
  } else if (op == "<>") {
    lower(t + '\xFF', x + " >= " + hi);
    upper(t, x + " < " + lo);
  } else if (op == "<" || op == "<=") {
    // Below a bound: from '' on, which every text is at least, so that the
    // planner, which has no samples of the column, takes it for a closed
    // range as selective as a prefix (a year before the file's own is empty).
    lower("", x + " >= '' COLLATE SSCI");
    if (op == "<") upper(t, x + " < " + lo);
    else upper(t + '\xFF', x + " < " + hi);
  } else if (op == ">=") {
    lower(t, x + " >= " + lo);
  } else {
    // Greater than the prefix means past all the texts that begin with it: LEFT(c, 4) > '2024'
    // starts at '2024' plus 0xFF, so '2024-12' is left out.
    lower(t + '\xFF', x + " >= " + hi);
  }
  return true;
}

// Guards are recorded here and not in LeftBounds, so that And can try a term without binding the
// translation to literals it may not use.
bool Rewriter::LeftRange(const vy::sql::Expr& e, const Scope& s, std::string* out) {
  TextRange r;
  if (!LeftBounds(e, s, &r)) return false;
  GuardLiteral(r.lits[0], e.args[0]->args[1]->text);
  GuardLiteral(r.lits[1], e.args[1]->text);
  if (r.cut) *out = "(" + r.hi.sql + " OR " + r.lo.sql + ")";
  else if (r.hi.set) *out = "(" + r.lo.sql + " AND " + r.hi.sql + ")";
  else *out = "(" + r.lo.sql + ")";
  return true;
}

// A text column against a text literal from below or above.
bool Rewriter::PlainBound(const vy::sql::Expr& e, const Scope& s, TextRange* r) {
  if (e.k != EK::Binary || e.args.size() != 2) return false;
  const std::string& op = e.op;
  if (op != "<" && op != "<=" && op != ">" && op != ">=") return false;
  const vy::sql::Expr& a = *e.args[0];
  const vy::sql::Expr& b = *e.args[1];
  if (a.k != EK::Column || b.k != EK::Literal || b.litKind != Tok::String) return false;
  const ColumnInfo* c = FindColumn(a, s);
  if (!c || (c->type.kind != ColumnType::Char && c->type.kind != ColumnType::VarChar)) return false;
  r->info = c;
  r->col = ColumnRef(a, s);
  r->lits = {b.lit};
  // An operator beginning with < bounds from above, the others from below, and a one-character
  // operator excludes the text itself. The SQL stays empty and the expression is remembered
  // instead, so that the comparison is written only if the bound is kept.
  TextBound& t = op[0] == '<' ? r->hi : r->lo;
  t = TextBound{true, b.text, op.size() == 1, "", &e};
  return true;
}

// An AND of several bounds on one text column, one of them a Left() range
// (a year and a month up to, a year and a date up to), keeps the tightest
// bound of each side: each row is then compared once from below and once
// from above, as a range written by hand would be. The choice depends on
// the texts, so the plain comparisons' literals are guarded too.
std::string Rewriter::And(const vy::sql::Expr& e, const Scope& s) {
  std::vector<const vy::sql::Expr*> terms;
  std::vector<const vy::sql::Expr*> open{&e};
  while (!open.empty()) {
    const vy::sql::Expr* x = open.back();
    open.pop_back();
    if (x->k == EK::Binary && x->op == "and" && x->args.size() == 2) {
      // The right side is pushed first, so the left one is taken first and the terms come out in
      // the order they were written.
      open.push_back(x->args[1].get());
      open.push_back(x->args[0].get());
    } else {
      terms.push_back(x);
    }
  }
  const size_t n = terms.size();
  std::vector<TextRange> ranges(n);
  std::vector<int> kind(n, 0);  // 1: a Left() range, 2: a plain bound
  for (size_t i = 0; i < n; ++i) {
    if (LeftBounds(*terms[i], s, &ranges[i]) && !ranges[i].cut) kind[i] = 1;
    else if (PlainBound(*terms[i], s, &ranges[i])) kind[i] = 2;
  }
  // The first term of each column leads its group.
  std::vector<size_t> lead(n);
  std::vector<bool> merged(n, false);
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    // Terms belong together when they share both the declaration and the written reference. The
    // second test keeps a.code and b.code of a table joined to itself apart, since both point to
    // the same ColumnInfo.
    lead[i] = i;
    if (!kind[i]) continue;
    for (size_t j = 0; j < i; ++j)
      if (kind[j] && lead[j] == j && ranges[j].info == ranges[i].info && ranges[j].col == ranges[i].col) {
        lead[i] = j;
        break;
      }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!kind[i] || lead[i] != i) continue;
    bool left = false, more = false;
    for (size_t j = i; j < n; ++j)
      if (kind[j] && lead[j] == i) {
        left = left || kind[j] == 1;
        more = more || j != i;
      }
    // A group is merged only if it has a Left() range and at least one more bound. Plain
    // comparisons among themselves stay as they are, and so do their parameters, with no guard on
    // their texts.
    if (left && more) {
      for (size_t j = i; j < n; ++j)
        if (kind[j] && lead[j] == i) merged[j] = true;
      any = true;
    }
  }
  if (!any) {
    // as written; its own ANDs are parts of this one, in no group either
    std::function<std::string(const vy::sql::Expr&)> written = [&](const vy::sql::Expr& x) {
      // Goes down through nested ANDs itself. Handing one to Expr would come back to this method
      // and repeat the whole search for each level.
      if (x.k != EK::Binary || x.op != "and" || x.args.size() != 2) return Expr(x, s);
      return "(" + written(*x.args[0]) + " AND " + written(*x.args[1]) + ")";
    };
    return written(e);
  }
  // True if a should replace b: a higher text wins for a lower bound, a lower one for an upper
  // bound. With equal texts the one that excludes the text wins, and a full tie keeps the earlier
  // bound. An unset b is always replaced.
  auto tighter = [](const TextBound& a, const TextBound& b, bool lower) {
    if (!b.set) return true;
    const int c = CompareSsci(a.text, b.text);
    if (c != 0) return lower ? c > 0 : c < 0;
    return a.strict && !b.strict;
  };
  // A plain bound goes through Compare only when it has been chosen, so a comparison that was
  // dropped leaves no unused parameter behind.
  auto write = [&](const TextBound& b) { return b.plain ? Compare(*b.plain, s) : b.sql; };
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    std::string term;
    if (!merged[i]) {
      term = Expr(*terms[i], s);
    } else if (lead[i] == i) {
      TextBound lo, hi;
      // Takes LEFT(d, 4) = '2024' AND d <= '2024-06-30' as an example: the lower bound is '2024',
      // and of the two upper bounds '2024-06-30' is below '2024' plus 0xFF and wins. The literals
      // of all members are guarded, those of the losing bounds too, since other texts could turn
      // the choice.
      for (size_t j = i; j < n; ++j) {
        if (!merged[j] || lead[j] != i) continue;
        const TextRange& r = ranges[j];
        if (kind[j] == 1) {
          GuardLiteral(r.lits[0], terms[j]->args[0]->args[1]->text);
          GuardLiteral(r.lits[1], terms[j]->args[1]->text);
        } else {
          GuardLiteral(r.lits[0], terms[j]->args[1]->text);
        }
        if (r.lo.set && tighter(r.lo, lo, true)) lo = r.lo;
        if (r.hi.set && tighter(r.hi, hi, false)) hi = r.hi;
      }
      term = lo.set && hi.set ? "(" + write(lo) + " AND " + write(hi) + ")" : "(" + write(lo.set ? lo : hi) + ")";
    } else {
      // The term is already part of what its group's first term wrote.
      continue;
    }
    out += (out.empty() ? "" : " AND ") + term;
  }
  return "(" + out + ")";
}

// Tries the range form of a Left() comparison first. Otherwise both sides are written and then
// wrapped according to their inferred types; where either type is unknown the operands go out as
// they are.
std::string Rewriter::Compare(const vy::sql::Expr& e, const Scope& s) {
  if (std::string r; LeftRange(e, s, &r)) return r;
  const vy::sql::Expr& a = *e.args[0];
  const vy::sql::Expr& b = *e.args[1];
  Inferred la = Infer(a, s), lb = Infer(b, s);
  std::string x = Expr(a, s), y = Expr(b, s);
  auto number = [](const Inferred& i) {
    return i.k == Inferred::Int || i.k == Inferred::Numeric || i.k == Inferred::Float;
  };
  // A text beside a number is converted to a number, as SQL Server does, instead of being compared
  // by SQLite's own rules, which rank a number below a text. Int calls for ss_int, other numbers
  // for ss_float.
  if (la.k == Inferred::Text && number(lb)) {
    x = (lb.k == Inferred::Int ? "ss_int(" : "ss_float(") + x + ")";
  } else if (lb.k == Inferred::Text && number(la)) {
    y = (la.k == Inferred::Int ? "ss_int(" : "ss_float(") + y + ")";
  } else if ((la.k == Inferred::Numeric || lb.k == Inferred::Numeric) && la.k != Inferred::Float &&
             lb.k != Inferred::Float && la.k != Inferred::Text && lb.k != Inferred::Text &&
             (IsComputed(a) || IsComputed(b))) {
    // Decimal arithmetic is exact on SQL Server; round both sides alike.
    int sc = std::max(la.scale, lb.scale);
    if (sc < 0) sc = 6;
    std::string k = std::to_string(sc);
    x = "ss_dec(" + x + "," + k + ")";
    y = "ss_dec(" + y + "," + k + ")";
  }
  return "(" + x + " " + e.op + " " + y + ")";
}

std::string Rewriter::Like(const vy::sql::Expr& e, const Scope& s) {
  const vy::sql::Expr& v = *e.args[0];
  const vy::sql::Expr& p = *e.args[1];
  std::string not_ = e.neg ? " NOT" : "";
  if (!e.neg && e.args.size() == 2 && !inlineLiterals && p.k == EK::Literal && p.litKind == Tok::String &&
      v.k == EK::Column) {
    const ColumnInfo* c = FindColumn(v, s);
    if (c && (c->type.kind == ColumnType::Char || c->type.kind == ColumnType::VarChar)) {
      std::string col = ColumnRef(v, s);
      if (IsPrefixPattern(p.text)) {
        // One literal feeds both parameters, so the text serves other patterns of the same kind:
        // 'abc%' and 'xy%' share it. The guard ties the text to patterns that IsPrefixPattern
        // accepts; one that it refuses gets mode 2 and keeps the LIKE.
        GuardLiteral(p.lit, "", 1);
        // Under SSCI the range holds exactly the texts that begin with the
        // prefix, so it replaces the LIKE and can use an index.
        return "(" + col + " >= " + Param(Bind::PrefixLow, p.lit) + " COLLATE SSCI AND " + col + " < " +
               Param(Bind::PrefixHigh, p.lit) + " COLLATE SSCI)";
      }
      GuardLiteral(p.lit, "", 2);
    }
  }
  std::string r = "(" + Expr(v, s) + not_ + " LIKE " + Expr(p, s);
  if (e.args.size() > 2) r += " ESCAPE " + Expr(*e.args[2], s);
  return r + ")";
}

// Aggregates keep their names, the functions in the table are renamed, and the parts of a date
// share one function. Argument counts are checked here, so that a wrong call is answered with SQL
// Server's error and not SQLite's.
std::string Rewriter::Func(const vy::sql::Expr& e, const Scope& s) {
  const std::string& f = e.op;
  auto args = [&](size_t from = 0) {
    std::string r;
    for (size_t i = from; i < e.args.size(); ++i) {
      if (i > from) r += ",";
      if (e.args[i]->k == EK::Star) throw SqlError("Incorrect syntax near '*'.", 102);
      r += Expr(*e.args[i], s);
    }
    return r;
  };
  size_t n = e.args.size();
  auto need = [&](size_t lo, size_t hi) {
    if (n < lo || n > hi) ArgCount(f, static_cast<int>(lo));
  };
  if (f == "count" || f == "sum" || f == "avg" || f == "max" || f == "min") {
    need(1, 1);
    std::string d = e.distinct ? "DISTINCT " : "";
    // The star is accepted by count alone and without DISTINCT. In other calls the args helper
    // refuses it.
    if (e.args[0]->k == EK::Star) {
      if (f != "count" || e.distinct) throw SqlError("Incorrect syntax near '*'.", 102);
      return "count(*)";
    }
    return f + "(" + d + args() + ")";
  }
  struct Map {
    const char* from;
    const char* to;
    int lo, hi;
  };
  // Each row gives the T-SQL name, the function to call and the lowest and highest argument count.
  // Log maps to ln because T-SQL's one-argument LOG is the natural logarithm, while SQLite's log
  // is to base 10.
  static const Map maps[] = {
      {"len", "ss_len", 1, 1},          {"datalength", "ss_datalength", 1, 1},
      {"left", "ss_left", 2, 2},        {"right", "ss_right", 2, 2},
      {"substring", "ss_substring", 3, 3}, {"stuff", "ss_stuff", 4, 4},
      {"charindex", "ss_charindex", 2, 3}, {"upper", "ss_upper", 1, 1},
      {"lower", "ss_lower", 1, 1},      {"replace", "ss_replace", 3, 3},
      {"space", "ss_space", 1, 1},      {"replicate", "ss_replicate", 2, 2},
      {"char", "ss_chr", 1, 1},         {"ascii", "ss_ascii", 1, 1},
      {"rtrim", "rtrim", 1, 1},         {"ltrim", "ltrim", 1, 1},
      {"abs", "abs", 1, 1},             {"sign", "sign", 1, 1},
      {"round", "ss_round", 2, 3},      {"floor", "floor", 1, 1},
      {"ceiling", "ceil", 1, 1},        {"power", "pow", 2, 2},
      {"sqrt", "sqrt", 1, 1},           {"exp", "exp", 1, 1},
      {"log", "ln", 1, 1},              {"log10", "log10", 1, 1},
      {"isnull", "ifnull", 2, 2},       {"coalesce", "coalesce", 2, 64},
      {"nullif", "nullif", 2, 2},       {"str", "ss_str", 1, 3},
      {"val", "ss_val", 1, 1},          {"getdate", "ss_getdate", 0, 0},
  };
  for (const Map& m : maps) {
    if (f != m.from) continue;
    if (static_cast<int>(n) < m.lo || static_cast<int>(n) > m.hi) ArgCount(f, m.lo);
    if (e.distinct) throw SqlError("Incorrect syntax near 'distinct'.", 102);
    // A literal length is written as it stands (and guarded), so that the
    // same Left() in the select list and in GROUP BY is one expression to
    // SQLite: grouped on its value, without carrying the column through
    // the sort and cutting it again.
    const vy::sql::Expr* len = n == 2 && (f == "left" || f == "right") ? e.args[1].get() : nullptr;
    if (len && len->k == EK::Literal && len->litKind == Tok::Integer && len->lit >= 0) {
      GuardLiteral(len->lit, len->text);
      return std::string(m.to) + "(" + Expr(*e.args[0], s) + "," + len->text + ")";
    }
    return std::string(m.to) + "(" + args() + ")";
  }
  if (f == "year" || f == "month" || f == "day") {
    need(1, 1);
    // The first argument selects the part: 0 for the year, 1 for the month, 2 for the day.
    return std::string("ss_datepart(") + (f == "year" ? "0" : f == "month" ? "1" : "2") + "," + args() + ")";
  }
  throw SqlError("'" + GbkLeft(f, 60) + "' is not a recognized built-in function name.", 195);
}

// Writes one expression, calling itself for the parts. Operators, CASE and subqueries come out in
// parentheses, so the result can be placed inside another expression without SQLite's precedence
// regrouping it.
std::string Rewriter::Expr(const vy::sql::Expr& e, const Scope& s) {
  switch (e.k) {
    case EK::Literal: return Literal(e);
    case EK::Null: return "NULL";
    case EK::Column: return ColumnRef(e, s);
    case EK::Star:
      if (e.names.empty()) return "*";
      return Quote(e.names.back()) + ".*";
    case EK::Paren: return "(" + Expr(*e.args[0], s) + ")";
    case EK::Variable:
      // The connection's state goes in as a parameter that belongs to no literal, hence the -1, so
      // the text itself does not change with the count.
      if (e.op == "@@rowcount") return Param(Bind::RowCount, -1);
      if (e.op == "@@trancount") return Param(Bind::TranCount, -1);
      if (e.op == "@@error") return "0";
      if (e.op == "@@version") return "'Embedded SQL Server-compatible server on SQLite'";
      throw SqlError("Must declare the scalar variable \"" + GbkLeft(e.op, 60) + "\".", 137);
    case EK::Unary: {
      std::string x = Expr(*e.args[0], s);
      if (e.op == "not") return "(NOT " + x + ")";
      if (e.op == "+") return x;
      // Coerce recognises a negated literal by exactly this shape, a minus and the parameter in
      // parentheses.
      return "(" + e.op + x + ")";
    }
    case EK::Binary: {
      const std::string& op = e.op;
      if (IsComparison(op)) return Compare(e, s);
      if (op == "and") return And(e, s);
      if (op == "or") return "(" + Expr(*e.args[0], s) + " OR " + Expr(*e.args[1], s) + ")";
      std::string x = Expr(*e.args[0], s), y = Expr(*e.args[1], s);
      if (op == "+") {
        Inferred a = Infer(*e.args[0], s), b = Infer(*e.args[1], s);
        auto num = [](const Inferred& i) {
          return i.k == Inferred::Int || i.k == Inferred::Numeric || i.k == Inferred::Float;
        };
        // Two numbers are added by SQLite itself. Texts are joined with || only where StoredText
        // vouches for both values; an inferred type is not enough, and such cases, like those of
        // unknown type, go to ss_plus.
        if (num(a) && num(b)) return "(" + x + " + " + y + ")";
        // Two texts join; SQLite's own operator does it without a call.
        if (StoredText(*e.args[0], s) && StoredText(*e.args[1], s)) return "(" + x + " || " + y + ")";
        return "ss_plus(" + x + "," + y + ")";
      }
      if (op == "-" || op == "*" || op == "&" || op == "|") return "(" + x + " " + op + " " + y + ")";
      // SQLite's own / and % answer NULL for a zero divisor, where SQL Server raises an error, so
      // both operations go through functions.
      if (op == "/") return "ss_div(" + x + "," + y + ")";
      if (op == "%") return "ss_mod(" + x + "," + y + ")";
      throw SqlError("The operator '" + op + "' is not supported by this server.", 0);
    }
    case EK::Func: return Func(e, s);
    case EK::Case: {
      std::string r = "(CASE";
      size_t i = 0;
      if (e.caseOperand) r += " " + Expr(*e.args[i++], s);
      // An ELSE is the last argument and must not be taken for a WHEN. For CASE x WHEN 1 THEN 'a'
      // ELSE 'b' END there are four arguments, the pairs end at 3, and the loop runs once, from 1.
      size_t pairsEnd = e.args.size() - (e.caseElse ? 1 : 0);
      for (; i + 1 < pairsEnd + 1 && i < pairsEnd; i += 2) {
        r += " WHEN " + Expr(*e.args[i], s) + " THEN " + Expr(*e.args[i + 1], s);
      }
      if (e.caseElse) r += " ELSE " + Expr(*e.args.back(), s);
      return r + " END)";
    }
    case EK::Cast:
    case EK::Convert: {
      // The length, precision and scale are written into the text, so each is guarded. When
      // CONVERT has a style, the last entry is passed over here and the style is guarded below
      // through its own literal.
      for (size_t i = 0; i < e.typeLits.size(); ++i) {
        int v = i == 0 ? e.type.a : i == 1 ? e.type.b : -1;
        if (e.k == EK::Convert && i + 1 == e.typeLits.size() && e.args.size() > 1) continue;
        GuardLiteral(e.typeLits[i], std::to_string(v));
      }
      std::string x = Expr(*e.args[0], s);
      if (e.k == EK::Convert && e.args.size() > 1) {
        const vy::sql::Expr& st = *e.args[1];
        GuardLiteral(st.lit, st.text);
        // A style matters only when the target is a character type: the value is put into that
        // form first and then cut or padded by CastTo.
        if (IsChar(e.type.name) || IsVarchar(e.type.name)) x = "ss_datestyle(" + x + "," + st.text + ")";
        return CastTo(x, e.type);
      }
      // A numeric's text has its type's decimals: 12.5 in a Numeric(14,2) reads "12.50".
      Inferred a = Infer(*e.args[0], s);
      if (a.k != Inferred::Numeric || a.scale < 0) return CastTo(x, e.type);
      // CastTo uses the scale for character types only, so the literals' decimals are guarded just
      // for those; other casts stay reusable whatever the decimals.
      if (IsChar(e.type.name) || IsVarchar(e.type.name)) GuardScales(*e.args[0]);
      return CastTo(x, e.type, a.scale);
    }
    // The current scope is passed as the parent, so that the subquery can refer to columns of the
    // outer statement.
    case EK::Subquery: return "(" + Select(*e.sub, &s) + ")";
    case EK::Exists: return "(EXISTS (" + Select(*e.sub, &s) + "))";
    case EK::InSelect:
      return "(" + Expr(*e.args[0], s) + (e.neg ? " NOT IN (" : " IN (") + Select(*e.sub, &s) + "))";
    case EK::InList: {
      std::string r = "(" + Expr(*e.args[0], s) + (e.neg ? " NOT IN (" : " IN (");
      for (size_t i = 1; i < e.args.size(); ++i) r += (i > 1 ? "," : "") + Expr(*e.args[i], s);
      return r + "))";
    }
    case EK::Between:
      return "(" + Expr(*e.args[0], s) + (e.neg ? " NOT BETWEEN " : " BETWEEN ") + Expr(*e.args[1], s) + " AND " +
             Expr(*e.args[2], s) + ")";
    case EK::Like: return Like(e, s);
    case EK::IsNull: return "(" + Expr(*e.args[0], s) + (e.neg ? " IS NOT NULL)" : " IS NULL)");
  }
  throw SqlError("Incorrect syntax.", 102);
}

// Writes the FROM clause and fills the scope in the same pass, which is why Select calls it before
// it writes anything that names a column.
std::string Rewriter::From(const vy::sql::Select& q, Scope* scope) {
  if (q.from.empty()) return "";
  std::string r = " FROM ";
  for (size_t i = 0; i < q.from.size(); ++i) {
    const TableRef& t = q.from[i];
    if (i > 0) {
      if (t.join == ",") r += ", ";
      else if (t.join == "left") r += " LEFT JOIN ";
      else if (t.join == "right") r += " RIGHT JOIN ";
      else if (t.join == "full") r += " FULL JOIN ";
      else if (t.join == "cross") r += " CROSS JOIN ";
      else r += " JOIN ";
    }
    ScopeTable st;
    if (t.sub) {
      // A derived table sees the scope outside this SELECT, not the tables beside it. Its columns
      // are not recorded, so references to them have no known type.
      r += "(" + Select(*t.sub, scope->parent) + ")";
      st.corr = st.table = t.alias;
    } else {
      std::string schema;
      r += Table(t.name, &schema);
      st.table = t.name.table();
      st.corr = t.alias.empty() ? st.table : t.alias;
      st.info = ctx_.Table(schema, st.table);
    }
    if (!t.alias.empty()) r += " AS " + Quote(t.alias);
    // The table joins the scope before its ON condition is written, because the condition refers
    // to it and to the tables on its left.
    scope->tables.push_back(st);
    if (t.on) r += " ON " + Expr(*t.on, *scope);
  }
  return r;
}

// Writes a SELECT with its UNION branches. names and scales, when given, describe the columns of
// the first branch; coerce lists the target columns of an INSERT, and each item is fitted to the
// one at its position. Parameters in FROM get lower numbers than those in the select list, since
// FROM is built first and appended later.
std::string Rewriter::Select(const vy::sql::Select& head, const Scope* parent, std::vector<std::string>* names,
                             const std::vector<const ColumnInfo*>* coerce, std::vector<int>* scales) {
  std::string r;
  Scope first;
  bool isFirst = true;
  if (head.next && head.top) throw SqlError("TOP in a UNION is not supported by this server.", 0);
  if (head.topPercent) throw SqlError("TOP ... PERCENT is not supported by this server.", 0);
  for (const vy::sql::Select* q = &head; q; q = q->next.get()) {
    Scope scope;
    scope.parent = parent;
    std::string from = From(*q, &scope);
    r += q->distinct ? "SELECT DISTINCT " : "SELECT ";
    size_t k = 0;  // result column
    auto item = [&](const std::string& sql, const vy::sql::Expr* e, const std::string& alias, const std::string& name) {
      if (k > 0) r += ", ";
      std::string x = sql;
      if (coerce) {
        if (k >= coerce->size())
          throw SqlError("The select list for the INSERT statement contains more items than the insert list.", 121);
        // A column of the target's very type holds values already fitted
        // to it (every write coerces): they are copied as stored.
        const ColumnInfo* to = (*coerce)[k];
        const ColumnInfo* from = e && to ? FindColumn(*e, scope) : nullptr;
        if (!from || !SameWriteType(from->type, to->type)) x = Coerce(x, e, to, scope);
      }
      r += x;
      if (!alias.empty()) r += " AS " + Quote(alias);
      if (names && isFirst) names->push_back(name);
      if (scales && isFirst) {
        Inferred t = e ? Infer(*e, scope) : Inferred{};
        // the text read back has these decimals: a reuse must have as many
        if (t.k == Inferred::Numeric && t.scale >= 0) GuardScales(*e);
        // One entry is added per result column, with -1 for those that are not numeric or whose
        // scale is unknown, so positions stay in step with names.
        scales->push_back(t.k == Inferred::Numeric ? t.scale : -1);
      }
      ++k;
    };
    for (size_t i = 0; i < q->items.size(); ++i) {
      const SelectItem& it = q->items[i];
      const vy::sql::Expr& e = *it.e;
      if (e.k == EK::Star) {
        // Expanded where the tables are known, so that each column can be coerced.
        bool known = !scope.tables.empty();
        // With t.* only the table called t has to be known; with a bare star one unknown table is
        // enough to prevent the expansion.
        for (auto& t : scope.tables)
          if ((!e.names.empty() && !EqualsNoCase(e.names.back(), t.corr)) ? false : !t.info) known = false;
        if (!known) {
          if (coerce) throw SqlError("The columns of '*' cannot be determined here; name them.", 0);
          if (k > 0) r += ", ";
          r += Expr(e, scope);
          // SQLite will expand the star to a number of columns not known here, so later positions
          // would be wrong. Both lists are emptied and no longer filled, which leaves the caller
          // with no description instead of a shifted one.
          if (names) names->clear();
          if (scales) scales->clear();
          names = nullptr;
          scales = nullptr;
          ++k;
          continue;
        }
        for (auto& t : scope.tables) {
          if (!e.names.empty() && !EqualsNoCase(e.names.back(), t.corr)) continue;
          for (auto& c : t.info->cols) {
            // A column expression is made up for each expanded column, so that item can infer its
            // type and coerce it like one written by hand.
            vy::sql::Expr col;
            col.k = EK::Column;
            col.names = {t.corr, c.name};
            item(Quote(t.corr) + "." + Quote(c.name), &col, "", c.name);
          }
        }
        continue;
      }
      std::string name = it.alias;
      if (name.empty() && e.k == EK::Column) name = e.names.back();
      // Under the Jet dialect an unnamed expression is named by its position from 1000 on: the
      // third column, with k at 2, is Expr1002. Otherwise its name stays empty.
      if (name.empty() && ctx_.dialect() == Dialect::Jet) name = "Expr" + std::to_string(1000 + k);
      item(Expr(e, scope), &e, it.alias, name);
    }
    // Too many items are refused as they are written; too few show only here, once the branch's
    // list is complete. The check runs for each branch of a UNION.
    if (coerce && k < coerce->size())
      throw SqlError("The select list for the INSERT statement contains fewer items than the insert list.", 120);
    r += from;
    if (q->where) r += " WHERE " + Expr(*q->where, scope);
    if (!q->groupBy.empty()) {
      r += " GROUP BY ";
      for (size_t i = 0; i < q->groupBy.size(); ++i) {
        if (i) r += ", ";
        const vy::sql::Expr& g = *q->groupBy[i];
        // SQLite reads a plain integer here as the position of a result column, but a parameter as
        // a constant. So the literal is written out and guarded by its value; ORDER BY below does
        // the same.
        if (g.k == EK::Literal) {
          GuardLiteral(g.lit, g.text);
          r += g.litKind == Tok::String ? QuoteText(g.text) : g.text;
        } else {
          r += Expr(g, scope);
        }
      }
    }
    if (q->having) r += " HAVING " + Expr(*q->having, scope);
    if (q->next) r += q->setOp == "union all" ? " UNION ALL " : " " + q->setOp + " ";
    // ORDER BY and TOP are written after the last branch but resolve their columns in the first
    // one, whose scope is therefore copied before the loop discards it.
    if (isFirst) first = scope;
    isFirst = false;
  }
  if (!head.orderBy.empty()) {
    r += " ORDER BY ";
    for (size_t i = 0; i < head.orderBy.size(); ++i) {
      if (i) r += ", ";
      const vy::sql::Expr& o = *head.orderBy[i].e;
      if (o.k == EK::Literal) {
        GuardLiteral(o.lit, o.text);
        r += o.litKind == Tok::String ? QuoteText(o.text) : o.text;
      } else {
        r += Expr(o, first);
      }
      if (head.orderBy[i].desc) r += " DESC";
    }
  }
  // TOP comes before the select list in T-SQL, but SQLite takes its LIMIT at the very end, after
  // ORDER BY, so that the rows are sorted before they are cut off.
  if (head.top) r += " LIMIT " + Expr(*head.top, first);
  return r;
}

}  // namespace vy::sql
