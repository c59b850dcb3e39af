// One T-SQL statement to PostgreSQL. Literals are written into the text,
// or as parameters for the engine's cache of prepared statements by shape.
#include "platform/sqlserver/Ast.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/PgTranslator.h"
#include "platform/sqlserver/Rewriter.h"
#include "platform/sqlserver/Server.h"
#include "platform/text/Gbk.h"

namespace vy::sql {

const char* PgLayerFunctions() {
  return R"SQL(
-- plpgsql keeps its plan: a SQL body is never inlined (convert_to is not
-- immutable) and is parsed again by every statement that reaches it.
CREATE OR REPLACE FUNCTION ss_key(text) RETURNS bytea
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
  AS $$BEGIN RETURN convert_to(rtrim(lower($1)), 'GBK'); END$$;
CREATE OR REPLACE FUNCTION ss_char(v text, n int, pad bool) RETURNS text
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE b int;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  b := octet_length(convert_to(v, 'GBK'));
  IF b > n THEN
    v := rtrim(v);
    b := octet_length(convert_to(v, 'GBK'));
    IF b > n THEN
      RAISE EXCEPTION 'String or binary data would be truncated.' USING ERRCODE = '22001';
    END IF;
  END IF;
  IF pad AND b < n THEN v := v || repeat(' ', n - b); END IF;
  RETURN v;
END $$;
CREATE OR REPLACE FUNCTION ss_datepart(w int, v text) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE m text[];
BEGIN
  m := regexp_match(v, '^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})');
  IF m IS NULL THEN m := regexp_match(v, '^\s*(\d{4})(\d{2})(\d{1,2})'); END IF;
  IF m IS NULL OR m[2]::int NOT BETWEEN 1 AND 12 OR m[3]::int NOT BETWEEN 1 AND 31 THEN
    RAISE EXCEPTION 'Conversion failed when converting date and/or time from character string.' USING ERRCODE = '22007';
  END IF;
  RETURN m[w + 1]::int;
END $$;
CREATE OR REPLACE FUNCTION ss_datestyle(v text, style int) RETURNS text
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE m text[]; y text; mo text; d text; h text; mi text; s text;
BEGIN
  m := regexp_match(v, '^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2}):(\d{1,2}))?');
  IF m IS NULL THEN RETURN v; END IF;
  y := lpad(m[1], 4, '0'); mo := lpad(m[2], 2, '0'); d := lpad(m[3], 2, '0');
  h := lpad(coalesce(m[4], '0'), 2, '0'); mi := lpad(coalesce(m[5], '0'), 2, '0'); s := lpad(coalesce(m[6], '0'), 2, '0');
  RETURN CASE style WHEN 112 THEN y || mo || d WHEN 102 THEN y || '.' || mo || '.' || d
    WHEN 111 THEN y || '/' || mo || '/' || d WHEN 23 THEN y || '-' || mo || '-' || d
    WHEN 108 THEN h || ':' || mi || ':' || s WHEN 120 THEN y || '-' || mo || '-' || d || ' ' || h || ':' || mi || ':' || s
    ELSE v END;
END $$;
CREATE OR REPLACE FUNCTION ss_str(v numeric, len int, places int) RETURNS text
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE r text;
BEGIN
  IF len < 1 OR len > 8000 THEN RETURN NULL; END IF;
  r := round(v, least(greatest(places, 0), 16))::text;
  IF length(r) > len THEN RETURN repeat('*', len); END IF;
  RETURN lpad(r, len);
END $$;
)SQL";
}

std::string PgName(const std::string& name) {
  std::string l = LowerAscii(name);
  std::string r = "\"";
  for (char c : l) r += c == '"' ? std::string("\"\"") : std::string(1, c);
  return r + "\"";
}

namespace {

[[noreturn]] void Unsupported(const std::string& what) {
  throw SqlError(what + " is not supported by this server.", 0);
}

std::string QuoteText(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
  return r + "'";
}

std::string DatabaseName(Parser& p) {
  const Token& t = p.Peek();
  if (t.kind != Tok::Ident && t.kind != Tok::QIdent) p.Fail();
  if (!IsPlainIdentifier(t.text))
    throw SqlError("The database name '" + GbkLeft(t.text, 128) + "' is not a plain identifier.", 15151);
  return p.Next().text;
}

// Declared type of a column as the comment keeps it, or PostgreSQL's own.
std::string CharDecl(const TypeSpec& t) {
  if (t.name == "char" || t.name == "character" || t.name == "nchar")
    return "CHAR(" + std::to_string(t.a < 0 ? 1 : t.a) + ")";
  if (t.name == "varchar" || t.name == "nvarchar") {
    if (t.max) return "";
    return "VARCHAR(" + std::to_string(t.a < 0 ? 1 : t.a) + ")";
  }
  return "";
}

std::string PgType(const TypeSpec& t) {
  const std::string& n = t.name;
  if (n == "int" || n == "integer") return "integer";
  if (n == "smallint" || n == "tinyint") return "smallint";
  if (n == "bigint") return "bigint";
  if (n == "bit") return "smallint";
  if (n == "char" || n == "character" || n == "nchar" || n == "varchar" || n == "nvarchar" || n == "text" ||
      n == "ntext")
    return "text";
  if (n == "numeric" || n == "decimal" || n == "dec") {
    int p = t.a < 0 ? 18 : t.a, s = t.b < 0 ? 0 : t.b;
    return "numeric(" + std::to_string(p) + "," + std::to_string(s) + ")";
  }
  if (n == "money") return "numeric(19,4)";
  if (n == "float" || n == "real" || n == "double") return "double precision";
  if (n == "datetime" || n == "smalldatetime") return "timestamp(3)";
  if (n == "image" || n == "binary" || n == "varbinary") return "bytea";
  Unsupported("The type " + GbkUpper(n));
}

// The catalogue views over the server's: the tables of the database (its
// public schema) and their columns, with SQL Server's type numbers taken
// from the declared types.
const char* kSysobjects =
    "SELECT c.relname::text AS name, c.oid::int AS id, (CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END)::text AS xtype, "
    "(CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END)::text AS type, 1 AS uid, 0 AS parent_obj FROM pg_class c "
    "WHERE c.relkind IN ('r','v') AND c.relnamespace = 'public'::regnamespace";
const char* kSyscolumns =
    "SELECT a.attrelid::int AS id, a.attname::text AS name, a.attnum::int AS colid, "
    "(CASE WHEN d.t LIKE 'CHAR(%' THEN 1 WHEN d.t LIKE 'VARCHAR(%' THEN 2 WHEN a.atttypid IN (20,21,23) THEN 7 "
    "WHEN a.atttypid IN (700,701) THEN 8 WHEN a.atttypid = 1700 THEN 10 WHEN a.atttypid = 25 THEN 19 "
    "WHEN a.atttypid = 17 THEN 20 ELSE 0 END) AS usertype, "
    "(CASE WHEN d.t LIKE '%CHAR(%' THEN substring(d.t from '\\((\\d+)\\)')::int WHEN a.atttypid IN (20,21,23) THEN 4 "
    "WHEN a.atttypid IN (700,701) THEN 8 WHEN a.atttypid = 1700 THEN (CASE WHEN ((a.atttypmod-4)>>16) <= 9 THEN 5 "
    "WHEN ((a.atttypmod-4)>>16) <= 19 THEN 9 WHEN ((a.atttypmod-4)>>16) <= 28 THEN 13 ELSE 17 END) "
    "WHEN a.atttypid IN (17,25) THEN 16 ELSE 0 END) AS length, "
    "(CASE WHEN a.atttypid = 1700 THEN (a.atttypmod-4)>>16 WHEN a.atttypid IN (20,21,23) THEN 10 ELSE 0 END) AS xprec, "
    "(CASE WHEN a.atttypid = 1700 THEN (a.atttypmod-4)&65535 ELSE 0 END) AS xscale, "
    "(CASE WHEN a.atttypid = 1700 THEN (a.atttypmod-4)>>16 WHEN a.atttypid IN (20,21,23) THEN 10 ELSE 0 END) AS prec, "
    "(CASE WHEN a.atttypid = 1700 THEN (a.atttypmod-4)&65535 ELSE 0 END) AS scale, "
    "(CASE WHEN a.attnotnull THEN 0 ELSE 1 END) AS isnullable "
    "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
    "CROSS JOIN LATERAL (SELECT coalesce(col_description(a.attrelid, a.attnum), '') AS t) d "
    "WHERE c.relkind = 'r' AND c.relnamespace = 'public'::regnamespace AND a.attnum > 0 AND NOT a.attisdropped";

// GBK: a lead byte and its trail byte are one character.
size_t CharAt(const std::string& t, size_t i) {
  return static_cast<unsigned char>(t[i]) >= 0x81 && i + 1 < t.size() ? 2 : 1;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// One character of the pattern as a regular expression's literal one.
std::string RegexChar(const std::string& t, size_t i, size_t len) {
  if (len == 2) return t.substr(i, 2);
  char c = FoldAscii(t[i]);
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80) return std::string(1, c);
  return std::string("\\") + c;
}

// A LIKE pattern (%, _, [set], [^set], an escape character) as an anchored
// regular expression over the lower-cased value; trailing blanks of the
// value match the pattern's end.
std::string LikeRegex(const std::string& pat, int esc) {
  std::string r = "^";
  for (size_t p = 0; p < pat.size();) {
    size_t l = CharAt(pat, p);
    unsigned char pc = static_cast<unsigned char>(pat[p]);
    if (l == 1 && pc == '%' && esc != '%') {
      while (p < pat.size() && pat[p] == '%') ++p;
      r += ".*";
      continue;
    }
    if (l == 1 && static_cast<int>(pc) == esc && p + 1 < pat.size()) {
      size_t l2 = CharAt(pat, p + 1);
      r += RegexChar(pat, p + 1, l2);
      p += 1 + l2;
      continue;
    }
    if (l == 1 && pc == '_') {
      r += ".";
      ++p;
      continue;
    }
    if (l == 1 && pc == '[') {
      size_t q = p + 1;
      bool neg = q < pat.size() && pat[q] == '^';
      if (neg) ++q;
      size_t close = std::string::npos;
      for (size_t k = q; k < pat.size(); k += CharAt(pat, k))
        if (pat[k] == ']' && k > q) {
          close = k;
          break;
        }
      if (close == std::string::npos) {  // a lone '[' is itself
        r += "\\[";
        ++p;
        continue;
      }
      std::string set;
      for (size_t k = q; k < close;) {
        size_t a = CharAt(pat, k);
        if (k + a < close && pat[k + a] == '-' && k + a + 1 < close) {
          size_t k2 = k + a + 1, b = CharAt(pat, k2);
          // Ranges follow GBK codes, which only ASCII shares with Unicode.
          if (a == 2 || b == 2) Unsupported("A LIKE range of Chinese characters");
          char lo = FoldAscii(pat[k]), hi = FoldAscii(pat[k2]);
          if (lo <= hi) set += RegexChar(pat, k, a) + "-" + RegexChar(pat, k2, b);
          k = k2 + b;
        } else {
          set += RegexChar(pat, k, a);
          k += a;
        }
      }
      if (set.empty()) r += neg ? "." : "(?!.).";
      else r += std::string(neg ? "[^" : "[") + set + "]";
      p = close + 1;
      continue;
    }
    r += RegexChar(pat, p, l);
    p += l;
  }
  return r + " *$";
}

class PgWriter {
 public:
  PgWriter(PgTranslateContext& ctx, Translation& tr, PgParams* params = nullptr)
      : ctx_(ctx), tr_(tr), params_(params) {}

