// The parsed form of a T-SQL statement.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/sqlserver/Tokenizer.h"

namespace vy::sql {

struct Select;

// A type as written in CAST, CONVERT and column definitions.
struct TypeSpec {
  std::string name;  // lower case
  int a = -1, b = -1;
  bool max = false;  // VARCHAR(MAX)
};

enum class EK {
  Literal,   // lit = index among the statement's literals
  Null,
  Column,    // names: [db.][owner.][table.]column
  Star,      // names: qualifier parts
  Func,      // op: name in lower case; args
  Binary,    // op: "+", "-", "*", "/", "%", "&", "|", "=", "<>", "<", ">", "<=", ">=", "and", "or"
  Unary,     // op: "-", "+", "~", "not"
  Case,      // args: [operand] when, then ... [else]
  Cast,      // args[0]; type
  Convert,   // args[0] value, optional args[1] style; type
  Subquery,  // sub
  Exists,    // sub
  InList,    // args[0] in (args[1..])
  InSelect,  // args[0] in (sub)
  Between,   // args[0] between args[1] and args[2]
  Like,      // args[0] like args[1] [escape args[2]]
  IsNull,    // args[0] is null
  Paren,     // (args[0])
  Variable,  // op: @@name in lower case
};

struct Expr {
  EK k;
  std::string op;
  int lit = -1;
  Tok litKind = Tok::End;
  std::string text;  // literal value
  std::vector<std::string> names;
  std::vector<std::unique_ptr<Expr>> args;
  std::unique_ptr<Select> sub;
  TypeSpec type;
  bool neg = false;       // NOT IN / NOT LIKE / NOT BETWEEN / IS NOT NULL
  bool distinct = false;  // aggregate over DISTINCT
  bool caseOperand = false, caseElse = false;
  std::vector<int> typeLits;  // literal indexes consumed by the type (guards)
};
using ExprP = std::unique_ptr<Expr>;

struct TableName {
  std::vector<std::string> parts;  // [db, owner,] table; empty parts for "db..t"
  bool temp = false;               // #name
  const std::string& table() const { return parts.back(); }
};

struct TableRef {
  TableName name;
  std::unique_ptr<Select> sub;  // derived table
  std::string alias;
  std::string join;  // "", "inner", "left", "right", "full", "cross"
  ExprP on;
};

struct SelectItem {
  ExprP e;
  std::string alias;
};

struct OrderItem {
  ExprP e;
  bool desc = false;
};

struct Select {
  bool distinct = false;
  ExprP top;
  bool topPercent = false;
  std::vector<SelectItem> items;
  bool hasInto = false;
  TableName into;
  std::vector<TableRef> from;
  ExprP where;
  std::vector<ExprP> groupBy;
  ExprP having;
  std::vector<OrderItem> orderBy;
  std::string setOp;  // "union", "union all", "except", "intersect" before next
  std::unique_ptr<Select> next;
};

struct ColumnDef {
  std::string name;
  TypeSpec type;
  bool notNull = false, primaryKey = false, unique = false, identity = false;
  ExprP defaultValue;
};

// Parses tokens [begin, end) of one statement. Literal tokens are numbered
// from the statement's start.
class Parser {
 public:
  Parser(const std::vector<Token>& toks, size_t begin, size_t end);

  const Token& Peek(size_t ahead = 0) const;
  const Token& Next();
  bool Accept(const char* kwOrOp);
  void Expect(const char* kwOrOp);
  bool AtEnd() const { return pos_ >= end_; }
  [[noreturn]] void Fail() const;  // "Incorrect syntax near ..."
  [[noreturn]] void Fail(const std::string& message, int native = 102) const;

  ExprP ParseExpr();
  std::unique_ptr<Select> ParseSelect();  // at SELECT
  TableName ParseTableName();
  TypeSpec ParseType(std::vector<int>* lits = nullptr);
  std::string ParseName();  // a plain or quoted name
  ColumnDef ParseColumnDef();
  int LiteralIndex() const;  // of the current token

 private:
  ExprP ParseOr();
  ExprP ParseAnd();
  ExprP ParseNot();
  ExprP ParsePredicate();
  ExprP ParseAdditive();
  ExprP ParseMul();
  ExprP ParseUnary();
  ExprP ParsePrimary();
  ExprP ParseFunction(std::string name);
  std::unique_ptr<Select> ParseSelectCore();
  void ParseFrom(Select* s);
  bool IsAliasToken(const Token& t) const;
  ExprP Literal();

  const std::vector<Token>& toks_;
  size_t pos_, end_, begin_;
  std::vector<int> litIndex_;  // per token: literal ordinal or -1
  int depth_ = 0;
};

}  // namespace vy::sql
