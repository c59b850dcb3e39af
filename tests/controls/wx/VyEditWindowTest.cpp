/*
 * Drives a CVyEdit in a shown dialog and checks which text its input class lets in and when F12
 * opens the calculator on it. The fixture builds a fresh dialog and box for each test. Characters
 * go in as key events and whole texts through SetValue, so both ways into the box are covered. The
 * calculator test sets its ModalWatcher before sending F12, since the code after the key runs only
 * once the modal dialog has closed.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "controls/wx/VyEdit.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "tests/controls/wx/VyDlgTestUtil.h"

namespace {

class EditTest : public testing::Test {
 protected:
  void SetUp() override {
    dlg = new wxDialog(nullptr, wxID_ANY, "edit");
    edit = new CVyEdit(dlg, 100);
    dlg->Show();
  }
  // The dialog is the parent of the boxes made in it, so destroying it takes them along.
  void TearDown() override { dlg->Destroy(); }

  // Types a character as the keyboard does: the box gets it only when the
  // class lets it in.
  void Type(wxChar ch) { vytest::SendKey(edit, wxEVT_CHAR, ch < 128 ? int(ch) : WXK_NONE, 0, edit, ch); }
  void TypeAll(const wxString& s) {
    for (wxUniChar c : s) Type(wxChar(c));
  }
  std::string Text() const { return edit->CurrentText(); }

  wxDialog* dlg = nullptr;
  CVyEdit* edit = nullptr;
};

}  // namespace

TEST_F(EditTest, DigitsUpToTheLimit) {
  edit->SetInputClass("STRING DIGIT", 4);
  // The letter is dropped on the way, so the four digits bring the box exactly to its limit of 4.
  TypeAll("12a34");
  EXPECT_EQ(Text(), "1234") << "a letter is dropped at once";
  Type('5');
  EXPECT_EQ(Text(), "1234") << "a fifth digit is dropped";
  // In wx (-1, -1) selects the whole text. The next digit replaces four others, so the length to
  // check is 1, not 5.
  edit->SetSelection(-1, -1);
  Type('5');
  EXPECT_EQ(Text(), "5") << "typing over the whole selection";
}

TEST_F(EditTest, MdbStringRefusesQuotesBarsAndBrackets) {
  edit->SetInputClass("MDBSTRING", 40);
  TypeAll("a'b|c[d]e");
  EXPECT_EQ(Text(), "abcde");
  TypeAll(vy::ToWx("电费"));
  EXPECT_EQ(Text(), "abcde电费");
  // A paste (or a text set by the program) that does not fit is undone.
  edit->SetValue("x'; drop table opr --");
  EXPECT_EQ(Text(), "abcde电费");
  edit->SetValue("ok");
  EXPECT_EQ(Text(), "ok");
  edit->SetValue("");
  EXPECT_EQ(Text(), "") << "an empty text always fits";
}

TEST_F(EditTest, DoubleByteCharacterNeverHalfIn) {
  edit->SetInputClass("MDBSTRING", 3);
  // At two bytes a character the first one uses 2 of the 3 bytes. The second would make 4, so it
  // is refused whole.
  TypeAll(vy::ToWx("电费"));
  EXPECT_EQ(Text(), "电") << "the second character would pass the three-byte limit";
}

TEST_F(EditTest, EmptyClassAcceptsEverything) {
  TypeAll("'|[]x");
  EXPECT_EQ(Text(), "'|[]x");
}

TEST_F(EditTest, CalculatorOnF12) {
  // ChangeValue sends no text event, unlike SetValue, so this sets the box up without the change
  // handling.
  edit->ChangeValue("abc");
  ASSERT_EQ(Text(), "abc");
  std::string opened;
  {
    vytest::ModalWatcher watch([&](wxDialog* d) {
      opened = vy::FromWx(wxDynamicCast(d->FindWindow(vyid::IDC_CALC_EXPR), wxTextCtrl)->GetValue());
      wxDynamicCast(d->FindWindow(vyid::IDC_CALC_EXPR), wxTextCtrl)->SetValue("12*3");
      vytest::Press(d, vyid::IDC_CALC_SEND);
    });
    vytest::SendKey(edit, wxEVT_KEY_DOWN, WXK_F12);
    EXPECT_EQ(watch.Seen(), 1);
  }
  EXPECT_EQ(opened, "0") << "a text that is no number opens as 0";
  EXPECT_EQ(Text(), "36") << "the result is sent back";

  // A read-only box opens the calculator with its value but keeps it.
  edit->SetEditable(false);
  {
    vytest::ModalWatcher watch([&](wxDialog* d) {
      opened = vy::FromWx(wxDynamicCast(d->FindWindow(vyid::IDC_CALC_EXPR), wxTextCtrl)->GetValue());
      const bool sendEnabled = d->FindWindow(vyid::IDC_CALC_SEND)->IsEnabled();
      // Value and button state go into one string, so a single comparison after the dialog has
      // closed checks both.
      opened += sendEnabled ? " send" : " nosend";
      vytest::Press(d, wxID_CANCEL);
    });
    vytest::SendKey(edit, wxEVT_KEY_DOWN, WXK_F12);
    EXPECT_EQ(watch.Seen(), 1);
  }
  EXPECT_EQ(opened, "36 nosend");
  EXPECT_EQ(Text(), "36");
}

// A typed password is never shown in the calculator.
TEST_F(EditTest, NoCalculatorOnAPasswordBox) {
  auto* pwd = new CVyEdit(dlg, 101, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
  pwd->ChangeValue("12345");
  edit->SetInputClass("STRING 0123456789abcdefghijklmnopqrstuvwxyz", 10);
  edit->ChangeValue("678");
  // Cancels a dialog that does open, so that a failure shows in Seen() and does not hang the test.
  vytest::ModalWatcher watch([](wxDialog* d) { vytest::Press(d, wxID_CANCEL); });
  vytest::SendKey(pwd, wxEVT_KEY_DOWN, WXK_F12);
  vytest::SendKey(edit, wxEVT_KEY_DOWN, WXK_F12);
  // Gives a dialog that would open late the chance to be counted before the check.
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  EXPECT_EQ(watch.Seen(), 0) << "neither the password style nor the password class opens it";
}
