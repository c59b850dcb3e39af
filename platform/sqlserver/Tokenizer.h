// Tokens of T-SQL text as the system writes it. GBK-aware: a double-byte
// character is never split, so a trail byte that looks like '_', '[' or '\'
// stays inside its literal or name.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vy::sql {

enum class Tok {
  End,
  Ident,     // plain name or keyword; text as written
  QIdent,    // [name] or "name"; text is the name without quotes
  String,    // '...' or N'...'; text is the value (quotes undoubled)
  Integer,   // 123
  Decimal,   // 1.5, .5, 1.
  Float,     // 1e5, 1.5E-3
  Variable,  // @name or @@name; text as written
  TempName,  // #name or ##name; text as written
  Op,        // operators and punctuation: ( ) , . ; + - * / % = <> != < > <= >= !< !> ~ & | ^
};

struct Token {
  Tok kind = Tok::End;
  std::string text;
  size_t pos = 0;  // byte offset in the source
  bool IsOp(const char* op) const { return kind == Tok::Op && text == op; }
  // Keyword test, ASCII case-insensitive; only plain names are keywords.
  bool Is(std::string_view kw) const;
};

// Splits the text into tokens; comments and blanks are dropped. Throws
// SqlError on an unterminated literal or name, or on a character that is no
// part of T-SQL.
std::vector<Token> Tokenize(std::string_view sql);

// A text whose shape is known, with the places of its literals.
struct ShapeSample {
  struct Literal {
    size_t begin, end;  // byte offsets in text
    Tok kind;
  };
  std::string text;
  std::vector<Literal> literals;
};

// The statement's shape (its tokens as written, literals left out) and its
// literal values in order, without building tokens: the key of translated
// batches. sample, when given, receives the places of the literals (not
// the text).
// Throws as Tokenize does.
void ScanShape(std::string_view sql, std::string* key, std::vector<std::string>* literals,
               ShapeSample* sample = nullptr);

// True when sql has exactly the sample's shape and the same bytes outside
// its literals (so ScanShape would give it the sample's key); literals then
// receives its literal values. A false answer proves nothing: another
// spacing of the same shape is not recognised. Never throws.
bool MatchShape(const ShapeSample& sample, std::string_view sql, std::vector<std::string>* literals);

// The same without copying the values: each literal's value is a view into
// sql, or into spare where its quotes were doubled (spare is resized to the
// literals' count, and a view into it lasts until spare is used again).
bool MatchShape(const ShapeSample& sample, std::string_view sql, std::vector<std::string_view>* literals,
                std::vector<std::string>* spare);

// ScanShape for a connection that sends a few statements over and over with
// other values: the texts scanned lately are kept, and a text of the same
// shape as one of them (the same bytes outside its literals) is matched
// against it instead of being lexed again. Gives exactly what ScanShape
// gives.
class ShapeMemo {
 public:
  // The key, valid until the next call, and the literals into literals.
  // Throws as ScanShape does.
  const std::string& Scan(std::string_view sql, std::vector<std::string>* literals);

 private:
  struct Seen {
    ShapeSample sample;
    std::string key;
  };
  static constexpr size_t kKeep = 8;
  // Longer texts are scanned each time rather than kept.
  static constexpr size_t kLongest = 16384;
  std::vector<Seen> seen_;  // the most recent first
  Seen fresh_;              // the last text scanned, when not kept
};

// ASCII-only case-insensitive equality.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view s);

inline bool Token::Is(std::string_view kw) const {
  return kind == Tok::Ident && text.size() == kw.size() && EqualsNoCase(text, kw);
}

}  // namespace vy::sql
