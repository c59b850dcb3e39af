// One T-SQL statement to SQLite: the statement kinds and their DDL and DML
// forms; expressions and queries are the rewriter's.
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Functions.h"
#include "platform/sqlserver/Rewriter.h"
#include "platform/sqlserver/Server.h"
#include "platform/sqlserver/Translator.h"
#include "platform/text/Gbk.h"

#include <cerrno>
#include <cstdlib>

namespace vy::sql {
namespace {

// Refuses a form that is recognised but has no translation here, with error number 0. Text that
// fits no known form goes to p.Fail() instead, so callers test for the known forms first and the
// client gets a message naming the feature.
[[noreturn]] void Unsupported(const std::string& what) {
  throw SqlError(what + " is not supported by this server.", 0);
}

// Reads one database name for CREATE, DROP and ALTER DATABASE. The token is checked while still
// only peeked at, and a bracketed or quoted name has to pass the same plain-identifier test as a
// bare one.
std::string DatabaseName(Parser& p) {
  const Token& t = p.Peek();
  if (t.kind != Tok::Ident && t.kind != Tok::QIdent) p.Fail();
  if (!IsPlainIdentifier(t.text))
    throw SqlError("The database name '" + GbkLeft(t.text, 128) + "' is not a plain identifier.", 15151);
  return p.Next().text;
}

// A DEFAULT value, coerced at translation time (SQLite wants a constant).
std::string DefaultValue(const Expr& e, const std::string& type) {
  // The parser delivers -5 as a unary minus over the literal 5. That one level is unwrapped and
  // the sign put back into the text, so -5 counts as a constant while 1+1 or a function call is
  // refused.
  bool neg = false;
  const Expr* x = &e;
  if (x->k == EK::Unary && x->op == "-" && x->args[0]->k == EK::Literal) {
    neg = true;
    x = x->args[0].get();
  }
  if (x->k == EK::Null) return "NULL";
  if (x->k != EK::Literal) throw SqlError("Only constants are allowed as DEFAULT values here.", 0);
  ColumnType t = ParseDeclType(type);
  std::string v = (neg ? "-" : "") + x->text;
  // The default is written into the schema as a constant and does not pass through Coerce as
  // inserted values do, so blank padding happens here. For CHAR(5), 'ab' becomes 'ab' plus three
  // blanks. 'abcdef' raises 8152, while 'ab' with ten trailing blanks is accepted because blanks
  // at the end are not counted.
  if (t.kind == ColumnType::Char && x->litKind == Tok::String) {
    if (GbkLeft(TrimRight(v), t.n).size() < TrimRight(v).size())
      throw SqlError("String or binary data would be truncated.", 8152);
    v = TrimRight(v);
    v.append(v.size() < static_cast<size_t>(t.n) ? t.n - v.size() : 0, ' ');
    return Rewriter::QuoteText(v);
  }
  // A number is rounded to the column's scale from its decimal text, without a detour through a
  // double. When RoundDecimalText reports failure the text is used as written.
  if (t.kind == ColumnType::Numeric && x->litKind != Tok::String) {
    std::string r;
    if (RoundDecimalText(v, t.s, &r)) return r;
  }
  return x->litKind == Tok::String ? Rewriter::QuoteText(v) : v;
}

// Builds one column definition for both CREATE TABLE and ALTER TABLE ADD. The type text from
// Rewriter::Type serves twice: as the declared type and as the input from which DefaultValue
// learns length and scale.
std::string ColumnSql(Rewriter& w, const ColumnDef& c) {
  std::string type = w.Type(c.type, false);
  std::string r = Rewriter::Quote(c.name) + " ";
  if (c.identity) {
    // SQLite accepts AUTOINCREMENT on nothing but a column declared exactly INTEGER PRIMARY KEY,
    // so an identity column must be the key and of type INT. It returns early because its declared
    // type has to be INTEGER and not the translated INT.
    if (!c.primaryKey || type != "INT")
      throw SqlError("An IDENTITY column is supported only as an INT PRIMARY KEY by this server.", 0);
    return r + "INTEGER PRIMARY KEY AUTOINCREMENT";
  }
  r += type;
  // NOT NULL is spelled out because SQLite, unlike SQL Server, lets NULL into a primary key that
  // is not an INTEGER PRIMARY KEY.
  if (c.primaryKey) r += " PRIMARY KEY NOT NULL";
  else if (c.notNull) r += " NOT NULL";
  if (c.unique) r += " UNIQUE";
  if (c.defaultValue) r += " DEFAULT " + DefaultValue(*c.defaultValue, type);
  return r;
}

// The declared type of a SELECT INTO column.
std::string IntoType(Rewriter& w, const Expr& e, const Scope& s) {
  // Used for items that are not a known table column. The widest length or precision is declared
  // because the inferred type carries none, and an unknown scale (negative) becomes 6: a numeric
  // of scale 2 gives REAL_NUMERIC(38,2), one of unknown scale REAL_NUMERIC(38,6). A type that
  // cannot be inferred leaves the column undeclared.
  Inferred t = w.Infer(e, s);
  switch (t.k) {
    case Inferred::Text: return " VARCHAR(8000) COLLATE SSCI";
    case Inferred::Int: return " INT";
    case Inferred::Numeric: return " REAL_NUMERIC(38," + std::to_string(t.scale < 0 ? 6 : t.scale) + ")";
    case Inferred::Float: return " FLOAT";
    default: return "";
  }
}

// Turns a parsed column type back into declaration text, so a copied column keeps its length,
// precision and collation. The leading blank lets callers append it straight to the quoted name,
// and ParseDeclType reads the result back to the same kind.
std::string DeclOf(const ColumnType& t) {
  switch (t.kind) {
    case ColumnType::Char: return " CHAR(" + std::to_string(t.n) + ") COLLATE SSCI";
    case ColumnType::VarChar: return " VARCHAR(" + std::to_string(t.n) + ") COLLATE SSCI";
    case ColumnType::Int: return " INT";
    case ColumnType::Numeric: return " REAL_NUMERIC(" + std::to_string(t.p) + "," + std::to_string(t.s) + ")";
    case ColumnType::Float: return " FLOAT";
    case ColumnType::Text: return " TEXT COLLATE SSCI";
    case ColumnType::Blob: return " BLOB";
    default: return "";
  }
}

// SELECT INTO becomes two statements, a CREATE TABLE with explicit column types and an INSERT from
// the query. CREATE TABLE AS would not carry declared lengths and collations over, and later
// writes are coerced by those declarations.
void SelectInto(Parser&, Select& q, Rewriter& w, Translation& tr, TranslateContext& ctx) {
  for (Select* b = q.next.get(); b; b = b->next.get())
    if (b->hasInto)
      throw SqlError("An INTO clause is allowed only in the first query of a UNION.", 196);
  // Bound parameters belong to sql[0] and only when it is alone. Two statements are produced here,
  // so the literals have to be written into the text, and this must be set before anything is
  // rewritten.
  w.inlineLiterals = true;
  std::string schema;
  std::string target = w.Table(q.into, &schema);
  if (!q.into.temp && schema == "temp") throw SqlError("There is already an object named '" + q.into.table() + "' in the database.", 2714);
  // Column names and types come from the first query's items.
  Scope scope;
  for (auto& t : q.from) {
    if (t.sub) {
      // A derived table has no declared columns to look up. Its null info makes '*' fail below,
      // while its named items are typed by inference.
      scope.tables.push_back(ScopeTable{t.alias, t.alias, nullptr});
      continue;
    }
    std::string s;
    w.Table(t.name, &s);
    // The name that qualifies columns is the alias when there is one, else the table name. It is
    // what t.* is compared with.
    scope.tables.push_back(ScopeTable{t.alias.empty() ? t.name.table() : t.alias, t.name.table(), ctx.Table(s, t.name.table())});
  }
  std::string cols, list;
  int n = 0;
  for (auto& it : q.items) {
    if (it.e->k == EK::Star) {
      for (auto& t : scope.tables) {
        if (!t.info) throw SqlError("The columns of '*' cannot be determined here; name them.", 0);
        // For t.* the other tables of the FROM are skipped; a bare '*' takes the columns of all of
        // them in FROM order.
        if (!it.e->names.empty() && !EqualsNoCase(it.e->names.back(), t.corr)) continue;
        for (auto& c : t.info->cols) {
          // cols and list grow in step and share the counter n. It is raised in the second
          // statement, so both see the same value when deciding on the comma; swapping the two
          // lines would put a comma before the first column definition.
          cols += (n ? "," : "") + Rewriter::Quote(c.name) + DeclOf(c.type);
          list += (n++ ? "," : "") + Rewriter::Quote(c.name);
        }
      }
      continue;
    }
    std::string name = it.alias;
    const ColumnInfo* c = nullptr;
    if (name.empty() && it.e->k == EK::Column) name = it.e->names.back();
    // A new table needs a name for each column. An alias wins, a plain column lends its own name,
    // and an expression without an alias is refused with its position counted from 1.
    if (name.empty())
      throw SqlError("No column name was specified for column " + std::to_string(n + 1) + " of '" + q.into.table() + "'.", 1038);
    if (it.e->k == EK::Column) {
      for (auto& t : scope.tables)
        if (!c && t.info) c = t.info->Find(it.e->names.back());
    }
    // A column found in a known table keeps its declared type; anything else gets the inferred
    // one.
    cols += (n ? "," : "") + Rewriter::Quote(name) + (c ? DeclOf(c->type) : IntoType(w, *it.e, scope));
    list += (n++ ? "," : "") + Rewriter::Quote(name);
  }
  // The INTO clause has been turned into the CREATE TABLE, so it is cleared before the query is
  // rewritten as the source of the INSERT.
  q.hasInto = false;
  // After CREATE TEMP TABLE the bare name is given, since TEMP already selects the schema. The
  // INSERT has no such keyword and uses the resolved target.
  tr.sql.push_back(std::string("CREATE ") + (q.into.temp ? "TEMP " : "") + "TABLE " +
                   (q.into.temp ? Rewriter::Quote(q.into.table()) : target) + "(" + cols + ")");
  tr.sql.push_back("INSERT INTO " + target + "(" + list + ") " + w.Select(q, nullptr));
  tr.kind = StmtKind::Dml;
  // The new table and its rows belong together: if the INSERT fails, the table just created must
  // not remain.
  tr.atomic = true;
  tr.schemaChange = true;
}

// Handles the VALUES, SELECT and DEFAULT VALUES sources. cols runs parallel to the written column
// list and gives each value its destination type by position. Its entries are null for a table
// without known columns, and it is empty when there is no list either.
void Insert(Parser& p, Rewriter& w, Translation& tr) {
  p.Next();
  p.Accept("into");
  TableName t = p.ParseTableName();
  std::string target = w.Table(t);
  const TableInfo* info = w.Info(t);
  std::vector<const ColumnInfo*> cols;
  std::string list;
  if (p.Accept("(")) {
    do {
      std::string c = p.ParseName();
      const ColumnInfo* ci = info ? info->Find(c) : nullptr;
      if (info && !ci) throw SqlError("Invalid column name '" + GbkLeft(c, 128) + "'.", 207);
      cols.push_back(ci);
      list += (list.empty() ? "" : ",") + Rewriter::Quote(c);
    } while (p.Accept(","));
    p.Expect(")");
  } else if (info) {
    // Without a column list the declared columns are written out in table order, so the values can
    // be matched and coerced exactly as with an explicit list.
    for (auto& c : info->cols) {
      cols.push_back(&c);
      list += (list.empty() ? "" : ",") + Rewriter::Quote(c.name);
    }
  }
  std::string head = "INSERT INTO " + target + (list.empty() ? "" : "(" + list + ")");
  Scope none;
  tr.kind = StmtKind::Dml;
  if (p.Accept("values")) {
    std::string rows;
    do {
      p.Expect("(");
      std::vector<ExprP> vals;
      do vals.push_back(p.ParseExpr());
      while (p.Accept(","));
      p.Expect(")");
      if (!cols.empty() && vals.size() != cols.size())
        throw SqlError(vals.size() > cols.size()
                           ? "There are more columns in the INSERT statement than values specified in the VALUES clause."
                           : "There are fewer columns in the INSERT statement than values specified in the VALUES clause.",
                       vals.size() > cols.size() ? 109 : 110);
      std::string row;
      for (size_t i = 0; i < vals.size(); ++i) {
        std::string v = w.Expr(*vals[i], none);
        // Coerce takes both the rewritten text and the expression tree, so Expr has to run first.
        // The scope is empty because a VALUES row has no table whose columns it could name.
        row += (i ? "," : "") + w.Coerce(v, vals[i].get(), cols.empty() ? nullptr : cols[i], none);
      }
      rows += (rows.empty() ? "(" : ",(") + row + ")";
    } while (p.Accept(","));
    tr.sql.push_back(head + " VALUES" + rows);
    return;
  }
  if (p.Peek().Is("select")) {
    auto q = p.ParseSelect();
    if (q->hasInto) p.Fail();
    // The destination columns go along with the query, as the values come from its items and
    // cannot be wrapped from outside one by one.
    tr.sql.push_back(head + " " + w.Select(*q, nullptr, nullptr, cols.empty() ? nullptr : &cols));
    return;
  }
  if (p.Accept("default")) {
    p.Expect("values");
    tr.sql.push_back("INSERT INTO " + target + " DEFAULT VALUES");
    return;
  }
  if (p.Peek().Is("exec") || p.Peek().Is("execute")) Unsupported("INSERT ... EXEC");
  p.Fail();
}

void Update(Parser& p, Rewriter& w, Translation& tr) {
  p.Next();
  if (p.Peek().Is("top")) Unsupported("UPDATE TOP");
  TableName t = p.ParseTableName();
  std::string target = w.Table(t);
  Scope scope;
  // The target is the one table in scope, and both the SET expressions and the WHERE condition are
  // resolved against it.
  scope.tables.push_back(ScopeTable{t.table(), t.table(), w.Info(t)});
  p.Expect("set");
  std::string sets;
  do {
    if (p.Peek().kind == Tok::Variable) Unsupported("Assigning variables");
    // The column may be written as t.col, but SQLite wants a bare name on the left of SET, so only
    // the last part is kept. It is checked against the declared columns when these are known;
    // otherwise the value is coerced without a destination type.
    std::vector<std::string> name{p.ParseName()};
    while (p.Accept(".")) name.push_back(p.ParseName());
    p.Expect("=");
    ExprP v = p.ParseExpr();
    const ColumnInfo* c = scope.tables[0].info ? scope.tables[0].info->Find(name.back()) : nullptr;
    if (scope.tables[0].info && !c) throw SqlError("Invalid column name '" + GbkLeft(name.back(), 128) + "'.", 207);
    sets += (sets.empty() ? "" : ", ") + Rewriter::Quote(name.back()) + "=" + w.Coerce(w.Expr(*v, scope), v.get(), c, scope);
  } while (p.Accept(","));
  std::string r = "UPDATE " + target + " SET " + sets;
  // Tested here so the client is told which form is missing; left alone, the FROM would end as a
  // plain syntax error in Translate.
  if (p.Peek().Is("from")) Unsupported("UPDATE ... FROM");
  if (p.Accept("where")) r += " WHERE " + w.Expr(*p.ParseExpr(), scope);
  tr.sql.push_back(r);
  tr.kind = StmtKind::Dml;
}

void Delete(Parser& p, Rewriter& w, Translation& tr) {
  p.Next();
  if (p.Peek().Is("top")) Unsupported("DELETE TOP");
  // The first FROM is optional in T-SQL (DELETE t). A second one after the table name starts the
  // joined form, which is refused below.
  p.Accept("from");
  TableName t = p.ParseTableName();
  std::string r = "DELETE FROM " + w.Table(t);
  Scope scope;
  scope.tables.push_back(ScopeTable{t.table(), t.table(), w.Info(t)});
  if (p.Peek().Is("from")) Unsupported("DELETE ... FROM");
  if (p.Accept("where")) r += " WHERE " + w.Expr(*p.ParseExpr(), scope);
  tr.sql.push_back(r);
  tr.kind = StmtKind::Dml;
}

// SQL Server wants index names unique within a table, SQLite within a whole schema. Joining the
// table's name keeps them distinct: IX on Orders is stored as Orders$IX. Create and Drop must both
// build the name here, or a created index could not be dropped.
std::string IndexName(const std::string& table, const std::string& index) { return table + "$" + index; }

void Create(Parser& p, Rewriter& w, Translation& tr) {
  p.Next();
  tr.kind = StmtKind::Ddl;
  tr.schemaChange = true;
  // SQLite does not allow parameters in schema statements such as a view's query or a column
  // default, so literals are written into the text.
  w.inlineLiterals = true;
  if (p.Accept("database")) {
    // The database forms produce no SQL. Kind and name in the translation tell the caller what to
    // do.
    tr.kind = StmtKind::CreateDatabase;
    tr.database = DatabaseName(p);
    return;
  }
  if (p.Accept("table")) {
    TableName t = p.ParseTableName();
    std::string name = t.temp ? "TEMP TABLE " + Rewriter::Quote(t.table()) : "TABLE " + w.Table(t);
    p.Expect("(");
    std::string body;
    do {
      std::string part;
      // A constraint's name is read and dropped.
      if (p.Accept("constraint")) p.ParseName();
      if (p.Peek().Is("primary") || p.Peek().Is("unique")) {
        bool pk = p.Accept("primary");
        if (pk) p.Expect("key");
        else p.Next();
        // Takes at most one of the two words, as || stops at the first that is accepted. SQLite
        // has no such choice, so the word has no effect.
        p.Accept("clustered") || p.Accept("nonclustered");
        p.Expect("(");
        std::string cols;
        do {
          cols += (cols.empty() ? "" : ",") + Rewriter::Quote(p.ParseName());
          p.Accept("asc") || p.Accept("desc");
        } while (p.Accept(","));
        p.Expect(")");
        part = (pk ? "PRIMARY KEY(" : "UNIQUE(") + cols + ")";
      } else {
        part = ColumnSql(w, p.ParseColumnDef());
      }
      body += (body.empty() ? "" : ",") + part;
    } while (p.Accept(","));
    p.Expect(")");
    tr.sql.push_back("CREATE " + name + "(" + body + ")");
    return;
  }
  bool unique = p.Accept("unique");
  p.Accept("clustered") || p.Accept("nonclustered");
  if (p.Accept("index")) {
    std::string index = p.ParseName();
    p.Expect("on");
    TableName t = p.ParseTableName();
    std::string schema;
    // Called for the schema it reports; the returned name is not needed, because SQLite puts the
    // schema on the index name and expects the table after ON to be unqualified.
    w.Table(t, &schema);
    p.Expect("(");
    std::string cols;
    do {
      cols += (cols.empty() ? "" : ",") + Rewriter::Quote(p.ParseName());
      if (p.Accept("desc")) cols += " DESC";
      else p.Accept("asc");
    } while (p.Accept(","));
    p.Expect(")");
    // Index names share SQLite's table namespace; keep them apart.
    tr.sql.push_back(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                     (schema.empty() ? "" : Rewriter::Quote(schema) + ".") +
                     Rewriter::Quote(IndexName(t.table(), index)) + " ON " + Rewriter::Quote(t.table()) + "(" + cols + ")");
    return;
  }
  // UNIQUE has been consumed by now and can be followed by nothing but an index, so CREATE UNIQUE
  // VIEW must stop here.
  if (unique) p.Fail();
  if (p.Accept("view")) {
    std::string name = p.ParseName();
    p.Expect("as");
    auto q = p.ParseSelect();
    tr.sql.push_back("CREATE VIEW " + Rewriter::Quote(name) + " AS " + w.Select(*q, nullptr));
    return;
  }
  if (p.Peek().Is("procedure") || p.Peek().Is("proc") || p.Peek().Is("trigger") || p.Peek().Is("function"))
    Unsupported("CREATE " + GbkUpper(p.Peek().text));
  p.Fail();
}

void Drop(Parser& p, Rewriter& w, Translation& tr) {
  p.Next();
  tr.kind = StmtKind::Ddl;
  tr.schemaChange = true;
  w.inlineLiterals = true;
  if (p.Accept("database")) {
    tr.kind = StmtKind::DropDatabase;
    tr.database = DatabaseName(p);
    if (p.Peek().IsOp(",")) Unsupported("Dropping several databases in one statement");
    return;
  }
  // Looked at before Accept consumes the word, since the loop needs it for each name of the list.
  bool view = p.Peek().Is("view");
  if (p.Accept("table") || p.Accept("view")) {
    do {
      TableName t = p.ParseTableName();
      std::string schema;
      std::string name = w.Table(t, &schema);
      if (t.temp) name = "temp." + Rewriter::Quote(t.table());
      tr.sql.push_back(std::string(view ? "DROP VIEW " : "DROP TABLE ") + name);
    } while (p.Accept(","));
    return;
  }
  if (p.Accept("index")) {
    do {
      // Two spellings lead to the same stored name: DROP INDEX Orders.IX and DROP INDEX IX ON
      // Orders both give Orders$IX. In the dotted one the last two parts count, so dbo.Orders.IX
      // works as well; a lone name without ON cannot be resolved, because the table is part of the
      // stored name.
      std::vector<std::string> parts{p.ParseName()};
      while (p.Accept(".")) parts.push_back(p.ParseName());
      std::string table, index, schema;
      if (p.Accept("on")) {
        TableName t = p.ParseTableName();
        w.Table(t, &schema);
        table = t.table();
        index = parts.back();
      } else {
        if (parts.size() < 2) throw SqlError("An index name must be qualified by its table: table.index.", 159);
        table = parts[parts.size() - 2];
        index = parts.back();
      }
      tr.sql.push_back("DROP INDEX " + (schema.empty() ? "" : Rewriter::Quote(schema) + ".") +
                       Rewriter::Quote(IndexName(table, index)));
    } while (p.Accept(","));
    return;
  }
  p.Fail();
}

void Alter(Parser& p, Rewriter& w, Translation& tr) {
  p.Next();
  tr.kind = StmtKind::Ddl;
  tr.schemaChange = true;
  w.inlineLiterals = true;
  if (p.Accept("database")) {
    tr.kind = StmtKind::AlterDatabase;
    tr.database = DatabaseName(p);
    p.Expect("modify");
    p.Expect("name");
    p.Expect("=");
    tr.newName = DatabaseName(p);
    return;
  }
  p.Expect("table");
  TableName t = p.ParseTableName();
  std::string target = t.temp ? "temp." + Rewriter::Quote(t.table()) : w.Table(t);
  if (p.Accept("add")) {
    // SQL Server adds all the columns or none.
    do {
      // SQLite adds one column per ALTER TABLE, so a list becomes several statements, held
      // together by the atomic flag.
      p.Accept("column");
      if (p.Peek().Is("constraint") || p.Peek().Is("primary") || p.Peek().Is("unique"))
        Unsupported("ALTER TABLE ... ADD CONSTRAINT");
      tr.sql.push_back("ALTER TABLE " + target + " ADD COLUMN " + ColumnSql(w, p.ParseColumnDef()));
    } while (p.Accept(","));
    tr.atomic = true;
    return;
  }
  if (p.Accept("drop")) {
    if (!p.Accept("column")) Unsupported("ALTER TABLE ... DROP CONSTRAINT");
    do {
      // As with ADD, SQLite drops one column per statement, and the atomic flag keeps a failure
      // midway from leaving some of them gone.
      tr.sql.push_back("ALTER TABLE " + target + " DROP COLUMN " + Rewriter::Quote(p.ParseName()));
    } while (p.Accept(","));
    tr.atomic = true;
    return;
  }
  if (p.Peek().Is("alter")) Unsupported("ALTER TABLE ... ALTER COLUMN");
  p.Fail();
}

// Sets the kind and produces no SQL. BEGIN must be followed by TRAN or TRANSACTION, as alone it
// opens a block; after COMMIT and ROLLBACK the word is optional.
void Transaction(Parser& p, Translation& tr) {
  const Token& t = p.Next();
  if (t.Is("begin")) {
    if (!p.Accept("tran") && !p.Accept("transaction")) Unsupported("BEGIN ... END blocks");
    tr.kind = StmtKind::Begin;
  } else {
    tr.kind = t.Is("commit") ? StmtKind::Commit : StmtKind::Rollback;
    p.Accept("tran") || p.Accept("transaction") || p.Accept("work");
  }
  // The name is consumed so that Translate finds the statement at its end, but it is not kept.
  // SAVE is refused there, so no savepoint is set up under such a name.
  if (!p.AtEnd() && (p.Peek().kind == Tok::Ident || p.Peek().kind == Tok::QIdent)) p.Next();  // a name
}

// Accepts a fixed list of session options without effect, so that clients which send them on
// connecting can go on. An option is recognised by its first word and the rest is skipped unread,
// as in SET TRANSACTION ISOLATION LEVEL. Others raise an error rather than being silently ignored.
void SetOption(Parser& p, Translation& tr) {
  p.Next();
  static const char* ignored[] = {"nocount", "ansi_nulls", "ansi_padding", "ansi_warnings", "quoted_identifier",
                                  "arithabort", "concat_null_yields_null", "xact_abort", "dateformat", "language",
                                  "textsize", "lock_timeout", "transaction", "implicit_transactions", "datefirst",
                                  "ansi_null_dflt_on", "numeric_roundabort", "deadlock_priority"};
  for (const char* o : ignored) {
    if (p.Peek().Is(o)) {
      while (!p.AtEnd()) p.Next();
      tr.kind = StmtKind::Noop;
      return;
    }
  }
  Unsupported("SET " + GbkLeft(p.Peek().text, 40));
}

}  // namespace

namespace {

// digits[.digits] of at most 15 digits (leading zeros aside): its value as
// strtod reads it, the whole number over a power of ten (both exact, the
// quotient rounded to the nearest as strtod rounds).
bool ExactDecimal(std::string_view t, double* out) {
  // Powers of ten up to 10^22 are exact in a double, which is why frac may not exceed 22.
  static constexpr double kPow10[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Fifteen digits stay below 2^53, so m converts to double without rounding and the division is
  // the one place where rounding happens. For 12.50, m is 1250 and frac 2, giving 12.5.
  unsigned long long m = 0;
  int digits = 0, frac = 0;
  bool dot = false, any = false;
  for (char c : t) {
    if (c == '.' && !dot) {
      dot = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    any = true;
    if (dot) ++frac;
    // Leading zeros do not use up the digit allowance, but those after the point have already been
    // counted in frac: 0.05 ends with m = 5 and frac = 2.
    if (m == 0 && c == '0') continue;
    if (++digits > 15) return false;
    m = m * 10 + static_cast<unsigned>(c - '0');
  }
  if (!any || frac > 22) return false;
  *out = static_cast<double>(m) / kPow10[frac];
  return true;
}

}  // namespace

// Judges by the length of the literal alone. An exponent hides the number of integer digits, so
// such literals are left undecided.
bool NegatedFitsSurely(std::string_view literal, int p, int s) {
  if (literal.find_first_of("eE") != std::string_view::npos) return false;
  if (p < 0) return literal.size() <= 9 && literal.find('.') == std::string_view::npos;  // below 10^9
  // Fewer integer digits than the column holds: rounding adds one at most.
  int digits = 0;
  bool lead = true;
  for (char c : literal) {
    if (c == '.') break;
    if (lead && c == '0') continue;
    lead = false;
    ++digits;
  }
  // For NUMERIC(5,2), 99.995 has two integer digits, fewer than the three available, and still
  // fits if rounding carries it to 100.00. 123.4 has three and gets false, although NegatedWrite
  // would accept it.
  return digits < p - s;
}

bool NegatedWrite(std::string_view literal, int p, int s, bool* isInt, long long* i, double* d) {
  // The literal as a number parameter is bound: an integer where it is one
  // that fits, a double otherwise.
  bool whole = true;
  long long v = 0;
  double x = 0;
  const bool plain = literal.find_first_of(".eE") == std::string_view::npos;
  // Up to 18 digits cannot overflow a long long, so they are added up directly. The literal
  // carries no sign, as the minus is applied further down.
  if (plain && literal.size() < 19) {
    for (char ch : literal) v = v * 10 + (ch - '0');
  } else if (!plain && ExactDecimal(literal, &x)) {
    whole = false;
  } else {
    const std::string z(literal);
    if (plain) {
      // strtoll reports overflow through errno and never clears it, so an old ERANGE would be
      // mistaken for a new one. 9223372036854775808 is one too large and continues as a double.
      errno = 0;
      v = std::strtoll(z.c_str(), nullptr, 10);
      if (errno == ERANGE) whole = false, x = std::strtod(z.c_str(), nullptr);
    } else {
      whole = false, x = std::strtod(z.c_str(), nullptr);
    }
  }
  // The engine's unary minus is 0 - x: an integer stays one, and 0.0 - 0.0
  // is +0.0.
  if (whole)
    v = -v;
  else
    x = 0.0 - x;
  if (p < 0) {  // ss_int
    if (!whole) {
      // The cast drops the fraction, so the open bounds admit values just past the INT range:
      // -2147483648.5 becomes -2147483648. Testing before the cast also matters because converting
      // a double that does not fit is undefined; the second test covers values that were integers
      // from the start.
      if (!(x > -2147483649.0 && x < 2147483648.0)) return false;
      v = static_cast<long long>(x);
    }
    if (v < -2147483648LL || v > 2147483647LL) return false;
    *isInt = true, *i = v;
    return true;
  }
  // ss_num: an integer is rounded from its text, a double as a double.
  *isInt = false;
  std::string err;
  return whole ? FitNumeric(std::to_string(v), p, s, d, &err) : FitNumericDouble(x, p, s, d, &err);
}

// Translates the one statement in the token range. Its first word picks the handler, which fills
// tr and leaves the parser after what it understood. Errors are thrown, so no half-filled
// translation is returned.
Translation Translate(const std::vector<Token>& toks, StatementRange r, TranslateContext& ctx) {
  Parser p(toks, r.begin, r.end);
  Translation tr;
  Rewriter w(ctx, tr);
  const Token& t = p.Peek();
  if (t.Is("select")) {
    auto q = p.ParseSelect();
    if (!p.AtEnd()) p.Fail();
    if (q->hasInto) {
      SelectInto(p, *q, w, tr, ctx);
      return tr;
    }
    // The first query has no INTO at this point, so one found further along the UNION is an error.
    for (Select* b = q->next.get(); b; b = b->next.get())
      if (b->hasInto) throw SqlError("An INTO clause is allowed only in the first query of a UNION.", 196);
    tr.kind = StmtKind::Select;
    tr.readOnly = true;
    tr.sql.push_back(w.Select(*q, nullptr, &tr.columns, nullptr, &tr.scales));
    return tr;
  }
  if (t.Is("insert")) Insert(p, w, tr);
  else if (t.Is("update")) Update(p, w, tr);
  else if (t.Is("delete")) Delete(p, w, tr);
  else if (t.Is("create")) Create(p, w, tr);
  else if (t.Is("drop")) Drop(p, w, tr);
  else if (t.Is("alter")) Alter(p, w, tr);
  else if (t.Is("begin") || t.Is("commit") || t.Is("rollback")) Transaction(p, tr);
  else if (t.Is("set")) SetOption(p, tr);
  else if (t.Is("truncate")) {
    p.Next();
    p.Expect("table");
    TableName n = p.ParseTableName();
    // SQLite has no TRUNCATE; a DELETE without a condition empties the table.
    tr.sql.push_back("DELETE FROM " + w.Table(n));
    tr.kind = StmtKind::Dml;
  } else if (t.Is("exec") || t.Is("execute")) {
    p.Next();
    // There are no stored procedures, so EXEC fails for whatever name follows, or with an empty
    // one when nothing does.
    std::string name = p.AtEnd() ? std::string() : p.Next().text;
    throw SqlError("Could not find stored procedure '" + GbkLeft(name, 128) + "'.", 2812);
  } else if (t.Is("declare") || t.Is("print") || t.Is("use") || t.Is("save") || t.Is("if") || t.Is("while") ||
             t.Is("goto") || t.Is("return") || t.Is("waitfor") || t.Is("grant") || t.Is("revoke") || t.Is("deny") ||
             t.Is("dbcc") || t.Is("backup") || t.Is("restore") || t.Is("with") || t.Is("merge")) {
    // These words do start T-SQL statements, so the client is told they are unsupported; an
    // unknown first word is a syntax error.
    Unsupported(GbkUpper(t.text));
  } else {
    p.Fail();
  }
  // Tokens left over mean the handler understood just part of the statement. Running that part
  // could do something else than was asked, for instance when a clause after WHERE is not
  // recognised.
  if (!p.AtEnd()) p.Fail();
  return tr;
}

}  // namespace vy::sql
