/*
 * Carries texts between GBK and wxString by way of UTF-8, with '?' for characters that cannot be
 * converted.
 */
#include "platform/text/wx/WxText.h"

#include "platform/text/Gbk.h"

namespace vy {

wxString ToWx(std::string_view gbk) {
  std::string utf8 = GbkToUtf8(gbk);
  return wxString::FromUTF8(utf8.data(), utf8.size());
}

std::string FromWx(const wxString& s) {
  wxScopedCharBuffer utf8 = s.utf8_str();
  return Utf8ToGbk(std::string_view(utf8.data(), utf8.length()));
}

}  // namespace vy
