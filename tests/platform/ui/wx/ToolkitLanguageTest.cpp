#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/print.h>
#include <wx/stockitem.h>
#include <wx/translation.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/text/wx/WxText.h"
#include "platform/ui/wx/ToolkitLanguage.h"

namespace {

class OnePage : public wxPrintout {
 public:
  bool HasPage(int page) override { return page == 1; }
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
    *minPage = *maxPage = *from = *to = 1;
  }
  bool OnPrintPage(int) override { return true; }
};

std::string Gbk(const wxString& s) { return vy::FromWx(s); }

// A session in English (or none) still gets the toolkit's Chinese: the
// preview's own buttons and page texts read as the program's windows do.
TEST(ToolkitLanguage, PreviewSpeaksChineseInAnEnglishSession) {
  setenv("LANG", "C", 1);
  setenv("LC_ALL", "C", 1);
  ASSERT_TRUE(vy::ui::UseToolkitChinese());
  EXPECT_EQ(Gbk(wxGetTranslation("Page %d of %d")), "页 %d / %d");
  EXPECT_EQ(Gbk(wxGetTranslation("&Cancel")), "取消(&C)");

  auto* preview = new wxPrintPreview(new OnePage, new OnePage);
  auto* frame = new wxPreviewFrame(preview, nullptr, "preview");
  frame->Initialize();
  frame->Show();
  wxWindow* close = frame->FindWindow(wxID_PREVIEW_CLOSE);
  ASSERT_TRUE(close);
  EXPECT_EQ(Gbk(close->GetLabel()), "关闭(&C)");
  frame->Destroy();
  // A label equal to a stock label's translation would become the toolkit's
  // stock button, which speaks the session's language: the message boxes'
  // own 是/否 stay the program's.
  for (auto [id, label] : {std::pair{wxID_YES, "是(&Y)"}, std::pair{wxID_NO, "否(&N)"}})
    EXPECT_FALSE(wxIsStockLabel(id, vy::ToWx(label))) << label;
  wxTranslations::Set(nullptr);
}

}  // namespace
