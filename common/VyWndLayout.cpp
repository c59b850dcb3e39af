/*
 * Keeps window rectangles in two parallel vectors, where m_ids[i] belongs to m_rects[i], and moves
 * them to and from the settings rows of group kWindowPositions. Load fills the vectors, Find and
 * Remember search them by identifier, and Save compares them with a fresh read of the file to
 * choose between update and insert. Place uses none of this state and computes a first position
 * from a reference rectangle.
 */
#include "common/VyWndLayout.h"

#include <cstdio>

#include "common/VyCsTab.h"
#include "platform/text/Gbk.h"

namespace {
std::vector<CVyCsTab> ReadStored(vy::localdb::Database* local) {
  std::vector<CVyCsTab> rows;
  CVyCsTab tab(local);
  tab.SelectGroup(VyCs::kWindowPositions, rows, local);
  return rows;
}
std::string FormatRect(const CVyWndLayout::Rect& r) {
  return vy::Format("%d %d %d %d", r.left, r.top, r.right, r.bottom);
}
}  // namespace

int CVyWndLayout::Load(vy::localdb::Database* local) {
  if (!local || !local->IsOpen()) return 0;
  const std::vector<CVyCsTab> rows = ReadStored(local);
  m_ids.assign(rows.size(), 0);
  m_rects.assign(rows.size(), Rect());
  for (size_t i = 0; i < rows.size(); ++i) {
    m_ids[i] = rows[i].CsN;
    Rect& r = m_rects[i];
    // A value with fewer than four numbers leaves the remaining sides at the 0 set by Rect().
    std::sscanf(rows[i].CsVal.c_str(), "%d%d%d%d", &r.left, &r.top, &r.right, &r.bottom);
  }
  return static_cast<int>(rows.size());
}

void CVyWndLayout::Save(vy::localdb::Database* local) {
  if (!local || !local->IsOpen()) return;
  const std::vector<int> ids = m_ids;
  const std::vector<Rect> rects = m_rects;
  CVyWndLayout stored;
  stored.Load(local);
  CVyCsTab tab(local);
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string value = FormatRect(rects[i]);
    bool matched = false;
    for (size_t k = 0; k < stored.m_ids.size(); ++k) {
      if (stored.m_ids[k] != ids[i]) continue;
      // A change of size alone writes nothing: stored "10 20 300 200" against a current 10 20 400
      // 250 keeps the old row.
      if (stored.m_rects[k].left != rects[i].left || stored.m_rects[k].top != rects[i].top)
        tab.UpdateValue(VyCs::kWindowPositions, ids[i], value, local);
      // Both vectors must lose the same index to stay paired; the break below ends the loop before
      // the shifted elements matter.
      stored.m_ids.erase(stored.m_ids.begin() + static_cast<long>(k));
      stored.m_rects.erase(stored.m_rects.begin() + static_cast<long>(k));
      matched = true;
      break;
    }
    if (!matched) {
      CVyCsTab row;
      row.SetRow(VyCs::kWindowPositions, ids[i], std::string(), value);
      tab.Insert(row, local);
    }
  }
}

int CVyWndLayout::Find(int id, Rect& rect) const {
  for (size_t i = 0; i < m_ids.size(); ++i) {
    if (m_ids[i] == id) {
      rect = m_rects[i];
      return static_cast<int>(i);
    }
  }
  return -1;
}

void CVyWndLayout::Remember(int id, const Rect& rect) {
  for (size_t i = 0; i < m_ids.size(); ++i) {
    if (m_ids[i] == id) {
      m_rects[i] = rect;
      return;
    }
  }
  m_ids.push_back(id);
  m_rects.push_back(rect);
}

void CVyWndLayout::Place(int code, Rect& w, const Rect& ref, int frameWidth, int frameHeight, int captionHeight,
                         int screenHeight) {
  const int width = w.Width(), height = w.Height();
  if (code == 10) {
    w.right = ref.right - frameWidth;
    w.bottom = ref.bottom - frameHeight;
    w.left = w.right - width;
    w.top = w.bottom - height;
  } else if (code == 11) {
    w.left = ref.left + (ref.Width() - width) / 2;
    w.right = w.left + width;
    w.top = ref.bottom + captionHeight + 2 * frameHeight;
    w.bottom = w.top + height;
    // With bottom 828 on a screen 768 high, both edges move up by 60, so the height is kept.
    if (w.bottom > screenHeight) {
      const int up = w.bottom - screenHeight;
      w.top -= up;
      w.bottom -= up;
    }
  }
}
