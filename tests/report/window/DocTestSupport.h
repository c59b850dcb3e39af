// A report document over a sample sheet, and the undo and redo dispatch of
// the report view as the tests drive it.
#pragma once
#include <cstdio>
#include <string>

#include "platform/text/Gbk.h"
#include "report/window/VybbDoc.h"
#include "tests/report/sheet/SheetSamples.h"

namespace vy::test {

inline size_t Cell(const CVybbDoc& d, int c, int r) { return size_t(c + r * d.m_data.nColNum); }

// Pops the newest step of the undo (or redo) list, applies it and records
// the reverse step on the other list. False when the list is empty.
inline bool UndoOrRedo(CVybbDoc& d, bool undo) {
  VyUndoStep s;
  if (!d.PopUndoStep(s, undo)) return false;
  d.m_nEditPart = s.nEditPart;
  VyUndoStep r;
  r.nKind = s.nKind;
  bool useCurrent = true;
  CVybbData& m = d.m_data;
  switch (s.nKind) {
    case CVybbDoc::kCellText:
    case CVybbDoc::kTyping: {
      m.nCurCol = s.nCol;
      m.nCurRow = s.nRow;
      m.nCaret = s.nCaret;
      std::string& t = m.arCellText[Cell(d, s.nCol, s.nRow)];
      r.sText = t;
      t = s.sText;
      r.nKind = CVybbDoc::kCellText;
      break;
    }
    case CVybbDoc::kCellBlock:
    case CVybbDoc::kCalc:
    case CVybbDoc::kAudit:
      r.sText = m.ReplaceCellBlock(s.sText, s.nCol, s.nRow);
      r.nCol = s.nCol;
      r.nRow = s.nRow;
      useCurrent = false;
      break;
    case CVybbDoc::kSizes: {
      const auto w = m.arColWidth, h = m.arRowHeight;
      d.ApplySizeStep(s);
      d.MakeSizeStep(w, h, r);
      break;
    }
    case CVybbDoc::kAlign: {
      const auto a = m.arAlign, f = m.arSpanFrom, t = m.arSpanTo;
      d.ApplyAlignStep(s);
      d.MakeAlignStep(a, f, t, r);
      break;
    }
    case CVybbDoc::kLines: {
      const auto l = m.arNodeLine, c = m.arNodeColor;
      const auto b = m.arBkColor;
      d.ApplyLineStep(s);
      d.MakeLineStep(l, c, b, r);
      break;
    }
    case CVybbDoc::kNumFmt:
      r.sText = d.ApplyNumberFormatStep(s.sText);
      m.nCurCol = s.nCol;
      m.nCurRow = s.nRow;
      break;
    case CVybbDoc::kRowsCols: {
      auto& from = undo ? d.m_undoSheets : d.m_redoSheets;
      auto& to = undo ? d.m_redoSheets : d.m_undoSheets;
      to.push_back(m);
      m = from.back();
      from.pop_back();
      r.sText = s.sText;
      VyRowColChange e;
      std::sscanf(s.sText.c_str(), "%d%d%d%d", &e.x, &e.y, &e.dx, &e.dy);
      if (!undo)
        d.m_changes.push_back(e);
      else if (!d.m_changes.empty())
        d.m_changes.pop_back();
      else
        d.m_changes.push_back({e.x, e.y, -e.dx, -e.dy});
      break;
    }
  }
  d.PushUndoStep(r, useCurrent, !undo, false);
  return true;
}

// Rows or columns changed as the row and column commands record them.
inline void RecordRowsCols(CVybbDoc& d, int x, int y, int dx, int dy) {
  VyUndoStep s;
  s.nKind = CVybbDoc::kRowsCols;
  s.sText = vy::Format("%d %d %d %d ", x, y, dx, dy);
  d.m_undoSheets.push_back(d.m_data);
  d.PushUndoStep(s, true, true, true);
  if (dx > 0) d.InsertColumns(x, dx);
  if (dy > 0) d.InsertRows(y, dy);
  if (dx < 0 || dy < 0) d.DeleteRowsColumns(x, y, -dx, -dy);
  d.m_changes.push_back({x, y, dx, dy});
}

}  // namespace vy::test
