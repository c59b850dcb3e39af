// The rules of the masked edit that need no window: which input class a box
// holds, the text a keystroke would make, and whether a text fits.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Refuses the characters that would break an SQL literal or a field list.
inline constexpr const char* kMdbStringClass = "STRING NOT |[]'";
// The class of operator passwords (digits and lower-case letters).
inline constexpr const char* kPasswordInputClass = "STRING 0123456789abcdefghijklmnopqrstuvwxyz";

// The class as the box keeps it: "MDBSTRING" becomes kMdbStringClass.
std::string StoredInputClass(const std::string& inputClass);
bool IsPasswordInputClass(const std::string& storedClass);

// The box's text with the selection [selStart, selEnd) (byte positions)
// replaced by the typed text.
std::string EditCandidate(const std::string& text, size_t selStart, size_t selEnd, const std::string& typed);
// Whether a whole text fits the class; an empty class or text always does.
bool EditAcceptsText(const std::string& storedClass, int limit1, int limit2, const std::string& text);
// Texts as long as the longest value the class and its limits let the box
// hold, one per character the value may be made of: the box must be as
// wide as the widest of them. None for free text (it scrolls in its box)
// and for a class without a length limit.
std::vector<std::string> EditWidestSamples(const std::string& storedClass, int limit1, int limit2);
// The expression the calculator opens with for the box's text: its number
// (0 when it is not numeric) without thousands separators.
std::string EditCalcExpression(const std::string& text);