  std::string Key(const std::string& x) const {
    return ctx_.IsMaster() ? "convert_to(rtrim(lower(" + x + ")),'GBK')" : "ss_key(" + x + ")";
  }

  void CheckDatabase(const TableName& n) {
    if (n.parts.size() >= 3 && !n.parts[0].empty() && !ctx_.IsCurrentDatabase(n.parts[0]))
      throw PgOtherDatabase{n.parts[0]};
  }

  const TableInfo* Info(const TableName& n) {
    CheckDatabase(n);
    return ctx_.Table(n.table());
  }

  std::string Table(const TableName& n) {
    CheckDatabase(n);
    return PgName(n.table());
  }

  const ColumnInfo* FindColumn(const Expr& e, const Scope& s) {
    const std::string& col = e.names.back();
    for (const Scope* sc = &s; sc; sc = sc->parent) {
      for (const ScopeTable& t : sc->tables) {
        if (e.names.size() >= 2 && !EqualsNoCase(e.names[e.names.size() - 2], t.corr)) continue;
        if (!t.info) continue;
        if (const ColumnInfo* c = t.info->Find(col)) return c;
      }
    }
    return nullptr;
  }

  Inferred Infer(const Expr& e, const Scope& s) {
    Inferred r;
    switch (e.k) {
      case EK::Literal:
        if (e.litKind == Tok::String) r.k = Inferred::Text;
        else if (e.litKind == Tok::Integer) r.k = Inferred::Int;
        else if (e.litKind == Tok::Decimal) {
          r.k = Inferred::Numeric;
          size_t dot = e.text.find('.');
          r.scale = dot == std::string::npos ? 0 : static_cast<int>(e.text.size() - dot - 1);
        } else r.k = Inferred::Float;
        return r;
      case EK::Column: {
        const ColumnInfo* c = FindColumn(e, s);
        if (!c) return r;
        switch (c->type.kind) {
          case ColumnType::Char: case ColumnType::VarChar: case ColumnType::Text: r.k = Inferred::Text; break;
          case ColumnType::Int: r.k = Inferred::Int; break;
          case ColumnType::Numeric: r.k = Inferred::Numeric; r.scale = c->type.s; break;
          case ColumnType::Float: r.k = Inferred::Float; break;
          default: break;
        }
        return r;
      }
      case EK::Func: {
        const std::string& f = e.op;
        if (f == "rtrim" || f == "ltrim" || f == "left" || f == "right" || f == "substring" || f == "upper" ||
            f == "lower" || f == "replace" || f == "stuff" || f == "space" || f == "replicate" || f == "str") {
          r.k = Inferred::Text;
          return r;
        }
        if (f == "len" || f == "charindex" || f == "count" || f == "datalength" || f == "year" || f == "month" ||
            f == "day") {
          r.k = Inferred::Int;
          return r;
        }
        if ((f == "max" || f == "min" || f == "sum" || f == "abs" || f == "isnull" || f == "coalesce") &&
            !e.args.empty())
          return Infer(*e.args[0], s);
        return r;
      }
      case EK::Binary:
        if (e.op == "+" || e.op == "-" || e.op == "*" || e.op == "/" || e.op == "%") {
          Inferred a = Infer(*e.args[0], s), b = Infer(*e.args[1], s);
          if (e.op == "+" && (a.k == Inferred::Text || b.k == Inferred::Text)) {
            r.k = a.k == Inferred::Text && b.k == Inferred::Text ? Inferred::Text
                  : a.k == Inferred::Text                       ? b.k
                                                                : a.k;
            if (r.k == Inferred::Unknown) r.k = Inferred::Text;
            return r;
          }
          if (a.k == Inferred::Float || b.k == Inferred::Float) r.k = Inferred::Float;
          else if (a.k == Inferred::Numeric || b.k == Inferred::Numeric) {
            r.k = Inferred::Numeric;
            r.scale = std::max(a.scale, b.scale);
            if (e.op == "*" || e.op == "/") r.scale = -1;
          } else if (a.k == Inferred::Int && b.k == Inferred::Int) r.k = Inferred::Int;
        }
        return r;
      case EK::Unary: return e.op == "-" || e.op == "+" ? Infer(*e.args[0], s) : r;
      case EK::Paren: return Infer(*e.args[0], s);
      case EK::Cast:
      case EK::Convert: {
        std::string decl = CharDecl(e.type);
        if (!decl.empty() || e.type.name == "varchar") r.k = Inferred::Text;
        else if (e.type.name == "int" || e.type.name == "integer") r.k = Inferred::Int;
        else if (e.type.name == "numeric" || e.type.name == "decimal") {
          r.k = Inferred::Numeric;
          r.scale = e.type.b < 0 ? 0 : e.type.b;
        }
        return r;
      }
      case EK::Case:
        for (size_t i = e.caseOperand ? 2 : 1; i < e.args.size(); i += 2) {
          Inferred t = Infer(*e.args[i], s);
          if (t.k != Inferred::Unknown) return t;
        }
        if (e.caseElse) return Infer(*e.args.back(), s);
        return r;
      case EK::Subquery:
        if (e.sub && e.sub->items.size() == 1 && e.sub->items[0].e) {
          Scope inner;
          inner.parent = &s;
          AddTables(*e.sub, &inner);
          return Infer(*e.sub->items[0].e, inner);
        }
        return r;
      default: return r;
    }
  }

