// T-SQL to PostgreSQL, beside the SQLite translation: the same tokens,
// batches and parsed statements, written for a server database whose texts
// are UTF-8 and reach the client as GBK. Names are folded to lower case;
// CHAR(n) and VARCHAR(n) are text columns whose declared type is kept as the
// column's comment, written through ss_char (GBK byte length, padding, the
// truncation refusal); text comparisons and orders go through ss_key (case
// folded, trailing blanks ignored, GBK byte order), which text indexes use too.
#pragma once
#include <string>
#include <vector>

#include "platform/sqlserver/Translator.h"

namespace vy::sql {

class PgTranslateContext {
 public:
  virtual ~PgTranslateContext() = default;
  // True on master: no layer functions there, so keys are written out.
  virtual bool IsMaster() const = 0;
  virtual bool IsCurrentDatabase(const std::string& db) const = 0;
  // Declared columns of a table (name folded); nullptr when there is none.
  virtual const TableInfo* Table(const std::string& table) = 0;
  virtual long RowCountNow() const = 0;
  virtual int TranCountNow() const = 0;
  // The context of a connection to another database of the server (this
  // one for its own); nullptr when none can be had. Throws SqlError.
  virtual PgTranslateContext* Other(const std::string& /*db*/) { return nullptr; }
  // The name of the connection's database.
  virtual std::string CurrentDatabase() const { return ""; }
  // False when no index of the table uses the column, so that a comparison
  // may write its key out rather than call ss_key, which only an index needs.
  virtual bool ColumnIndexed(const std::string& /*table*/, const std::string& /*column*/) { return true; }
};

// The rows of a table of another database that a statement reads, brought
// into a temporary table of the connection that runs it: those that pass
// the statement's own conditions on that table alone.
struct PgFarRows {
  std::string database;  // read there
  std::string query;     // PostgreSQL there
  std::string temp;      // the temporary table here
  std::string create;    // creates it
};

// A statement over the tables of two databases: it runs on the connection
// to the one it writes (or, reading only, the current one) once the rows
// it reads from the other have been brought there.
struct PgAcross {
  std::string runOn;  // "" for the current database
  std::vector<PgFarRows> reads;
};

// Thrown by TranslatePg for a statement over the tables of another
// database: the server reaches it on a connection of its own.
struct PgOtherDatabase {
  std::string database;
};

// A translation kept for every statement of the same shape: the literals
// written as parameters $1, $2, ... and what the text depends on. A literal
// whose value the text depends on in any other way is named in guards.
struct PgParams {
  struct Param {
    // Char: a text written into CHAR(n) / VARCHAR(n), fitted by the client.
    // Key: a text compared in the collation, as its key (PgKeyBytes).
    enum Kind { Text, Int4, Int8, Numeric, Untyped, PrefixLow, PrefixHigh, Char, Key } kind;
    int literal;  // index among the statement's literals
    int n = 0;
    bool pad = false;
  };
  struct Guard {
    // Class: PgLiteralClass equals value; PrefixOnly: PgPrefixOnly is value "1"
    enum Mode { Equal, Class, NoBracket, PrefixOnly } mode;
    int literal;
    std::string value;
  };
  std::vector<Param> params;
  std::vector<Guard> guards;
  bool reusable = true;  // false: the text holds the connection's state (@@ROWCOUNT)
};

// What a number literal's parameter depends on: its type as the server
// reads the literal ("i4", "i8", "n"), and a decimal's scale ("n.2").
std::string PgLiteralClass(Tok kind, const std::string& text);
// A bytea parameter's text (\x and hex digits) bounding the keys that
// begin with a LIKE pattern's constant prefix: its folded GBK bytes, and
// for the high bound those followed by 0xFF.
std::string PgPrefixBound(const std::string& pattern, bool high);
// A bytea parameter's text (\x and hex digits) of the key ss_key gives a
// text: its GBK bytes, ASCII letters folded, trailing blanks cut.
std::string PgKeyBytes(const std::string& text);
// True for 'abc%': a constant prefix, not ending in a blank, then only '%'.
bool PgPrefixOnly(const std::string& pattern);

// Throws SqlError for what is no valid or not yet supported T-SQL, and
// PgOtherDatabase. With params, literals become parameters.
Translation TranslatePg(const std::vector<Token>& toks, StatementRange r, PgTranslateContext& ctx,
                        PgParams* params = nullptr);

// For a statement TranslatePg refused with PgOtherDatabase. Throws SqlError.
// other: the database named in PgOtherDatabase.
Translation TranslatePgAcross(const std::vector<Token>& toks, StatementRange r, PgTranslateContext& ctx,
                              const std::string& other, PgAcross* plan);

// The error with the names it quotes as the statement writes them (the
// server's messages have them folded to lower case).
SqlError PgWrittenNames(const SqlError& e, const std::vector<Token>& toks, StatementRange r);

// The layer's functions, created in every year database.
const char* PgLayerFunctions();
// What ss_layer_version() of PgLayerFunctions() answers; a year database
// whose functions answer less (or not at all) was made by an earlier build.
constexpr int kPgLayerVersion = 3;

// A name as PostgreSQL stores it here: lower case, quoted.
std::string PgName(const std::string& name);

}  // namespace vy::sql
