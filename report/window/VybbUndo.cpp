// Undo and redo: the step lists, the change counters and the steps of
// sizes, alignment and lines.
#include <cstdio>

#include "platform/text/Gbk.h"
#include "report/window/VybbDoc.h"

// Stores a step and counts it in one call. Pushing to undo raises the change counter and pushing
// to redo lowers it, so an undone step takes its own count back. The edit part is taken from
// m_nEditPart at this moment, whatever the caller put in the step, so a caller must set
// m_nEditPart first. useCurrentCell likewise overwrites the caret and cell of the step.
void CVybbDoc::PushUndoStep(VyUndoStep step, bool useCurrentCell, bool toUndo, bool clearRedo) {
  if (toUndo && clearRedo) {
    // A new edit makes the undone steps unusable, since they were recorded against cells that have
    // changed since. Undo and redo themselves pass clearRedo as false, or one redo would throw
    // away the rest.
    m_redo.clear();
    m_redoSheets.clear();
  }
  if (useCurrentCell) {
    step.nCaret = m_data.nCaret;
    step.nCol = m_data.nCurCol;
    step.nRow = m_data.nCurRow;
  }
  step.nEditPart = m_nEditPart;
  const int kind = step.nKind, part = step.nEditPart;
  if (toUndo) {
    if (m_undo.size() >= kMaxUndo) {
      // A kRowsCols step has a whole sheet in m_undoSheets, in the same order as the steps.
      // Dropping the oldest such step must drop the oldest sheet too, or later undos would fetch
      // the sheet of another step.
      if (m_undo.front().nKind == kRowsCols && !m_undoSheets.empty()) m_undoSheets.pop_front();
      m_undo.pop_front();
    }
    m_undo.push_back(std::move(step));
  } else {
    m_redo.push_back(std::move(step));
  }
  // The kind was copied above because the step has been moved from by now. Row and column changes
  // stay out of these counters; UndoSheet tracks them in m_changes.
  if (kind != kRowsCols) CountChange(toUndo, part, kind);
}

// Moves the newest step out of its list. The caller then has to push the reverse step to the other
// list, otherwise the edit can't be taken back again.
bool CVybbDoc::PopUndoStep(VyUndoStep& step, bool fromUndo) {
  auto& list = fromUndo ? m_undo : m_redo;
  if (list.empty()) return false;
  step = std::move(list.back());
  list.pop_back();
  return true;
}

// TypeText goes on filling the last step while its kind is kTyping. Renaming it to kCellText ends
// that run, so the next character starts a step of its own; the saved text stays as it is.
void CVybbDoc::CloseTypingStep() {
  if (!m_undo.empty() && m_undo.back().nKind == kTyping) m_undo.back().nKind = kCellText;
}

void CVybbDoc::CountChange(bool up, int part, int kind) {
  if (m_bReadOnly) return;
  // Up and down must reach the same slots for the same kind and part. UndoRedo therefore restores
  // the edit part of the step before the reverse step is pushed and counted.
  const int d = up ? 1 : -1;
  if (kind >= 0 && kind <= 2 && part >= 0 && part < 10) {
    m_nChange[static_cast<size_t>(part)] += d;
    if (part == 0) m_nChange[3] += d;
  }
  if (kind == kCalc) {
    m_nChange[1] += d;
    m_nChange[m_bSubTable ? 3 : 0] += d;
  } else if (kind == kAudit) {
    m_nChange[2] += d;
  } else if (kind >= 0 && kind <= 6) {
    m_nChange[static_cast<size_t>(kind + 1)] += d;
  }
}

namespace {

// Takes the next line (with its line feed) off text; false when there is
// none or it has fewer than minChars characters before the line feed.
bool NextLine(std::string& text, std::string& line, size_t minChars) {
  if (text.empty()) return false;
  const size_t lf = text.find('\n');
  if (lf == std::string::npos || lf < minChars) return false;
  line = text.substr(0, lf + 1);
  text.erase(0, lf + 1);
  return true;
}

// Makes room for the index and returns the element. With 3 elements and index 5 the vector grows
// to 6, and elements 3 and 4 get value-initialised. The index must not be negative, so callers
// check it first.
template <typename T>
T& Grow(std::vector<T>& v, long index) {
  if (static_cast<size_t>(index) >= v.size()) v.resize(static_cast<size_t>(index) + 1);
  return v[static_cast<size_t>(index)];
}

}  // namespace

// The arguments are the sizes before the change and m_data holds the new ones; the step records
// the old value where they differ. Column 2 dragged from 80 to 95 gives the line "0 2 80". False
// means that nothing changed.
bool CVybbDoc::MakeSizeStep(const std::vector<int>& widths, const std::vector<int>& heights, VyUndoStep& step) const {
  std::string t;
  for (int i = 0; i < m_data.nColNum && i < static_cast<int>(widths.size()); ++i)
    if (i >= static_cast<int>(m_data.arColWidth.size()) || widths[size_t(i)] != m_data.arColWidth[size_t(i)])
      t += vy::Format("0 %d %d\n", i, widths[size_t(i)]);
  for (int j = 0; j < m_data.nRowNum && j < static_cast<int>(heights.size()); ++j)
    if (j >= static_cast<int>(m_data.arRowHeight.size()) || heights[size_t(j)] != m_data.arRowHeight[size_t(j)])
      t += vy::Format("1 %d %d\n", j, heights[size_t(j)]);
  step.nKind = kSizes;
  step.sText = t;
  return !t.empty();
}

