// What a person sees of a form grid on the screen: which cell texts, column
// heads and totals are wider than the room their cells leave them. Shared
// by the window tests that fill sheets with the widest values of their
// formats; the dialogs' check is in tests/support/BoxesReadable.h.
#pragma once
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <string>
#include <vector>

#include "common/StrUtil.h"
#include "controls/VyEdit.h"
#include "controls/wx/VyEdit.h"
#include "forms/GridRules.h"
#include "forms/wx/ForthView.h"
#include "forms/wx/VyDoc.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "tests/support/BoxesReadable.h"

namespace vytest {

// One line per text cut: the area, the row, the column and the text.
inline std::vector<std::string> CutGridTexts(CForthView& view) {
  std::vector<std::string> cut;
  wxBitmap bmp(16, 16);
  wxMemoryDC dc(bmp);
  dc.SetFont(view.GetAreaFont("TEXT"));
  // A cell leaves half a character of "T" on either side and a dot for its
  // line; a head block centres its lines with more than four dots to spare.
  const int half = view.Geometry(false).CharWidth("TEXT") / 2;
  auto width = [&](const std::string& t) { return dc.GetTextExtent(vy::ToWx(t)).x; };
  CVyDoc* doc = view.GetDoc();
  const int n = doc ? doc->m_nShowCount : 0;
  for (int r = 0; doc && r < doc->GetRowCount(); ++r)
    for (int c = 0; c < n; ++c) {
      std::string text, type;
      int w = 0, dec = 0;
      view.GetCellText(r, c, "TEXT", text, type, w, dec);
      if (!text.empty() && width(text) > view.GetCellRect(r, c, "TEXT").width - 2 * half - 1)
        cut.push_back(vy::Format("TEXT %d %d ", r, c) + vy::GbkToUtf8(text));
    }
  if (doc && view.m_nFormFootRows > 0) {
    const std::vector<std::string> totals = view.ComputeTotals();
    for (int p = 0; p < n && p < int(totals.size()); ++p) {
      if (!view.TakesPart(p) || view.TotalFlag(p) == 0) continue;
      const size_t i = size_t(doc->m_ShowIndex[size_t(p)]);
      const std::string text = NumToStr(StrToDouble(totals[size_t(p)]), 0, doc->m_ColMinDec[i], doc->m_ColMaxDec[i]);
      if (width(text) > view.GetCellRect(0, p, "FORMFOOT").width - 2 * half - 1)
        cut.push_back(vy::Format("TOTAL %d ", p) + text);
    }
  }
  for (const CVyFormTopWord& t : view.HeadForm().m_TopWords) {
    const int room = view.GetCellX(t.nCol2, false, "FORMHEAD", 0) - view.GetCellX(t.nCol1 - 1, false, "FORMHEAD", 0);
    for (const std::string& line : vygrid::SplitBlockText(t.sWords))
      if (!line.empty() && width(line) > room - 6)
        cut.push_back(vy::Format("HEAD %d-%d ", t.nCol1, t.nCol2) + vy::GbkToUtf8(line));
  }
  return cut;
}

}  // namespace vytest
