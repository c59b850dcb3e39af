// How formulas read a report sheet that is not open in a window: a report
// file or a report of the report tables. The report module installs the
// reader at start-up; until then no report can be read by its name.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vy::sql {
class Connection;
}

struct VyReportCells {
  int rows = 0;
  int cols = 0;
  std::vector<std::string> cells;  // row by row, rows x cols texts
};

// Reads the named .QVT or .BSJ file, or (a name without extension) a report
// of the report tables of db; false when it cannot be read.
using VyReportSheetReader =
    std::function<bool(const std::string& name, vy::sql::Connection* db, VyReportCells* out)>;

// Installs the reader (an empty one removes it).
void SetReportSheetReader(VyReportSheetReader reader);
// False, out untouched, when no reader is installed or it fails.
bool ReadReportSheet(const std::string& name, vy::sql::Connection* db, VyReportCells* out);
