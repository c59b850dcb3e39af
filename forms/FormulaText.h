// The text conventions of column formulas that are read before the
// formulas are evaluated: "//" comments, "/* */" comment blocks, "{ }" note
// blocks and the order prefix "12:". Quoted strings keep what they hold.
#pragma once
#include <string>

namespace vy::forms {

// Removes "//" to the end of the line outside quotes; false when a quote
// is left open.
bool StripLineComments(std::string& text);
// mode 0: "/*" ... "*/"; mode 1: "{" ... "}". False when a quote is left
// open; a block without its end runs to the end of the text.
bool StripBlockComments(std::string& text, int mode);
// Reads and removes a prefix of one or two digits and ":" (blanks before it
// are dropped); 0 when there is none.
int ReadCaseNumber(std::string& text);

}  // namespace vy::forms
