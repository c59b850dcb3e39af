// A card document opened from a module's template list in the real main
// frame: its view draws in the form window and runs its page setup.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/mdi.h>
#include <wx/prntbase.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

#include "common/VyDatabase.h"
#include "forms/wx/CardDoc.h"
#include "forms/wx/CardPrintSetupDlg.h"
#include "forms/wx/CardView.h"
#include "forms/wx/FormChildFrm.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "controls/wx/VyEdit.h"
#include "platform/registry/Registry.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "res/FormIds.h"
#include "shell/SignIn.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/controls/wx/VyIconTestUtil.h"
#include "tests/forms/wx/FormTestApp.h"
#include "tests/support/TestSupport.h"
#include "tests/forms/wx/DialogSteps.h"

namespace {

using formtest::Press;
using formtest::Steps;

// A receipt card of one framed text.
class CTestReceiptDoc : public CVyCardDoc {
 public:
  // Replaces the item list rather than adding to it, so a second fetch still leaves one item. Its
  // rectangle is 300 units wide, the divisor of the screen scales checked below.
  bool FetchRows(bool) override {
    CVyCardItem it;
    it.Set("收据", {0, 0, 300, 100}, {1, 1, 1, 1}, 1, 1, 1, CVyCardItem::kAlignCentre, 0, 2, 2, 1);
    m_Layout.m_Items = {it};
    return true;
  }
  int GetCardParam(int) override { return 60; }
  wxDECLARE_DYNAMIC_CLASS(CTestReceiptDoc);
};
// The template receives the document class only as CLASSINFO, so run-time creation and a default
// constructor are needed.
wxIMPLEMENT_DYNAMIC_CLASS(CTestReceiptDoc, CVyCardDoc);

// One template with one form, so the template list shows exactly one row. The test finds the
// module again by its index 12.
class CTestCardModule : public CFormDataType {
 public:
  void Initialize() override {
    m_nModuleIndex = 12;
    m_nResourceId = 316;
    m_sTabLabel = "卡片";
    auto* t = new CVyDocTemplate(316, CLASSINFO(CTestReceiptDoc), nullptr, CLASSINFO(CVyCardView), 192, false);
    t->AddForm(0, "电费收据", "收据", 1, "0911", 683, 0);
    AddDocTemplate(t);
    CFormDataType::Initialize();
  }
};

using TestApp = formtest::TestApp<CTestCardModule>;

using formtest::Flush;

TEST(CardFormWindow, OpensDrawsAndRunsItsPageSetup) {
  vy::test::ScopedDataDir dir;
  vy::reg::Reload();
  auto app = std::make_unique<TestApp>();
  auto windows = std::make_unique<CVyWxAppWindows>();
  // The app gets a plain pointer while the unique_ptr keeps ownership, so the windows object has
  // to live until ExitInstance has run.
  app->m_pWindows = windows.get();
  ASSERT_TRUE(app->InitInstance());
  Flush();
  auto* module = dynamic_cast<CFormDataType*>(app->GetModule(12));
  ASSERT_TRUE(module);
  module->RefreshPage();
  CVyMainFrm* main = windows->GetMainFrame();
  main->GetTemplateBox()->SelectModule(4);
  Flush();
  CVyTemplateList* list = module->GetTemplateList();
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_TRUE(vytest::ShowsPicture(list, 0, "form-sheet", wxIMAGE_LIST_NORMAL));
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  list->SetItemState(0, both, both);
  // The activation is sent by hand, with the list as its source and row 0 as its index, so no
  // mouse input is needed.
  wxListEvent open(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
  open.SetEventObject(list);
  open.m_itemIndex = 0;
  list->GetEventHandler()->ProcessEvent(open);
  Flush();

  auto* child = dynamic_cast<CFormChildFrm*>(main->GetActiveChild());
  ASSERT_TRUE(child);
  auto* doc = dynamic_cast<CTestReceiptDoc*>(child->GetDocument());
  ASSERT_TRUE(doc);
  auto* view = doc->FindCardView(0);
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->GetCanvas());
  EXPECT_EQ(view->GetCanvas()->GetParent(), child->GetClientArea());
  CVyCardLayout& layout = doc->m_Layout;
  // Document kind 192 followed by card number 0: 192 * 10 + 0.
  EXPECT_EQ(layout.m_nCardKey, 1920);
  EXPECT_EQ(layout.m_Title.m_sText, "电费收据");
  EXPECT_EQ(layout.TitleHeight(), 60);
  // The default screen width of 790 less 20 leaves 770 pixels for the item's 300 units.
  EXPECT_DOUBLE_EQ(layout.m_dScreenScaleX, 770 / 300.0);
  EXPECT_EQ(doc->GetRowCount(), 0);  // no grid rows

  // 57605 from the form window: dialog 970 under the card's key.
  Steps s;
  // Returns false until the dialog is found running modally, and only then fills it in and answers
  // OK. It has to be started before the menu event is sent, because ProcessEvent does not return
  // until the modal dialog is closed.
  s.steps = {[&] {
    CVyCardPrintSetupDlg* d = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* c = dynamic_cast<CVyCardPrintSetupDlg*>(w); c && c->IsModal()) d = c;
    if (!d) return false;
    d->m_screen[0]->ChangeValue("500");
    d->m_screen[1]->ChangeValue("300");
    wxCommandEvent ok(wxEVT_BUTTON, cardprintid::IDC_OK);
    d->GetEventHandler()->ProcessEvent(ok);
    return true;
  }};
  s.Start(50);
  wxCommandEvent setup(wxEVT_MENU, vyid::ToMenuId(ID_FILE_PAGE_SETUP));
  child->GetEventHandler()->ProcessEvent(setup);
  EXPECT_EQ(layout.m_nScreenWidth, 500);
  // The typed width takes effect at once: 500 - 20 = 480 pixels over 300 units.
  EXPECT_DOUBLE_EQ(layout.m_dScreenScaleX, 480 / 300.0);

