// Batch splitting and statement shapes.
#include <cstring>

#include "platform/sqlserver/Translator.h"

namespace vy::sql {
namespace {

bool IsStartKeyword(const Token& t) {
  static constexpr std::string_view kws[] = {"select", "insert", "update", "delete",   "create",  "drop",
                                             "alter",  "begin",  "commit", "rollback", "truncate", "exec",
                                             "execute", "set",   "declare", "print",   "use",     "save"};
  // The shortest words in the list have 3 letters and the longest 8, so this test spares other
  // tokens the compares. A new keyword outside these lengths needs the bounds widened.
  if (t.kind != Tok::Ident || t.text.size() < 3 || t.text.size() > 8) return false;
  for (std::string_view k : kws)
    if (t.Is(k)) return true;
  return false;
}

}  // namespace

// Gives half-open token ranges, with the separators left out and empty ranges dropped, so
// toks[begin] of a range can be read without a check. The list must end with its End token.
std::vector<StatementRange> SplitBatch(const std::vector<Token>& toks) {
  std::vector<StatementRange> out;
  size_t start = 0;
  int depth = 0;
  bool bodySeen = false;  // INSERT: VALUES or SELECT seen
  auto close = [&](size_t end) {
    if (end > start) out.push_back({start, end});
  };
  for (size_t i = 0; i < toks.size(); ++i) {
    const Token& t = toks[i];
    if (t.kind == Tok::End) break;
    if (t.IsOp("(")) ++depth;
    if (t.IsOp(")") && depth > 0) --depth;
    // Inside brackets nothing splits, so the SELECT of a subquery stays in its statement.
    if (depth != 0) continue;
    if (t.IsOp(";") || t.Is("go")) {
      close(i);
      start = i + 1;
      bodySeen = false;
      continue;
    }
    if (i == start) continue;
    const Token& head = toks[start];
    if (t.Is("values")) bodySeen = true;
    if (!IsStartKeyword(t)) continue;
    const Token& prev = toks[i - 1];
    bool cont = false;
    // INSERT t SELECT 1 is one statement, but INSERT t VALUES (1) SELECT 2 is two: once the body
    // was seen, the next SELECT starts afresh.
    if (t.Is("select")) {
      cont = prev.Is("union") || prev.Is("all") || prev.Is("except") || prev.Is("intersect") || prev.Is("as") ||
             (head.Is("insert") && !bodySeen);
      if (head.Is("insert")) bodySeen = true;
    } else if (t.Is("drop") || t.Is("set")) {
      cont = head.Is("alter") || (t.Is("set") && head.Is("update"));
    } else if (t.Is("update") || t.Is("delete") || t.Is("insert")) {
      cont = prev.Is("on") || prev.Is("for");
    } else if (t.Is("begin") || t.Is("commit") || t.Is("rollback") || t.Is("save")) {
      cont = false;
    }
    if (!cont) {
      close(i);
      start = i;
      bodySeen = false;
    }
  }
  size_t end = toks.empty() ? 0 : toks.size() - 1;  // before End
  close(end);
  return out;
}

static bool IsLiteral(const Token& t) {
  return t.kind == Tok::String || t.kind == Tok::Integer || t.kind == Tok::Decimal || t.kind == Tok::Float;
}

// True for 'ab%' and 'ab%%', false for '%b', 'a_', 'a%b' and 'ab'.
bool IsPrefixPattern(std::string_view p) {
  size_t n = p.find_first_of("%_[");
  if (n == 0 || n == std::string_view::npos) return false;
  for (size_t i = n; i < p.size(); ++i)
    if (p[i] != '%') return false;
  if (p[n - 1] == ' ') return false;
  // the prefix must end on a character boundary
  size_t i = 0;
  while (i < n) i += (static_cast<unsigned char>(p[i]) >= 0x81 && static_cast<unsigned char>(p[i]) <= 0xFE) ? 2 : 1;
  // A lead byte steps two bytes, so when one stands right before the wildcard, i ends at n + 1 and
  // the pattern is refused.
  return i == n;
}

std::vector<const Token*> Literals(const std::vector<Token>& toks, StatementRange r) {
  std::vector<const Token*> v;
  for (size_t i = r.begin; i < r.end; ++i)
    if (IsLiteral(toks[i])) v.push_back(&toks[i]);
  return v;
}

}  // namespace vy::sql
