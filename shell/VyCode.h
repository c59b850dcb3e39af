// Codes written as zero-padded digit texts of a fixed width.
#pragma once
#include <string>

// The value as width digits ("0007"). False when the value was 0 without
// keepZero (text emptied), negative (its absolute value is written) or
// longer than the width (its last width digits are kept).
bool FormatCode(long long value, std::string& text, int width, bool keepZero);
// FormatCode of the text's leading decimal number (0 when there is none),
// written back into the text.
bool NormalizeCode(std::string& text, int width, bool keepZero);
