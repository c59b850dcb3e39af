/*
 * Recursive-descent parsing of one statement's tokens into Expr and Select trees, which their
 * callers own. ParseExpr goes down one method per level of precedence, from "or" through "and",
 * "not", predicates, sums, products and signs to ParsePrimary, which comes back to ParseExpr or
 * ParseSelect for whatever stands in parentheses. The methods share the position pos_, moved by
 * Next, the nesting count depth_ and the table of literal numbers litIndex_. A syntax error leaves
 * by an SqlError from Fail, so no half-built tree is returned.
 */
#include <cstring>

#include "platform/sqlserver/Ast.h"
#include "platform/sqlserver/Connection.h"
#include "platform/text/Gbk.h"

namespace vy::sql {
namespace {

// Bounds the recursion, and with it the stack. A parenthesis costs two levels, one in ParseExpr
// and one in ParsePrimary: a bare expression passes with 59 nested parentheses (2 + 2 * 59 = 120)
// and fails with 60.
constexpr int kMaxDepth = 120;

// Words that cannot be a bare name or alias. They are what ends an item: were "left" not here,
// "from a left join b" would take it as the alias of a. A word left out, such as "percent", can
// still name a column.
const char* const kReserved[] = {
    "from",   "where",  "group",  "order",    "having",   "union",  "all",     "except", "intersect", "into",
    "on",     "join",   "inner",  "left",     "right",    "full",   "outer",   "cross",  "and",       "or",
    "not",    "select", "set",    "values",   "as",       "by",     "when",    "then",   "else",      "end",
    "case",   "like",   "in",     "is",       "between",  "exists", "null",    "top",    "distinct",  "asc",
    "desc",   "escape", "collate", "compute", "for",      "option", "with",    "insert", "update",    "delete",
    "create", "drop",   "alter",  "begin",    "commit",   "rollback", "go",    "exec",   "execute",   "truncate",
    "declare", "print", "use",    "save",     "primary",  "default", "constraint", "identity", "unique",
    "references", "foreign", "check", "clustered", "nonclustered", "index", "table", "database"};

// Only a bare identifier can be reserved; a quoted one of the same spelling stays a name.
bool IsReservedWord(const Token& t) {
  if (t.kind != Tok::Ident) return false;
  for (const char* k : kReserved)
    if (t.Is(k)) return true;
  return false;
}

// PgEngine.cpp counts the same four kinds to find where a statement's literals begin among its
// batch's. A kind added on one side only would shift the literal numbers against each other.
bool IsLiteralTok(const Token& t) {
  return t.kind == Tok::String || t.kind == Tok::Integer || t.kind == Tok::Decimal || t.kind == Tok::Float;
}

ExprP Make(EK k) {
  auto e = std::make_unique<Expr>();
  e->k = k;
  return e;
}

// The left operand becomes args[0] and the right one args[1]; the node owns both.
ExprP Bin(std::string op, ExprP a, ExprP b) {
  auto e = Make(EK::Binary);
  e->op = std::move(op);
  e->args.push_back(std::move(a));
  e->args.push_back(std::move(b));
  return e;
}

// Measures nesting, not length: the destructor gives the level back, also when an exception
// passes, so a list of 500 items goes no deeper than a list of one.
struct DepthGuard {
  int& d;
  DepthGuard(int& depth, const Parser& p) : d(depth) {
    if (++d > kMaxDepth) p.Fail("Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller queries.", 191);
  }
  ~DepthGuard() { --d; }
};

}  // namespace

Parser::Parser(const std::vector<Token>& toks, size_t begin, size_t end)
    : toks_(toks), pos_(begin), end_(end), begin_(begin) {
  // Literals are numbered from 0 within the range, other tokens get -1: "a = 5 and b = 'x'" gives
  // -1, -1, 0, -1, -1, -1, 1.
  litIndex_.assign(end - begin, -1);
  int n = 0;
  for (size_t i = begin; i < end; ++i)
    if (IsLiteralTok(toks[i])) litIndex_[i - begin] = n++;
}

// Looking past the range yields the last token of the whole vector, never the first of the next
// statement. The vector therefore must not be empty and must close with the End token.
const Token& Parser::Peek(size_t ahead) const {
  size_t i = pos_ + ahead;
  return i < end_ ? toks_[i] : toks_.back();  // the End token
}

// At the end the position stays where it is and End is returned again and again, so a loop that
// skips tokens has to test AtEnd as well or it would not finish.
const Token& Parser::Next() {
  const Token& t = Peek();
  if (pos_ < end_) ++pos_;
  return t;
}

// The first character of w decides whether it is compared as a keyword or as an operator, so w
// must not be empty. Nothing is consumed without a match.
bool Parser::Accept(const char* w) {
  const Token& t = Peek();
  bool op = !((w[0] >= 'a' && w[0] <= 'z') || (w[0] >= 'A' && w[0] <= 'Z'));
  if (op ? t.IsOp(w) : t.Is(w)) {
    Next();
    return true;
  }
  return false;
}

void Parser::Expect(const char* w) {
  if (!Accept(w)) Fail();
}

// Does not return: ParseName and others have no return value after calling it.
void Parser::Fail() const {
  const Token& t = Peek();
  if (t.kind == Tok::End) Fail("Incorrect syntax near the end of the statement.");
  std::string near = t.kind == Tok::String ? t.text : t.text;
  Fail("Incorrect syntax near '" + GbkLeft(near, 40) + "'.");
}

void Parser::Fail(const std::string& m, int native) const { throw SqlError(m, native); }

// The number of the literal at the current position, so it has to be asked before Next consumes
// the token; -1 for another token or at the end.
int Parser::LiteralIndex() const { return pos_ < end_ ? litIndex_[pos_ - begin_] : -1; }

std::string Parser::ParseName() {
  const Token& t = Peek();
  if (t.kind == Tok::QIdent || (t.kind == Tok::Ident && !IsReservedWord(t))) return Next().text;
  Fail();
}

// Parts run from the outermost qualifier to the table: "db..t" gives "db", "", "t", the empty part
// keeping the others in their places. A temporary name is taken alone, without qualifiers.
TableName Parser::ParseTableName() {
  TableName n;
  if (Peek().kind == Tok::TempName) {
    n.temp = true;
    n.parts.push_back(Next().text);
    return n;
  }
  n.parts.push_back(ParseName());
  while (Peek().IsOp(".")) {
    Next();
    if (Peek().IsOp(".")) {
      n.parts.push_back("");  // db..t
      continue;
    }
    n.parts.push_back(ParseName());
  }
  if (n.parts.size() > 3) Fail("The object name '" + GbkLeft(n.parts[0], 40) + "...' contains more than the maximum number of prefixes. The maximum is 2.", 117);
  return n;
}

// With lits given, the numbers of the literals inside the type are added to it, so that the caller
// can tell them from literals that are values.
TypeSpec Parser::ParseType(std::vector<int>* lits) {
  TypeSpec t;
  const Token& n = Next();
  if (n.kind != Tok::Ident && n.kind != Tok::QIdent) Fail();
  t.name = LowerAscii(n.text);
  // Types of two words are reduced to the one-word name: "double precision" to float, "char
  // varying" to varchar.
  if ((t.name == "double" && Peek().Is("precision")) || (t.name == "char" && Peek().Is("varying"))) {
    t.name = t.name == "double" ? "float" : "varchar";
    Next();
  }
  if (Accept("(")) {
    auto num = [&]() {
      if (Peek().Is("max")) {
        Next();
        t.max = true;
        return -1;
      }
      // Nine digits at most keep atoi within an int: 999999999 fits, ten digits might not.
      if (Peek().kind != Tok::Integer || Peek().text.size() > 9) Fail();
      if (lits) lits->push_back(LiteralIndex());
      return std::atoi(Next().text.c_str());
    };
    t.a = num();
    if (Accept(",")) t.b = num();
    Expect(")");
  }
  return t;
}

// Takes the column's options in whatever order they come and stops before the comma or closing
// parenthesis, which is left to the caller.
ColumnDef Parser::ParseColumnDef() {
  ColumnDef c;
  c.name = ParseName();
  c.type = ParseType();
  while (!Peek().IsOp(",") && !Peek().IsOp(")") && !AtEnd()) {
    if (Accept("not")) {
      Expect("null");
      c.notNull = true;
    } else if (Accept("null")) {
    } else if (Accept("primary")) {
      Expect("key");
      c.primaryKey = true;
      Accept("clustered") || Accept("nonclustered");
    } else if (Accept("unique")) {
      c.unique = true;
      Accept("clustered") || Accept("nonclustered");
    } else if (Accept("identity")) {
      c.identity = true;
      // Seed and increment are skipped unread; only the fact of an identity is kept.
      if (Accept("(")) {
        while (!Peek().IsOp(")") && !AtEnd()) Next();
        Expect(")");
      }
    } else if (Accept("default")) {
      // A default is a single term, such as -1, a call or an expression in parentheses. "default 1
      // + 2" stops before the "+", which this loop then refuses.
      c.defaultValue = ParseUnary();
    } else if (Accept("constraint")) {
      // The name is dropped; the constraint after it is read by the next turn of the loop.
      ParseName();
    } else if (Peek().Is("collate")) {
      Next();
      ParseName();  // every text column gets SSCI
    } else {
      Fail();
    }
  }
  return c;
}

ExprP Parser::ParseExpr() {
  DepthGuard g(depth_, *this);
  return ParseOr();
}

ExprP Parser::ParseOr() {
  ExprP e = ParseAnd();
  while (Accept("or")) e = Bin("or", std::move(e), ParseAnd());
  return e;
}

ExprP Parser::ParseAnd() {
  ExprP e = ParseNot();
  while (Accept("and")) e = Bin("and", std::move(e), ParseNot());
  return e;
}

// Binds looser than a comparison and tighter than "and": "not a = 1 and b = 2" is (not (a = 1))
// and (b = 2).
ExprP Parser::ParseNot() {
  if (Accept("not")) {
    // This recursion does not pass through ParseExpr, so a long run of "not" needs a guard of its
    // own.
    DepthGuard g(depth_, *this);
    auto e = Make(EK::Unary);
    e->op = "not";
    e->args.push_back(ParseNot());
    return e;
  }
  return ParsePredicate();
}

// Each turn wraps what has been read so far as the left operand of the next predicate, until no
// predicate follows.
ExprP Parser::ParsePredicate() {
  ExprP e = ParseAdditive();
  while (true) {
    const Token& t = Peek();
    static const char* cmp[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
    bool done = false;
    for (const char* c : cmp) {
      if (t.IsOp(c)) {
        Next();
        std::string op = c;
        // The alternative spellings are folded here, so the tree holds only =, <>, <, >, <= and
        // >=.
        if (op == "!=") op = "<>";
        if (op == "!<") op = ">=";
        if (op == "!>") op = "<=";
        // "any" and "some" are not reserved: without this test "= any (select ...)" would be read
        // as a function call and end in a plain syntax error.
        if (Peek().Is("all") || Peek().Is("any") || Peek().Is("some"))
          Fail("ALL, ANY and SOME comparisons are not supported by this server.", 0);
        e = Bin(op, std::move(e), ParseAdditive());
        done = true;
        break;
      }
    }
    if (done) continue;
    bool neg = false;
    // "not" is consumed only when one of the three words follows; another "not", as in a column's
    // "not null", stays for the caller.
    if (t.Is("not") && (Peek(1).Is("like") || Peek(1).Is("in") || Peek(1).Is("between"))) {
      Next();
      neg = true;
    }
    if (Accept("like")) {
      auto l = Make(EK::Like);
      l->neg = neg;
      l->args.push_back(std::move(e));
      l->args.push_back(ParseAdditive());
      if (Accept("escape")) l->args.push_back(ParseAdditive());
      e = std::move(l);
    } else if (Accept("in")) {
      Expect("(");
      if (Peek().Is("select")) {
        auto in = Make(EK::InSelect);
        in->neg = neg;
        in->args.push_back(std::move(e));
        in->sub = ParseSelect();
        e = std::move(in);
      } else {
        auto in = Make(EK::InList);
        in->neg = neg;
        // args[0] is the tested value and the list starts at args[1]. At least one element is
        // read, so "in ()" is a syntax error.
        in->args.push_back(std::move(e));
        do in->args.push_back(ParseExpr());
        while (Accept(","));
        e = std::move(in);
      }
      Expect(")");
    } else if (Accept("between")) {
      auto b = Make(EK::Between);
      b->neg = neg;
      b->args.push_back(std::move(e));
      // The bounds are read below the level of "and", which ParseExpr would swallow. In "a between
      // 1 and 5 and b = 2" the first "and" parts the bounds and the second goes back to ParseAnd.
      b->args.push_back(ParseAdditive());
      Expect("and");
      b->args.push_back(ParseAdditive());
      e = std::move(b);
    } else if (!neg && t.Is("is")) {
      Next();
      auto n = Make(EK::IsNull);
      n->neg = Accept("not");
      Expect("null");
      n->args.push_back(std::move(e));
      e = std::move(n);
    } else {
      if (neg) Fail();
      return e;
    }
  }
}

// The bit operators share the level of + and -, and all group from the left: "a - b + c" is (a -
// b) + c.
ExprP Parser::ParseAdditive() {
  ExprP e = ParseMul();
  while (true) {
    const Token& t = Peek();
    if (t.IsOp("+") || t.IsOp("-") || t.IsOp("&") || t.IsOp("|") || t.IsOp("^")) {
      std::string op = Next().text;
      e = Bin(op, std::move(e), ParseMul());
    } else {
      return e;
    }
  }
}

ExprP Parser::ParseMul() {
  ExprP e = ParseUnary();
  while (true) {
    const Token& t = Peek();
    // The outer join operator arrives as two tokens, so it is looked for before "*" is taken as a
    // product.
    if (t.IsOp("*") && Peek(1).IsOp("="))
      Fail("The query uses non-ANSI outer join operators (\"*=\" or \"=*\"). Rewrite the query using ANSI outer join operators (LEFT OUTER JOIN, RIGHT OUTER JOIN).", 4147);
    if (t.IsOp("*") || t.IsOp("/") || t.IsOp("%")) {
      std::string op = Next().text;
      e = Bin(op, std::move(e), ParseUnary());
    } else {
      return e;
    }
  }
}

// A sign binds tighter than a product and stays a node of its own: -5 is a Unary over the literal
// 5, whose text and number remain those of its token.
ExprP Parser::ParseUnary() {
  const Token& t = Peek();
  if (t.IsOp("-") || t.IsOp("+") || t.IsOp("~")) {
    DepthGuard g(depth_, *this);
    std::string op = Next().text;
    auto e = Make(EK::Unary);
    e->op = op;
    e->args.push_back(ParseUnary());
    return e;
  }
  if (t.IsOp("=") && Peek(1).IsOp("*"))
    Fail("The query uses non-ANSI outer join operators (\"*=\" or \"=*\"). Rewrite the query using ANSI outer join operators (LEFT OUTER JOIN, RIGHT OUTER JOIN).", 4147);
  return ParsePrimary();
}

// The current token must be a literal. Its text is kept unconverted, so no digit of a decimal is
// lost here.
ExprP Parser::Literal() {
  auto e = Make(EK::Literal);
  e->lit = LiteralIndex();
  const Token& t = Next();
  e->litKind = t.kind;
  e->text = t.text;
  return e;
}

ExprP Parser::ParsePrimary() {
  DepthGuard g(depth_, *this);
  const Token& t = Peek();
  switch (t.kind) {
    case Tok::String:
    case Tok::Integer:
    case Tok::Decimal:
    case Tok::Float: return Literal();
    case Tok::Variable: {
      auto e = Make(EK::Variable);
      e->op = LowerAscii(Next().text);
      return e;
    }
    case Tok::Op:
      if (t.IsOp("(")) {
        Next();
        if (Peek().Is("select")) {
          auto e = Make(EK::Subquery);
          e->sub = ParseSelect();
          Expect(")");
          return e;
        }
        auto e = Make(EK::Paren);
        e->args.push_back(ParseExpr());
        Expect(")");
        return e;
      }
      // Where an operand is due, "*" means all columns; as a product it has already been consumed
      // by ParseMul.
      if (t.IsOp("*")) {
        Next();
        return Make(EK::Star);
      }
      Fail();
    case Tok::Ident:
    case Tok::QIdent:
    case Tok::TempName: break;  // #t.col
    default: Fail();
  }
  if (t.kind == Tok::Ident) {
    if (t.Is("null")) {
      Next();
      return Make(EK::Null);
    }
    if (t.Is("case")) {
      Next();
      // args holds the operand if there is one, then the when/then pairs, then the else value.
      // "case x when 1 then 'a' else 'b' end" gives x, 1, 'a', 'b' with both flags set.
      auto e = Make(EK::Case);
      if (!Peek().Is("when")) {
        e->caseOperand = true;
        e->args.push_back(ParseExpr());
      }
      if (!Peek().Is("when")) Fail();
      while (Accept("when")) {
        e->args.push_back(ParseExpr());
        Expect("then");
        e->args.push_back(ParseExpr());
      }
      if (Accept("else")) {
        e->caseElse = true;
        e->args.push_back(ParseExpr());
      }
      Expect("end");
      return e;
    }
    if (t.Is("exists")) {
      Next();
      Expect("(");
      if (!Peek().Is("select")) Fail();
      auto e = Make(EK::Exists);
      e->sub = ParseSelect();
      Expect(")");
      return e;
    }
    // Neither word is reserved, so without a parenthesis after it each is still an ordinary column
    // name.
    if ((t.Is("cast") || t.Is("convert")) && Peek(1).IsOp("(")) {
      bool cast = t.Is("cast");
      Next();
      Next();
      auto e = Make(cast ? EK::Cast : EK::Convert);
      if (cast) {
        e->args.push_back(ParseExpr());
        Expect("as");
        e->type = ParseType(&e->typeLits);
      } else {
        e->type = ParseType(&e->typeLits);
        Expect(",");
        e->args.push_back(ParseExpr());
        if (Accept(",")) {
          if (Peek().kind != Tok::Integer) Fail();
          // The style's number is noted along with those of the type, before Literal moves past
          // the token.
          e->typeLits.push_back(LiteralIndex());
          e->args.push_back(Literal());
        }
      }
      Expect(")");
      return e;
    }
    // LEFT and RIGHT are join words and string functions alike; a parenthesis right after them
    // lets them through as functions.
    if (IsReservedWord(t) && !(Peek(1).IsOp("(") && (t.Is("left") || t.Is("right")))) Fail();
  }
  // A name, a qualified name or a function call.
  std::vector<std::string> names;
  names.push_back(Next().text);
  // Only a bare name directly before the parenthesis is a call; a quoted one goes on as a column.
  if (Peek().IsOp("(") && names[0].size() > 0 && toks_[pos_ - 1].kind == Tok::Ident) return ParseFunction(names[0]);
  while (Peek().IsOp(".")) {
    Next();
    if (Peek().IsOp("*")) {
      Next();
      auto e = Make(EK::Star);
      e->names = std::move(names);
      return e;
    }
    if (Peek().IsOp(".")) {
      names.push_back("");
      continue;
    }
    // After a dot a reserved word is accepted too, since nothing but a name can stand there.
    const Token& n = Next();
    if (n.kind != Tok::Ident && n.kind != Tok::QIdent) Fail();
    names.push_back(n.text);
  }
  // Four parts are the most: "db..t.c" gives "db", "", "t", "c".
  if (names.size() > 4) Fail();
  auto e = Make(EK::Column);
  e->names = std::move(names);
  return e;
}

ExprP Parser::ParseFunction(std::string name) {
  Expect("(");
  auto e = Make(EK::Func);
  e->op = LowerAscii(name);
  if (Accept(")")) return e;
  if (Accept("distinct")) e->distinct = true;
  else Accept("all");
  // The star counts as the whole argument only if the parenthesis closes right after it, as in
  // count(*).
  if (Peek().IsOp("*") && Peek(1).IsOp(")")) {
    Next();
    e->args.push_back(Make(EK::Star));
  } else {
    do e->args.push_back(ParseExpr());
    while (Accept(","));
  }
  Expect(")");
  return e;
}

bool Parser::IsAliasToken(const Token& t) const {
  return t.kind == Tok::QIdent || t.kind == Tok::String || (t.kind == Tok::Ident && !IsReservedWord(t));
}

// Set operations form a flat chain in the order written, each operator stored on the select to its
// left: for "A union B except C", A holds "union" and points to B, B holds "except" and points to
// C.
std::unique_ptr<Select> Parser::ParseSelect() {
  DepthGuard g(depth_, *this);
  std::unique_ptr<Select> s = ParseSelectCore();
  // The tail of the chain. A branch in parentheses may bring several selects, so the tail moves to
  // the last of them; otherwise the next operator would overwrite a link.
  Select* last = s.get();
  while (Peek().Is("union") || Peek().Is("except") || Peek().Is("intersect")) {
    std::string op = LowerAscii(Next().text);
    if (op == "union" && Accept("all")) op = "union all";
    if (Accept("(")) {
      last->setOp = op;
      last->next = ParseSelect();
      Expect(")");
    } else {
      if (!Peek().Is("select")) Fail();
      last->setOp = op;
      last->next = ParseSelectCore();
    }
    while (last->next) last = last->next.get();
  }
  // The order belongs to the whole chain and is kept on its first select.
  if (Peek().Is("order")) {
    Next();
    Expect("by");
    do {
      OrderItem o;
      o.e = ParseExpr();
      if (Accept("desc"))
        o.desc = true;
      else
        Accept("asc");
      s->orderBy.push_back(std::move(o));
    } while (Accept(","));
  }
  return s;
}

std::unique_ptr<Select> Parser::ParseSelectCore() {
  Expect("select");
  auto s = std::make_unique<Select>();
  if (Accept("distinct"))
    s->distinct = true;
  else
    Accept("all");
  if (Accept("top")) {
    if (Accept("(")) {
      s->top = ParseExpr();
      Expect(")");
    } else {
      // Without parentheses only an integer is taken: in "top 5 * from t" ParseExpr would read "5
      // *" as the start of a product.
      if (Peek().kind != Tok::Integer) Fail();
      s->top = Literal();
    }
    if (Accept("percent")) s->topPercent = true;
    if (Peek().Is("with")) Fail("TOP ... WITH TIES is not supported by this server.", 0);
  }
  do {
    // The look-ahead for "=" has to come before ParseExpr, which would read "total = a + b" as a
    // comparison.
    SelectItem item;
    // T-SQL's "alias = expression"
    if ((Peek().kind == Tok::Ident || Peek().kind == Tok::QIdent) && !IsReservedWord(Peek()) && Peek(1).IsOp("=")) {
      item.alias = Next().text;
      Next();
    } else if (Peek().kind == Tok::String && Peek(1).IsOp("=")) {
      item.alias = Next().text;
      Next();
    }
    item.e = ParseExpr();
    if (Accept("as")) {
      const Token& a = Next();
      // After "as" a reserved word may serve as the alias; without "as" it would end the item.
      if (a.kind != Tok::Ident && a.kind != Tok::QIdent && a.kind != Tok::String) Fail();
      item.alias = a.text;
    } else if (IsAliasToken(Peek())) {
      item.alias = Next().text;
    }
    s->items.push_back(std::move(item));
  } while (Accept(","));
  if (Accept("into")) {
    s->hasInto = true;
    s->into = ParseTableName();
  }
  if (Accept("from")) ParseFrom(s.get());
  if (Accept("where")) s->where = ParseExpr();
  if (Peek().Is("group")) {
    Next();
    Expect("by");
    if (Accept("all")) Fail("GROUP BY ALL is not supported by this server.", 0);
    do s->groupBy.push_back(ParseExpr());
    while (Accept(","));
  }
  if (Accept("having")) s->having = ParseExpr();
  return s;
}

// The tables form a flat list, each with the way it is joined to those before it: "a, b left join
// c on ..." gives "", "," and "left".
void Parser::ParseFrom(Select* s) {
  auto one = [&](std::string join) {
    TableRef r;
    r.join = std::move(join);
    if (Peek().IsOp("(")) {
      Next();
      if (!Peek().Is("select")) Fail("Parenthesised joins are not supported by this server.", 0);
      r.sub = ParseSelect();
      Expect(")");
    } else {
      r.name = ParseTableName();
    }
    if (Accept("as")) {
      r.alias = ParseName();
    } else if (IsAliasToken(Peek()) && Peek().kind != Tok::String) {
      r.alias = Next().text;
    }
    if (r.sub && r.alias.empty()) Fail("No alias was specified for a derived table.", 1038);
    if (Peek().Is("with") && Peek(1).IsOp("(")) {  // table hints such as WITH (NOLOCK)
      Next();
      Next();
      while (!Peek().IsOp(")") && !AtEnd()) Next();
      Expect(")");
    }
    // The first table, a comma and a cross join take no condition; each other join must have one.
    if (r.join != "" && r.join != "cross" && r.join != ",") {
      Expect("on");
      r.on = ParseExpr();
    }
    s->from.push_back(std::move(r));
  };
  one("");
  while (true) {
    if (Accept(",")) {
      one(",");
      continue;
    }
    std::string j;
    if (Accept("inner")) {
      j = "inner";
    } else if (Accept("left")) {
      j = "left";
      Accept("outer");
    } else if (Accept("right")) {
      j = "right";
      Accept("outer");
    } else if (Accept("full")) {
      j = "full";
      Accept("outer");
    } else if (Accept("cross")) {
      j = "cross";
    } else if (Peek().Is("join")) {
      // Only looked at, because the Expect below consumes "join" for every kind of join.
      j = "inner";
    } else {
      return;
    }
    Expect("join");
    one(j);
  }
}

}  // namespace vy::sql
