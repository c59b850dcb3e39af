// The report window under the display: a report opens from the module in
// its own child frame, is painted, saved and closed.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mdi.h>
#include <wx/statusbr.h>

#include <memory>

#include "platform/registry/Registry.h"
#include "platform/text/wx/WxText.h"
#include "report/sheet/BbDataType.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/TestSupport.h"

namespace {

using vy::ui::Answer;

class TestApp : public CStandInVydlApp {
 public:
  void RegisterModules() override {
    RegisterStandInFormModules();
    (new CBbDataType)->Register();
  }
  // Report files need no year file.
  bool SignIn(const std::string&) override { return true; }
};

void Flush() {
  for (int i = 0; i < 6; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }
}

class ReportWindow : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    InstallReportWindows();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    app_ = std::make_unique<TestApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    module_ = dynamic_cast<CBbDataType*>(app_->GetModule(CBbDataType::kModuleIndex));
    ASSERT_TRUE(module_);
    CVybbData m = vy::test::Blank(3, 2);
    m.sNa = "电费表";
    m.arCellText = {"项目\x01\x01", "", "金额\x01\x01", "电量\x01\x01", "", "合计\x01\x01"};
    m.arNodeLine[5] = {2, 2};  // thick lines at the second row's first cell
    m.arBkColor[4] = 0x00FFFF;
    ASSERT_TRUE(m.WriteReportFile(qvt));
  }
  void TearDown() override {
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    CBbDataType::SetTemplateFactory(nullptr);
    vy::reg::Reload();
  }
  CVyMainFrm* frame() const { return windows_->GetMainFrame(); }
  CVybbWxDoc* Open(const std::string& path) {
    auto* doc = dynamic_cast<CVybbWxDoc*>(module_->OpenReportWindow(path, false, -1, "", false));
    Flush();
    return doc;
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::string qvt = vy::test::TempDir() + "/R1.QVT";
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
  CBbDataType* module_ = nullptr;
};

TEST(ReportTitle, LongTitlesAreCutAtACharacterBoundary) {
  EXPECT_EQ(CutReportTitle("short"), "short");
  const std::string thirty(30, 'a');
  EXPECT_EQ(CutReportTitle(thirty), thirty);
  // 27 single bytes and a double-byte character across bytes 28/29.
  const std::string t = std::string(27, 'a') + "电费表";
  EXPECT_EQ(CutReportTitle(t), std::string(27, 'a') + "...");
  const std::string even = std::string(26, 'a') + "电费表";
  EXPECT_EQ(CutReportTitle(even), std::string(26, 'a') + "电...");
}

TEST_F(ReportWindow, AReportFileOpensInItsOwnWindowAndClosingRestoresTheTemplateBox) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  auto* child = dynamic_cast<CVybbChildFrm*>(frame()->GetActiveChild());
  ASSERT_TRUE(child);
  EXPECT_EQ(vy::FromWx(child->GetTitle()), "R1.QVT");
  EXPECT_EQ(child->m_pStatusBar->GetFieldsCount(), CVybbChildFrm::kStatusPanes);
  EXPECT_FALSE(app_->IsTemplateBoxVisible());
  EXPECT_FALSE(doc->IsModified());

  // The painted sheet: white cells, the coloured background, text.
  CVybbView* sheet = child->Pane();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->ColumnStart(3), int64_t(3) * sheet->ColumnPixels(0));
  const wxSize head = sheet->GetHeaderSize();
  EXPECT_EQ(head, wxSize(30, 20));
  wxBitmap bmp(400, 120, 24);
  {
    wxMemoryDC dc(bmp);
    sheet->OnDraw(dc, bmp.GetSize());
  }
  const wxImage img = bmp.ConvertToImage();
  if (const char* out = std::getenv("VY_SCREENSHOT")) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    img.SaveFile(out, wxBITMAP_TYPE_PNG);
  }
  const int x = head.x + sheet->ColumnPixels(0) + sheet->ColumnPixels(1) / 2, y = head.y + sheet->RowPixels(0) + 5;
  EXPECT_EQ(img.GetRed(x, y), 255);
  EXPECT_EQ(img.GetBlue(x, y), 0);  // 0x00FFFF is yellow (BGR)
  bool dark = false;
  for (int i = head.x + 2; i < head.x + sheet->ColumnPixels(0) - 2 && !dark; ++i)
    for (int j = head.y + 2; j < head.y + sheet->RowPixels(0) - 2 && !dark; ++j) dark = img.GetRed(i, j) < 100;
  EXPECT_TRUE(dark) << "the text of A1 is painted";

  // Scrolling is by whole columns and rows, inside the sheet.
  child->m_pSplitter->ScrollPaneColumn(0, 5);
  child->m_pSplitter->ScrollPaneRow(0, 1);
  EXPECT_EQ(sheet->FirstCol(), 2);
  EXPECT_EQ(sheet->FirstRow(), 1);

  child->Close();
  Flush();
  EXPECT_FALSE(frame()->GetActiveChild());
  EXPECT_TRUE(app_->IsTemplateBoxVisible());
}

