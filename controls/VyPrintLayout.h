// The stored parts of a print layout: the paper size row (CsN 0) and the
// field rows of a print item in SysCsTab. The layout that prints them is
// CVyPrintLayout (controls/wx/VyPrintLayout.h).
#pragma once
#include <string>
#include <vector>

#include "controls/VyPrintField.h"

namespace vy::sql {
class Connection;
}

// Reads the paper size row of the item; false (sizes kept) when there is none.
bool LoadPaperSizeRow(int printItem, vy::sql::Connection* db, int* width, int* height);
// Replaces the paper size row: "纸张尺寸", "%d %d".
bool SavePaperSizeRow(int printItem, vy::sql::Connection* db, int width, int height);
// Appends a field for every row of the item above CsN 0, in CsN order;
// the number of fields then held.
int LoadPrintFieldRows(int printItem, std::vector<CVyPrintField>& fields, vy::sql::Connection* db);
