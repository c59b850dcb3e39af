/*
 * Puts text on the clipboard under a format number and reads it back through the wrapper
 * functions, then reads raw data that was set directly through wxWidgets. The tests work on the
 * real clipboard and replace its content.
 */
#include "common/wx/Clipboard.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace {

TEST(Clipboard, TextComesBackUnderItsOwnFormatOnly) {
  const std::string text = "复制\tlist\n电费\n";
  ASSERT_TRUE(PutClipboardText(text, 523));
  std::string got = "stale";
  EXPECT_TRUE(GetClipboardText(got, 523));
  EXPECT_EQ(got, text);
  EXPECT_TRUE(IsClipboardFormatAvailable(523));
  // A failed read must empty the string, so it starts out filled.
  got = "stale";
  EXPECT_FALSE(GetClipboardText(got, 537));
  EXPECT_EQ(got, "");
  EXPECT_FALSE(IsClipboardFormatAvailable(537));

  ASSERT_TRUE(PutClipboardText("topics", 537));
  EXPECT_FALSE(GetClipboardText(got, 523));  // putting replaces what was there
  EXPECT_TRUE(GetClipboardText(got, 537));
  EXPECT_EQ(got, "topics");
}

TEST(Clipboard, ForeignDataIsReadWithinItsSize) {
  // Data of another program under the format, without a terminating zero.
  auto* data = new wxCustomDataObject(VyClipboardFormat(0x204));
  data->SetData(3, "abc");
  {
    // The inner scope closes the clipboard again before GetClipboardText has to open it.
    wxClipboardLocker lock;
    ASSERT_TRUE(!!lock);
    wxTheClipboard->Clear();
    // The clipboard takes ownership of the data object, so it is not deleted here.
    ASSERT_TRUE(wxTheClipboard->SetData(data));
  }
  std::string got;
  EXPECT_TRUE(GetClipboardText(got, 0x204));
  EXPECT_EQ(got, "abc");
}

}  // namespace
