// Installs the report sheets' reader for formulas (report files and the
// report tables); called once at start-up.
#pragma once

void InstallReportSheetReader();
