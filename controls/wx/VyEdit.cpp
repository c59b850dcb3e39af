#include "controls/wx/VyEdit.h"

#include "controls/VyEdit.h"
#include "controls/wx/VyCalcDlg.h"
#include "platform/text/wx/WxText.h"

void CVyEdit::BindEvents() {
  Bind(wxEVT_CHAR, &CVyEdit::HandleChar, this);
  Bind(wxEVT_KEY_DOWN, &CVyEdit::HandleKeyDown, this);
  Bind(wxEVT_TEXT, &CVyEdit::HandleText, this);
}

std::string CVyEdit::CurrentText() const { return vy::FromWx(GetValue()); }

bool CVyEdit::IsPasswordBox() const { return HasFlag(wxTE_PASSWORD) || IsPasswordInputClass(m_strClass); }

void CVyEdit::SetInputClass(const std::string& inputClass, int limit1, int limit2) {
  m_strClass = StoredInputClass(inputClass);
  m_nLimit1 = limit1;
  m_nLimit2 = limit2;
  if (EditAcceptsText(m_strClass, m_nLimit1, m_nLimit2, CurrentText())) m_strLast = CurrentText();
}

void CVyEdit::ChangeValue(const wxString& value) {
  wxTextCtrl::ChangeValue(value);
  const std::string text = CurrentText();
  if (EditAcceptsText(m_strClass, m_nLimit1, m_nLimit2, text))
    m_strLast = text;
  else if (text != m_strLast)
    wxTextCtrl::ChangeValue(vy::ToWx(m_strLast));
}

void CVyEdit::HandleChar(wxKeyEvent& e) {
  const wxChar ch = e.GetUnicodeKey();
  // Control characters (backspace, Enter, Tab, Escape, Ctrl+C/X/V) and keys
  // without a character go to the box unchecked.
  if (ch == WXK_NONE || ch < 32 || ch == 127 || (e.ControlDown() && !e.AltDown()) || GetNumberOfLines() >= 2) {
    e.Skip();
    return;
  }
  long from = 0, to = 0;
  GetSelection(&from, &to);
  const wxString value = GetValue();
  const std::string text = vy::FromWx(value);
  const size_t start = vy::FromWx(value.Left(size_t(from))).size();
  const size_t end = vy::FromWx(value.Left(size_t(to))).size();
  // A double-byte character is checked whole, so a length limit never
  // lets half of one in.
  const std::string typed = vy::FromWx(wxString(wxUniChar(ch)));
  if (!EditAcceptsText(m_strClass, m_nLimit1, m_nLimit2, EditCandidate(text, start, end, typed))) return;
  // The box inserts what passed itself, so the check and the insertion
  // see the same selection.
  WriteText(wxString(wxUniChar(ch)));
}

void CVyEdit::HandleText(wxCommandEvent& e) {
  if (m_bRestoring) return;
  const std::string text = CurrentText();
  if (EditAcceptsText(m_strClass, m_nLimit1, m_nLimit2, text)) {
    m_strLast = text;
    e.Skip();
    return;
  }
  if (text == m_strLast) return;
  m_bRestoring = true;
  wxTextCtrl::ChangeValue(vy::ToWx(m_strLast));
  SetInsertionPointEnd();
  m_bRestoring = false;
}

void CVyEdit::HandleKeyDown(wxKeyEvent& e) {
  if (e.GetKeyCode() != WXK_F12) {
    e.Skip();
    return;
  }
  // A typed password is never shown in the calculator.
  if (IsPasswordBox()) return;
  const bool sendBack = IsEditable() && IsEnabled() && IsShown();
  CVyCalcDlg calc(sendBack, EditCalcExpression(CurrentText()), nullptr);
  if (calc.ShowModal() == wxID_OK && sendBack) SetValue(vy::ToWx(calc.m_strResult));
}
