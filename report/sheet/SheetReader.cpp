/*
 * Registers the function through which report cells are read by name: QVT and BSJ names come from
 * a file, names without an extension from the database, and others are refused.
 */
#include "report/sheet/SheetReader.h"

#include <utility>

#include "report/sheet/VybbData.h"
#include "shell/formulas/ReportSheets.h"

void InstallReportSheetReader() {
  SetReportSheetReader([](const std::string& name, vy::sql::Connection* db, VyReportCells* out) {
    CVybbData sheet;
    const std::string ext = sheet.util.GetFileExt(name);
    if (ext == "QVT" || ext == "BSJ") {
      if (!sheet.ReadReportFile(name, false)) return false;
    } else if (ext.empty()) {
      if (!sheet.LoadByName(name, db)) return false;
    } else {
      return false;
    }
    // The output is filled only after a successful load; the cells can be moved because sheet ends
    // with this call.
    out->rows = sheet.nRowNum;
    out->cols = sheet.nColNum;
    out->cells = std::move(sheet.arCellText);
    return true;
  });
}
