// Text replacement, the number formatting that every screen, print-out and
// formula result uses, rounding, text-to-number conversion and the input
// classes of edits and form columns. Texts are GBK bytes; positions and
// lengths count bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// src with every occurrence of find replaced by repl, left to right, without
// rescanning replaced text. An empty find gives src unchanged.
std::string StrReplace(std::string_view src, std::string_view find, std::string_view repl);

// The display form of a number: rounded to maxDecimals, trailing zeros cut
// down to minDecimals, thousands separators, right-aligned in |width| places
// ("*" when it does not fit). Zero within 0.0000001 is never written: the
// result is then width blanks (the empty text for width 0).
std::string NumToStr(double value, int width, int minDecimals, int maxDecimals);
std::string IntToStr(int value, int width, int minDecimals, int maxDecimals);

// Rounds half away from zero to the given decimals; negative decimals give
// the value unchanged.
double RoundTo(double value, int decimals);

// The value of a plain decimal text (IsNumeric with no limits), else 0: the
// texts 12abc and 1,234 give 0, -12.7 gives -12 as an integer.
int StrToInt(std::string_view text);
int StrToLong(std::string_view text);
double StrToDouble(std::string_view text);

// The text without its last byte when that byte is the first half of a
// double-byte character (a byte of 0x80 or above counts as a lead byte).
std::string TrimPartialChar(std::string_view text);
std::string_view TrimPartialCharView(std::string_view text);  // the same, without a copy

// Pixels per quarter millimetre of a printing device: horzRes / (4 * widthMm)
// when printing and widthMm > 0; 1 when that is not positive or not printing.
int GetDeviceScale(bool printing, int horzRes, int widthMm);

// The colour (0x00BBGGRR) that shows a selected colour on screen: the
// sixteen basic colours swap in pairs, any other becomes windowText.
// Printing keeps every colour.
uint32_t InvertColor(uint32_t color, bool printing, uint32_t windowText = 0x000000);

// --- Input classes ---
// A class text such as "NUMBER 0 100", "TIMESTRING", "CLASSNOSTRING -",
// "STRING DIGIT" or "MDBSTRING" ("STRING NOT |[]'"), with p5 and p6 whose
// meaning depends on the class.

// True when current with insert put in at byte position pos is acceptable
// for the class type. The masked edit passes the whole new text as insert,
// an empty current and position 0.
bool CheckCellValue(std::string_view insert, std::string_view current, int pos,
                    std::string_view type, int p5, int p6);
// 1 when every character of text belongs to the class charClass (also for an
// empty text), 0 when some do, -1 when none do.
int CheckCharClass(std::string_view charClass, std::string_view text);
// Whether ch belongs to the class charClass ("NOT", "UPPERCHAR", "LOWERCHAR",
// "SPACE", "DIGIT", "ASCII", "CHAR_DIGIT", "CHAR", else the charClass's own
// characters). ch is taken as a signed byte.
bool IsInCharClass(std::string_view charClass, int ch);
