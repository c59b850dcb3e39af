// T-SQL to SQLite: batch splitting, classification and the translation of
// one statement. A translation depends on the statement's shape only: its
// literals become bound parameters, so one translation (and one prepared
// statement) serves every statement of that shape.
#pragma once
#include <string>
#include <vector>

#include "platform/sqlserver/Engine.h"
#include "platform/sqlserver/Tokenizer.h"
#include "platform/sqlserver/Types.h"

namespace vy::sql {

enum class StmtKind { Select, Dml, Ddl, CreateDatabase, DropDatabase, AlterDatabase, Begin, Commit, Rollback, Noop };

// How parameter ?N+1 is bound from the statement's literals.
struct Bind {
  enum Kind {
    Number,       // integer or decimal literal as a number
    Text,         // string literal
    LiteralText,  // a number literal's own text (exact decimal for ss_num)
    PrefixLow,    // constant prefix of a LIKE pattern
    PrefixHigh,   // that prefix followed by 0xFF
    RowCount,     // @@ROWCOUNT at run time
    TranCount,    // @@TRANCOUNT
    CharValue,    // a text literal written into CHAR(n) / VARCHAR(n): checked and padded here
    IntValue,     // a literal written into INT
    NumValue,     // a literal written into NUMERIC(p,s), rounded from its digits
    NegIntValue,  // -literal written into INT: the value ss_int((-?N)) gives
    NegNumValue,  // -literal written into NUMERIC(p,s): the value ss_num((-?N),p,s) gives
  } kind;
  int literal = -1;  // index among the statement's literal tokens
  int n = 0, p = 0, s = 0;
  bool pad = false;
  bool text = false;  // the literal is a string
};

// A literal whose value the translation depends on (inlined or tested).
struct Guard {
  int literal;
  std::string value;
  int mode = 0;  // 0: equal to value; 1: a constant-prefix LIKE pattern; 2: not one;
                 // 3: a decimal with as many decimals as value says;
                 // 4: negated, it fits the INT ("-1,0") or NUMERIC ("p,s") it is written into;
                 // 5: it does not
};

// "-<number literal>" written into an INT (p < 0) or NUMERIC(p,s) column as
// the engine computes it in the statement: the literal bound as a number,
// taken from 0, then through ss_int or ss_num. False where that write is
// refused. *isInt tells which of *i and *d holds the value.
bool NegatedWrite(std::string_view literal, int p, int s, bool* isInt, long long* i, double* d);
// True only where NegatedWrite succeeds, told without computing the value
// (false proves nothing).
bool NegatedFitsSurely(std::string_view literal, int p, int s);

// 'abc%': a non-empty prefix without wildcards followed only by '%'.
bool IsPrefixPattern(std::string_view pattern);

struct Translation {
  StmtKind kind = StmtKind::Noop;
  std::vector<std::string> sql;  // SQLite statements, run in order
  std::vector<Bind> binds;       // parameters of sql[0] (only when it is alone)
  std::vector<Guard> guards;
  std::vector<std::string> columns;    // result column names, empty: the engine's
  std::vector<int> scales;             // decimals of numeric result columns, -1 unknown
  std::vector<std::string> databases;  // other databases named (attached)
  std::string database, newName;       // database DDL
  bool atomic = false;                 // sql[] all or nothing (several ADDs)
  bool usesSysdatabases = false;
  bool schemaChange = false;
  bool readOnly = false;
};

// What the translator asks of the connection.
class TranslateContext {
 public:
  virtual ~TranslateContext() = default;
  virtual Dialect dialect() const = 0;
  // True when db names the connection's own database.
  virtual bool IsCurrentDatabase(const std::string& db) const = 0;
  // The schema under which another database is reached; attaches it.
  // Throws SqlError when it does not exist.
  virtual std::string AttachSchema(const std::string& db) = 0;
  // The name of a catalogue view (sysobjects, syscolumns) over an attached
  // schema; creates it on first use.
  virtual std::string CatalogueView(const std::string& schema, const std::string& view) = 0;
  // Declared columns of a table ("" schema: main, then temp); nullptr when
  // there is no such table.
  virtual const TableInfo* Table(const std::string& schema, const std::string& table) = 0;
};

struct StatementRange {
  size_t begin = 0, end = 0;  // token indexes [begin, end)
};

// Splits at ';' and where a statement-start keyword begins a new statement.
std::vector<StatementRange> SplitBatch(const std::vector<Token>& toks);
// The literal tokens of a statement, in order (what Bind::literal indexes).
std::vector<const Token*> Literals(const std::vector<Token>& toks, StatementRange r);
// Throws SqlError for what is no valid or supported T-SQL.
Translation Translate(const std::vector<Token>& toks, StatementRange r, TranslateContext& ctx);

}  // namespace vy::sql
