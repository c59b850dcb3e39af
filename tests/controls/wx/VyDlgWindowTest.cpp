/*
 * Opens real dialogs and checks the keyboard, validation, context menu, background pictures,
 * calculator and remembered positions. ItemDlg is the common subject: it counts validations and
 * button presses, and its accept flag decides whether OK may close it. Keys and clicks are sent as
 * events straight to the dialog, while focus changes and painting need the event loop, hence the
 * repeated Yield calls. Application access and the layout store are global, so the test that sets
 * them also resets them before its objects go.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppAccess.h"
#include "common/VyWndLayout.h"
#include "controls/wx/VyCalcDlg.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyItemDlg.h"
#include "controls/wx/VyListCtrl.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

// A box that records when it gets the focus.
class FocusProbe : public wxTextCtrl {
 public:
  FocusProbe(wxWindow* parent, int id) : wxTextCtrl(parent, id) {
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
      ++kbdFocus;
      // Skipped so that the text control still does its own focus handling.
      e.Skip();
    });
  }
  int kbdFocus = 0;
};

// An add/modify dialog as the system's dialogs are built: masked edits, a
// list and OK/Cancel.
class ItemDlg : public CVyItemDlg {
 public:
  // The id matters beyond identity: the background file, the print title and the stored position
  // are all looked up by it. The controls belong to the dialog, so the raw pointers last as long
  // as it does.
  explicit ItemDlg(wxWindow* parent, int id = 815) : CVyItemDlg(id, parent, 128, vy::ToWx("测试对话框")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("户名：")));
    name = new CVyEdit(this, 1001);
    top->Add(name, 0, wxEXPAND | wxALL, 4);
    next = new FocusProbe(this, 1002);
    top->Add(next, 0, wxEXPAND | wxALL, 4);
    list = new CVyListCtrl(this, 1003, wxDefaultPosition, wxSize(300, 120));
    top->Add(list, 1, wxEXPAND | wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    other = new wxButton(this, 1004, vy::ToWx("其他"));
    row->Add(other);
    row->Add(new wxButton(this, wxID_OK, vy::ToWx("确认")));
    row->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("取消")));
    top->Add(row, 0, wxALL, 4);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++otherPressed; }, 1004);
  }
  void OnInitDialog() override {
    CVyItemDlg::OnInitDialog();
    name->SetInputClass("MDBSTRING", 40);
    list->InitList();
    list->InsertColumns({80, 120}, {"户号", "户名"});
    list->AppendItem({"0001", "张三"});
  }
  // Stands in for real checks: the test sets accept and reads how often it was asked.
  bool ValidateData() override {
    ++validations;
    return accept;
  }
  bool accept = false;
  int validations = 0;
  int otherPressed = 0;
  CVyEdit* name;
  FocusProbe* next;
  CVyListCtrl* list;
  wxButton* other;
};

// The focused control travels as the event's object, so the dialog can tell where Enter was
// pressed without that control having the real focus.
void Enter(wxDialog* dlg, wxWindow* focus) { vytest::SendKey(dlg, wxEVT_CHAR_HOOK, WXK_RETURN, 0, focus); }

// Shows a window and lets the toolkit map it.
void ShowNow(wxTopLevelWindow* w) {
  w->Show();
  w->Raise();  // with no window manager, this gives it the keyboard
  // Bounded, so a window that never appears fails the test instead of hanging it.
  for (int i = 0; i < 20 && !w->IsShownOnScreen(); ++i) wxTheApp->Yield(true);
  wxTheApp->Yield(true);
}

}  // namespace

TEST(VyDlgWindow, EnterMovesOnAndOkAsksTheValidation) {
  ItemDlg dlg(nullptr);
  ShowNow(&dlg);
  ASSERT_TRUE(dlg.IsShown());
  dlg.name->SetFocus();
  wxTheApp->Yield(true);
  Enter(&dlg, dlg.name);
  // The focus event arrives through the loop, after Enter has returned.
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  EXPECT_EQ(dlg.next->kbdFocus, 1) << "Enter in an edit moves to the next control";
  EXPECT_EQ(wxWindow::FindFocus(), dlg.next);
  EXPECT_TRUE(dlg.IsShown());
  EXPECT_EQ(dlg.validations, 0);

  Enter(&dlg, dlg.other);
  EXPECT_EQ(dlg.otherPressed, 1) << "Enter on a push button presses it";

  // accept is still false, so the validation runs once and the dialog stays open; the press below
  // brings the count to 2.
  Enter(&dlg, dlg.FindWindow(wxID_OK));
  EXPECT_EQ(dlg.validations, 1) << "Enter on OK goes through OnOK";
  EXPECT_TRUE(dlg.IsShown()) << "refused data keep the dialog open";
  dlg.accept = true;
  vytest::Press(&dlg, wxID_OK);
  EXPECT_EQ(dlg.validations, 2);
  EXPECT_FALSE(dlg.IsShown());
  EXPECT_EQ(dlg.GetReturnCode(), wxID_OK);
}

TEST(VyDlgWindow, ListInADialogPrintsUnderTheDialog) {
  ItemDlg dlg(nullptr);
  ShowNow(&dlg);
  int id = 0;
  std::string title;
  // The list was given no title of its own, so both values come from the dialog around it.
  ASSERT_TRUE(dlg.list->GetPrintTitle(&id, &title));
  EXPECT_EQ(id, 815);
  EXPECT_EQ(title, "测试对话框");
  EXPECT_TRUE(dlg.list->IsCommandEnabled(ID_FILE_PRINT));
}

TEST(VyDlgWindow, EnterWithoutMovingOnIsOk) {
  ItemDlg dlg(nullptr);
  // With this off, Enter in the edit goes to OK: one validation, and the next box never gets the
  // focus.
  dlg.m_bEnterMovesOn = false;
  dlg.accept = true;
  dlg.Show();
  Enter(&dlg, dlg.name);
  EXPECT_EQ(dlg.validations, 1);
  EXPECT_EQ(dlg.next->kbdFocus, 0);
  EXPECT_FALSE(dlg.IsShown());
}

TEST(VyDlgWindow, ContextMenuItems) {
  class MenuDlg : public CVyDlg {
   public:
    MenuDlg() : CVyDlg(900, nullptr) {}
    bool IsCommandEnabled(int id) override { return id != vyid::ID_DLG_BACKGROUND; }
  } dlg;
  // The menu is not attached to a window, so the test has to delete it.
  std::unique_ptr<wxMenu> menu(dlg.CreateContextMenu());
  ASSERT_EQ(menu->GetMenuItemCount(), 3u);
  EXPECT_EQ(vy::FromWx(menu->FindItemByPosition(0)->GetItemLabel()), "帮助(&H)\tF1");
  EXPECT_EQ(vyid::FromMenuId(menu->FindItemByPosition(1)->GetId()), ID_CALCULATOR);
  EXPECT_TRUE(menu->IsEnabled(vyid::ToMenuId(ID_CALCULATOR)));
  EXPECT_FALSE(menu->IsEnabled(vyid::ToMenuId(vyid::ID_DLG_BACKGROUND))) << "greyed by IsCommandEnabled";
}

TEST(VyDlgWindow, BackgroundPictureAndItsChange) {
  vy::test::ScopedDataDir data;
  const std::string stem = data.data() + "/vydl";
  // A blue-to-white gradient with a darker band: easy to recognise.
  vytest::WriteBmp(stem + "_Dlg.bmp", 64, 48, [](int x, int y, unsigned char* rgb) {
    // Stays within a byte: x up to 63 gives 229, y up to 47 gives 225.
    rgb[0] = (unsigned char)(166 + x), rgb[1] = (unsigned char)(202 + y / 2), rgb[2] = 240;
    if (y > 20 && y < 26) rgb[0] = 40, rgb[1] = 90, rgb[2] = 160;
  });
  {
    // There is no picture for 816, so the dialog falls back to the generic file.
    ItemDlg generic(nullptr, 816);
    generic.Show();
    EXPECT_TRUE(generic.HasBackgroundPicture()) << "the generic picture serves every dialog";
  }
  // The dialog's own picture comes first; a broken one is refused silently.
  vytest::WriteBmp(stem + "_Dlg815.bmp", 40, 30, [](int x, int y, unsigned char* rgb) {
    rgb[0] = (unsigned char)(250 - 3 * y), rgb[1] = (unsigned char)(200 + x), rgb[2] = 120;
    if (x > 18 && x < 22) rgb[0] = 90, rgb[1] = 60, rgb[2] = 30;  // a dark stripe down the middle
  });
  ItemDlg own(nullptr, 815);
  own.Show();
  ASSERT_TRUE(own.HasBackgroundPicture());
  // Much larger than the 40 by 30 picture, so the shot shows how it fills the window.
  own.SetClientSize(420, 300);
  own.Update();
  for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
  // A picture of the dialog as it shows on the screen.
  const wxRect r = own.GetScreenRect();
  wxBitmap shot(r.width, r.height);
  {
    // The block ends the memory DC, which must let go of the bitmap before it is saved.
    wxScreenDC screen;
    wxMemoryDC mem(shot);
    mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
  }
  shot.SaveFile(vy::ToWx(vy::test::TempDir() + "/dialog.png"), wxBITMAP_TYPE_PNG);
  const char* keep = std::getenv("VY_SHOTS");
  if (keep) shot.SaveFile(wxString::FromUTF8(keep) + "/dialog-background.png", wxBITMAP_TYPE_PNG);

  // Opened for update, so everything but the overwritten bytes stays as it was.
  FILE* f = std::fopen((stem + "_Dlg815.bmp").c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  // Offset 2 holds the file size in a BMP header. The real one is 30 rows of 120 bytes plus 54, or
  // 3654; the new value is 0x40000000, low byte first.
  std::fseek(f, 2, SEEK_SET);
  const unsigned char huge[4] = {0, 0, 0, 0x40};  // claims a gigabyte
  std::fwrite(huge, 1, 4, f);
  std::fclose(f);
  // A new dialog is needed, as it reads the file afresh.
  ItemDlg broken(nullptr, 815);
  broken.Show();
  EXPECT_FALSE(broken.HasBackgroundPicture()) << "headers that do not fit the file are refused";

  // "改变背景图案...": the chosen file is copied over the dialog's own.
  broken.ChangeBackgroundTo(stem + "_Dlg.bmp");
  EXPECT_TRUE(broken.HasBackgroundPicture());
  broken.ChangeBackgroundTo(stem + "_Dlg815.bmp");  // the target itself: nothing
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  broken.ChangeBackgroundTo(stem + "_missing.bmp");
  // One message in all: the good copy and the copy onto itself stayed silent.
  ASSERT_EQ(vy::test::Messages().Texts().size(), 1u);
  EXPECT_EQ(vy::test::Messages().Texts()[0], "拷贝文件失败！");
  EXPECT_TRUE(broken.HasBackgroundPicture()) << "the old picture stays";
}

TEST(VyDlgWindow, CalculatorComputesAndSends) {
  std::vector<std::string> results;
  // Has to exist before ShowModal, which blocks; its timer then works the dialog from inside. The
  // results are collected here and checked after the dialog has closed.
  vytest::ModalWatcher watch([&](wxDialog* d) {
    auto* expr = wxDynamicCast(d->FindWindow(vyid::IDC_CALC_EXPR), wxTextCtrl);
    auto* result = wxDynamicCast(d->FindWindow(vyid::IDC_CALC_RESULT), wxTextCtrl);
    expr->SetValue("1/3");
    vytest::Press(d, vyid::IDC_CALC_COMPUTE);
    results.push_back(vy::FromWx(result->GetValue()));
    expr->SetValue("1/0");
    // Sending computes first, so the division by zero puts its message in the result box and
    // nothing is sent.
    vytest::Press(d, vyid::IDC_CALC_SEND);
    results.push_back(vy::FromWx(result->GetValue()));
    results.push_back(d->IsModal() ? "open" : "closed");
    expr->SetValue("1234567");
    // Enter in the expression presses the default button, here "送数".
    vytest::SendKey(d, wxEVT_CHAR_HOOK, WXK_RETURN, 0, expr);
  });
  CVyCalcDlg calc(true, "", nullptr);
  EXPECT_EQ(calc.ShowModal(), wxID_OK);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0], "0.333333");
  EXPECT_EQ(results[1], "除数为零！");
  EXPECT_EQ(results[2], "open") << "an error keeps the calculator open";
  EXPECT_EQ(calc.m_strResult, "1234567") << "no thousands separators";
}

TEST(VyItemDlgWindow, RemembersItsPlaceAndStaysOnTheMainWindow) {
  auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(800, 600));
  main->Show();
  for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
  VyAppAccess access;
  access.mainWindow = [main]() -> void* { return main; };
  SetAppAccess(access);
  CVyWndLayout store;
  // Keeps a pointer to the local store, so it is set back to null before the store goes out of
  // scope.
  SetDialogLayouts(&store);
  {
    store.Remember(815, {100, 120, 400, 300});
    ItemDlg dlg(main);
    dlg.Show();
    for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
    EXPECT_EQ(dlg.GetScreenPosition(), wxPoint(100, 120)) << "reopens where it was left";
    dlg.Move(150, 160);
    vytest::Press(&dlg, wxID_CANCEL);
    CVyWndLayout::Rect r;
    // A result below zero would mean that nothing is stored for the id.
    ASSERT_GE(store.Find(815, r), 0);
    EXPECT_EQ(r.left, 150) << "cancel remembers the place too";
  }
  {
    // Wholly outside the 800 by 600 main window, as if left on a larger screen.
    store.Remember(815, {2000, 1500, 2300, 1700});
    ItemDlg dlg(main);
    dlg.Show();
    for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
    const wxRect mr = main->GetScreenRect();
    // The main window starts at the screen origin, so half its size is its middle: (400, 300) for
    // 800 by 600.
    EXPECT_EQ(dlg.GetScreenPosition(), wxPoint(mr.width / 2, mr.height / 2)) << "moved back onto the main window";
  }
  SetDialogLayouts(nullptr);
  // The earlier function holds the frame's pointer, so it is replaced before the frame is
  // destroyed.
  VyAppAccess none;
  none.mainWindow = []() -> void* { return nullptr; };
  SetAppAccess(none);
  main->Destroy();
}