TEST_F(ReportWindow, AReceivedFileWithoutZoomAndWithHugeSizesPaints) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  auto* child = dynamic_cast<CVybbChildFrm*>(frame()->GetActiveChild());
  ASSERT_TRUE(child);
  CVybbView* sheet = child->Pane();
  ASSERT_TRUE(sheet);
  doc->m_data.nScrFact = 0;
  const int normal = sheet->ColumnPixels(0);
  doc->m_data.nScrFact = 100;
  EXPECT_EQ(normal, sheet->ColumnPixels(0)) << "zoom 0 counts as 100";
  doc->m_data.nScrFact = -5;
  doc->m_data.arColWidth = {2000000000, 2000000000, 2000000000};
  doc->m_data.arRowHeight = {-7, 2000000000};
  EXPECT_GT(sheet->ColumnStart(3), int64_t(0));
  EXPECT_EQ(sheet->RowPixels(0), 0);
  wxBitmap bmp(200, 100, 24);
  wxMemoryDC dc(bmp);
  sheet->OnDraw(dc, bmp.GetSize());
  doc->m_data.nScrFact = 2000000000;  // strips and fonts stay bounded
  sheet->OnDraw(dc, bmp.GetSize());
}

TEST_F(ReportWindow, AFailedSaveKeepsTheWindowModifiedAndTheCloseQuestion) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  doc->SetCellText(0, 0, "改过");
  doc->m_nChange[0] = 1;
  ASSERT_TRUE(doc->IsModified());
  auto& messages = vy::test::Messages();
  messages.Clear();
  messages.Push(Answer::Ok);
  CVybbData::SetWriteFunction([](const void*, size_t, size_t, FILE*) -> size_t { return 0; });
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_EQ(messages.Pending(), 0u) << "the failed write is shown";
  CVybbData::SetWriteFunction(nullptr);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_NE(doc->m_saved.arCellText[0], doc->m_data.arCellText[0]);

  // The close question: Cancel keeps the window; Yes saves.
  messages.Clear();
  messages.Push({Answer::Cancel, Answer::Yes});
  auto* child = frame()->GetActiveChild();
  child->Close();
  Flush();
  EXPECT_EQ(frame()->GetActiveChild(), child);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_NE(messages.Shown()[0].text.find("已被改变，存盘吗？"), std::string::npos);
  child->Close();
  Flush();
  EXPECT_FALSE(frame()->GetActiveChild());
  CVybbData back;
  ASSERT_TRUE(back.ReadReportFile(qvt, false));
  EXPECT_EQ(back.arCellText[0].substr(0, 4), "改过");
}

TEST_F(ReportWindow, SaveAsTextTakesTheSubTableValueWhereTheMotherTextIsBlank) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  doc->m_data.arCellText[1] = "  \x01\x01\x01" "42";
  const std::string txt = vy::test::TempDir() + "/r.txt";
  ASSERT_TRUE(doc->WriteText(txt));
  const std::vector<uint8_t> bytes = vy::test::ReadBytes(txt);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "项目\t42\t金额\n电量\t\t合计\n");
  EXPECT_FALSE(doc->WriteText(vy::test::TempDir() + "/missing/r.txt"));
}

}  // namespace
