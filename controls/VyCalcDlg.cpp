/*
 * Evaluates an expression with CCaculate and yields the number without commas, or false with the
 * calculator's own error text.
 */
#include "controls/VyCalcDlg.h"

#include "common/Caculate.h"
#include "common/StrUtil.h"

bool CalcResultText(const std::string& expr, std::string* result) {
  CCaculate calc;
  double v = 0;
  if (calc.CalcDouble(&v, expr)) {
    *result = StrReplace(NumToStr(v, 0, 0, 6), ",", "");
    return true;
  }
  int code = 0, pos = 0;
  std::string text;
  calc.GetError(&code, &text, &pos);
  *result = text;
  return false;
}
