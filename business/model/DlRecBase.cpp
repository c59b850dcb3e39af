#include "business/model/DlRecBase.h"

#include "common/AppAccess.h"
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

int DlPartCount() { return DlIntParam(0) > 0 ? DlIntParam(0) : 0; }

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
