// A row of tabs along the bottom of the template box: an icon and a label
// per tab, one selected. Only the tabs; the pages are the box's own.
#pragma once
#include <wx/control.h>
#include <wx/imaglist.h>

#include <functional>
#include <vector>

class CVyTabStrip : public wxControl {
 public:
  CVyTabStrip(wxWindow* parent, wxWindowID id);

  void SetImageList(wxImageList* images) { m_images = images; }
  int AddTab(const wxString& text, int image);
  int GetCount() const { return static_cast<int>(m_tabs.size()); }
  wxString GetTabText(int index) const;
  void SetTabText(int index, const wxString& text);
  // -1: none.
  int GetSelection() const { return m_nSelected; }
  // Selects without telling the listener.
  void SetSelection(int index);
  // Called when the user picks another tab (its index).
  void SetOnChange(std::function<void(int)> onChange) { m_onChange = std::move(onChange); }
  // The tab at a point of the strip; -1 when none.
  int HitTest(const wxPoint& pt) const;
  // The rectangles the tabs take now.
  std::vector<wxRect> GetTabRects() const;

  wxSize DoGetBestSize() const override;

 private:
  struct Tab {
    wxString text;
    int image = -1;
  };
  bool HasIcon(const Tab& tab) const;
  int NaturalWidth(const Tab& tab, bool icons) const;
  bool IconsFit() const;
  void HandlePaint(wxPaintEvent& e);
  void HandleLeftDown(wxMouseEvent& e);

  std::vector<Tab> m_tabs;
  wxImageList* m_images = nullptr;
  int m_nSelected = -1;
  std::function<void(int)> m_onChange;
};
