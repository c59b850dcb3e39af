// Initial letters of the pinyin readings of GBK texts, so that a list can
// be searched by typing the initials of a name.
#pragma once
#include <string>
#include <string_view>

// The initial (an upper-case letter) of the double-byte character at the
// start of the text, or "0" when it has none (symbols, punctuation, codes
// without a character).
std::string GetPinyinInitial(std::string_view text);
// The initials of the text's Chinese characters, in order; ASCII
// characters and characters without an initial contribute nothing.
std::string GetPinyinInitials(std::string_view text);
