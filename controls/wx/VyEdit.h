// The single-line text box that refuses input which does not fit its input
// class: each keystroke is checked before it reaches the box, and every
// other change (paste, a text set by the program) afterwards, undone when
// it does not fit. F12 opens the calculator on the box's value.
#pragma once
#include <wx/textctrl.h>

#include <string>

class CVyEdit : public wxTextCtrl {
 public:
  CVyEdit() { BindEvents(); }
  CVyEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxString(), const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize, long style = 0)
      : wxTextCtrl(parent, id, value, pos, size, style) {
    m_strLast = CurrentText();
    BindEvents();
  }

  // "MDBSTRING" is kept as "STRING NOT |[]'"; an empty class admits all.
  void SetInputClass(const std::string& inputClass, int limit1 = -1, int limit2 = -1);
  const std::string& GetInputClass() const { return m_strClass; }
  int GetLimit1() const { return m_nLimit1; }
  int GetLimit2() const { return m_nLimit2; }
  // The box's text as GBK.
  std::string CurrentText() const;
  // A password box never hands its text to the calculator.
  bool IsPasswordBox() const;
  // A text set without an event is checked like any other change.
  void ChangeValue(const wxString& value) override;

 private:
  void BindEvents();
  void HandleChar(wxKeyEvent& e);
  void HandleKeyDown(wxKeyEvent& e);
  void HandleText(wxCommandEvent& e);

  std::string m_strClass;
  int m_nLimit1 = -1;
  int m_nLimit2 = -1;
  std::string m_strLast;  // the text after the last change that passed
  bool m_bRestoring = false;
};
