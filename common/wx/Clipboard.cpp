/*
 * Puts text on the system clipboard and reads it back, either as converted plain text or as raw
 * bytes under a private format named after its number. Each transfer holds a wxClipboardLocker,
 * which opens the clipboard and closes it again on return. The public functions branch on
 * kClipboardPlainText first, and the private path builds its format through VyClipboardFormat so
 * that writer and reader agree on the name.
 */
#include "common/wx/Clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <cstring>

#include "platform/text/Gbk.h"

wxDataFormat VyClipboardFormat(int format) { return wxDataFormat(wxString::Format("vydl-format-%d", format)); }

namespace {

bool PutPlainText(const std::string& text) {
  std::string utf8;
  if (!vy::GbkToUtf8(text, utf8)) return false;
  auto* data = new wxTextDataObject(wxString::FromUTF8(utf8.data(), utf8.size()));
  wxClipboardLocker lock;
  if (!lock) {
    // Until SetData takes the object over, it belongs to this function, so a failed lock must
    // delete it.
    delete data;
    return false;
  }
  wxTheClipboard->Clear();
  return wxTheClipboard->SetData(data);
}

bool GetPlainText(std::string& text) {
  wxClipboardLocker lock;
  if (!lock) return false;
  if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT)) return false;
  wxTextDataObject data;
  if (!wxTheClipboard->GetData(data)) return false;
  const wxString unicode = data.GetText();
  // The buffer may point into the string's own storage, so unicode has to stay alive while utf8 is
  // read.
  const wxScopedCharBuffer utf8 = unicode.utf8_str();
  std::string gbk = vy::Utf8ToGbk(std::string_view(utf8.data(), utf8.length()));
  const size_t zero = gbk.find('\0');
  if (zero != std::string::npos) gbk.resize(zero);
  text.reserve(gbk.size());
  // Drops a '\r' only when '\n' follows: "a\r\nb\rc" becomes "a\nb\rc".
  for (size_t i = 0; i < gbk.size(); ++i)
    if (!(gbk[i] == '\r' && i + 1 < gbk.size() && gbk[i + 1] == '\n')) text += gbk[i];
  return true;
}

}  // namespace

bool PutClipboardText(const std::string& text, int format, wxWindow* /*owner*/) {
  if (format == kClipboardPlainText) return PutPlainText(text);
  auto* data = new wxCustomDataObject(VyClipboardFormat(format));
  // The extra byte is the terminating zero of c_str(), at which GetClipboardText stops.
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
  if (format == kClipboardPlainText) return GetPlainText(text);
  wxClipboardLocker lock;
  if (!lock) return false;
  const wxDataFormat fmt = VyClipboardFormat(format);
  if (!wxTheClipboard->IsSupported(fmt)) return false;
  wxCustomDataObject data(fmt);
  if (!wxTheClipboard->GetData(data)) return false;
  const char* p = static_cast<const char*>(data.GetData());
  const size_t size = data.GetSize();
  // The format was present but carried no bytes, which counts as success with an empty text.
  if (!p) return true;
  // Data from another program is read only within its stated size.
  const void* zero = std::memchr(p, 0, size);
  text.assign(p, zero ? static_cast<const char*>(zero) - p : size);
  return true;
}

bool IsClipboardFormatAvailable(int format) {
  wxClipboardLocker lock;
  if (!lock) return false;
  if (format == kClipboardPlainText)
    return wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT);
  return wxTheClipboard->IsSupported(VyClipboardFormat(format));
}