  std::string Literal(const Expr& e) {
    if (params_ && e.lit >= 0) {
      if (e.litKind == Tok::String) return Param(e.lit, PgParams::Param::Text) + "::text";
      // Typed as the server types the literal itself.
      std::string c = PgLiteralClass(e.litKind, e.text);
      params_->guards.push_back({PgParams::Guard::Class, e.lit, c});
      if (c == "i4") return Param(e.lit, PgParams::Param::Int4) + "::int4";
      if (c == "i8") return Param(e.lit, PgParams::Param::Int8) + "::int8";
      return Param(e.lit, PgParams::Param::Numeric) + "::numeric";
    }
    if (e.litKind == Tok::String) return QuoteText(e.text) + "::text";
    return e.text;
  }
  // A string literal as an untyped constant, typed by where it stands.
  std::string Untyped(const Expr& e) {
    if (params_ && e.lit >= 0) return Param(e.lit, PgParams::Param::Untyped);
    return QuoteText(e.text);
  }
  std::string Param(int lit, PgParams::Param::Kind kind, int n = 0, bool pad = false) {
    for (size_t i = 0; i < params_->params.size(); ++i) {
      const PgParams::Param& q = params_->params[i];
      if (q.literal == lit && q.kind == kind && q.n == n && q.pad == pad) return "$" + std::to_string(i + 1);
    }
    params_->params.push_back({kind, lit, n, pad});
    return "$" + std::to_string(params_->params.size());
  }

  // Beside a LIKE on a text: the range of keys that begin with the
  // pattern's constant prefix, which an index of those keys serves. The
  // keys are GBK bytes, in which no character of another prefix is a
  // prefix, and no key holds 0xFF.
  std::string PrefixRange(const std::string& key, const Expr& pat) {
    if (params_ && pat.lit >= 0)
      return " AND " + key + ">=" + Param(pat.lit, PgParams::Param::PrefixLow) + "::bytea AND " + key + "<" +
             Param(pat.lit, PgParams::Param::PrefixHigh) + "::bytea";
    std::string low = PgPrefixBound(pat.text, false);
    if (low == "\\x") return "";
    return " AND " + key + ">='" + low + "'::bytea AND " + key + "<'" + PgPrefixBound(pat.text, true) + "'::bytea";
  }

  // A text grouped by its key is shown as one of the group's values.
  std::string Expr_(const Expr& e, const Scope& s) {
    std::string r = ExprRaw(e, s);
    if (aggDepth_ == 0 && e.k != EK::Literal && e.k != EK::Paren)
      for (const std::string& g : groupedText_)
        if (g == r) return "min(" + r + ")";
    return r;
  }

  std::string ExprRaw(const Expr& e, const Scope& s) {
    switch (e.k) {
      case EK::Literal: return Literal(e);
      case EK::Null: return "NULL";
      case EK::Column: {
        std::string r;
        if (e.names.size() >= 2) r = PgName(e.names[e.names.size() - 2]) + ".";
        return r + PgName(e.names.back());
      }
      case EK::Star: return e.names.empty() ? "*" : PgName(e.names.back()) + ".*";
      case EK::Func: return Func(e, s);
      case EK::Binary: return Binary(e, s);
      case EK::Unary:
        if (e.op == "not") return "NOT " + Expr_(*e.args[0], s);
        if (e.op == "~") return "~" + Expr_(*e.args[0], s);
        return e.op + Expr_(*e.args[0], s);
      case EK::Case: {
        std::string r = "CASE";
        size_t i = 0;
        bool textOperand = false;
        std::string operand;
        if (e.caseOperand) {
          textOperand = Infer(*e.args[0], s).k == Inferred::Text;
          operand = Expr_(*e.args[0], s);
          i = 1;
        }
        size_t end = e.args.size() - (e.caseElse ? 1 : 0);
        for (; i + 1 < end; i += 2) {
          std::string w = Expr_(*e.args[i], s);
          if (e.caseOperand)
            w = textOperand ? Key(operand) + "=" + Key(w) : operand + "=" + w;
          r += " WHEN " + w + " THEN " + Expr_(*e.args[i + 1], s);
        }
        if (e.caseElse) r += " ELSE " + Expr_(*e.args.back(), s);
        return r + " END";
      }
      case EK::Cast: return Cast(Expr_(*e.args[0], s), e.type);
      case EK::Convert: {
        std::string x = Expr_(*e.args[0], s);
        // A style formats a date written as text or a datetime.
        if (e.args.size() > 1 && !CharDecl(e.type).empty())
          x = "ss_datestyle((" + x + ")::text," + e.args[1]->text + ")";
        return Cast(x, e.type);
      }
      case EK::Subquery: return "(" + Select(*e.sub, &s) + ")";
      case EK::Exists: return "EXISTS (" + Select(*e.sub, &s) + ")";
      case EK::InList: {
        bool text = Infer(*e.args[0], s).k == Inferred::Text;
        for (size_t i = 1; i < e.args.size() && !text; ++i) text = Infer(*e.args[i], s).k == Inferred::Text;
        std::string r = text ? Key(Expr_(*e.args[0], s)) : Expr_(*e.args[0], s);
        r += e.neg ? " NOT IN (" : " IN (";
        for (size_t i = 1; i < e.args.size(); ++i) {
          std::string v = Expr_(*e.args[i], s);
          r += (i > 1 ? "," : "") + (text ? Key(v) : v);
        }
        return r + ")";
      }
      case EK::InSelect: {
        Scope inner;
        inner.parent = &s;
        AddTables(*e.sub, &inner);
        bool text = Infer(*e.args[0], s).k == Inferred::Text ||
                    (e.sub->items.size() == 1 && e.sub->items[0].e &&
                     Infer(*e.sub->items[0].e, inner).k == Inferred::Text);
        std::string left = Expr_(*e.args[0], s);
        return (text ? Key(left) : left) + (e.neg ? " NOT IN (" : " IN (") + Select(*e.sub, &s, nullptr, nullptr, text) + ")";
      }
      case EK::Between: {
        bool text = Infer(*e.args[0], s).k == Inferred::Text || Infer(*e.args[1], s).k == Inferred::Text;
        auto k = [&](const Expr& x) { return text ? Key(Expr_(x, s)) : Expr_(x, s); };
        return k(*e.args[0]) + (e.neg ? " NOT BETWEEN " : " BETWEEN ") + k(*e.args[1]) + " AND " + k(*e.args[2]);
      }
      case EK::Like: {
        const Expr& pat = *e.args[1];
        bool literal = pat.k == EK::Literal && pat.litKind == Tok::String;
        int esc = -1;
        if (e.args.size() > 2) {
          const Expr& x = *e.args[2];
          if (x.k != EK::Literal || x.litKind != Tok::String) Unsupported("An ESCAPE that is no literal");
          if (x.text.size() != 1)
            throw SqlError("The invalid escape character \"" + GbkLeft(x.text, 40) + "\" was specified in a LIKE predicate.", 0);
          esc = static_cast<unsigned char>(x.text[0]);
          if (!literal) Unsupported("LIKE ... ESCAPE with a pattern that is no literal");
        }
        // Sets and escapes are written as a regular expression.
        if (literal && (esc >= 0 || pat.text.find('[') != std::string::npos))
          return "lower((" + Expr_(*e.args[0], s) + ")::text)" + (e.neg ? " !~ " : " ~ ") + "lower(" +
                 QuoteText(LikeRegex(pat.text, esc)) + ")";
        std::string x = Expr_(*e.args[0], s);
        std::string r = "rtrim(lower(" + x + "))" + (e.neg ? " NOT LIKE " : " LIKE ") + "lower(" + Expr_(pat, s) +
                        ") ESCAPE ''";
        if (literal && params_) params_->guards.push_back({PgParams::Guard::NoBracket, pat.lit, ""});
        if (literal && !e.neg && e.args[0]->k == EK::Column && Infer(*e.args[0], s).k == Inferred::Text) {
          // For 'abc%' the range is the whole condition.
          const bool only = PgPrefixOnly(pat.text);
          if (params_) params_->guards.push_back({PgParams::Guard::PrefixOnly, pat.lit, only ? "1" : "0"});
          std::string range = PrefixRange(Key(x), pat);
          if (only) return "(" + range.substr(5) + ")";
          return "(" + r + range + ")";
        }
        return r;
      }
      case EK::IsNull: return Expr_(*e.args[0], s) + (e.neg ? " IS NOT NULL" : " IS NULL");
      case EK::Paren: return "(" + Expr_(*e.args[0], s) + ")";
      case EK::Variable:
        if (params_) params_->reusable = false;
        if (e.op == "@@rowcount") return std::to_string(ctx_.RowCountNow());
        if (e.op == "@@trancount") return std::to_string(ctx_.TranCountNow());
        Unsupported(e.op);
    }
    Unsupported("This expression");
  }

