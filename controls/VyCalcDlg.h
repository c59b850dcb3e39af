// The calculator window's evaluation, without the window.
#pragma once
#include <string>

// Evaluates expr as a number. True with the value (at most six decimals, no
// thousands separators) in *result; false with the calculator's error
// message in *result.
bool CalcResultText(const std::string& expr, std::string* result);
