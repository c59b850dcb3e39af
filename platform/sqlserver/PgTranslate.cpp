// One T-SQL statement to PostgreSQL. Literals are written into the text,
// or as parameters for the engine's cache of prepared statements by shape.
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "platform/sqlserver/Ast.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/PgTranslator.h"
#include "platform/sqlserver/Rewriter.h"
#include "platform/sqlserver/Server.h"
#include "platform/text/Gbk.h"

namespace vy::sql {

// Translates T-SQL statements, given as tokens, to PostgreSQL text and supplies the server
// functions that text calls. TranslateOne picks a statement writer by the first word; the writers
// drive one PgWriter, whose Expr_ and Select recurse over the parsed tree while Infer guesses
// types to choose between text and number forms. Texts compare by GBK key bytes, made by ss_key on
// the server and by PgKeyBytes here, so the two must fold alike. With PgParams, literals become
// parameters and guards record what else the text relies on. With PgAcross, tables of other
// databases are read into temporary tables first.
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
CREATE OR REPLACE FUNCTION ss_numchar(v numeric, s int, n int, pad bool) RETURNS text
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE r text;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  r := CASE WHEN s IS NULL THEN v::text ELSE round(v, s)::text END;
  IF length(r) > n THEN
    RAISE EXCEPTION 'Arithmetic overflow error converting numeric to data type varchar.';
  END IF;
  IF pad THEN RETURN rpad(r, n); END IF;
  RETURN r;
END $$;
CREATE OR REPLACE FUNCTION ss_intchar(v bigint, n int, pad bool) RETURNS text
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE r text;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  r := v::text;
  IF length(r) > n THEN
    RAISE EXCEPTION 'Arithmetic overflow error converting expression to data type varchar.';
  END IF;
  IF pad THEN RETURN rpad(r, n); END IF;
  RETURN r;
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
CREATE OR REPLACE FUNCTION ss_int(v text) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE t text := btrim(v, ' ');
BEGIN
  IF t = '' THEN RETURN 0; END IF;
  IF t !~ '^[+-]?[0-9]+$' THEN
    RAISE EXCEPTION 'Conversion failed when converting the varchar value ''%'' to data type int.', v
      USING ERRCODE = '22018';
  END IF;
  RETURN t::integer;
END $$;
CREATE OR REPLACE FUNCTION ss_gbkorder(v text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE r text := ''; c text; b bytea;
BEGIN
  FOREACH c IN ARRAY regexp_split_to_array(v, '') LOOP
    b := convert_to(c, 'GBK');
    IF octet_length(b) = 2 THEN r := r || chr(65536 + get_byte(b, 0) * 256 + get_byte(b, 1));
    ELSE r := r || c;
    END IF;
  END LOOP;
  RETURN r;
END $$;
CREATE OR REPLACE FUNCTION ss_likeset(v text, p text) RETURNS boolean
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE q text; r text := '^'; s text; c text; a text; z text;
  i int := 1; j int; k int; e int; n int; neg bool;
BEGIN
  q := ss_gbkorder(lower(p));
  n := length(q);
  WHILE i <= n LOOP
    c := substr(q, i, 1);
    IF c = '%' THEN r := r || '.*'; i := i + 1; CONTINUE; END IF;
    IF c = '_' THEN r := r || '.'; i := i + 1; CONTINUE; END IF;
    IF c = '[' THEN
      j := i + 1;
      neg := substr(q, j, 1) = '^';
      IF neg THEN j := j + 1; END IF;
      e := strpos(substr(q, j + 1), ']');
      IF e > 0 THEN
        e := j + e;
        s := '';
        k := j;
        WHILE k < e LOOP
          a := substr(q, k, 1);
          IF k + 2 < e AND substr(q, k + 1, 1) = '-' THEN
            z := substr(q, k + 2, 1);
            IF a <= z COLLATE "C" THEN
              s := s || CASE WHEN a ~ '^[a-z0-9]$' OR ascii(a) > 127 THEN a ELSE '\' || a END || '-' ||
                   CASE WHEN z ~ '^[a-z0-9]$' OR ascii(z) > 127 THEN z ELSE '\' || z END;
            END IF;
            k := k + 3;
          ELSE
            s := s || CASE WHEN a ~ '^[a-z0-9]$' OR ascii(a) > 127 THEN a ELSE '\' || a END;
            k := k + 1;
          END IF;
        END LOOP;
        r := r || CASE WHEN s = '' THEN CASE WHEN neg THEN '.' ELSE '(?!.).' END
                       ELSE '[' || CASE WHEN neg THEN '^' ELSE '' END || s || ']' END;
        i := e + 1;
        CONTINUE;
      END IF;
    END IF;
    r := r || CASE WHEN c ~ '^[a-z0-9]$' OR ascii(c) > 127 THEN c ELSE '\' || c END;
    i := i + 1;
  END LOOP;
  RETURN ss_gbkorder(lower(v)) ~ (r || ' *$');
END $$;
CREATE OR REPLACE FUNCTION ss_val(v text) RETURNS double precision
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$SELECT CASE WHEN m ~ '[0-9]' THEN m::double precision ELSE 0 END
        FROM substring(ltrim($1, E' \t') from '^[+-]?[0-9]*\.?[0-9]*') AS m$$;
CREATE OR REPLACE FUNCTION ss_str(v numeric, len int, places int) RETURNS text
  LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE r text;
BEGIN
  IF len < 1 OR len > 8000 THEN RETURN NULL; END IF;
  r := round(v, least(greatest(places, 0), 16))::text;
  IF length(r) > len THEN RETURN repeat('*', len); END IF;
  RETURN lpad(r, len);
END $$;
CREATE OR REPLACE FUNCTION ss_layer_version() RETURNS integer LANGUAGE sql IMMUTABLE AS $$SELECT 3$$;
)SQL";
}

// Folding to lower case lets a name match however the statement spells it; the spelling as created
// lives on in the COMMENT ON texts below. A quote inside is doubled, so a"B becomes "a""b".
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

// Byte by byte will do for GBK, whose second bytes start at 0x40 and so are never a quote. A
// backslash is left alone, which counts on the server reading plain '...' literals by the
// standard, without escapes.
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
  // A width left out is negative and reads as 1 here, as in a declaration; Cast has its own
  // default of 30 and looks at no more than whether the result is empty and its first letter.
  // Empty stands for varchar(max) and for the types not named here. nvarchar(20) gives
  // VARCHAR(20).
  if (t.name == "char" || t.name == "character" || t.name == "nchar")
    return "CHAR(" + std::to_string(t.a < 0 ? 1 : t.a) + ")";
  if (t.name == "varchar" || t.name == "nvarchar") {
    if (t.max) return "";
    return "VARCHAR(" + std::to_string(t.a < 0 ? 1 : t.a) + ")";
  }
  return "";
}

// A column's comment: its declared CHAR/VARCHAR type (or nothing), ':'
// and its name as created, which the catalogue and "*" show.
std::string ColumnComment(const std::string& decl, const std::string& name) {
  return QuoteText(decl + ":" + name);
}

// The character types become text without a width: the width lives in the column's comment and in
// the limits that Coerce and Cast write. tinyint and bit have no type of their own here and share
// smallint.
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
    // Without a precision numeric is numeric(18,0); TypeOf repeats these defaults and has to stay
    // in step.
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
    "SELECT coalesce(obj_description(c.oid, 'pg_class'), c.relname)::text AS name, c.oid::int AS id, (CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END)::text AS xtype, "
    "(CASE c.relkind WHEN 'v' THEN 'V' ELSE 'U' END)::text AS type, 1 AS uid, 0 AS parent_obj FROM pg_class c "
    "WHERE c.relkind IN ('r','v') AND c.relnamespace = 'public'::regnamespace ORDER BY c.oid";
// The declared type and name come from the column's comment: CHAR(10):Name splits into t =
// CHAR(10) and n = Name, and a column without one falls back to attname and its type number. A
// numeric's precision and scale are packed in atttypmod with 4 added: for numeric(14,2) it is
// 917510, less 4 and shifted by 16 gives 14, the low 16 bits give 2, and 14 digits report a length
// of 9.
const char* kSyscolumns =
    "SELECT a.attrelid::int AS id, coalesce(d.n, a.attname)::text AS name, a.attnum::int AS colid, "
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
    "CROSS JOIN LATERAL (SELECT split_part(coalesce(col_description(a.attrelid, a.attnum), ''), ':', 1) AS t, "
    "substring(col_description(a.attrelid, a.attnum) from ':(.*)$') AS n) d "
    "WHERE c.relkind = 'r' AND c.relnamespace = 'public'::regnamespace AND a.attnum > 0 AND NOT a.attisdropped";

// GBK: a lead byte and its trail byte are one character.
size_t CharAt(const std::string& t, size_t i) {
  // A lead byte at the very end counts as one byte, so a loop that steps by this length does not
  // pass the end of the text.
  return static_cast<unsigned char>(t[i]) >= 0x81 && i + 1 < t.size() ? 2 : 1;
}

// Meant for one-byte characters: the second byte of a GBK character can have the value of a
// capital letter, and folding it would give another character. Callers check the length first.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// One character of the pattern as a regular expression's literal one.
std::string RegexChar(const std::string& t, size_t i, size_t len) {
  // A two-byte character passes through whole, with neither folding nor escape. For the rest the
  // backslash goes before signs alone, as before a letter or digit it would start an escape of the
  // regular expression: . becomes \. and Z becomes z.
  if (len == 2) return t.substr(i, 2);
  char c = FoldAscii(t[i]);
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80) return std::string(1, c);
  return std::string("\\") + c;
}

