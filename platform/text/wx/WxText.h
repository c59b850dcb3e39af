// GBK texts at the window boundary.
#pragma once
#include <wx/string.h>

#include <string>
#include <string_view>

namespace vy {

wxString ToWx(std::string_view gbk);
std::string FromWx(const wxString& s);

}  // namespace vy