  std::string Cast(const std::string& x, const TypeSpec& t) {
    std::string decl = CharDecl(t);
    if (!decl.empty()) {
      int n = t.a < 0 ? (t.name == "varchar" ? 30 : 1) : t.a;
      bool pad = decl[0] == 'C';
      std::string v = "(" + x + ")::text";
      // A number too long for the text gives '*', a text is cut.
      return "(CASE WHEN pg_typeof(" + x + ") IN ('integer'::regtype,'numeric'::regtype,'bigint'::regtype) AND length(" + v +
             ")>" + std::to_string(n) + " THEN '*' ELSE " + (pad ? "rpad(" : "left(") + v + "," + std::to_string(n) +
             ") END)";
    }
    if (t.name == "int" || t.name == "integer") return "trunc((" + x + ")::numeric)::integer";
    return "(" + x + ")::" + PgType(t);
  }

  std::string Func(const Expr& e, const Scope& s) {
    const std::string& f = e.op;
    auto arg = [&](size_t i) { return Expr_(*e.args.at(i), s); };
    size_t n = e.args.size();
    if (f == "count" || f == "max" || f == "min" || f == "sum" || f == "avg") {
      if (n == 0 || (n == 1 && e.args[0]->k == EK::Star && e.args[0]->names.empty())) return f + "(*)";
      ++aggDepth_;
      std::string a = arg(0);
      --aggDepth_;
      // The text maximum is the one of the collation.
      if ((f == "max" || f == "min") && Infer(*e.args[0], s).k == Inferred::Text)
        return "(SELECT x FROM unnest(array_agg(" + a + ")) AS x ORDER BY " + Key("x") + (f == "max" ? " DESC" : "") +
               " NULLS LAST LIMIT 1)";
      // Distinct texts are distinct keys.
      if (e.distinct && f == "count" && Infer(*e.args[0], s).k == Inferred::Text) a = Key(a);
      return f + "(" + std::string(e.distinct ? "DISTINCT " : "") + a + ")";
    }
    if ((f == "rtrim" || f == "ltrim" || f == "upper" || f == "lower") && n == 1) return f + "((" + arg(0) + ")::text)";
    if (f == "abs" && n == 1) return "abs(" + arg(0) + ")";
    if (f == "sign" && n == 1) return "sign(" + arg(0) + ")";
    if (f == "len" && n == 1) return "length(rtrim((" + arg(0) + ")::text))";
    if ((f == "left" || f == "right") && n == 2) return f + "((" + arg(0) + ")::text," + arg(1) + ")";
    if (f == "substring" && n == 3) return "substr((" + arg(0) + ")::text," + arg(1) + "," + arg(2) + ")";
    if (f == "charindex" && n == 2) return "strpos(" + arg(1) + "," + arg(0) + ")";
    if ((f == "isnull" && n == 2) || f == "coalesce") {
      Inferred t = Infer(*e.args[0], s);
      std::string r = "coalesce(";
      for (size_t i = 0; i < n; ++i) r += (i ? "," : "") + arg(i);
      r += ")";
      // The result keeps the first operand's type, so its decimals too.
      if (t.k == Inferred::Numeric && t.scale >= 0) r = "round((" + r + ")::numeric," + std::to_string(t.scale) + ")";
      return r;
    }
    if (f == "stuff" && n == 4)
      return "overlay(" + arg(0) + " placing " + arg(3) + " from " + arg(1) + " for " + arg(2) + ")";
    if (f == "replace" && n == 3) return "replace(" + arg(0) + "," + arg(1) + "," + arg(2) + ")";
    if (f == "space" && n == 1) return "repeat(' '," + arg(0) + ")";
    if (f == "replicate" && n == 2) return "repeat(" + arg(0) + "," + arg(1) + ")";
    if ((f == "year" || f == "month" || f == "day") && n == 1)
      return std::string("ss_datepart(") + (f == "year" ? "0" : f == "month" ? "1" : "2") + ",(" + arg(0) + ")::text)";
    if (f == "getdate" && n == 0) return "localtimestamp(3)";
    if (f == "str" && n >= 1 && n <= 3)
      return "ss_str((" + arg(0) + ")::numeric," + (n > 1 ? arg(1) : "10") + "," + (n > 2 ? arg(2) : "0") + ")";
    if ((f == "floor" || f == "ceiling" || f == "sqrt" || f == "exp" || f == "log10") && n == 1)
      return (f == "log10" ? std::string("log") : f) + "(" + arg(0) + ")";
    if (f == "round" && (n == 2 || n == 3)) {
      std::string r = (n == 3 ? "(CASE WHEN (" + arg(2) + ")<>0 THEN trunc((" + arg(0) + ")::numeric," + arg(1) +
                                    ") ELSE round((" + arg(0) + ")::numeric," + arg(1) + ") END)"
                              : "round((" + arg(0) + ")::numeric," + arg(1) + ")");
      // The result keeps the operand's decimals.
      Inferred t = Infer(*e.args[0], s);
      if (t.k == Inferred::Numeric && t.scale >= 0) r = "round(" + r + "," + std::to_string(t.scale) + ")";
      else if (t.k == Inferred::Int) r = r + "::integer";
      else if (t.k == Inferred::Float) r = r + "::double precision";
      return r;
    }
    if (f == "log" && n == 1) return "ln(" + arg(0) + ")";
    if (f == "power" && n == 2) return "power(" + arg(0) + "," + arg(1) + ")";
    if (f == "datalength" && n == 1) return "octet_length(convert_to(" + arg(0) + ",'GBK'))";
    throw SqlError("'" + GbkLeft(f, 128) + "' is not a recognized built-in function name.", 195);
  }

