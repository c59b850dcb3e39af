/*
 * Gives the business records short ways to the session, the first module's parameters, error
 * messages and NULL handling. Without an application the lookups fall back to neutral values: year
 * 0, an empty operator number, a default parameter set.
 */
#include "business/model/DlRecBase.h"

#include <cctype>

#include "common/AppAccess.h"
#include "common/VyDbRd.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"

CDlParams& DlRecParams() {
  if (CDlParams* p = GetDlParams()) return *p;
  static CDlParams fallback;
  return fallback;
}

int DlIntParam(int pos) {
  const CDlParams& p = DlRecParams();
  return pos >= 0 && pos < static_cast<int>(p.m_nParams.size()) ? p.m_nParams[pos] : 0;
}

int DlPartCount() {
  const int n = DlIntParam(0);
  return n > 0 ? n : 0;
}

CVyDatabase* DlSessionDb() { return GetSessionDb(); }

int DlSessionYear() {
  CVyApp* app = GetApp();
  return app ? app->m_session.GetYear() : 0;
}

std::string DlOperatorNo() {
  CVyApp* app = GetApp();
  return app ? app->m_session.GetOperatorNo() : std::string();
}

void ShowDlError(const std::string& text) { vy::ui::MessageBox(text, vy::ui::Buttons::Ok, vy::ui::Icon::Stop); }
void ShowDlWriteFailed() { ShowDlError("数据操作失败！"); }

int DlZeroIfNull(int v) { return v == kVyNullInt ? 0 : v; }
double DlZeroIfNull(double v) { return v == kVyNullDouble ? 0.0 : v; }

// Wraps column names and copies the rest, so "JBDF*2" becomes "IsNull(JBDF,0)*2". A word that
// starts with a letter is taken for a column, so function names must not appear in expr.
std::string DlZeroNulls(const std::string& expr) {
  std::string out;
  for (size_t i = 0; i < expr.size();) {
    const unsigned char c = static_cast<unsigned char>(expr[i]);
    if (!std::isalpha(c)) {
      // Numbers (with their digits) and operators as they stand.
      size_t j = i + 1;
      // Letters after a digit stay with the number, so the E in 1E5 is not wrapped as a column.
      if (std::isdigit(c) || c == '.')
        while (j < expr.size() && (std::isalnum(static_cast<unsigned char>(expr[j])) || expr[j] == '.')) ++j;
      out.append(expr, i, j - i);
      i = j;
      continue;
    }
    size_t j = i;
    while (j < expr.size() && (std::isalnum(static_cast<unsigned char>(expr[j])) || expr[j] == '_')) ++j;
    out += "IsNull(" + expr.substr(i, j - i) + ",0)";
    i = j;
  }
  return out;
}
