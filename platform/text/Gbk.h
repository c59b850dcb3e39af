// GBK texts: conversion to and from UTF-8, formatting, and byte helpers that
// never split a double-byte character. Every text of the system in memory is
// a std::string of GBK bytes.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace vy {

// A GBK lead byte is 0x81..0xFE; the byte after it (0x40..0xFE, also below
// 0x80) belongs to the same character.
inline bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Converts; false (and out holds what was converted up to the fault) when the
// input is not valid in its encoding or has no counterpart in the other.
bool GbkToUtf8(std::string_view gbk, std::string& out);
bool Utf8ToGbk(std::string_view utf8, std::string& out);
// Shorthands that replace what cannot be converted by '?'.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// printf into a std::string; the texts with %d, %s, %.2f are used as they stand.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list ap);

// Byte length of the character starting at pos (1 or 2; 1 for a lead byte at
// the very end).
size_t GbkCharLen(std::string_view s, size_t pos);
// True when pos is the second byte of a double-byte character.
bool IsGbkTrail(std::string_view s, size_t pos);
// The largest n' <= n such that s[0, n') ends on a character boundary.
size_t GbkSafeCut(std::string_view s, size_t n);
// s cut to at most n bytes on a character boundary.
std::string GbkLeft(std::string_view s, size_t n);
// Number of characters (a double-byte character counts as one).
size_t GbkCharCount(std::string_view s);

// ASCII-only case helpers (double-byte characters are left as they are).
std::string GbkUpper(std::string_view s);
std::string GbkLower(std::string_view s);
// Trims blanks (spaces, tabs, CR, LF) on the right / left / both sides.
std::string TrimRight(std::string_view s);
std::string_view TrimRightView(std::string_view s);  // the same, without a copy
std::string TrimLeft(std::string_view s);
std::string Trim(std::string_view s);

}  // namespace vy