void CVybbDoc::ApplySizeStep(const VyUndoStep& step) {
  std::string text = step.sText, line;
  while (NextLine(text, line, 2)) {
    int type = 0, index = 0, value = 0;
    std::sscanf(line.c_str(), "%d%d%d", &type, &index, &value);
    if (index < 0 || index > CVybbData::kMaxRows * 4) continue;
    Grow(type != 0 ? m_data.arRowHeight : m_data.arColWidth, index) = value;
  }
  m_data.nCaret = step.nCaret;
  m_data.nCurCol = step.nCol;
  m_data.nCurRow = step.nRow;
}

// Compares the old arrays with m_data and writes the old pair of each cell that differs, led by 0
// for align, 1 for from and 2 for to. Cell 7 changed from (0, 0) to (1, 2) in align gives "0 7 0
// 0".
bool CVybbDoc::MakeAlignStep(const std::vector<VyIntPair>& align, const std::vector<VyIntPair>& from,
                             const std::vector<VyIntPair>& to, VyUndoStep& step) const {
  std::string t;
  const size_t n = static_cast<size_t>(std::max(0, m_data.CellCount()));
  for (size_t i = 0; i < n; ++i) {
    if (i < align.size() && i < m_data.arAlign.size() && align[i] != m_data.arAlign[i])
      t += vy::Format("0 %d %d %d\n", int(i), align[i].first, align[i].second);
    if (i < from.size() && i < m_data.arSpanFrom.size() && from[i] != m_data.arSpanFrom[i])
      t += vy::Format("1 %d %d %d\n", int(i), from[i].first, from[i].second);
    if (i < to.size() && i < m_data.arSpanTo.size() && to[i] != m_data.arSpanTo[i])
      t += vy::Format("2 %d %d %d\n", int(i), to[i].first, to[i].second);
  }
  step.nKind = kAlign;
  step.sText = t;
  return !t.empty();
}

// Indexes of undo texts beyond the largest sheet are refused: a damaged
// step must not make the arrays huge.
static bool IndexFits(long index) {
  return index >= 0 && index <= long(CVybbData::kMaxRows + 1) * long(CVybbData::kMaxCols + 1);
}

void CVybbDoc::ApplyAlignStep(const VyUndoStep& step) {
  std::string text = step.sText, line;
  while (NextLine(text, line, 3)) {
    // The type starts at -1 so that a line without readable numbers matches no branch below,
    // although its index of 0 would pass the check.
    int type = -1, index = 0, a = 0, b = 0;
    std::sscanf(line.c_str(), "%d%d%d%d", &type, &index, &a, &b);
    if (!IndexFits(index)) continue;
    if (type == 0)
      Grow(m_data.arAlign, index) = {a, b};
    else if (type == 1)
      Grow(m_data.arSpanFrom, index) = {a, b};
    else if (type == 2)
      Grow(m_data.arSpanTo, index) = {a, b};
  }
  m_data.nCaret = step.nCaret;
  m_data.nCurCol = step.nCol;
  m_data.nCurRow = step.nRow;
}

bool CVybbDoc::MakeLineStep(const std::vector<VyIntPair>& lines, const std::vector<VyIntPair>& colors,
                            const std::vector<uint32_t>& backs, VyUndoStep& step) const {
  std::string t;
  const int cols = m_data.nColNum, rows = m_data.nRowNum;
  for (int i = 0; i <= rows; ++i) {
    for (int a = 0; a <= cols; ++a) {
      // Nodes are the corners of cells, so a row has one more of them than it has columns. With 3
      // columns, node (1, 2) is 1 + 2 * 4 = 9, while cell (1, 2) is 1 + 2 * 3 = 7. The loops run
      // to rows and cols inclusive for the last edges.
      const size_t n = size_t(a + i * (cols + 1));
      if (n < lines.size() && n < m_data.arNodeLine.size() && lines[n] != m_data.arNodeLine[n])
        t += vy::Format("0 %ld %d %d\n", long(n), lines[n].first, lines[n].second);
      if (n < colors.size() && n < m_data.arNodeColor.size() && colors[n] != m_data.arNodeColor[n])
        t += vy::Format("1 %ld %ld %ld\n", long(n), long(colors[n].first), long(colors[n].second));
      if (i < rows && a < cols) {
        const size_t k = size_t(a + i * cols);
        if (k < backs.size() && k < m_data.arBkColor.size() && backs[k] != m_data.arBkColor[k])
          t += vy::Format("2 %ld %ld 0\n", long(k), long(backs[k]));
      }
    }
  }
  step.nKind = kLines;
  step.sText = t;
  return !t.empty();
}

void CVybbDoc::ApplyLineStep(const VyUndoStep& step) {
  std::string text = step.sText, line;
  while (NextLine(text, line, 3)) {
    // Read as long because a back colour is a uint32_t, and one from 0x80000000 up would not fit
    // an int.
    long type = -1, index = 0, a = 0, b = 0;
    std::sscanf(line.c_str(), "%ld%ld%ld%ld", &type, &index, &a, &b);
    if (!IndexFits(index)) continue;
    if (type == 0)
      Grow(m_data.arNodeLine, index) = {int(a), int(b)};
    else if (type == 1)
      Grow(m_data.arNodeColor, index) = {int(a), int(b)};
    else if (type == 2)
      Grow(m_data.arBkColor, index) = uint32_t(a);
  }
  m_data.nCaret = step.nCaret;
  m_data.nCurCol = step.nCol;
  m_data.nCurRow = step.nRow;
}
