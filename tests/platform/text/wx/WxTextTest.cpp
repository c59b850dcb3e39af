#include "platform/text/wx/WxText.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <string>

#include "platform/text/Gbk.h"

namespace {

// Texts with the GBK bytes that are also ASCII punctuation ('\' in 表, ']'
// in 尡), full-width punctuation and plain ASCII.
const std::string kTexts[] = {"岱湖帆用电营业管理软件", "表\\尡]", "“引号”，（全角）…", "ABC abc 123", ""};

TEST(WxText, ChineseReachesWxAsUnicodeAndComesBack) {
  // The literal here is GBK; the wide one is Unicode.
  EXPECT_EQ(vy::ToWx("岱湖帆用电营业管理软件"), wxString(L"岱湖帆用电营业管理软件"));
  EXPECT_EQ(vy::ToWx("表\\尡]").length(), 4u);
  EXPECT_EQ(vy::FromWx(wxString(L"执行下列SQL语句时出错！")), std::string("执行下列SQL语句时出错！"));
  for (const std::string& s : kTexts) EXPECT_EQ(vy::FromWx(vy::ToWx(s)), s) << vy::GbkToUtf8(s);
}

TEST(WxText, TextsSurviveAWindowControl) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, vy::ToWx("测试"));
  auto* edit = new wxTextCtrl(frame, wxID_ANY);
  frame->Show();
  for (const std::string& s : kTexts) {
    edit->SetValue(vy::ToWx(s));
    EXPECT_EQ(vy::FromWx(edit->GetValue()), s) << vy::GbkToUtf8(s);
  }
  EXPECT_EQ(vy::FromWx(frame->GetTitle()), "测试");
  frame->Destroy();
}

}  // namespace
