#include "platform/ui/wx/ToolkitLanguage.h"

#include <wx/arrstr.h>
#include <wx/translation.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vy::ui {
namespace {

constexpr const char* kPinned = "vydl-stock";

// The stock labels kept as they are. A button of a stock id whose label
// equals the stock label's translation becomes the GTK stock button, whose
// text follows the session's language: the program's own "是(&Y)" would then
// read "Yes" in an English session.
const char* const kPinnedLabels[] = {"&Yes", "&No"};

// A message catalogue in the .mo format: every pinned label translated
// into itself, after the header that names the charset.
std::string PinnedCatalogue() {
  std::vector<std::pair<std::string, std::string>> entries = {
      {"", "Content-Type: text/plain; charset=UTF-8\n"}};
  for (const char* s : kPinnedLabels) entries.emplace_back(s, s);
  const uint32_t n = uint32_t(entries.size());
  const uint32_t originals = 28, translations = originals + 8 * n;
  std::vector<uint32_t> head = {0x950412de, 0, n, originals, translations, 0, translations + 8 * n};
  std::string strings;
  std::vector<uint32_t> table;
  const uint32_t base = translations + 8 * n;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& e : entries) {
      const std::string& s = pass ? e.second : e.first;
      table.push_back(uint32_t(s.size()));
      table.push_back(base + uint32_t(strings.size()));
      strings.append(s).push_back('\0');
    }
  std::string out(head.size() * 4 + table.size() * 4, '\0');
  std::memcpy(out.data(), head.data(), head.size() * 4);
  std::memcpy(out.data() + head.size() * 4, table.data(), table.size() * 4);
  return out + strings;
}

class Loader : public wxFileTranslationsLoader {
 public:
  wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override {
    if (domain != kPinned) return wxFileTranslationsLoader::LoadCatalog(domain, lang);
    const std::string mo = PinnedCatalogue();
    return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(mo.data(), mo.size()), domain);
  }
  wxArrayString GetAvailableTranslations(const wxString& domain) const override {
    if (domain != kPinned) return wxFileTranslationsLoader::GetAvailableTranslations(domain);
    wxArrayString all;
    all.push_back("zh_CN");
    return all;
  }
};

}  // namespace

bool UseToolkitChinese() {
  // Only the catalogue: the C library's locale (number formats, collation)
  // is left as the session has it.
  auto* t = new wxTranslations;
  t->SetLoader(new Loader);
  t->SetLanguage(wxLANGUAGE_CHINESE_SIMPLIFIED);
  const bool loaded = t->AddStdCatalog();
  // Searched before the toolkit's catalogue.
  t->AddCatalog(kPinned);
  wxTranslations::Set(t);
  return loaded;
}

}  // namespace vy::ui
