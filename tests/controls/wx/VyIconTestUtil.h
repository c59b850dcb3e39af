// Whether a list or tree shows a picture of the program's set.
#pragma once
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <string>

#include "controls/wx/VyIcons.h"

namespace vytest {

inline std::string Pixels(const wxBitmap& b) {
  if (!b.IsOk()) return std::string();
  const wxImage img = b.ConvertToImage();
  const size_t n = size_t(img.GetWidth()) * size_t(img.GetHeight());
  std::string s(reinterpret_cast<const char*>(img.GetData()), n * 3);
  if (img.HasAlpha()) s.append(reinterpret_cast<const char*>(img.GetAlpha()), n);
  return s;
}

// The item's image in the list's small (or large) image list is that picture.
inline bool ShowsPicture(wxListCtrl* list, long item, const char* name, int which = wxIMAGE_LIST_SMALL) {
  wxListItem info;
  info.SetId(item);
  info.SetMask(wxLIST_MASK_IMAGE);
  if (!list->GetItem(info) || info.GetImage() < 0) return false;
  wxImageList* images = list->GetImageList(which);
  if (!images || info.GetImage() >= images->GetImageCount()) return false;
  const int size = which == wxIMAGE_LIST_SMALL ? 16 : 32;
  return Pixels(images->GetBitmap(info.GetImage())) == Pixels(VyIcon(name, size));
}

inline bool ShowsPicture(wxTreeCtrl* tree, const wxTreeItemId& item, const char* name) {
  const int image = tree->GetItemImage(item);
  wxImageList* images = tree->GetImageList();
  if (image < 0 || !images || image >= images->GetImageCount()) return false;
  return Pixels(images->GetBitmap(image)) == Pixels(VyIcon(name, 16));
}

}  // namespace vytest
