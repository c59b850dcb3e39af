/*
 * Keeps one reader function for the whole process, which ReadReportSheet calls and
 * SetReportSheetReader replaces.
 */
#include "shell/formulas/ReportSheets.h"

#include <utility>

namespace {
VyReportSheetReader& Reader() {
  static VyReportSheetReader reader;
  return reader;
}
}  // namespace

void SetReportSheetReader(VyReportSheetReader reader) { Reader() = std::move(reader); }

bool ReadReportSheet(const std::string& name, vy::sql::Connection* db, VyReportCells* out) {
  if (!Reader()) return false;
  // A local target keeps out unchanged when the reader fails halfway.
  VyReportCells cells;
  if (!Reader()(name, db, &cells)) return false;
  *out = std::move(cells);
  return true;
}
