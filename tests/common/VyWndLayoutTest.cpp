/*
 * Checks that window rectangles are remembered by id, stored as rows of group 9001 in the local
 * database, and placed against a reference rectangle. Remember fills the in-memory lists, Save and
 * Load exchange them with the fixture's database, and Place works on plain rectangles without
 * either.
 */
#include "common/VyWndLayout.h"

#include "common/VyCsTab.h"
#include "tests/common/VyDatabaseFixture.h"

namespace {

using Rect = CVyWndLayout::Rect;
using WndLayout = YearDbTest;

std::string Stored(vy::localdb::Database* local, int id) { return CVyCsTab(local).GetValue(9001, id); }

TEST_F(WndLayout, RememberAndFind) {
  CVyWndLayout layout;
  Rect r;
  EXPECT_EQ(layout.Find(800, r), -1);
  layout.Remember(800, {1, 2, 3, 4});
  layout.Remember(801, {5, 6, 7, 8});
  // Remembering 800 again overwrites its entry in place, so it keeps index 0 and the count stays
  // at two.
  layout.Remember(800, {10, 20, 30, 40});
  EXPECT_EQ(layout.m_ids.size(), 1u + 1u);
  EXPECT_EQ(layout.Find(800, r), 0);
  EXPECT_EQ(r, (Rect{10, 20, 30, 40}));
}

TEST_F(WndLayout, LoadReadsWhatIsThereAndMissingNumbersAreZero) {
  CVyCsTab tab(&local);
  CVyCsTab row;
  row.SetRow(9001, 811, "", "100 200");
  tab.Insert(row);
  row.SetRow(9001, 810, "", "1 2 3 4");
  tab.Insert(row);
  CVyWndLayout layout;
  // Id 5 has to be gone after the Load below, which replaces the entries. The rows went in as 811,
  // 810 but come back in id order.
  layout.Remember(5, {});
  EXPECT_EQ(layout.Load(&local), 2);
  EXPECT_EQ(layout.m_ids, (std::vector<int>{810, 811}));
  EXPECT_EQ(layout.m_rects[1], (Rect{100, 200, 0, 0}));
  vy::localdb::Database closed;
  // A database that was not opened gives 0 and leaves the two loaded entries as they were.
  EXPECT_EQ(layout.Load(&closed), 0);
  EXPECT_EQ(layout.m_ids.size(), 2u);
}

TEST_F(WndLayout, SaveWritesOnlyNewAndMovedWindows) {
  CVyWndLayout first;
  first.Remember(810, {10, 10, 110, 60});
  first.Remember(811, {0, 0, 50, 50});
  first.Remember(812, {7, 7, 9, 9});
  first.Save(&local);
  EXPECT_EQ(Stored(&local, 810), "10 10 110 60");

  CVyWndLayout next;
  next.Remember(810, {10, 10, 300, 300});  // resized only: not written
  next.Remember(811, {5, 0, 55, 50});      // moved: updated
  next.Remember(813, {1, 2, 3, 4});        // new: inserted
  next.Save(&local);
  EXPECT_EQ(Stored(&local, 810), "10 10 110 60");
  EXPECT_EQ(Stored(&local, 811), "5 0 55 50");
  EXPECT_EQ(Stored(&local, 812), "7 7 9 9");  // not remembered this run: kept
  EXPECT_EQ(Stored(&local, 813), "1 2 3 4");
  std::vector<CVyCsTab> rows;
  EXPECT_EQ(CVyCsTab(&local).SelectGroup(9001, rows), 4);
  next.Save(nullptr);
}

TEST_F(WndLayout, PlacementKeepsTheSizeAndStaysOnTheScreen) {
  const Rect ref{100, 100, 700, 500};
  Rect w{0, 0, 200, 100};
  // Code 10 puts the window inside the bottom right corner: 700 - 3 = 697 and 500 - 4 = 496.
  CVyWndLayout::Place(10, w, ref, 3, 4, 20, 768);
  EXPECT_EQ(w, (Rect{497, 396, 697, 496}));
  w = {0, 0, 201, 100};
  // Code 11 centres it below the reference: (100 + 700 - 201) / 2 = 299, the odd half pixel being
  // dropped.
  CVyWndLayout::Place(11, w, ref, 3, 4, 20, 768);
  EXPECT_EQ(w, (Rect{299, 528, 500, 628}));
  w = {0, 0, 200, 300};
  // At 28 below the reference the window would end at 700 + 28 + 300 = 1028, so it moves up to end
  // at 768.
  CVyWndLayout::Place(11, w, {100, 500, 700, 700}, 3, 4, 20, 768);
  EXPECT_EQ(w.bottom, 768);
  EXPECT_EQ(w.Height(), 300);
  w = {1, 2, 3, 4};
  CVyWndLayout::Place(0, w, ref, 3, 4, 20, 768);
  EXPECT_EQ(w, (Rect{1, 2, 3, 4}));
}

}  // namespace