  std::string Binary(const Expr& e, const Scope& s) {
    const std::string& op = e.op;
    std::string a = Expr_(*e.args[0], s), b = Expr_(*e.args[1], s);
    if (op == "and" || op == "or") return a + (op == "and" ? " AND " : " OR ") + b;
    Inferred ta = Infer(*e.args[0], s), tb = Infer(*e.args[1], s);
    bool ta_text = ta.k == Inferred::Text, tb_text = tb.k == Inferred::Text;
    if (op == "+") {
      if (ta_text && tb_text) return "(" + a + "||" + b + ")";
      // A text beside a number is converted to the number, as the server does.
      if (ta_text && tb.k != Inferred::Unknown) return "((" + a + ")::numeric+" + b + ")";
      if (tb_text && ta.k != Inferred::Unknown) return "(" + a + "+(" + b + ")::numeric)";
      if (ta_text || tb_text) return "(" + a + "||" + b + ")";
      return "(" + a + "+" + b + ")";
    }
    if (op == "=" || op == "<>" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=" || op == "!<" ||
        op == "!>") {
      std::string o = op == "!=" ? "<>" : op == "!<" ? ">=" : op == "!>" ? "<=" : op;
      if (ta_text && tb_text) return Key(a) + o + Key(b);
      if (ta_text && tb.k != Inferred::Unknown) return "(" + a + ")::numeric" + o + b;
      if (tb_text && ta.k != Inferred::Unknown) return a + o + "(" + b + ")::numeric";
      if (ta_text || tb_text) return Key(a) + o + Key(b);
      return a + o + b;
    }
    if (op == "-" || op == "*" || op == "/" || op == "%" || op == "&" || op == "|" || op == "^") {
      std::string o = op == "^" ? "#" : op;
      return "(" + a + o + b + ")";
    }
    Unsupported("The operator " + op);
  }

  void AddTables(const Select& q, Scope* scope) {
    for (const TableRef& t : q.from) {
      if (t.sub) {
        scope->tables.push_back(ScopeTable{t.alias, t.alias, nullptr});
        continue;
      }
      const std::string& name = t.name.table();
      const bool catalogue =
          EqualsNoCase(name, "sysdatabases") || EqualsNoCase(name, "sysobjects") || EqualsNoCase(name, "syscolumns");
      const TableInfo* info = catalogue ? nullptr : Info(t.name);
      if (!catalogue && !info) throw SqlError("Invalid object name '" + GbkLeft(name, 128) + "'.", 208);
      scope->tables.push_back(ScopeTable{t.alias.empty() ? name : t.alias, name, info});
    }
  }

  std::string From(const Select& q, const Scope& scope) {
    std::string r;
    for (size_t i = 0; i < q.from.size(); ++i) {
      const TableRef& t = q.from[i];
      std::string one;
      if (t.sub) {
        one = "(" + Select(*t.sub, scope.parent) + ")";
      } else if (EqualsNoCase(t.name.table(), "sysdatabases")) {
        tr_.usesSysdatabases = true;
        // Year files are the server's databases; master stands for the
        // server's own one.
        one = "(SELECT 'master'::text AS name, ''::text AS filename, 1 AS dbid UNION ALL "
              "SELECT datname::text, ''::text, oid::int FROM pg_database WHERE NOT datistemplate "
              "AND datname <> 'postgres')";
        if (t.alias.empty()) one += " AS sysdatabases";
      } else if (EqualsNoCase(t.name.table(), "sysobjects")) {
        one = std::string("(") + kSysobjects + ")";
        if (t.alias.empty()) one += " AS sysobjects";
      } else if (EqualsNoCase(t.name.table(), "syscolumns")) {
        one = std::string("(") + kSyscolumns + ")";
        if (t.alias.empty()) one += " AS syscolumns";
      } else {
        if (t.name.temp) one = PgName(t.name.table());
        else one = Table(t.name);
      }
      if (!t.alias.empty()) one += " AS " + PgName(t.alias);
      if (i == 0) {
        r = one;
      } else if (t.join.empty() || t.join == ",") {
        r += ", " + one;
      } else {
        std::string j = t.join == "inner" ? " JOIN " : t.join == "cross" ? " CROSS JOIN " : " " + GbkUpper(t.join) + " JOIN ";
        r += j + one;
        if (t.on) r += " ON " + Expr_(*t.on, scope);
      }
    }
    return r;
  }

  // keyed: the single result column is written as its key (for IN).
  std::string Select(const vy::sql::Select& q, const Scope* parent, std::vector<std::string>* names = nullptr,
                     std::vector<int>* scales = nullptr, bool keyed = false) {
    if (q.hasInto) Unsupported("SELECT ... INTO");
    if (q.topPercent) Unsupported("TOP ... PERCENT");
    // The server matches grouped expressions by their text: literals of a
    // grouping query stay literals, as parameters they would differ.
    struct Inline {
      PgParams*& p;
      PgParams* saved;
      ~Inline() { p = saved; }
    } keep{params_, params_};
    if (!q.groupBy.empty() || q.distinct || q.having) params_ = nullptr;
    Scope scope;
    scope.parent = parent;
    AddTables(q, &scope);
    std::vector<std::string> savedGroups = std::move(groupedText_);
    int savedDepth = aggDepth_;
    aggDepth_ = 0;
    groupedText_.clear();
    // Texts group by their keys. DISTINCT over plain items is such a
    // grouping too, so that its ORDER BY may take a text's key.
    std::vector<const Expr*> groups;
    for (auto& g : q.groupBy) groups.push_back(g.get());
    bool distinctGroups = q.distinct && q.groupBy.empty() && !q.having;
    for (auto& it : q.items)
      if (!it.e || it.e->k == EK::Star || HasAggregate(*it.e)) distinctGroups = false;
    if (distinctGroups)
      for (auto& it : q.items) groups.push_back(it.e.get());
    std::string groupBy;
    std::vector<std::string> groupedText;
    for (size_t i = 0; i < groups.size(); ++i) {
      std::string x = Expr_(*groups[i], scope);
      if (Infer(*groups[i], scope).k == Inferred::Text) {
        groupedText.push_back(x);
        x = Key(x);
      }
      groupBy += (i ? ", " : "") + x;
    }
    std::string where = q.where ? Expr_(*q.where, scope) : std::string();
    std::string from = q.from.empty() ? std::string() : From(q, scope);
    groupedText_ = std::move(groupedText);
    std::string r = std::string("SELECT ") + (q.distinct && !distinctGroups ? "DISTINCT " : "");
    for (size_t i = 0; i < q.items.size(); ++i) {
      const SelectItem& it = q.items[i];
      std::string x = Expr_(*it.e, scope);
      if (keyed) x = Key(x);
      r += (i ? ", " : "") + x;
      if (!it.alias.empty()) r += " AS " + PgName(it.alias);
      if (names) {
        if (!it.alias.empty()) names->push_back(it.alias);
        else if (it.e->k == EK::Column) names->push_back(it.e->names.back());
        else names->push_back("");
      }
      if (scales) {
        Inferred t = Infer(*it.e, scope);
        scales->push_back(t.k == Inferred::Numeric ? t.scale : -1);
      }
    }
    if (!q.from.empty()) r += " FROM " + from;
    if (q.where) r += " WHERE " + where;
    if (!groupBy.empty()) r += " GROUP BY " + groupBy;
    if (q.having) r += " HAVING " + Expr_(*q.having, scope);
    if (q.next) {
      std::vector<std::string> mine = std::move(groupedText_);
      groupedText_.clear();
      r += " " + GbkUpper(q.setOp) + " " + Select(*q.next, parent);
      groupedText_ = std::move(mine);
    }
    if (!q.orderBy.empty()) {
      r += " ORDER BY ";
      for (size_t i = 0; i < q.orderBy.size(); ++i) {
        const Expr& e = *q.orderBy[i].e;
        std::string x;
        if (e.k == EK::Literal && e.litKind == Tok::Integer) x = e.text;
        else {
          x = Expr_(e, scope);
          if (Infer(e, scope).k == Inferred::Text) x = Key(x);
        }
        r += (i ? ", " : "") + x + (q.orderBy[i].desc ? " DESC" : "");
      }
    }
    if (q.top) r += " LIMIT " + Expr_(*q.top, scope);
    groupedText_ = std::move(savedGroups);
    aggDepth_ = savedDepth;
    return r;
  }

