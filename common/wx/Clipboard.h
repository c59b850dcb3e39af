// Texts on the clipboard under a format chosen by the caller: the lists,
// trees and list views exchange their items under a private format number
// per kind of item (0x200 and up). The format kClipboardPlainText is the
// system's plain text instead: GBK here, UTF-8 on the clipboard.
#pragma once
#include <string>

class wxWindow;
class wxDataFormat;

inline constexpr int kClipboardPlainText = 1;

// The clipboard format of a format number ("vydl-format-523").
wxDataFormat VyClipboardFormat(int format);
// True when the clipboard now holds the text (with its terminating zero)
// under the format. Plain text that GBK cannot turn into UTF-8 is refused.
bool PutClipboardText(const std::string& text, int format, wxWindow* owner = nullptr);
// True when the clipboard held data of the format; text then holds it up to
// its first zero byte, never beyond the data's size. False with an empty
// text otherwise. Plain text comes with "\r\n" as "\n"; characters GBK has
// no code for become '?'.
bool GetClipboardText(std::string& text, int format, wxWindow* owner = nullptr);
// Whether the clipboard holds data of the format.
bool IsClipboardFormatAvailable(int format);
