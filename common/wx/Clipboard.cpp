#include "common/wx/Clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <cstring>

wxDataFormat VyClipboardFormat(int format) { return wxDataFormat(wxString::Format("vydl-format-%d", format)); }

bool PutClipboardText(const std::string& text, int format, wxWindow* /*owner*/) {
  auto* data = new wxCustomDataObject(VyClipboardFormat(format));
  data->SetData(text.size() + 1, text.c_str());
  wxClipboardLocker lock;
  if (!lock) {
    delete data;
    return false;
  }
  wxTheClipboard->Clear();
  return wxTheClipboard->SetData(data);  // the clipboard owns the data from here
}

bool GetClipboardText(std::string& text, int format, wxWindow* /*owner*/) {
  text.clear();
  wxClipboardLocker lock;
  if (!lock) return false;
  const wxDataFormat fmt = VyClipboardFormat(format);
  if (!wxTheClipboard->IsSupported(fmt)) return false;
  wxCustomDataObject data(fmt);
  if (!wxTheClipboard->GetData(data)) return false;
  const char* p = static_cast<const char*>(data.GetData());
  const size_t size = data.GetSize();
  if (!p) return true;
  // Data from another program is read only within its stated size.
  const void* zero = std::memchr(p, 0, size);
  text.assign(p, zero ? static_cast<const char*>(zero) - p : size);
  return true;
}

bool IsClipboardFormatAvailable(int format) {
  wxClipboardLocker lock;
  if (!lock) return false;
  return wxTheClipboard->IsSupported(VyClipboardFormat(format));
}
