// Free-standing routines on texts, numbers and dates: delimited text files
// and fields, text tests and trimming, date arithmetic on yyyymmdd texts,
// spreadsheet column letters, contrasting colours and amounts in Chinese
// capital numerals. Texts are GBK bytes; positions and lengths count bytes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// --- Text files and fields ---

// Reads one token: leading delimiters are skipped, the first delimiter after
// the token ends it (false); the end of the file ends it too (true, the
// token holding what was read, possibly nothing).
bool ReadToken(FILE* file, std::string* token, std::string_view delimiters);
// Writes text followed by suffix.
void WriteText(FILE* file, std::string_view text, std::string_view suffix);

// The n-th field (from 0) of a delimited line. The quote character (0 for
// none) switches a state in which delimiters do not count; quotes stay in
// the field. A missing field gives the empty text.
std::string GetField(std::string_view line, int n, char delimiter, char quote);
// Delimiters outside quotes plus 1 (an empty line has one field).
int CountFields(std::string_view line, char delimiter, char quote);

// Steps the decimal number at the end of code by one, keeping its width
// (A09 -> A10 up). False, code unchanged, when it ends with no digit or the
// step would need another digit (all 9 up, all 0 down).
bool StepCode(std::string* code, bool up);

// The computer's name (up to 15 characters); empty when it cannot be read.
std::string GetLocalComputerName();

// A copyable string list.
class CVyStringArray : public std::vector<std::string> {
 public:
  using std::vector<std::string>::vector;
  CVyStringArray() = default;
  CVyStringArray(const CVyStringArray&) = default;
  CVyStringArray& operator=(const CVyStringArray&) = default;
  virtual ~CVyStringArray() = default;
  // Every element becomes the empty text; the count stays.
  void EmptyAll();
};

// --- Text tests and trimming ---

// True when text is empty or only white space. Mode 1 removes leading white
// space, 2 trailing, 3 every space character (not tabs); others nothing.
bool TrimBlanks(std::string* text, int mode);
// text without the characters of set at its start and end.
std::string TrimCharSet(std::string_view text, std::string_view set);
// text without any character of set.
std::string RemoveChars(std::string_view text, std::string_view set);
// True when every character of text occurs in set (true when empty).
bool ContainsOnly(std::string_view text, std::string_view set);
// True when every character is a decimal digit (true when empty).
bool IsAllDigits(std::string_view text);
// A plain decimal number: optional leading "-", digits, one optional ".".
// maxInt / maxDec > 0 limit the digits before the point (leading zeros not
// counted) and the decimals (trailing zeros not counted). The empty text,
// "-", "." and "-.5" pass; "1.2.3", "1,000", "+5" and "2e5" fail.
bool IsNumeric(std::string_view text, int maxInt, int maxDec);
// Digits in parts joined by sep: no separator at the start or end, none
// doubled, no part after the first beginning with 0, at most maxSep
// separators when maxSep is not negative. The empty text passes.
bool IsNumberChain(std::string_view text, int maxSep, char sep);
// The text before the last ch; empty when ch does not occur.
std::string StrLeftOfLast(std::string_view text, char ch);

// --- Numbers ---
inline int IntMin(int a, int b) { return a < b ? a : b; }
inline int IntMax(int a, int b) { return a > b ? a : b; }
inline int IntSign(int n) { return n > 0 ? 1 : (n < 0 ? -1 : 0); }
inline int IntAbs(int n) { return n < 0 ? -n : n; }
inline double DoubleAbs(double x) { return x < 0 ? -x : x; }
// 1 above 0.0000001, -1 below -0.0000001, else 0.
inline int DoubleSign(double x) { return x > 0.0000001 ? 1 : (x < -0.0000001 ? -1 : 0); }

// --- Dates (yyyymmdd texts) ---

// 28..31; -1 for a month outside 1..12.
int DaysInMonth(int year, int month);
// 0 valid; -1 shorter than 8 bytes; -2 year before 1900; -3 month not 1..12;
// -4 day not within the month.
int CheckDate(std::string_view date);
// Days from first to second; -1 when either is not 8 bytes or first sorts
// after second. days360 counts every month as 30 days.
int DaysBetween(std::string_view first, std::string_view second, bool days360);
// Days from the first date to the second (first not later than second).
int DaysBetweenYmd(int y1, int m1, int d1, int y2, int m2, int d2);

// --- Spreadsheet columns and colours ---

// 0 -> A, 25 -> Z, 26 -> AA, 701 -> ZZ, 702 -> AAA; empty for negative n.
std::string ColumnLetters(int n);
// The inverse for upper-case letters; -1 for the empty text.
int ColumnNumber(std::string_view letters);
// Colours are 0x00BBGGRR. color itself when keep; else the partner of a
// standard colour, and otherText (the window text colour, which the window
// side passes) for any other colour.
uint32_t ContrastColor(uint32_t color, bool keep, uint32_t otherText = 0);

// --- Money and numerals ---

// The amount in capital numerals with 分 角 元 拾 佰 仟 万 亿, 零, 整 and 负:
// 1234.56 -> 壹仟贰佰叁拾肆元伍角陆分. Empty below 0.005, and empty for an
// amount of 10^12 or more, which the units cannot write.
std::string MoneyToChinese(double amount);
// The capital numeral of digit followed by the unit of position (-2 分 ..
// 11 仟); a 0 at positions 0, 4, 8 is the unit alone, other zeros nothing.
std::string DigitWithUnit(int digit, int position);
// n with each digit as a plain numeral (○ 一 二 ...): 2024 -> 二○二四.
std::string NumberToChinese(int n);