  // The grid's copy command is greyed in the card window.
  wxUpdateUIEvent copy(vyid::ToMenuId(ID_EDIT_COPY));
  // Starts enabled, so a false read afterwards must come from a handler.
  copy.Enable(true);
  child->GetEventHandler()->ProcessEvent(copy);
  EXPECT_FALSE(copy.GetEnabled());

  // 43408 from the form window: the grid view's overlay preview with the
  // card's job; the bars are hidden meanwhile and come back, and the card on
  // the screen is in overlay only while the preview is open.
  ASSERT_TRUE(child->GetFrameToolBar() && child->GetFrameToolBar()->IsShown());
  bool hidden = false, overlayDuring = false, previewed = false;
  // Queued before the command is sent, because the preview holds ProcessEvent until it closes. The
  // queued code runs inside that wait, so the locals it captures by reference are still alive.
  wxTheApp->CallAfter([&] {
    hidden = !child->GetFrameToolBar()->IsShown() && !child->GetFrameStatusBar()->IsShown();
    overlayDuring = view->m_bOverprint;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* p = wxDynamicCast(w, wxPreviewFrame)) {
        previewed = true;
        // A forced close cannot be vetoed, so the waiting command can return.
        p->Close(true);
      }
  });
  wxCommandEvent overlay(wxEVT_MENU, vyid::ToMenuId(43408));
  child->GetEventHandler()->ProcessEvent(overlay);
  EXPECT_TRUE(previewed);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(overlayDuring);
  EXPECT_FALSE(view->m_bOverprint);
  EXPECT_TRUE(child->GetFrameToolBar()->IsShown());
  EXPECT_TRUE(child->GetFrameStatusBar()->IsShown());
  wxUpdateUIEvent overlayState(vyid::ToMenuId(43400));
  // Starts disabled, the reverse of the copy check, so true must come from a handler.
  overlayState.Enable(false);
  child->GetEventHandler()->ProcessEvent(overlayState);
  EXPECT_TRUE(overlayState.GetEnabled());

  // Closing the card's only window also ends its document, so doc, view and layout must not be
  // used from here on.
  child->Close();
  Flush();
  EXPECT_TRUE(GetVyDocManager()->GetDocumentsVector().empty());
  main->Close(true);
  Flush();
  app->ExitInstance();
  windows.reset();
  app.reset();
  vy::reg::Reload();
}

}  // namespace