  static bool HasAggregate(const Expr& e) {
    if (e.k == EK::Func && (e.op == "count" || e.op == "max" || e.op == "min" || e.op == "sum" || e.op == "avg"))
      return true;
    for (auto& a : e.args)
      if (a && HasAggregate(*a)) return true;
    return false;
  }

  // A value written into column c.
  std::string Coerce(const std::string& v, const Expr* e, const ColumnInfo* c) {
    if (!c) return v;
    switch (c->type.kind) {
      case ColumnType::Char:
      case ColumnType::VarChar:
        // A text parameter is fitted by the engine before it is sent.
        if (params_ && e && e->k == EK::Literal && e->litKind == Tok::String && e->lit >= 0)
          return Param(e->lit, PgParams::Param::Char, c->type.n, c->type.kind == ColumnType::Char) + "::text";
        return "ss_char((" + v + ")::text," + std::to_string(c->type.n) + "," +
               (c->type.kind == ColumnType::Char ? "true" : "false") + ")";
      case ColumnType::Int:
        if (e && e->k == EK::Literal && e->litKind == Tok::String) return Untyped(*e) + "::integer";
        return "trunc((" + v + ")::numeric)::integer";
      case ColumnType::Numeric:
        if (e && e->k == EK::Literal && e->litKind == Tok::String) return Untyped(*e) + "::numeric";
        return v;
      default:
        if (e && e->k == EK::Literal && e->litKind == Tok::String) return Untyped(*e);
        return v;
    }
  }

  PgTranslateContext& ctx_;
  Translation& tr_;
  PgParams* params_ = nullptr;  // literals as parameters
  std::vector<std::string> groupedText_;  // of the query being written
  int aggDepth_ = 0;
};

ColumnType TypeOf(const TypeSpec& t) {
  std::string decl = CharDecl(t);
  if (!decl.empty()) return ParseDeclType(decl);
  ColumnType c;
  std::string pg = PgType(t);
  if (pg == "integer" || pg == "smallint" || pg == "bigint") c.kind = ColumnType::Int;
  else if (pg.rfind("numeric", 0) == 0) {
    c.kind = ColumnType::Numeric;
    c.p = t.a < 0 ? 18 : t.a;
    c.s = t.b < 0 ? 0 : t.b;
  } else if (pg == "double precision") c.kind = ColumnType::Float;
  else if (pg == "text") c.kind = ColumnType::Text;
  return c;
}

// A column definition, and the comment that keeps a CHAR/VARCHAR width.
std::string ColumnSql(PgWriter& w, const ColumnDef& c, const std::string& table, std::vector<std::string>* after) {
  std::string r = PgName(c.name) + " ";
  if (c.identity) {
    if (PgType(c.type) != "integer" && PgType(c.type) != "bigint")
      throw SqlError("An IDENTITY column must be of an integer type.", 0);
    r += PgType(c.type) + " GENERATED BY DEFAULT AS IDENTITY";
  } else {
    r += PgType(c.type);
  }
  if (c.primaryKey) r += " PRIMARY KEY";
  else if (c.notNull) r += " NOT NULL";
  if (c.unique) r += " UNIQUE";
  if (c.defaultValue) {
    Scope none;
    ColumnInfo ci{c.name, TypeOf(c.type)};
    r += " DEFAULT " + w.Coerce(w.Expr_(*c.defaultValue, none), c.defaultValue.get(), &ci);
  }
  std::string decl = CharDecl(c.type);
  if (!decl.empty()) after->push_back("COMMENT ON COLUMN " + table + "." + PgName(c.name) + " IS '" + decl + "'");
  return r;
}

std::string IndexName(const std::string& table, const std::string& index) { return table + "$" + index; }

void Insert(Parser& p, PgWriter& w, Translation& tr) {
  p.Next();
  p.Accept("into");
  TableName t = p.ParseTableName();
  std::string target = t.temp ? PgName(t.table()) : w.Table(t);
  const TableInfo* info = w.Info(t);
  if (!info) throw SqlError("Invalid object name '" + GbkLeft(t.table(), 128) + "'.", 208);
  std::vector<const ColumnInfo*> cols;
  std::string list;
  if (p.Accept("(")) {
    do {
      std::string c = p.ParseName();
      const ColumnInfo* ci = info->Find(c);
      if (!ci) throw SqlError("Invalid column name '" + GbkLeft(c, 128) + "'.", 207);
      cols.push_back(ci);
      list += (list.empty() ? "" : ",") + PgName(c);
    } while (p.Accept(","));
    p.Expect(")");
  } else {
    for (auto& c : info->cols) {
      cols.push_back(&c);
      list += (list.empty() ? "" : ",") + PgName(c.name);
    }
  }
  std::string head = "INSERT INTO " + target + "(" + list + ")";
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
      if (vals.size() != cols.size())
        throw SqlError(vals.size() > cols.size()
                           ? "There are more columns in the INSERT statement than values specified in the VALUES clause."
                           : "There are fewer columns in the INSERT statement than values specified in the VALUES clause.",
                       vals.size() > cols.size() ? 109 : 110);
      std::string row;
      for (size_t i = 0; i < vals.size(); ++i)
        row += (i ? "," : "") + w.Coerce(w.Expr_(*vals[i], none), vals[i].get(), cols[i]);
      rows += (rows.empty() ? "(" : ",(") + row + ")";
    } while (p.Accept(","));
    tr.sql.push_back(head + " VALUES" + rows);
    return;
  }
  if (p.Peek().Is("select")) {
    auto q = p.ParseSelect();
    if (q->hasInto) p.Fail();
    // Each selected value is written as into its column.
    std::string outer, names;
    for (size_t i = 0; i < cols.size(); ++i) {
      std::string n = "\"c" + std::to_string(i) + "\"";
      names += (i ? "," : "") + n;
      outer += (i ? "," : "") + w.Coerce("s." + n, nullptr, cols[i]);
    }
    tr.sql.push_back(head + " SELECT " + outer + " FROM (" + w.Select(*q, nullptr) + ") AS s(" + names + ")");
    return;
  }
  p.Fail();
}

void Update(Parser& p, PgWriter& w, Translation& tr) {
  p.Next();
  if (p.Peek().Is("top")) Unsupported("UPDATE TOP");
  TableName t = p.ParseTableName();
  std::string target = t.temp ? PgName(t.table()) : w.Table(t);
  Scope scope;
  scope.tables.push_back(ScopeTable{t.table(), t.table(), w.Info(t)});
  if (!scope.tables[0].info) throw SqlError("Invalid object name '" + GbkLeft(t.table(), 128) + "'.", 208);
  p.Expect("set");
  std::string sets;
  do {
    if (p.Peek().kind == Tok::Variable) Unsupported("Assigning variables");
    std::vector<std::string> name{p.ParseName()};
    while (p.Accept(".")) name.push_back(p.ParseName());
    p.Expect("=");
    ExprP v = p.ParseExpr();
    const ColumnInfo* c = scope.tables[0].info->Find(name.back());
    if (!c) throw SqlError("Invalid column name '" + GbkLeft(name.back(), 128) + "'.", 207);
    sets += (sets.empty() ? "" : ", ") + PgName(name.back()) + "=" + w.Coerce(w.Expr_(*v, scope), v.get(), c);
  } while (p.Accept(","));
  std::string r = "UPDATE " + target + " SET " + sets;
  if (p.Peek().Is("from")) Unsupported("UPDATE ... FROM");
  if (p.Accept("where")) r += " WHERE " + w.Expr_(*p.ParseExpr(), scope);
  tr.sql.push_back(r);
  tr.kind = StmtKind::Dml;
}

