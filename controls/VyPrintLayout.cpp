/*
 * Moves a print item's paper size and fields between memory and table rows, with CsN 0 set aside
 * for the size and higher numbers for fields.
 */
#include "controls/VyPrintLayout.h"

#include <cstdio>

#include "common/VyCsTab.h"
#include "platform/text/Gbk.h"

bool LoadPaperSizeRow(int printItem, vy::sql::Connection* db, int* width, int* height) {
  CVyCsTab row;
  if (!row.Select(printItem, 0, row, nullptr, db)) return false;
  // Read into locals first, so a row with fewer than two numbers does not half-change the caller's
  // size.
  int w = 0, h = 0;
  if (std::sscanf(row.CsVal.c_str(), "%d %d", &w, &h) != 2) return false;
  *width = w;
  *height = h;
  return true;
}

bool SavePaperSizeRow(int printItem, vy::sql::Connection* db, int width, int height) {
  CVyCsTab row;
  row.Delete(printItem, 0, nullptr, db);
  row.SetRow(printItem, 0, VyCs::kPaperSizeName, vy::Format("%d %d", width, height));
  return row.Insert(row, nullptr, db);
}

int LoadPrintFieldRows(int printItem, std::vector<CVyPrintField>& fields, vy::sql::Connection* db) {
  std::vector<CVyCsTab> rows;
  CVyCsTab t;
  t.SelectGroup(printItem, rows, nullptr, db);
  for (const CVyCsTab& r : rows) {
    if (r.CsN <= 0) continue;
    // A new object for each row means that numbers missing from its value take the defaults and
    // not those of the row before.
    CVyPrintField f;
    f.number = r.CsN;
    f.name = r.CsNa;
    f.ParseValue(r.CsVal);
    fields.push_back(f);
  }
  return int(fields.size());
}
