// libFuzzer target: any byte string as a formula, with and without
// preprocessing. The calculator must return, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The calculator's sources are compiled into this target so that the fuzzer
// sees their coverage (the common library is built without instrumentation);
// the linker then takes no calculator object from the library.
#include "common/Caculate.cpp"
#include "common/CaculateFunctions.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view expr(reinterpret_cast<const char*>(data), size);
  CCaculate calc;
  std::string result;
  int type = 0;
  calc.Calculate(result, &type, expr);
  std::string text;
  int code = 0, pos = 0;
  calc.GetError(&code, &text, &pos);
  if (pos < 0 || static_cast<size_t>(pos) > size) __builtin_trap();

  calc.m_bPreprocess = true;
  calc.m_bFilterCase = size % 2 == 1;
  calc.Calculate(result, &type, expr);
  double v = 0;
  calc.CalcDouble(&v, expr);

  CCaculate::CountArgs(expr);
  int start = 0, end = 0;
  CCaculate::GetArg(expr, 1, &start, &end);
  return 0;
}
