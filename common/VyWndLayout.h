// Remembered screen positions of dialogs, one per window identifier, kept
// in the local settings file (Cs 9001, CsN the identifier, CsVal
// "left top right bottom"). Only the top-left corner is ever restored.
#pragma once
#include <vector>

#include "platform/localdb/LocalDb.h"

class CVyWndLayout {
 public:
  struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
  };

  // Replaces the entries by the stored rows; their number. 0 (entries
  // untouched) when the file is not open.
  int Load(vy::localdb::Database* local);
  // Inserts new identifiers and updates rows whose top-left corner moved;
  // rows of identifiers not remembered in this run stay. Nothing when the
  // file is not open.
  void Save(vy::localdb::Database* local);
  // Position of the identifier (its rectangle copied out); -1 when absent.
  int Find(int id, Rect& rect) const;
  // Stores the rectangle under the identifier, replacing or appending.
  void Remember(int id, const Rect& rect);
  // Where a window goes that has no remembered position: placement code 10
  // puts it into the reference's bottom-right corner inside the dialog frame;
  // 11 centres it below the reference, kept above the screen's bottom. Other
  // codes leave the rectangle as it is. The size never changes.
  static void Place(int code, Rect& window, const Rect& reference, int frameWidth, int frameHeight,
                    int captionHeight, int screenHeight);

  std::vector<int> m_ids;
  std::vector<Rect> m_rects;
};