void Delete(Parser& p, PgWriter& w, Translation& tr) {
  p.Next();
  if (p.Peek().Is("top")) Unsupported("DELETE TOP");
  p.Accept("from");
  TableName t = p.ParseTableName();
  std::string r = "DELETE FROM " + (t.temp ? PgName(t.table()) : w.Table(t));
  Scope scope;
  scope.tables.push_back(ScopeTable{t.table(), t.table(), w.Info(t)});
  if (p.Peek().Is("from")) Unsupported("DELETE ... FROM");
  if (p.Accept("where")) r += " WHERE " + w.Expr_(*p.ParseExpr(), scope);
  tr.sql.push_back(r);
  tr.kind = StmtKind::Dml;
}

void Create(Parser& p, PgWriter& w, Translation& tr) {
  p.Next();
  tr.kind = StmtKind::Ddl;
  tr.schemaChange = true;
  if (p.Accept("database")) {
    tr.kind = StmtKind::CreateDatabase;
    tr.database = DatabaseName(p);
    return;
  }
  if (p.Accept("table")) {
    TableName t = p.ParseTableName();
    std::string name = t.temp ? PgName(t.table()) : w.Table(t);
    p.Expect("(");
    std::string body;
    std::vector<std::string> after;
    do {
      std::string part;
      if (p.Accept("constraint")) p.ParseName();
      if (p.Peek().Is("primary") || p.Peek().Is("unique")) {
        bool pk = p.Accept("primary");
        if (pk) p.Expect("key");
        else p.Next();
        p.Accept("clustered") || p.Accept("nonclustered");
        p.Expect("(");
        std::string cols;
        do {
          cols += (cols.empty() ? "" : ",") + PgName(p.ParseName());
          p.Accept("asc") || p.Accept("desc");
        } while (p.Accept(","));
        p.Expect(")");
        part = (pk ? "PRIMARY KEY(" : "UNIQUE(") + cols + ")";
      } else {
        part = ColumnSql(w, p.ParseColumnDef(), name, &after);
      }
      body += (body.empty() ? "" : ",") + part;
    } while (p.Accept(","));
    p.Expect(")");
    tr.sql.push_back(std::string("CREATE ") + (t.temp ? "TEMP " : "") + "TABLE " + name + "(" + body + ")");
    for (auto& a : after) tr.sql.push_back(a);
    tr.atomic = true;
    return;
  }
  bool unique = p.Accept("unique");
  p.Accept("clustered") || p.Accept("nonclustered");
  if (p.Accept("index")) {
    std::string index = p.ParseName();
    p.Expect("on");
    TableName t = p.ParseTableName();
    const TableInfo* info = w.Info(t);
    if (!info) throw SqlError("Invalid object name '" + GbkLeft(t.table(), 128) + "'.", 208);
    p.Expect("(");
    std::string cols;
    do {
      std::string c = p.ParseName();
      const ColumnInfo* ci = info->Find(c);
      if (!ci) throw SqlError("Column name '" + GbkLeft(c, 128) + "' does not exist in the target table or view.", 1911);
      bool text = ci->type.kind == ColumnType::Char || ci->type.kind == ColumnType::VarChar ||
                  ci->type.kind == ColumnType::Text;
      // Text keys are the collation's, so that comparisons find them.
      cols += (cols.empty() ? "" : ",") + (text ? w.Key(PgName(c)) : PgName(c));
      if (p.Accept("desc")) cols += " DESC";
      else p.Accept("asc");
    } while (p.Accept(","));
    p.Expect(")");
    tr.sql.push_back(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                     PgName(IndexName(t.table(), index)) + " ON " + PgName(t.table()) + "(" + cols + ")");
    return;
  }
  if (unique) p.Fail();
  Unsupported("CREATE " + GbkUpper(p.Peek().text));
}

void Drop(Parser& p, PgWriter& w, Translation& tr) {
  p.Next();
  tr.kind = StmtKind::Ddl;
  tr.schemaChange = true;
  if (p.Accept("database")) {
    tr.kind = StmtKind::DropDatabase;
    tr.database = DatabaseName(p);
    if (p.Peek().IsOp(",")) Unsupported("Dropping several databases in one statement");
    return;
  }
  if (p.Accept("table")) {
    do {
      TableName t = p.ParseTableName();
      tr.sql.push_back("DROP TABLE " + (t.temp ? PgName(t.table()) : w.Table(t)));
    } while (p.Accept(","));
    tr.atomic = true;
    return;
  }
  if (p.Accept("index")) {
    do {
      std::vector<std::string> parts{p.ParseName()};
      while (p.Accept(".")) parts.push_back(p.ParseName());
      std::string table, index;
      if (p.Accept("on")) {
        TableName t = p.ParseTableName();
        table = t.table();
        index = parts.back();
      } else {
        if (parts.size() < 2) throw SqlError("An index name must be qualified by its table: table.index.", 159);
        table = parts[parts.size() - 2];
        index = parts.back();
      }
      tr.sql.push_back("DROP INDEX " + PgName(IndexName(table, index)));
    } while (p.Accept(","));
    tr.atomic = true;
    return;
  }
  p.Fail();
}

void Alter(Parser& p, PgWriter& w, Translation& tr) {
  p.Next();
  tr.kind = StmtKind::Ddl;
  tr.schemaChange = true;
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
  std::string target = t.temp ? PgName(t.table()) : w.Table(t);
  tr.atomic = true;
  if (p.Accept("add")) {
    std::vector<std::string> after;
    do {
      p.Accept("column");
      if (p.Peek().Is("constraint") || p.Peek().Is("primary") || p.Peek().Is("unique"))
        Unsupported("ALTER TABLE ... ADD CONSTRAINT");
      tr.sql.push_back("ALTER TABLE " + target + " ADD COLUMN " + ColumnSql(w, p.ParseColumnDef(), target, &after));
    } while (p.Accept(","));
    for (auto& a : after) tr.sql.push_back(a);
    return;
  }
  if (p.Accept("drop")) {
    if (!p.Accept("column")) Unsupported("ALTER TABLE ... DROP CONSTRAINT");
    do tr.sql.push_back("ALTER TABLE " + target + " DROP COLUMN " + PgName(p.ParseName()));
    while (p.Accept(","));
    return;
  }
  Unsupported("This ALTER TABLE");
}

void Transaction(Parser& p, Translation& tr) {
  const Token& t = p.Next();
  if (t.Is("begin")) {
    if (!p.Accept("tran") && !p.Accept("transaction")) Unsupported("BEGIN ... END blocks");
    tr.kind = StmtKind::Begin;
  } else {
    tr.kind = t.Is("commit") ? StmtKind::Commit : StmtKind::Rollback;
    p.Accept("tran") || p.Accept("transaction") || p.Accept("work");
  }
  if (!p.AtEnd() && (p.Peek().kind == Tok::Ident || p.Peek().kind == Tok::QIdent)) p.Next();
}

