#include "platform/ui/wx/WxMessages.h"

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

#include "platform/text/wx/WxText.h"

namespace vy::ui {
namespace {
std::function<void()>& BeforeShow() {
  static std::function<void()> f;
  return f;
}
}  // namespace

void WxMessages::SetBeforeShow(std::function<void()> f) { BeforeShow() = std::move(f); }

Answer WxMessages::Show(const Message& m) {
  if (BeforeShow()) BeforeShow()();
  long style = wxCENTRE;
  switch (m.buttons) {
    case Buttons::Ok: style |= wxOK; break;
    case Buttons::OkCancel: style |= wxOK | wxCANCEL; break;
    case Buttons::YesNo: style |= wxYES_NO; break;
    case Buttons::YesNoCancel: style |= wxYES_NO | wxCANCEL; break;
  }
  switch (m.icon) {
    case Icon::None: style |= wxICON_NONE; break;
    case Icon::Information: style |= wxICON_INFORMATION; break;
    case Icon::Question: style |= wxICON_QUESTION; break;
    case Icon::Warning: style |= wxICON_WARNING; break;
    case Icon::Stop: style |= wxICON_ERROR; break;
  }
  const std::string& cap = m.caption.empty() ? DefaultCaption() : m.caption;
  // wx's own box, not the toolkit's: it runs a wx modal loop, so a request
  // to end the program can end it like any other dialog. Without a parent
  // wx chooses the active window (the dialog that asks), else the main one.
  wxGenericMessageDialog dlg(nullptr, ToWx(m.text), ToWx(cap), style);
  // The buttons speak the program's language whatever the desktop's locale.
  const wxString yes = ToWx("是(&Y)"), no = ToWx("否(&N)"), ok = ToWx("确定"), cancel = ToWx("取消");
  switch (m.buttons) {
    case Buttons::Ok: dlg.SetOKLabel(ok); break;
    case Buttons::OkCancel: dlg.SetOKCancelLabels(ok, cancel); break;
    case Buttons::YesNo: dlg.SetYesNoLabels(yes, no); break;
    case Buttons::YesNoCancel: dlg.SetYesNoCancelLabels(yes, no, cancel); break;
  }
  switch (dlg.ShowModal()) {
    case wxID_OK: return Answer::Ok;
    case wxID_YES: return Answer::Yes;
    case wxID_NO: return Answer::No;
    default: return SafeAnswer(m.buttons);
  }
}

}  // namespace vy::ui