// A LIKE pattern (%, _, [set], [^set], an escape character) as an anchored
// regular expression over the lower-cased value; trailing blanks of the
// value match the pattern's end.
std::string LikeRegex(const std::string& pat, int esc, bool* gbkRange = nullptr) {
  // The walk goes character by character, so a second byte that looks like _ or [ is not taken for
  // one. A[0-9]% comes out as ^a[0-9].* *$, to be matched with a value folded by lower().
  std::string r = "^";
  for (size_t p = 0; p < pat.size();) {
    size_t l = CharAt(pat, p);
    unsigned char pc = static_cast<unsigned char>(pat[p]);
    if (l == 1 && pc == '%' && esc != '%') {
      while (p < pat.size() && pat[p] == '%') ++p;
      r += ".*";
      continue;
    }
    // The character after the escape is literal whatever it is: with ! as the escape, !% becomes
    // \%. An escape that ends the pattern has nothing to cover and falls through to the branches
    // below.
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
      // The k > q test lets a ] that stands first belong to the set, so []a] holds ] and a.
      // Stepping by characters keeps a second byte of value ] from closing it.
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
        // A range needs a character on both sides of the dash within the set; in [a-] the dash has
        // none after it and is a member itself.
        if (k + a < close && pat[k + a] == '-' && k + a + 1 < close) {
          size_t k2 = k + a + 1, b = CharAt(pat, k2);
          // Ranges follow GBK codes, which only ASCII shares with Unicode.
          if (a == 2 || b == 2) {
            // A caller that passed gbkRange is told of the range and takes ss_likeset instead; the
            // empty result is then no pattern. Without the pointer the range is an error.
            if (!gbkRange) Unsupported("A LIKE range of Chinese characters");
            *gbkRange = true;
            return "";
          }
          char lo = FoldAscii(pat[k]), hi = FoldAscii(pat[k2]);
          // Compared after folding; a reversed range such as [z-a] adds nothing, which can leave
          // the set empty.
          if (lo <= hi) set += RegexChar(pat, k, a) + "-" + RegexChar(pat, k2, b);
          k = k2 + b;
        } else {
          set += RegexChar(pat, k, a);
          k += a;
        }
      }
      // An empty set matches no character, which (?!.). says: no character ahead, yet one
      // consumed. Negated, it matches whichever character stands there. Written as [] it would be
      // an error in a regular expression.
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

// Writes one statement; make a new one for the next, as its state is not reset. Expr_, Select and
// Infer call each other down the tree, each with the Scope of the query it stands in. far_ and
// pushed_ are keyed by addresses of tree nodes, so the parsed tree has to stay alive and unmoved
// while the writer is used. params_ is null when literals are written out, and Select sets it to
// null for a while too.
class PgWriter {
 public:
  PgWriter(PgTranslateContext& ctx, Translation& tr, PgParams* params = nullptr)
      : ctx_(ctx), tr_(tr), params_(params) {}

  // Both forms give the same bytes for a text: lower case, trailing blanks cut, then GBK. Texts
  // that differ in case or trailing blanks alone share a key, and comparisons, ORDER BY, GROUP BY
  // and the indexes made by Create rely on that alike.
  std::string Key(const std::string& x) const {
    return ctx_.IsMaster() ? "convert_to(rtrim(lower(" + x + ")),'GBK')" : "ss_key(" + x + ")";
  }
  // The key of a text operand. A text literal's is computed here or by the
  // client, so that the server calls no function for it, once a row.
  // (Master's texts fold by its own locale: its keys stay the server's.)
  std::string KeyOf(const Expr& e, const Scope& s) {
    if (e.k == EK::Literal && e.litKind == Tok::String && !ctx_.IsMaster()) {
      if (params_ && e.lit >= 0) return Param(e.lit, PgParams::Param::Key) + "::bytea";
      // 'Ab ' is written as '\x6162'::bytea, the bytes ss_key would return for it.
      return "'" + PgKeyBytes(e.text) + "'::bytea";
    }
    // The key of Rtrim(x) is x's (the key cuts trailing blanks), and no
    // index keys it: written out, the server computes it for every row
    // without a call of the key function.
    if (e.k == EK::Func && e.op == "rtrim" && e.args.size() == 1 && !ctx_.IsMaster())
      return "convert_to(rtrim(lower((" + Expr_(*e.args[0], s) + ")::text)),'GBK')";
    return Key(Expr_(e, s));
  }

  // For a comparison: the key of a column of a table none of whose indexes
  // uses it, written out (ss_key's own body) as the server runs it without
  // a function call on every row; ss_key elsewhere, which an index matches.
  std::string EqualKeyOf(const Expr& e, const Scope& s) {
    if (IsUnindexedColumn(e, s)) return "convert_to(rtrim(lower(" + Expr_(e, s) + ")),'GBK')";
    return KeyOf(e, s);
  }
  bool IsUnindexedColumn(const Expr& e, const Scope& s) {
    if (e.k != EK::Column || ctx_.IsMaster() || Infer(e, s).k != Inferred::Text) return false;
    const ScopeTable* t = ColumnTable(e, s);
    // False where no table of the database is found, as for a column of a derived table: ss_key
    // then stays, and an index under it can still match.
    return t && !ctx_.ColumnIndexed(t->table, e.names.back());
  }
  // An equality of a text no index serves (a column none uses, Rtrim() of
  // a text) and a text literal, as the folded texts themselves: two texts
  // have the same key exactly when they fold to the same text, so the
  // server converts no row's text to GBK for it. "" for any other.
  std::string FoldedEquality(const Expr& a, const std::string& op, const Expr& b, const Scope& s) {
    if (ctx_.IsMaster()) return "";
    auto literal = [](const Expr& e) { return e.k == EK::Literal && e.litKind == Tok::String; };
    if (literal(a) == literal(b)) return "";
    const Expr& t = literal(a) ? b : a;
    std::string x;
    if (IsUnindexedColumn(t, s)) x = "rtrim(lower(" + Expr_(t, s) + "))";
    else if (t.k == EK::Func && t.op == "rtrim" && t.args.size() == 1)
      x = "rtrim(lower((" + Expr_(*t.args[0], s) + ")::text))";
    if (x.empty()) return "";  // before the literal's parameter is taken, which would go unused
    const std::string y = "rtrim(lower(" + Literal(literal(a) ? a : b) + "))";
    // The sides keep their order: name = 'Ab ' gives rtrim(lower("name"))=rtrim(lower('Ab
    // '::text)).
    return literal(a) ? y + op + x : x + op + y;
  }
  // The table of the scope a column is of, when it is a table of the
  // database (not a derived one, whose conditions reach its tables' indexes).
  const ScopeTable* ColumnTable(const Expr& e, const Scope& s) {
    const std::string& col = e.names.back();
    // Inner scopes are searched before outer ones, so a subquery's own column hides one of the
    // same name outside. A qualifier, the part before the column's name, has to be the table's
    // alias or name. Tables whose columns are unknown are passed over.
    for (const Scope* sc = &s; sc; sc = sc->parent)
      for (const ScopeTable& t : sc->tables) {
        if (e.names.size() >= 2 && !EqualsNoCase(e.names[e.names.size() - 2], t.corr)) continue;
        if (!t.info || !t.info->Find(col)) continue;
        // The name alone would not do: a catalogue view or a table read from another database may
        // share it. Comparing the TableInfo pointers shows whether the column belongs to this
        // context's own table.
        return !t.table.empty() && ctx_.Table(t.table) == t.info ? &t : nullptr;
      }
    return nullptr;
  }

  bool IsHere(const std::string& db) const { return ctx_.IsCurrentDatabase(db); }
  bool Across() const { return plan_ != nullptr; }

  // A name of three or more parts starts with its database; an empty first part means the current
  // one. The exception leaves the writer at once and carries the database's name, so that the
  // caller can take the way across databases; TranslatePgAcross turns one that still comes into an
  // error.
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

  // Finds the column the way the scopes nest, the innermost first. Null where a derived table's
  // columns are unknown or nothing has the name, which Infer reports as a type not known.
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

  // Tells the type of an expression from the tree and the known columns, without asking the
  // server. What cannot be told keeps the initial value; callers treat that case as its own, and
  // beside a text Binary compares it as a text. scale is the count of decimals of a numeric, or -1
  // where it is left to the server.
  Inferred Infer(const Expr& e, const Scope& s) {
    Inferred r;
    switch (e.k) {
      case EK::Literal:
        if (e.litKind == Tok::String) r.k = Inferred::Text;
        else if (e.litKind == Tok::Integer) r.k = Inferred::Int;
        else if (e.litKind == Tok::Decimal) {
          r.k = Inferred::Numeric;
          size_t dot = e.text.find('.');
          // 12.50 has 5 characters and its point at 2, so 5 - 2 - 1 = 2 decimals.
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
        if (f == "val") {
          r.k = Inferred::Float;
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
            // Two texts are joined into a text. A text beside a number makes a sum of the number's
            // type, as Binary writes it, and a text beside something unknown is taken for a joined
            // text.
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
            // The decimals of a product or quotient are not worked out: -1 keeps the callers from
            // rounding to a wrong count.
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
        // The results stand at every second place: from 2 when args[0] is the operand, from 1
        // otherwise. The first result with a known type speaks for the whole CASE, ELSE being
        // asked last.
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
      // The guard ties the text to the literal's class, since the cast and the decimals Infer
      // counted depend on it: 12.50 is of class n.2, and a later 12.5 of class n.1 must not reuse
      // the text.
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
  // A literal used twice in the same way shares one parameter; the kind, width and padding take
  // part, as the value sent differs with them. 'abc' needed as a text and as a key is therefore
  // sent as two. Numbers count from 1 in the order the text first asks, and the order of params is
  // that of $1, $2 and so on.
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
    // As parameters the range is written whatever the prefix is, since the text must not depend on
    // it: an empty prefix sends the bounds \x and \xff, between which every key lies.
    if (params_ && pat.lit >= 0)
      return " AND " + key + ">=" + Param(pat.lit, PgParams::Param::PrefixLow) + "::bytea AND " + key + "<" +
             Param(pat.lit, PgParams::Param::PrefixHigh) + "::bytea";
    // Ab% gives the bounds \x6162 and \x6162ff; an empty prefix limits nothing and adds no range.
    // The result starts with " AND ", five characters that the caller cuts off when the range
    // stands alone.
    std::string low = PgPrefixBound(pat.text, false);
    if (low == "\\x") return "";
    return " AND " + key + ">='" + low + "'::bytea AND " + key + "<'" + PgPrefixBound(pat.text, true) + "'::bytea";
  }

  // A text grouped by its key is shown as one of the group's values.
  std::string Expr_(const Expr& e, const Scope& s) {
    // The grouping is by ss_key(x), so x by itself is no longer a grouped column for the server;
    // min(x) picks one spelling of the group. Matching is by the written text, so x must come out
    // here exactly as it did for GROUP BY. Within an aggregate the values of the rows are wanted
    // and x stays bare; brackets are skipped because what stands in them was wrapped already.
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
        // The part right before the column is the one kept: the tables get no more than that name
        // in FROM, so owner and database parts are dropped.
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
        // CASE x WHEN v is written as WHEN x = v, so that texts can be compared by their keys; the
        // operand's text is thus repeated in each branch.
        for (; i + 1 < end; i += 2) {
          std::string w;
          if (e.caseOperand && textOperand) w = Key(operand) + "=" + KeyOf(*e.args[i], s);
          else if (e.caseOperand) w = operand + "=" + Expr_(*e.args[i], s);
          else w = Expr_(*e.args[i], s);
          r += " WHEN " + w + " THEN " + Expr_(*e.args[i + 1], s);
        }
        if (e.caseElse) r += " ELSE " + Expr_(*e.args.back(), s);
        return r + " END";
      }
      case EK::Cast:
      case EK::Convert: {
        std::string x = Expr_(*e.args[0], s);
        Inferred a = Infer(*e.args[0], s);
        // A style formats a date written as text or a datetime.
        if (e.k == EK::Convert && e.args.size() > 1) {
          // The style goes in as the literal's own text, not as a parameter, so TranslatePg guards
          // it with Equal. With a target that is no text of a set width it is not used.
          if (!CharDecl(e.type).empty()) x = "ss_datestyle((" + x + ")::text," + e.args[1]->text + ")";
          return Cast(x, e.type, a.k == Inferred::Text);
        }
        std::optional<int> scale;
        if (a.k == Inferred::Numeric) scale = a.scale;
        return Cast(x, e.type, a.k == Inferred::Text, scale);
      }
      case EK::Subquery: return "(" + Select(*e.sub, &s) + ")";
      case EK::Exists: return "EXISTS (" + Select(*e.sub, &s) + ")";
      case EK::InList: {
        bool text = Infer(*e.args[0], s).k == Inferred::Text;
        // One text among the operand and the list makes the whole comparison one of keys, so both
        // sides have to be written as keys.
        for (size_t i = 1; i < e.args.size() && !text; ++i) text = Infer(*e.args[i], s).k == Inferred::Text;
        std::string r = text ? EqualKeyOf(*e.args[0], s) : Expr_(*e.args[0], s);
        r += e.neg ? " NOT IN (" : " IN (";
        for (size_t i = 1; i < e.args.size(); ++i)
          r += (i > 1 ? "," : "") + (text ? KeyOf(*e.args[i], s) : Expr_(*e.args[i], s));
        return r + ")";
      }
      case EK::InSelect: {
        Scope inner;
        inner.parent = &s;
        AddTables(*e.sub, &inner);
        // Either side being a text turns both to keys; the flag at the end makes Select write its
        // one column as a key.
        bool text = Infer(*e.args[0], s).k == Inferred::Text ||
                    (e.sub->items.size() == 1 && e.sub->items[0].e &&
                     Infer(*e.sub->items[0].e, inner).k == Inferred::Text);
        std::string left = Expr_(*e.args[0], s);
        return (text ? Key(left) : left) + (e.neg ? " NOT IN (" : " IN (") + Select(*e.sub, &s, nullptr, nullptr, text) + ")";
      }
      case EK::Between: {
        bool text = Infer(*e.args[0], s).k == Inferred::Text || Infer(*e.args[1], s).k == Inferred::Text;
        auto k = [&](const Expr& x) { return text ? EqualKeyOf(x, s) : Expr_(x, s); };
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
        // Sets and escapes are written as a regular expression; a range of
        // Chinese characters follows GBK order, which the server's regular
        // expressions have not: the layer's function matches it.
        if (literal && (esc >= 0 || pat.text.find('[') != std::string::npos)) {
          bool gbkRange = false;
          // With an escape no gbkRange is passed, since ss_likeset knows of no escape character:
          // such a range is then an error. The pattern is written out in both results, so with
          // parameters it gets an Equal guard.
          std::string re = LikeRegex(pat.text, esc, esc < 0 ? &gbkRange : nullptr);
          if (gbkRange)
            return std::string(e.neg ? "NOT " : "") + "ss_likeset((" + Expr_(*e.args[0], s) + ")::text," +
                   QuoteText(pat.text) + ")";
          return "lower((" + Expr_(*e.args[0], s) + ")::text)" + (e.neg ? " !~ " : " ~ ") + "lower(" +
                 QuoteText(re) + ")";
        }
        // A pattern read from the rows may hold sets too.
        if (!literal) {
          // What the pattern holds is known when the rows are read, so the test for [ is left to
          // the server. ESCAPE '' keeps a backslash in the pattern an ordinary character, as it is
          // in T-SQL.
          std::string x = Expr_(*e.args[0], s), pt = "(" + Expr_(pat, s) + ")::text";
          return std::string(e.neg ? "NOT " : "") + "(CASE WHEN strpos(" + pt + ",'[')=0 THEN rtrim(lower(" + x +
                 ")) LIKE lower(" + pt + ") ESCAPE '' ELSE ss_likeset((" + x + ")::text," + pt + ") END)";
        }
        std::string x = Expr_(*e.args[0], s);
        // The form below has no sets, so the text may be used again just for patterns without a [.
        if (params_) params_->guards.push_back({PgParams::Guard::NoBracket, pat.lit, ""});
        // The range needs the bare column, whose key an index may hold, and a LIKE that is not
        // negated: NOT LIKE matches outside the range.
        const bool keyed = !e.neg && e.args[0]->k == EK::Column && Infer(*e.args[0], s).k == Inferred::Text;
        if (keyed) {
          // For 'abc%' the range is the whole condition (and the pattern
          // itself is not sent).
          const bool only = PgPrefixOnly(pat.text);
          if (params_) params_->guards.push_back({PgParams::Guard::PrefixOnly, pat.lit, only ? "1" : "0"});
          if (only) return "(" + PrefixRange(Key(x), pat).substr(5) + ")";
        }
        std::string r = "rtrim(lower(" + x + "))" + (e.neg ? " NOT LIKE " : " LIKE ") + "lower(" + Expr_(pat, s) +
                        ") ESCAPE ''";
        if (keyed) return "(" + r + PrefixRange(Key(x), pat) + ")";
        return r;
      }
      case EK::IsNull: return Expr_(*e.args[0], s) + (e.neg ? " IS NOT NULL" : " IS NULL");
      case EK::Paren: return "(" + Expr_(*e.args[0], s) + ")";
      case EK::Variable:
        // The value is written into the text as it is at this moment, so the text must not be kept
        // for a later run.
        if (params_) params_->reusable = false;
        if (e.op == "@@rowcount") return std::to_string(ctx_.RowCountNow());
        if (e.op == "@@trancount") return std::to_string(ctx_.TranCountNow());
        if (e.op == "@@error") return "0";
        throw SqlError("Must declare the scalar variable \"" + GbkLeft(e.op, 60) + "\".", 137);
    }
    Unsupported("This expression");
  }

  // scale: set when x is a numeric, to the decimals its text keeps (-1: its own).
  std::string Cast(const std::string& x, const TypeSpec& t, bool text = false,
                   std::optional<int> scale = std::nullopt) {
    std::string decl = CharDecl(t);
    if (!decl.empty()) {
      // A cast without a width takes 30 characters. With a known numeric ss_numchar does the work;
      // for the rest the CASE asks the server for the type with pg_typeof, as Infer may not know
      // it: the number 123456 as varchar(3) gives '*', the text '123456' gives '123'.
      int n = t.a < 0 ? 30 : t.a;
      bool pad = decl[0] == 'C';
      // 12.5 in a Numeric(14,2) reads "12.50"; one too long for n is an error.
      if (scale)
        return "ss_numchar((" + x + ")::numeric," + (*scale >= 0 ? std::to_string(*scale) : std::string("NULL")) + "," +
               std::to_string(n) + "," + (pad ? "true" : "false") + ")";
      std::string v = "(" + x + ")::text";
      // A number too long for the text gives '*', a text is cut.
      return "(CASE WHEN pg_typeof(" + x +
             ") IN ('integer'::regtype,'numeric'::regtype,'bigint'::regtype,'double precision'::regtype)" +
             " AND length(" + v + ")>" + std::to_string(n) + " THEN " +
             (pad ? "rpad('*'," + std::to_string(n) + ")" : std::string("'*'")) +
             " ELSE " + (pad ? "rpad(" : "left(") + v + "," + std::to_string(n) + ") END)";
    }
    if (t.name == "int" || t.name == "integer") {
      // A text is a whole number or blank (0); a number is truncated.
      if (text) return "ss_int((" + x + ")::text)";
      // trunc comes first because the server's own conversion to integer rounds: 2.7 becomes 2,
      // not 3.
      return "trunc((" + x + ")::numeric)::integer";
    }
    return "(" + x + ")::" + PgType(t);
  }

  std::string Func(const Expr& e, const Scope& s) {
    const std::string& f = e.op;
    auto arg = [&](size_t i) { return Expr_(*e.args.at(i), s); };
    size_t n = e.args.size();
    // For texts the server's max and min would go by its own collation. The values are gathered
    // with array_agg, sorted by key and the first is taken; with NULLS LAST a NULL comes out just
    // when the group has nothing else.
    if (f == "count" || f == "max" || f == "min" || f == "sum" || f == "avg") {
      if (n == 0 || (n == 1 && e.args[0]->k == EK::Star && e.args[0]->names.empty())) return f + "(*)";
      // While the argument is written, Expr_ leaves a grouped text bare; otherwise min() would
      // stand inside another aggregate, which the server refuses.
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
    // Trailing blanks do not count: 'ab  ' has length 2. DATALENGTH below counts the bytes in GBK
    // instead, blanks included.
    if (f == "len" && n == 1) return "length(rtrim((" + arg(0) + ")::text))";
    if ((f == "left" || f == "right") && n == 2) return f + "((" + arg(0) + ")::text," + arg(1) + ")";
    if (f == "substring" && n == 3) return "substr((" + arg(0) + ")::text," + arg(1) + "," + arg(2) + ")";
    if (f == "charindex" && (n == 2 || n == 3)) {
      // Case-blind, from a start character; an empty text is found nowhere.
      std::string what = "lower((" + arg(0) + ")::text)", in = "lower((" + arg(1) + ")::text)";
      if (n == 2) return "(CASE WHEN " + what + "='' THEN 0 ELSE strpos(" + in + "," + what + ") END)";
      // The search runs on the text from the start character on and the place is moved back: 'b'
      // in 'abcb' from 3 is found at 2 in 'cb', and 2 + 3 - 1 = 4. A start below 1 counts as 1.
      std::string from = "greatest((" + arg(2) + ")::integer,1)";
      std::string at = "strpos(substr(" + in + "," + from + ")," + what + ")";
      return "(CASE WHEN " + what + "='' THEN 0 WHEN " + at + ">0 THEN " + at + "+" + from + "-1 ELSE 0 END)";
    }
    if ((f == "isnull" && n == 2) || f == "coalesce") {
      Inferred t = Infer(*e.args[0], s);
      std::string r = "coalesce(";
      for (size_t i = 0; i < n; ++i) r += (i ? "," : "") + arg(i);
      r += ")";
      // The result keeps the first operand's type, so its decimals too.
      if (t.k == Inferred::Numeric && t.scale >= 0) r = "round((" + r + ")::numeric," + std::to_string(t.scale) + ")";
      return r;
    }
    if (f == "stuff" && n == 4) {
      // A start outside the text or a negative length gives NULL.
      std::string v = "(" + arg(0) + ")::text", from = "(" + arg(1) + ")::integer", len = "(" + arg(2) + ")::integer";
      // STUFF('abcdef',2,3,'X') replaces three characters from the second on and gives aXef.
      return "(CASE WHEN " + from + "<1 OR " + from + ">length(" + v + ") OR " + len + "<0 THEN NULL ELSE overlay(" + v +
             " placing (" + arg(3) + ")::text from " + from + " for " + len + ") END)";
    }
    if (f == "replace" && n == 3) {
      // Case-blind: the searched text as a literal regular expression, the
      // replacement with its backslashes kept.
      std::string v = "(" + arg(0) + ")::text", what = "(" + arg(1) + ")::text";
      // The inner regexp_replace puts a backslash before each sign with a meaning in a regular
      // expression, so 'a.b' is searched as a\.b. In the replacement a backslash would call up a
      // matched group, hence the doubling. An empty searched text would match everywhere and
      // returns v unchanged.
      return "(CASE WHEN " + what + "='' THEN " + v + " ELSE regexp_replace(" + v + ",regexp_replace(" + what +
             R"(,'([.\\^$|?*+()\[\]{}])','\\\1','g'),replace(()" + arg(2) +
             R"()::text,'\','\\'),'gi') END))";
    }
    if (f == "space" && n == 1) return "repeat(' '," + arg(0) + ")";
    if (f == "replicate" && n == 2) return "repeat(" + arg(0) + "," + arg(1) + ")";
    // The number counts from 0, as ss_datepart adds 1 for its match: year 0, month 1, day 2.
    if ((f == "year" || f == "month" || f == "day") && n == 1)
      return std::string("ss_datepart(") + (f == "year" ? "0" : f == "month" ? "1" : "2") + ",(" + arg(0) + ")::text)";
    if (f == "getdate" && n == 0) return "localtimestamp(3)";
    if (f == "str" && n >= 1 && n <= 3)
      return "ss_str((" + arg(0) + ")::numeric," + (n > 1 ? arg(1) : "10") + "," + (n > 2 ? arg(2) : "0") + ")";
    if ((f == "floor" || f == "ceiling" || f == "sqrt" || f == "exp" || f == "log10") && n == 1)
      return (f == "log10" ? std::string("log") : f) + "(" + arg(0) + ")";
    if (f == "round" && (n == 2 || n == 3)) {
      // A third argument other than 0 cuts the digits off instead of rounding them: 2.79 to one
      // decimal gives 2.7, not 2.8.
      std::string r = (n == 3 ? "(CASE WHEN (" + arg(2) + ")<>0 THEN trunc((" + arg(0) + ")::numeric," + arg(1) +
                                    ") ELSE round((" + arg(0) + ")::numeric," + arg(1) + ") END)"
                              : "round((" + arg(0) + ")::numeric," + arg(1) + ")");
      // The result keeps the operand's decimals.
      Inferred t = Infer(*e.args[0], s);
      // ROUND(12.345,1) is 12.3 and is shown with the three decimals of its operand, 12.300.
      if (t.k == Inferred::Numeric && t.scale >= 0) r = "round(" + r + "," + std::to_string(t.scale) + ")";
      else if (t.k == Inferred::Int) r = r + "::integer";
      else if (t.k == Inferred::Float) r = r + "::double precision";
      return r;
    }
    // The names cross over: T-SQL's LOG is the natural logarithm, which the server calls ln, and
    // its LOG10 is the server's log.
    if (f == "log" && n == 1) return "ln(" + arg(0) + ")";
    if (f == "val" && n == 1) return "ss_val((" + arg(0) + ")::text)";
    if (f == "power" && n == 2) return "power(" + arg(0) + "," + arg(1) + ")";
    if (f == "datalength" && n == 1) return "octet_length(convert_to(" + arg(0) + ",'GBK'))";
    throw SqlError("'" + GbkLeft(f, 128) + "' is not a recognized built-in function name.", 195);
  }

  // 0=(Select Count(*) From ... Where ...) and the like: whether any row
  // matches, which the server answers at the first row found. Count(*)
  // without GROUP BY gives one row and never NULL, so the truth is the
  // same; "" when e is no such comparison.
  std::string CountTest(const Expr& e, const Scope& s) {
    // A literal 0 written as such; it drops out of the text, so with parameters TranslatePg guards
    // it by its value.
    auto zero = [](const Expr& x) { return x.k == EK::Literal && x.litKind == Tok::Integer && x.text == "0"; };
    auto count = [](const Expr& x) {
      if (x.k != EK::Subquery || !x.sub) return false;
      const vy::sql::Select& q = *x.sub;
      // Anything beyond a plain FROM and WHERE rules the rewrite out. GROUP BY or HAVING could
      // leave no row at all, and the comparison would then be NULL, which EXISTS never is.
      if (q.from.empty() || q.distinct || q.top || q.hasInto || q.next || !q.groupBy.empty() || q.having ||
          q.items.size() != 1 || !q.items[0].alias.empty() || !q.orderBy.empty())
        return false;
      const Expr* f = q.items[0].e.get();
      return f && f->k == EK::Func && f->op == "count" && !f->distinct &&
             (f->args.empty() || (f->args.size() == 1 && f->args[0]->k == EK::Star && f->args[0]->names.empty()));
    };
    const std::string& op = e.op;
    const Expr &a = *e.args[0], &b = *e.args[1];
    const Expr* sub = zero(a) && count(b) ? &b : count(a) && zero(b) ? &a : nullptr;
    if (!sub) return "";
    // None: 0=C. Some: 0<>C, 0<C, C>0.
    const bool none = op == "=";
    // 0<C with the count on the right and C>0 with it on the left ask the same. Forms such as 0<=C
    // do not ask whether a row exists and are left to the plain comparison.
    if (!none && op != "<>" && op != "!=" && op != (sub == &a ? ">" : "<")) return "";
    // The subquery is written in full and its head exchanged: SELECT count(*) FROM "t" becomes
    // EXISTS (SELECT 1 FROM "t"). Should the text not start with the expected head, the rewrite is
    // given up.
    const std::string q = Select(*sub->sub, &s);
    const std::string head = "SELECT count(*) ";
    if (q.compare(0, head.size(), head) != 0) return "";
    return std::string(none ? "NOT " : "") + "EXISTS (SELECT 1 " + q.substr(head.size()) + ")";
  }

  std::string Binary(const Expr& e, const Scope& s) {
    const std::string& op = e.op;
    // No brackets are added: those of the source are Paren nodes in the tree, and AND and OR bind
    // the same way in both languages.
    if (op == "and" || op == "or")
      return Expr_(*e.args[0], s) + (op == "and" ? " AND " : " OR ") + Expr_(*e.args[1], s);
    const bool compare = op == "=" || op == "<>" || op == "!=" || op == "<" || op == ">" || op == "<=" ||
                         op == ">=" || op == "!<" || op == "!>";
    if (compare) {
      std::string t = CountTest(e, s);
      if (!t.empty()) return t;
    }
    Inferred ta = Infer(*e.args[0], s), tb = Infer(*e.args[1], s);
    bool ta_text = ta.k == Inferred::Text, tb_text = tb.k == Inferred::Text;
    // Compared as texts when both are, or when one is and the other's type is not known. A text
    // beside a number goes on to the numeric comparison below.
    if (compare && ((ta_text && tb_text) ||
                    ((ta_text || tb_text) && (ta.k == Inferred::Unknown || tb.k == Inferred::Unknown)))) {
      // !< means not less, so >=, and !> means <=; the server has neither.
      std::string o = op == "!=" ? "<>" : op == "!<" ? ">=" : op == "!>" ? "<=" : op;
      if (o == "=" || o == "<>") {
        std::string f = FoldedEquality(*e.args[0], o, *e.args[1], s);
        if (!f.empty()) return f;
      }
      return EqualKeyOf(*e.args[0], s) + o + EqualKeyOf(*e.args[1], s);
    }
    std::string a = Expr_(*e.args[0], s), b = Expr_(*e.args[1], s);
    if (op == "+") {
      // Sums and joined texts get brackets, as || and + rank differently on the server while the
      // source had one + for both.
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
      if (ta_text && tb.k != Inferred::Unknown) return "(" + a + ")::numeric" + o + b;
      if (tb_text && ta.k != Inferred::Unknown) return a + o + "(" + b + ")::numeric";
      return a + o + b;
    }
    if (op == "-" || op == "*" || op == "/" || op == "%" || op == "&" || op == "|" || op == "^") {
      // On the server ^ raises to a power; exclusive or is written #.
      std::string o = op == "^" ? "#" : op;
      return "(" + a + o + b + ")";
    }
    Unsupported("The operator " + op);
  }

  static bool IsCatalogue(const std::string& name) {
    return EqualsNoCase(name, "sysdatabases") || EqualsNoCase(name, "sysobjects") || EqualsNoCase(name, "syscolumns");
  }
  // The catalogues' columns as their views above give them: their names
  // compare and sort in the collation, as every text does.
  static const TableInfo* CatalogueInfo(const std::string& name) {
    // The three tables are built at the first call and kept, so the pointers handed out stay good
    // for as long as the program runs.
    auto info = [](const char* table, std::initializer_list<std::pair<const char*, ColumnType::Kind>> cols) {
      TableInfo t;
      t.name = table;
      for (auto& [n, k] : cols) {
        ColumnType c;
        c.kind = k;
        t.cols.push_back(ColumnInfo{n, c});
      }
      return t;
    };
    constexpr auto T = ColumnType::Text;
    constexpr auto I = ColumnType::Int;
    static const TableInfo databases = info("sysdatabases", {{"name", T}, {"filename", T}, {"dbid", I}});
    static const TableInfo objects =
        info("sysobjects", {{"name", T}, {"id", I}, {"xtype", T}, {"type", T}, {"uid", I}, {"parent_obj", I}});
    static const TableInfo columns =
        info("syscolumns", {{"id", I}, {"name", T}, {"colid", I}, {"usertype", I}, {"length", I}, {"xprec", I},
                            {"xscale", I}, {"prec", I}, {"scale", I}, {"isnullable", I}});
    if (EqualsNoCase(name, "sysdatabases")) return &databases;
    if (EqualsNoCase(name, "sysobjects")) return &objects;
    return &columns;
  }

  void AddTables(const Select& q, Scope* scope) {
    // Fills scope with what FROM names, under the alias or else the table's name. It runs more
    // than once for the same query (from Infer, Select and Insert), so what it notes in far_ has
    // to be found again and not made anew. A derived table is entered without columns, which
    // leaves their types unknown.
    for (const TableRef& t : q.from) {
      if (t.sub) {
        scope->tables.push_back(ScopeTable{t.alias, t.alias, nullptr});
        continue;
      }
      const std::string& name = t.name.table();
      const bool catalogue = IsCatalogue(name);
      // Another database's catalogue is its own; the server's list of
      // databases is the same from every one.
      if (catalogue && !EqualsNoCase(name, "sysdatabases")) {
        if (!FarDatabase(t.name).empty()) Unsupported("Another database's catalogue beside this one's tables");
        CheckDatabase(t.name);
      }
      if (const std::string far = catalogue ? std::string() : FarDatabase(t.name); !far.empty()) {
        // The entry is added before it is named, so the first far table is ss_far_1. The name is
        // that of the temporary table the rows are copied into; the columns come from the other
        // database's context.
        FarRef& f = far_[&t];
        if (!f.info) {
          f.db = far;
          f.info = OtherCtx(far).Table(name);
          if (!f.info) throw SqlError("Invalid object name '" + GbkLeft(name, 128) + "'.", 208);
          f.temp = "ss_far_" + std::to_string(far_.size());
        }
        scope->tables.push_back(ScopeTable{t.alias.empty() ? name : t.alias, name, f.info});
        continue;
      }
      const TableInfo* info = catalogue ? CatalogueInfo(name) : Info(t.name);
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
        // A derived table does not see its neighbours in FROM, so it gets the outer scope and not
        // this one.
        one = "(" + Select(*t.sub, scope.parent) + ")";
      } else if (EqualsNoCase(t.name.table(), "sysdatabases")) {
        tr_.usesSysdatabases = true;
        // Year files are the server's databases; master stands for the
        // server's own one. A replacement's temporary databases are not
        // year files.
        one = "(SELECT 'master'::text AS name, ''::text AS filename, 1 AS dbid UNION ALL "
              "SELECT datname::text, ''::text, oid::int FROM pg_database WHERE NOT datistemplate "
              "AND datname <> 'postgres' AND strpos(datname, '~') = 0)";
        if (t.alias.empty()) one += " AS sysdatabases";
      } else if (EqualsNoCase(t.name.table(), "sysobjects")) {
        one = std::string("(") + kSysobjects + ")";
        if (t.alias.empty()) one += " AS sysobjects";
      } else if (EqualsNoCase(t.name.table(), "syscolumns")) {
        one = std::string("(") + kSyscolumns + ")";
        if (t.alias.empty()) one += " AS syscolumns";
      } else if (auto f = far_.find(&t); f != far_.end()) {
        one = PgName(f->second.temp);
        // The temporary table takes the original name as its alias, so columns qualified by that
        // name still resolve.
        if (t.alias.empty()) one += " AS " + PgName(t.name.table());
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
    // grouping query stay literals, as parameters they would differ. Its
    // WHERE is matched with nothing and takes parameters.
    struct Inline {
      // p refers to params_ itself and saved holds its value, so the destructor puts the pointer
      // back on each way out, a thrown error included.
      PgParams*& p;
      PgParams* saved;
      ~Inline() { p = saved; }
    } keep{params_, params_};
    if (!q.groupBy.empty() || q.distinct || q.having) params_ = nullptr;
    Scope scope;
    scope.parent = parent;
    AddTables(q, &scope);
    // The grouping of the outer query has no meaning inside this one: it is set aside here and put
    // back at the end, together with the aggregate depth.
    std::vector<std::string> savedGroups = std::move(groupedText_);
    int savedDepth = aggDepth_;
    aggDepth_ = 0;
    groupedText_.clear();
    // Texts group by their keys. DISTINCT over plain items is such a
    // grouping too, so that its ORDER BY may take a text's key.
    std::vector<const Expr*> groups;
    for (auto& g : q.groupBy) groups.push_back(g.get());
    // Holds for items that are neither * nor aggregates. SELECT DISTINCT name is then written as
    // min("name") with GROUP BY ss_key("name"), and 'Ab' and 'ab ' come out as one row.
    bool distinctGroups = q.distinct && q.groupBy.empty() && !q.having;
    for (auto& it : q.items)
      if (!it.e || it.e->k == EK::Star || HasAggregate(*it.e)) distinctGroups = false;
    if (distinctGroups)
      for (auto& it : q.items) groups.push_back(it.e.get());
    std::string groupBy;
    std::vector<std::string> groupedText;
    for (size_t i = 0; i < groups.size(); ++i) {
      // Written while groupedText_ is empty, so x comes out bare; this is the text Expr_ looks for
      // later.
      std::string x = Expr_(*groups[i], scope);
      if (Infer(*groups[i], scope).k == Inferred::Text) {
        groupedText.push_back(x);
        x = Key(x);
      }
      groupBy += (i ? ", " : "") + x;
    }
    // Has to come before WhereHere, which leaves out the conditions this hands to the other
    // databases.
    if (plan_) PlanFarReads(q, scope);
    // WHERE may use parameters again and is written before groupedText_ is filled, since no
    // aggregate may stand in it: min() around a column would be refused.
    params_ = keep.saved;
    std::string where = WhereHere(q, scope);
    if (!q.groupBy.empty() || q.distinct || q.having) params_ = nullptr;
    std::string from = q.from.empty() ? std::string() : From(q, scope);
    // From here on a grouped text is shown as min(x): in the items, HAVING and ORDER BY.
    groupedText_ = std::move(groupedText);
    std::string r = std::string("SELECT ") + (q.distinct && !distinctGroups ? "DISTINCT " : "");
    bool starUnknown = false;
    for (size_t i = 0; i < q.items.size(); ++i) {
      const SelectItem& it = q.items[i];
      std::string x = Expr_(*it.e, scope);
      if (keyed) x = Key(x);
      r += (i ? ", " : "") + x;
      if (!it.alias.empty()) r += " AS " + PgName(it.alias);
      if (names && it.e->k == EK::Star) {
        // Each column of the tables, as the result has them.
        for (const ScopeTable& t : scope.tables) {
          // t.* takes the columns of t alone. A derived table has none on record, and one such is
          // enough to drop the list below, as a partial one would name the wrong columns.
          if (!it.e->names.empty() && !EqualsNoCase(it.e->names.back(), t.corr)) continue;
          if (!t.info) starUnknown = true;
          else
            for (const ColumnInfo& c : t.info->cols) names->push_back(c.name);
        }
      } else if (names) {
        if (!it.alias.empty()) names->push_back(it.alias);
        else if (it.e->k == EK::Column) names->push_back(it.e->names.back());
        else names->push_back("");
      }
      if (scales) {
        Inferred t = Infer(*it.e, scope);
        scales->push_back(t.k == Inferred::Numeric ? t.scale : -1);
      }
    }
    if (starUnknown) names->clear();  // the server's names then
    if (!q.from.empty()) r += " FROM " + from;
    if (!where.empty()) r += " WHERE " + where;
    if (!groupBy.empty()) r += " GROUP BY " + groupBy;
    if (q.having) r += " HAVING " + Expr_(*q.having, scope);
    if (q.next) {
      std::vector<std::string> mine = std::move(groupedText_);
      groupedText_.clear();
      // The next query of the union writes its own grouping and is asked for neither names nor
      // scales: those of the first query hold for the result.
      r += " " + GbkUpper(q.setOp) + " " + Select(*q.next, parent);
      groupedText_ = std::move(mine);
    }
    if (!q.orderBy.empty()) {
      // The order of a union is over its result columns, by name there.
      if (q.next) r = "SELECT * FROM (" + r + ") AS \"ss_u\"";
      // Over a union the server orders by plain result columns and takes no expression such as a
      // key, which is why the union was wrapped as ss_u above.
      r += " ORDER BY ";
      for (size_t i = 0; i < q.orderBy.size(); ++i) {
        const Expr& e = *q.orderBy[i].e;
        std::string x;
        if (q.next) x = UnionOrder(q, e, scope);
        else if (e.k == EK::Literal && e.litKind == Tok::Integer) x = e.text;
        else {
          x = Expr_(e, scope);
          if (Infer(e, scope).k == Inferred::Text) x = Key(x);
        }
        // NULL is the least value, as on SQL Server.
        r += (i ? ", " : "") + x + (q.orderBy[i].desc ? " DESC NULLS LAST" : " NULLS FIRST");
      }
    }
    if (q.top) r += " LIMIT " + Expr_(*q.top, scope);
    groupedText_ = std::move(savedGroups);
    aggDepth_ = savedDepth;
    return r;
  }

  // Across databases: the statement is written for ctx_'s connection; the
  // tables of other databases are read on origin's connections to them.
  void SetAcross(PgTranslateContext* origin, PgAcross* plan) {
    // To be set before anything is written: from then on FarDatabase finds tables elsewhere and
    // Select plans their reads. ctx_ stands for the database the statement runs on, origin for the
    // one it was written for.
    origin_ = origin;
    plan_ = plan;
  }

  // The other database a table of FROM lies in, "" for this one. A name
  // without its database's is one of origin's.
  std::string FarDatabase(const TableName& n) const {
    // Without a plan there is no far table: names of other databases end in CheckDatabase's
    // exception instead.
    if (!plan_) return "";
    if (n.temp) {
      // A temporary table belongs to the connection that made it, so it cannot be reached when the
      // statement runs on another one.
      if (&ctx_ != origin_) Unsupported("A temporary table beside the tables of another database");
      return "";
    }
    // When the statement runs on the other database, the unqualified tables are the far ones, as
    // they lie in origin's.
    std::string db = n.parts.size() >= 3 && !n.parts[0].empty() ? n.parts[0] : origin_->CurrentDatabase();
    return ctx_.IsCurrentDatabase(db) ? "" : db;
  }
  PgTranslateContext& OtherCtx(const std::string& db) {
    PgTranslateContext* c = origin_->Other(db);
    if (!c) Unsupported("A statement over the tables of two databases");
    return *c;
  }

  static void Conjuncts(const Expr& e, std::vector<const Expr*>* out) {
    // a AND (b AND c) gives three parts. A bracket around an OR stays one part, and the parts are
    // pointers into the tree, which WhereHere and PlanFarReads compare by address.
    if (e.k == EK::Binary && e.op == "and") {
      Conjuncts(*e.args[0], out);
      Conjuncts(*e.args[1], out);
    } else if (e.k == EK::Paren && e.args[0]->k == EK::Binary && e.args[0]->op == "and") {
      Conjuncts(*e.args[0], out);
    } else {
      out->push_back(&e);
    }
  }

  // The WHERE of q less what the other databases' servers evaluate.
  std::string WhereHere(const vy::sql::Select& q, const Scope& scope) {
    if (!q.where) return "";
    auto p = pushed_.find(&q);
    if (p == pushed_.end()) return Expr_(*q.where, scope);
    std::vector<const Expr*> conj;
    Conjuncts(*q.where, &conj);
    std::string r;
    // Conjuncts yields the same pointers as in PlanFarReads, so pushed parts are recognised. If
    // all were pushed the result is empty and Select writes no WHERE.
    for (const Expr* c : conj)
      if (!p->second.count(c)) r += (r.empty() ? "(" : " AND (") + Expr_(*c, scope) + ")";
    return r;
  }

  // Whether e reads nothing but the table at index of scope, and in its
  // subqueries tables of db, so that db's server can evaluate it.
  bool OnlyOf(const Expr& e, const Scope& scope, size_t index, const std::string& db,
              std::vector<const Scope*>& inner) {
    // When in doubt the answer is false, which costs a condition evaluated here instead of there,
    // but no wrong rows. inner holds the scopes of the subqueries being walked, the innermost
    // last; a name found there is theirs and does not tie the condition to this query.
    switch (e.k) {
      case EK::Variable: return false;
      case EK::Column: {
        const std::string& col = e.names.back();
        if (e.names.size() >= 2) {
          const std::string& q = e.names[e.names.size() - 2];
          for (auto it = inner.rbegin(); it != inner.rend(); ++it)
            for (const ScopeTable& t : (*it)->tables)
              if (EqualsNoCase(t.corr, q)) return true;
          return EqualsNoCase(scope.tables[index].corr, q);
        }
        for (auto it = inner.rbegin(); it != inner.rend(); ++it)
          for (const ScopeTable& t : (*it)->tables)
            if (t.info && t.info->Find(col)) return true;
        // Without a qualifier the column has to be of this table and of no other in FROM. A table
        // whose columns are unknown might own it too, which also gives false.
        if (!scope.tables[index].info->Find(col)) return false;
        for (size_t i = 0; i < scope.tables.size(); ++i)
          if (i != index && (!scope.tables[i].info || scope.tables[i].info->Find(col))) return false;
        return true;
      }
      case EK::InSelect:
        if (!OnlyOf(*e.args[0], scope, index, db, inner)) return false;
        return SelectOnlyOf(*e.sub, scope, index, db, inner);
      case EK::Subquery:
      case EK::Exists: return SelectOnlyOf(*e.sub, scope, index, db, inner);
      default:
        for (const auto& a : e.args)
          if (a && !OnlyOf(*a, scope, index, db, inner)) return false;
        return true;
    }
  }
  bool SelectOnlyOf(const vy::sql::Select& q, const Scope& scope, size_t index, const std::string& db,
                    std::vector<const Scope*>& inner) {
    // Each branch of a union is checked with its own tables. Derived, temporary and catalogue
    // tables are refused, as is a table that lies in another database than db or is not found
    // there.
    for (const vy::sql::Select* b = &q; b; b = b->next.get()) {
      Scope sc;
      for (const TableRef& t : b->from) {
        if (t.sub || t.name.temp || IsCatalogue(t.name.table()) || !EqualsNoCase(FarDatabase(t.name), db)) return false;
        const TableInfo* info = OtherCtx(db).Table(t.name.table());
        if (!info) return false;
        sc.tables.push_back(ScopeTable{t.alias.empty() ? t.name.table() : t.alias, t.name.table(), info});
      }
      // sc is local to the loop, so its pointer is taken off again before the result is looked at;
      // no early return may come between the two.
      inner.push_back(&sc);
      bool ok = true;
      auto check = [&](const Expr* x) {
        if (ok && x) ok = OnlyOf(*x, scope, index, db, inner);
      };
      for (const SelectItem& it : b->items) check(it.e.get());
      for (const TableRef& t : b->from) check(t.on.get());
      check(b->where.get());
      for (const auto& g : b->groupBy) check(g.get());
      check(b->having.get());
      for (const OrderItem& o : b->orderBy) check(o.e.get());
      check(b->top.get());
      inner.pop_back();
      if (!ok) return false;
    }
    return true;
  }

  static std::string FarType(const ColumnType& t) {
    // Types of the temporary table that takes the rows: whole numbers get the widest type, so
    // smallint and bigint columns both fit; kinds not named here travel as text.
    switch (t.kind) {
      case ColumnType::Int: return "bigint";
      case ColumnType::Numeric: return "numeric(" + std::to_string(t.p) + "," + std::to_string(t.s) + ")";
      case ColumnType::Float: return "double precision";
      case ColumnType::Blob: return "bytea";
      default: return "text";
    }
  }

  // Each table of another database in q's FROM is read there with the
  // conditions of q's WHERE on it alone (none beside an outer join).
  void PlanFarReads(const vy::sql::Select& q, const Scope& scope) {
    // In an outer join WHERE judges the joined rows. Filtering a table before the join would turn
    // its dropped rows into unmatched ones filled with NULL, so with such a join nothing is
    // pushed.
    bool outer = false;
    for (const TableRef& t : q.from) outer = outer || t.join == "left" || t.join == "right" || t.join == "full";
    std::vector<const Expr*> conj;
    if (q.where) Conjuncts(*q.where, &conj);
    for (size_t i = 0; i < q.from.size(); ++i) {
      auto f = far_.find(&q.from[i]);
      if (f == far_.end() || f->second.read) continue;
      FarRef& fr = f->second;
      const ScopeTable& st = scope.tables[i];
      Translation scratch;
      // A second writer works with the other database's context and without a plan, so the names
      // in the condition are looked up there. The literals are written out, since the read runs as
      // a statement of its own.
      PgWriter there(OtherCtx(fr.db), scratch);
      Scope one;
      one.tables.push_back(st);
      std::string where;
      for (const Expr* c : conj) {
        std::vector<const Scope*> inner;
        if (outer || !OnlyOf(*c, scope, i, fr.db, inner)) continue;
        where += (where.empty() ? "(" : " AND (") + there.Expr_(*c, one) + ")";
        // Noting the condition here takes it out of this query's WHERE.
        pushed_[&q].insert(c);
      }
      std::string cols, defs;
      // Both lists run over the columns in the same order, so the rows read fit the temporary
      // table's columns by position.
      for (const ColumnInfo& c : st.info->cols) {
        cols += (cols.empty() ? "" : ",") + PgName(st.corr) + "." + PgName(c.name);
        defs += (defs.empty() ? "" : ",") + PgName(c.name) + " " + FarType(c.type);
      }
      plan_->reads.push_back(PgFarRows{fr.db,
                                       "SELECT " + cols + " FROM " + PgName(st.table) + " AS " + PgName(st.corr) +
                                           (where.empty() ? "" : " WHERE " + where),
                                       PgName(fr.temp), "CREATE TEMP TABLE " + PgName(fr.temp) + "(" + defs + ")"});
      fr.read = true;
    }
  }

  // An ORDER BY item of a union: a result column (by position, alias or
  // the first query's column name), a text one by its key.
  std::string UnionOrder(const vy::sql::Select& q, const Expr& e, const Scope& scope) {
    int at = -1;
    // ORDER BY counts from 1, items from 0. A number outside the list or a name found nowhere ends
    // in error 104.
    if (e.k == EK::Literal && e.litKind == Tok::Integer) at = std::atoi(e.text.c_str()) - 1;
    for (size_t i = 0; at < 0 && i < q.items.size(); ++i) {
      const SelectItem& it = q.items[i];
      if (e.k != EK::Column || !it.e) continue;
      if ((!it.alias.empty() && EqualsNoCase(it.alias, e.names.back())) ||
          (it.alias.empty() && it.e->k == EK::Column && EqualsNoCase(it.e->names.back(), e.names.back())))
        at = static_cast<int>(i);
    }
    if (at < 0 || at >= static_cast<int>(q.items.size()) || !q.items[at].e)
      throw SqlError("ORDER BY items must appear in the select list if the statement contains a UNION, INTERSECT or "
                     "EXCEPT operator.",
                     104);
    const SelectItem& it = q.items[at];
    // An unnamed expression has no name to sort by and is given by its place, as in ORDER BY 2.
    if (it.alias.empty() && it.e->k != EK::Column) return std::to_string(at + 1);
    std::string x = "\"ss_u\"." + PgName(it.alias.empty() ? it.e->names.back() : it.alias);
    return Infer(*it.e, scope).k == Inferred::Text ? Key(x) : x;
  }

  static bool HasAggregate(const Expr& e) {
    if (e.k == EK::Func && (e.op == "count" || e.op == "max" || e.op == "min" || e.op == "sum" || e.op == "avg"))
      return true;
    // Looks through operands but not into a subquery, whose aggregates are its own.
    for (auto& a : e.args)
      if (a && HasAggregate(*a)) return true;
    return false;
  }

  // The value of e written into column c. A text literal sent as a
  // parameter is fitted to the column on its own: it is not written out
  // first, which would send it twice, once unused.
  std::string CoerceExpr(const Expr& e, const Scope& s, const ColumnInfo* c) {
    // The empty text passed as v is not used: for such a literal each case of Coerce takes the
    // value from e.
    if (params_ && c && e.k == EK::Literal && e.litKind == Tok::String && e.lit >= 0) return Coerce("", &e, c);
    return Coerce(Expr_(e, s), &e, c, Infer(e, s));
  }
  // A value written into column c; a: its type, where known.
  std::string Coerce(const std::string& v, const Expr* e, const ColumnInfo* c, Inferred a = {}) {
    if (!c) return v;
    switch (c->type.kind) {
      case ColumnType::Char:
      case ColumnType::VarChar:
        // A text parameter is fitted by the engine before it is sent.
        if (params_ && e && e->k == EK::Literal && e->litKind == Tok::String && e->lit >= 0)
          return Param(e->lit, PgParams::Param::Char, c->type.n, c->type.kind == ColumnType::Char) + "::text";
        // A number is written as SQL Server converts it: a numeric with its
        // type's decimals; one too long for the column is an overflow.
        if (a.k == Inferred::Numeric && a.scale >= 0)
          return "ss_numchar((" + v + ")::numeric," + std::to_string(a.scale) + "," + std::to_string(c->type.n) + "," +
                 (c->type.kind == ColumnType::Char ? "true" : "false") + ")";
        if (a.k == Inferred::Int)
          return "ss_intchar((" + v + ")::bigint," + std::to_string(c->type.n) + "," +
                 (c->type.kind == ColumnType::Char ? "true" : "false") + ")";
        // The limit of CHAR and VARCHAR is kept by a function call in the text, because the
        // server's column is a plain text without a width. ss_char refuses a text still too long
        // after its trailing blanks are cut, and pads for CHAR.
        return "ss_char((" + v + ")::text," + std::to_string(c->type.n) + "," +
               (c->type.kind == ColumnType::Char ? "true" : "false") + ")";
      case ColumnType::Int:
        if (e && e->k == EK::Literal && e->litKind == Tok::String) return Untyped(*e) + "::integer";
        // A whole number that the server reads as int4 is written as it is.
        if (e && e->k == EK::Literal && e->litKind == Tok::Integer && v.size() > 6 &&
            v.compare(v.size() - 6, 6, "::int4") == 0)
          return v;
        // Assigning a numeric to an integer column would round on the server; T-SQL cuts, so 2.9
        // is stored as 2.
        return "trunc((" + v + ")::numeric)::integer";
      case ColumnType::Numeric:
        if (e && e->k == EK::Literal && e->litKind == Tok::String) return Untyped(*e) + "::numeric";
        return v;
      default:
        // For the remaining kinds the literal stays without a type, and the server reads it by the
        // type of the column it goes into. With ::text a column such as a timestamp would refuse
        // it.
        if (e && e->k == EK::Literal && e->litKind == Tok::String) return Untyped(*e);
        return v;
    }
  }

  PgTranslateContext& ctx_;
  Translation& tr_;
  PgTranslateContext* origin_ = nullptr;
  PgAcross* plan_ = nullptr;
  // One table of another database: db is where it lies, temp the temporary table its rows are
  // copied to, info its columns as that database's context has them, and read tells that
  // PlanFarReads has planned its read.
  struct FarRef {
    std::string db, temp;
    const TableInfo* info = nullptr;
    bool read = false;
  };
  std::map<const TableRef*, FarRef> far_;
  std::map<const vy::sql::Select*, std::set<const Expr*>> pushed_;
  PgParams* params_ = nullptr;  // literals as parameters
  std::vector<std::string> groupedText_;  // of the query being written
  // Above 0 while an aggregate's argument is being written; Select starts at 0 again for a
  // subquery.
  int aggDepth_ = 0;
};

ColumnType TypeOf(const TypeSpec& t) {
  std::string decl = CharDecl(t);
  // Character types go through their declaration so that the width is kept. Types not matched
  // below, such as image or datetime, leave the kind at its initial value.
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
    // The default is fitted like an inserted value. The scope is empty because a default names no
    // column, and the ColumnInfo is made up from the definition since the column is not in the
    // catalogue yet.
    Scope none;
    ColumnInfo ci{c.name, TypeOf(c.type)};
    r += " DEFAULT " + w.Coerce(w.Expr_(*c.defaultValue, none), c.defaultValue.get(), &ci);
  }
  std::string decl = CharDecl(c.type);
  // Kept for later: a comment can be set once the column exists, so the caller adds these after
  // the CREATE or ALTER. A column Name of char(10) gets 'CHAR(10):Name', which kSyscolumns takes
  // apart.
  after->push_back("COMMENT ON COLUMN " + table + "." + PgName(c.name) + " IS " + ColumnComment(decl, c.name));
  return r;
}

// On SQL Server an index name is unique within its table, on PostgreSQL within the schema, so the
// table's name goes in front. Create and Drop both have to use this name.
std::string IndexName(const std::string& table, const std::string& index) { return table + "$" + index; }

void Insert(Parser& p, PgWriter& w, Translation& tr) {
  p.Next();
  p.Accept("into");
  TableName t = p.ParseTableName();
  std::string target = t.temp ? PgName(t.table()) : w.Table(t);
  const TableInfo* info = w.Info(t);
  if (!info) {
    // A database the rows come from is looked for first, as SQL Server does.
    for (size_t k = 0; !w.Across() && p.Peek(k).kind != Tok::End; ++k) {
      const Token& a = p.Peek(k);
      if ((a.kind == Tok::Ident || a.kind == Tok::QIdent) && !(k > 0 && p.Peek(k - 1).IsOp(".")) &&
          p.Peek(k + 1).IsOp(".") && (p.Peek(k + 2).IsOp(".") || p.Peek(k + 3).IsOp(".")) && !w.IsHere(a.text))
        throw PgOtherDatabase{a.text};
    }
    throw SqlError("Invalid object name '" + GbkLeft(t.table(), 128) + "'.", 208);
  }
  std::vector<const ColumnInfo*> cols;
  std::string list;
  if (p.Accept("(")) {
    do {
      std::string c = p.ParseName();
      const ColumnInfo* ci = info->Find(c);
      if (!ci) throw SqlError("Invalid column name '" + GbkLeft(c, 128) + "'.", 207);
      cols.push_back(ci);
    } while (p.Accept(","));
    p.Expect(")");
  } else {
    for (auto& c : info->cols) cols.push_back(&c);
  }
  // A column named twice takes its first value, as on the embedded engine.
  std::vector<bool> keep(cols.size(), true);
  // For (a,b,a) the flags are true, true, false: the third column stays in cols, so that the
  // values are still counted against the list as written, but neither it nor its value is sent.
  for (size_t i = 0; i < cols.size(); ++i) {
    for (size_t j = 0; j < i && keep[i]; ++j) keep[i] = cols[j] != cols[i];
    if (keep[i]) list += (list.empty() ? "" : ",") + PgName(cols[i]->name);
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
        if (keep[i]) row += (row.empty() ? "" : ",") + w.CoerceExpr(*vals[i], none, cols[i]);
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
    std::string inner = w.Select(*q, nullptr);
    // The types of the selected values (a '*' leaves them to the server).
    std::vector<Inferred> types;
    // Select used a scope of its own; this one serves to type the items for Coerce, so that a
    // number going into a text column is written with its decimals.
    Scope from;
    w.AddTables(*q, &from);
    for (const auto& it : q->items) types.push_back(w.Infer(*it.e, from));
    // A * stands for an unknown number of columns here, so the items no longer line up with cols
    // and the types are dropped altogether.
    for (const auto& it : q->items)
      if (it.e->k == EK::Star) types.clear();
    for (size_t i = 0; i < cols.size(); ++i) {
      // The selected values are renamed c0, c1 and so on, so that unnamed expressions and repeated
      // names can be addressed. A repeated column keeps its name in that list but is not selected.
      std::string n = "\"c" + std::to_string(i) + "\"";
      names += (i ? "," : "") + n;
      if (keep[i])
        outer += (outer.empty() ? "" : ",") + w.Coerce("s." + n, nullptr, cols[i], i < types.size() ? types[i] : Inferred{});
    }
    tr.sql.push_back(head + " SELECT " + outer + " FROM (" + inner + ") AS s(" + names + ")");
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
  // The table is known under its own name, so both col and t.col in the conditions find it.
  scope.tables.push_back(ScopeTable{t.table(), t.table(), w.Info(t)});
  if (!scope.tables[0].info) throw SqlError("Invalid object name '" + GbkLeft(t.table(), 128) + "'.", 208);
  p.Expect("set");
  std::vector<std::pair<const ColumnInfo*, std::string>> assigned;
  do {
    if (p.Peek().kind == Tok::Variable) Unsupported("Assigning variables");
    std::vector<std::string> name{p.ParseName()};
    while (p.Accept(".")) name.push_back(p.ParseName());
    p.Expect("=");
    ExprP v = p.ParseExpr();
    const ColumnInfo* c = scope.tables[0].info->Find(name.back());
    if (!c) throw SqlError("Invalid column name '" + GbkLeft(name.back(), 128) + "'.", 207);
    // A column set twice takes the last value, as on the embedded engine.
    std::string one = PgName(name.back()) + "=" + w.CoerceExpr(*v, scope, c);
    // Columns are compared by their ColumnInfo address, so the case they are written in does not
    // matter. The column keeps its first place in the list and gets the last value; PostgreSQL
    // refuses a column set twice.
    auto same = std::find_if(assigned.begin(), assigned.end(), [&](const auto& a) { return a.first == c; });
    if (same != assigned.end()) same->second = one;
    else assigned.emplace_back(c, one);
  } while (p.Accept(","));
  std::string sets;
  for (const auto& a : assigned) sets += (sets.empty() ? "" : ", ") + a.second;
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
  // The info may be null for an unknown table: nothing is refused here, the types in the condition
  // are then unknown and the server reports the table.
  scope.tables.push_back(ScopeTable{t.table(), t.table(), w.Info(t)});
  if (p.Peek().Is("from")) Unsupported("DELETE ... FROM");
  if (p.Accept("where")) r += " WHERE " + w.Expr_(*p.ParseExpr(), scope);
  tr.sql.push_back(r);
  tr.kind = StmtKind::Dml;
}

// The storage options of a new table. The charge records of a month are
// written when the readings are entered and rewritten in place by the
// book computation, all the rows of a page in one transaction: with half
// of each page free the new versions stay on their page (HOT updates,
// no new entries in the table's seven indexes). The room is taken anyway
// by the dead versions an update leaves.
std::string TableOptions(const TableName& t) {
  if (t.temp) return "";
  const std::string name = GbkUpper(t.table());
  return name == "DLDF" ? " WITH (fillfactor=50)" : "";
}

// The database form returns a name and no SQL; the table, index and view forms fill tr.sql in the
// order it has to run. An object of another kind ends in an error.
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
    if (!t.temp && w.Info(t))
      throw SqlError("There is already an object named '" + GbkLeft(t.table(), 128) + "' in the database.", 2714);
    p.Expect("(");
    std::string body;
    std::vector<std::string> after;
    do {
      std::string part;
      // A constraint's name is read and dropped; the server gives one of its own.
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
    tr.sql.push_back(std::string("CREATE ") + (t.temp ? "TEMP " : "") + "TABLE " + name + "(" + body + ")" +
                     TableOptions(t));
    // The catalogue shows the name as it was created.
    tr.sql.push_back("COMMENT ON TABLE " + name + " IS " + QuoteText(t.table()));
    for (auto& a : after) tr.sql.push_back(a);
    // The statements make one change: a table without its comments would show folded names and no
    // widths in the catalogue.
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
      // NULL first, as ORDER BY sorts it, so that an order takes the index.
      if (p.Accept("desc")) cols += " DESC NULLS LAST";
      else {
        p.Accept("asc");
        cols += " NULLS FIRST";
      }
    } while (p.Accept(","));
    p.Expect(")");
    // CREATE INDEX i ON t(name DESC) with a text column gives "t$i" ON "t"(ss_key("name") DESC
    // NULLS LAST). The key is the same expression as in comparisons and ORDER BY, which is what
    // lets the server use the index for them.
    tr.sql.push_back(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                     PgName(IndexName(t.table(), index)) + " ON " + PgName(t.table()) + "(" + cols + ")");
    return;
  }
  if (unique) p.Fail();
  if (p.Accept("view")) {
    TableName v = p.ParseTableName();
    std::string name = w.Table(v);
    p.Expect("as");
    auto q = p.ParseSelect();
    if (!p.AtEnd()) p.Fail();
    tr.sql.push_back("CREATE VIEW " + name + " AS " + w.Select(*q, nullptr));
    tr.sql.push_back("COMMENT ON VIEW " + name + " IS " + QuoteText(v.table()));
    tr.atomic = true;
    return;
  }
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
  // Looked at before Accept, which consumes the word.
  bool view = p.Peek().Is("view");
  if (p.Accept("table") || p.Accept("view")) {
    do {
      TableName t = p.ParseTableName();
      tr.sql.push_back(std::string(view ? "DROP VIEW " : "DROP TABLE ") + (t.temp ? PgName(t.table()) : w.Table(t)));
    } while (p.Accept(","));
    tr.atomic = true;
    return;
  }
  if (p.Accept("index")) {
    do {
      std::vector<std::string> parts{p.ParseName()};
      while (p.Accept(".")) parts.push_back(p.ParseName());
      std::string table, index;
      // Both spellings lead to the same name: DROP INDEX i ON t and DROP INDEX t.i give "t$i".
      // With further parts in front the last two count.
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
    // Renaming is the one change taken: MODIFY NAME = new. The two names go to the caller in the
    // Translation without SQL.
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
    // The comments follow after the last ADD COLUMN, when each column they name exists.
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
  // A transaction's name is read and has no effect.
  if (!p.AtEnd() && (p.Peek().kind == Tok::Ident || p.Peek().kind == Tok::QIdent)) p.Next();
}

// A column of a table made by SELECT ... INTO, typed as the selected value.
std::string IntoColumn(const std::string& table, const std::string& name, const ColumnType* c, Inferred t,
                       std::vector<std::string>* after) {
  // Typed from the source column c where there is one, else from the guess t. An expression of
  // text gets VARCHAR(8000), a numeric of unknown scale numeric(38,6), and what is not known stays
  // text without a declaration.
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
  after->push_back("COMMENT ON COLUMN " + table + "." + PgName(name) + " IS " + ColumnComment(decl, name));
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
  // Counts columns and not items, as a * adds several; it sets the commas and gives the place
  // named in error 1038.
  int n = 0;
  for (auto& it : q.items) {
    if (it.e->k == EK::Star) {
      for (auto& t : scope.tables) {
        // The columns have to be listed in CREATE TABLE, so a derived table in FROM, whose columns
        // are not on record, makes a * an error.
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
    // A column found brings its exact type and width; for an expression or a column of a derived
    // table the guess has to do.
    const ColumnInfo* c = it.e->k == EK::Column ? w.FindColumn(*it.e, scope) : nullptr;
    cols += (n ? "," : "") + IntoColumn(target, name, c ? &c->type : nullptr, w.Infer(*it.e, scope), &after);
    list += (n++ ? "," : "") + PgName(name);
  }
  // Select refuses a query with INTO, so the flag is taken off before the query is written below.
  q.hasInto = false;
  tr.sql.push_back(std::string("CREATE ") + (q.into.temp ? "TEMP " : "") + "TABLE " + target + "(" + cols + ")");
  tr.sql.push_back("COMMENT ON TABLE " + target + " IS " + QuoteText(q.into.table()));
  for (auto& a : after) tr.sql.push_back(a);
  tr.sql.push_back("INSERT INTO " + target + "(" + list + ") " + w.Select(q, nullptr));
  tr.kind = StmtKind::Dml;
  tr.atomic = true;
  tr.schemaChange = true;
}

Translation TranslateOne(const std::vector<Token>& toks, StatementRange r, PgTranslateContext& ctx, PgParams* params,
                         PgTranslateContext* origin, PgAcross* plan);

}  // namespace

std::string PgLiteralClass(Tok kind, const std::string& text) {
  if (kind == Tok::Integer) {
    // Leading zeros do not count, and texts of equal length compare like numbers. 2147483648 has
    // 10 digits and is above the int4 limit, so it is i8; beyond int8 it is n, a numeric.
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

namespace {

// The folded bytes of text up to its first LIKE wildcard (all of it when
// wild is false), without trailing blanks, as a bytea parameter's text.
std::string FoldedHex(const std::string& text, bool wild, bool high) {
  static const char* hex = "0123456789abcdef";
  // Keys are cut at trailing blanks, so the prefix's own are left out (no
  // second byte of a character is a blank).
  size_t keep = 0;
  // The first pass finds how many bytes count: keep moves on after each character that is no
  // blank, so for 'Ab %' it stops at 2 and the result is \x6162. Stepping by characters keeps a
  // second byte of value _ from ending the prefix.
  for (size_t i = 0; i < text.size();) {
    const size_t l = CharAt(text, i);
    if (wild && l == 1 && (text[i] == '%' || text[i] == '_')) break;
    i += l;
    if (l == 2 || text[i - 1] != ' ') keep = i;
  }
  std::string r;
  r.reserve(4 + 2 * keep);
  r += "\\x";
  for (size_t i = 0; i < keep;) {
    const size_t l = CharAt(text, i);
    for (size_t j = 0; j < l; ++j) {
      const unsigned char c = static_cast<unsigned char>(l == 1 ? FoldAscii(text[i]) : text[i + j]);
      r += hex[c >> 4];
      r += hex[c & 15];
    }
    i += l;
  }
  // The byte ff sorts after whatever can follow the prefix in a key, which makes this an upper
  // bound that no key reaches.
  if (high) r += "ff";
  return r;
}

}  // namespace

// Does not stop at a [, so the pattern must have none; the LIKE branch that uses it has dealt with
// sets before.
std::string PgPrefixBound(const std::string& pattern, bool high) { return FoldedHex(pattern, true, high); }

// This is ss_key worked out on this side. The indexes hold the server's values, so a change to the
// folding has to be made in both ss_key and FoldedHex, or comparisons stop finding rows.
std::string PgKeyBytes(const std::string& text) { return FoldedHex(text, false, false); }

bool PgPrefixOnly(const std::string& pattern) {
  size_t i = 0;
  while (i < pattern.size()) {
    size_t l = CharAt(pattern, i);
    if (l == 1 && (pattern[i] == '%' || pattern[i] == '_' || pattern[i] == '[')) break;
    i += l;
  }
  // abc% and abc%% qualify. Not so % (no prefix), abc (no wildcard), a_c% and 'ab %': a key loses
  // its trailing blank, so the bound for 'ab ' is that of 'ab' and would let in too much.
  if (i == 0 || i == pattern.size() || pattern[i] != '%' || pattern[i - 1] == ' ') return false;
  return pattern.find_first_not_of('%', i) == std::string::npos;
}

Translation TranslatePg(const std::vector<Token>& toks, StatementRange r, PgTranslateContext& ctx,
                        PgParams* params) {
  Translation tr = TranslateOne(toks, r, ctx, params, nullptr, nullptr);
  if (params) {
    // A literal neither written as a parameter nor guarded otherwise was
    // read for its value: the text holds for that value only.
    std::vector<const Token*> lits = Literals(toks, r);
    // The index counts the statement's literals in the order Literals gives, which the numbering
    // kept in params has to match. The 120 of CONVERT(varchar(20), d, 120) is such a literal: it
    // stands in the text and gets an Equal guard.
    for (size_t i = 0; i < lits.size(); ++i) {
      bool seen = false;
      for (auto& q : params->params) seen = seen || q.literal == static_cast<int>(i);
      if (!seen) params->guards.push_back({PgParams::Guard::Equal, static_cast<int>(i), lits[i]->text});
    }
  }
  return tr;
}

namespace {

// Parses and writes one statement, chosen by its first word. origin and plan are given together
// for a statement across databases and are null otherwise; plan is what switches the writer to
// that way.
Translation TranslateOne(const std::vector<Token>& toks, StatementRange r, PgTranslateContext& ctx, PgParams* params,
                         PgTranslateContext* origin, PgAcross* plan) {
  Parser p(toks, r.begin, r.end);
  Translation tr;
  PgWriter w(ctx, tr, params);
  if (plan) w.SetAcross(origin, plan);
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
    // These settings are accepted without effect: the words are read to the end and no SQL is
    // written. Another SET is refused.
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
  // The writers stop where their statement ends, so leftover words show here.
  if (!p.AtEnd()) p.Fail();
  return tr;
}

}  // namespace

SqlError PgWrittenNames(const SqlError& e, const std::vector<Token>& toks, StatementRange r) {
  // Only the messages that quote names of tables, columns and indexes.
  static const int kNamed[] = {207, 208, 209, 1913, 2601, 2627, 2705, 2714};
  if (std::find(std::begin(kNamed), std::end(kNamed), e.native()) == std::end(kNamed)) return e;
  const std::string m = e.what();
  std::string out;
  size_t i = 0;
  for (;;) {
    // Quoted parts are taken in pairs; text after the last full pair is copied as it is.
    size_t a = m.find('\'', i), b = a == std::string::npos ? a : m.find('\'', a + 1);
    if (b == std::string::npos) break;
    std::string q = m.substr(a + 1, b - a - 1);
    // The server's message has the name as PgName folded it. In 'dbo.users' the part up to the
    // point is kept and users is replaced by the first token that equals it in any case, say
    // Users; a name the statement does not hold stays.
    size_t dot = q.rfind('.');  // "dbo.name"
    std::string head = dot == std::string::npos ? "" : q.substr(0, dot + 1), name = q.substr(head.size());
    for (size_t k = r.begin; k < r.end; ++k) {
      const Token& t = toks[k];
      if ((t.kind == Tok::Ident || t.kind == Tok::QIdent || t.kind == Tok::TempName) && EqualsNoCase(t.text, name)) {
        q = head + t.text;
        break;
      }
    }
    out += m.substr(i, a + 1 - i) + q + "'";
    i = b + 1;
  }
  return SqlError(out + m.substr(i), e.native());
}

Translation TranslatePgAcross(const std::vector<Token>& toks, StatementRange r, PgTranslateContext& ctx,
                              const std::string& other, PgAcross* plan) {
  // The database a name lies in when it is not the current one; empty for temporary tables and
  // names without a database.
  auto dbOf = [&](const TableName& n) {
    return !n.temp && n.parts.size() >= 3 && !n.parts[0].empty() && !ctx.IsCurrentDatabase(n.parts[0]) ? n.parts[0]
                                                                                                       : std::string();
  };
  // The database the statement writes.
  std::string written;
  bool writes = false;
  {
    // A first parse looks just for the table written, as that decides where the statement runs;
    // TranslateOne parses again from the start.
    Parser p(toks, r.begin, r.end);
    const Token& t = p.Peek();
    if (t.Is("insert") || t.Is("update") || t.Is("delete") || t.Is("truncate")) {
      p.Next();
      p.Accept("into") || p.Accept("from") || p.Accept("table");
      written = dbOf(p.ParseTableName());
      writes = true;
    } else if (t.Is("select")) {
      auto q = p.ParseSelect();
      if (q->hasInto) {
        written = dbOf(q->into);
        writes = true;
      }
    }
  }
  auto there = [&](const std::string& db) -> PgTranslateContext& {
    PgTranslateContext* c = ctx.Other(db);
    if (!c) Unsupported("A statement over the tables of another database");
    return *c;
  };
  there(other);  // it exists
  // A statement that writes nothing runs on the other database, where its
  // tables are.
  if (!writes) written = other;
  // Empty means the current database: a statement that writes here runs here, and the other
  // database's tables are read in beforehand.
  plan->runOn = written;
  try {
    // No parameters are passed, so the literals are written out. ctx stays the origin for
    // unqualified names even when the text is written for another context.
    return TranslateOne(toks, r, written.empty() ? ctx : there(written), nullptr, &ctx, plan);
  } catch (const PgOtherDatabase&) {  // a third database
    Unsupported("A statement over the tables of three databases");
  }
}
}  // namespace vy::sql