// A column of a table made by SELECT ... INTO, typed as the selected value.
std::string IntoColumn(const std::string& table, const std::string& name, const ColumnType* c, Inferred t,
                       std::vector<std::string>* after) {
  std::string decl, type = "text";
  if (c) {
    switch (c->kind) {
      case ColumnType::Char: decl = "CHAR(" + std::to_string(c->n) + ")"; break;
      case ColumnType::VarChar: decl = "VARCHAR(" + std::to_string(c->n) + ")"; break;
      case ColumnType::Int: type = "integer"; break;
      case ColumnType::Numeric: type = "numeric(" + std::to_string(c->p) + "," + std::to_string(c->s) + ")"; break;
      case ColumnType::Float: type = "double precision"; break;
      case ColumnType::Blob: type = "bytea"; break;
      case ColumnType::Other: type = "timestamp(3)"; break;
      default: break;
    }
  } else if (t.k == Inferred::Text) {
    decl = "VARCHAR(8000)";
  } else if (t.k == Inferred::Int) {
    type = "integer";
  } else if (t.k == Inferred::Numeric) {
    type = "numeric(38," + std::to_string(t.scale < 0 ? 6 : t.scale) + ")";
  } else if (t.k == Inferred::Float) {
    type = "double precision";
  }
  if (!decl.empty()) after->push_back("COMMENT ON COLUMN " + table + "." + PgName(name) + " IS '" + decl + "'");
  return PgName(name) + " " + type;
}

void SelectInto(vy::sql::Select& q, PgWriter& w, Translation& tr) {
  for (vy::sql::Select* b = q.next.get(); b; b = b->next.get())
    if (b->hasInto) throw SqlError("An INTO clause is allowed only in the first query of a UNION.", 196);
  std::string target = q.into.temp ? PgName(q.into.table()) : w.Table(q.into);
  Scope scope;
  w.AddTables(q, &scope);
  std::string cols, list;
  std::vector<std::string> after;
  int n = 0;
  for (auto& it : q.items) {
    if (it.e->k == EK::Star) {
      for (auto& t : scope.tables) {
        if (!t.info) throw SqlError("The columns of '*' cannot be determined here; name them.", 0);
        if (!it.e->names.empty() && !EqualsNoCase(it.e->names.back(), t.corr)) continue;
        for (auto& c : t.info->cols) {
          cols += (n ? "," : "") + IntoColumn(target, c.name, &c.type, Inferred{}, &after);
          list += (n++ ? "," : "") + PgName(c.name);
        }
      }
      continue;
    }
    std::string name = it.alias;
    if (name.empty() && it.e->k == EK::Column) name = it.e->names.back();
    if (name.empty())
      throw SqlError("No column name was specified for column " + std::to_string(n + 1) + " of '" +
                         GbkLeft(q.into.table(), 128) + "'.",
                     1038);
    const ColumnInfo* c = it.e->k == EK::Column ? w.FindColumn(*it.e, scope) : nullptr;
    cols += (n ? "," : "") + IntoColumn(target, name, c ? &c->type : nullptr, w.Infer(*it.e, scope), &after);
    list += (n++ ? "," : "") + PgName(name);
  }
  q.hasInto = false;
  tr.sql.push_back(std::string("CREATE ") + (q.into.temp ? "TEMP " : "") + "TABLE " + target + "(" + cols + ")");
  for (auto& a : after) tr.sql.push_back(a);
  tr.sql.push_back("INSERT INTO " + target + "(" + list + ") " + w.Select(q, nullptr));
  tr.kind = StmtKind::Dml;
  tr.atomic = true;
  tr.schemaChange = true;
}

Translation TranslatePgStatement(const std::vector<Token>& toks, StatementRange r, PgTranslateContext& ctx,
                                 PgParams* params);

}  // namespace

std::string PgLiteralClass(Tok kind, const std::string& text) {
  if (kind == Tok::Integer) {
    size_t i = text.find_first_not_of('0');
    size_t digits = i == std::string::npos ? 0 : text.size() - i;
    std::string d = i == std::string::npos ? "" : text.substr(i);
    if (digits < 10 || (digits == 10 && d <= "2147483647")) return "i4";
    if (digits < 19 || (digits == 19 && d <= "9223372036854775807")) return "i8";
    return "n";
  }
  if (kind == Tok::Decimal) {
    size_t dot = text.find('.');
    return "n." + std::to_string(dot == std::string::npos ? 0 : text.size() - dot - 1);
  }
  return "n";
}

std::string PgPrefixBound(const std::string& pattern, bool high) {
  static const char* hex = "0123456789abcdef";
  std::string prefix;
  for (size_t i = 0; i < pattern.size();) {
    size_t l = CharAt(pattern, i);
    if (l == 1 && (pattern[i] == '%' || pattern[i] == '_')) break;
    prefix += l == 1 ? std::string(1, FoldAscii(pattern[i])) : pattern.substr(i, 2);
    i += l;
  }
  // Keys are cut at trailing blanks, so the prefix's own are left out.
  while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
  std::string r = "\\x";
  for (char ch : prefix) {
    unsigned char c = static_cast<unsigned char>(ch);
    r += hex[c >> 4];
    r += hex[c & 15];
  }
  if (high) r += "ff";
  return r;
}

bool PgPrefixOnly(const std::string& pattern) {
  size_t i = 0;
  while (i < pattern.size()) {
    size_t l = CharAt(pattern, i);
    if (l == 1 && (pattern[i] == '%' || pattern[i] == '_' || pattern[i] == '[')) break;
    i += l;
  }
  if (i == 0 || i == pattern.size() || pattern[i] != '%' || pattern[i - 1] == ' ') return false;
  return pattern.find_first_not_of('%', i) == std::string::npos;
}

Translation TranslatePg(const std::vector<Token>& toks, StatementRange r, PgTranslateContext& ctx,
                        PgParams* params) {
  Translation tr = TranslatePgStatement(toks, r, ctx, params);
  if (params) {
    // A literal neither written as a parameter nor guarded otherwise was
    // read for its value: the text holds for that value only.
    std::vector<const Token*> lits = Literals(toks, r);
    for (size_t i = 0; i < lits.size(); ++i) {
      bool seen = false;
      for (auto& q : params->params) seen = seen || q.literal == static_cast<int>(i);
      if (!seen) params->guards.push_back({PgParams::Guard::Equal, static_cast<int>(i), lits[i]->text});
    }
  }
  return tr;
}

namespace {

Translation TranslatePgStatement(const std::vector<Token>& toks, StatementRange r, PgTranslateContext& ctx,
                                 PgParams* params) {
  Parser p(toks, r.begin, r.end);
  Translation tr;
  PgWriter w(ctx, tr, params);
  const Token& t = p.Peek();
  if (t.Is("select")) {
    auto q = p.ParseSelect();
    if (!p.AtEnd()) p.Fail();
    if (q->hasInto) {
      SelectInto(*q, w, tr);
      return tr;
    }
    tr.kind = StmtKind::Select;
    tr.readOnly = true;
    tr.sql.push_back(w.Select(*q, nullptr, &tr.columns, &tr.scales));
    return tr;
  }
  if (t.Is("insert")) Insert(p, w, tr);
  else if (t.Is("update")) Update(p, w, tr);
  else if (t.Is("delete")) Delete(p, w, tr);
  else if (t.Is("create")) Create(p, w, tr);
  else if (t.Is("drop")) Drop(p, w, tr);
  else if (t.Is("alter")) Alter(p, w, tr);
  else if (t.Is("begin") || t.Is("commit") || t.Is("rollback")) Transaction(p, tr);
  else if (t.Is("set")) {
    p.Next();
    if (!p.Peek().Is("nocount") && !p.Peek().Is("ansi_nulls") && !p.Peek().Is("quoted_identifier") &&
        !p.Peek().Is("ansi_warnings") && !p.Peek().Is("ansi_padding") && !p.Peek().Is("xact_abort"))
      Unsupported("SET " + GbkLeft(p.Peek().text, 40));
    while (!p.AtEnd()) p.Next();
    tr.kind = StmtKind::Noop;
  } else if (t.Is("truncate")) {
    p.Next();
    p.Expect("table");
    TableName n = p.ParseTableName();
    tr.sql.push_back("DELETE FROM " + w.Table(n));
    tr.kind = StmtKind::Dml;
  } else {
    Unsupported(GbkUpper(t.text));
  }
  if (!p.AtEnd()) p.Fail();
  return tr;
}

}  // namespace

}  // namespace vy::sql
