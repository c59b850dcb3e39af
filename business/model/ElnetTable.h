// The printed network table 供电网络表: its default form, columns, notes and
// header blocks, its rows read from one network sheet, and the checks of
// its query. The document and view around it are in wx/ElnetDoc.h.
#pragma once
#include <string>

#include "forms/VyDocData.h"
#include "platform/sqlserver/Connection.h"

void DefineElnetTableForm(CVyFormDef& def);
void DefineElnetTableColumns(CVyFormDef& def);
// Node and name always shown (1), the others as stored (2).
int ElnetTableColumnVisibility(const CVyFormDef& def, int column);
void DefineElnetTableNotes(CVyFormDef& def);
// With more than one header row, "变    压    器" over the transformer
// columns when they are shown side by side.
void DefineElnetTableTopWords(CVyDocData& doc, CVyFormDef& def);

// "打印日期： y 年 m 月 d 日".
std::string ElnetPrintDate(int year, int month, int day);
// "起用时间：yyyy年mm月".
std::string ElnetStartText(const std::string& month);

// Reads the nodes of the sheet (under code, all when empty) into the
// document's rows; name gets the node's name.
void ReadElnetTableRows(CVyDocData& doc, vy::sql::Connection* db, const std::string& month,
                        const std::string& code, std::string& name);

// The query's check: "" when accepted, else the message; focus 0 the sheet
// list, 1 the code.
std::string CheckElnetQuery(vy::sql::Connection* db, const std::string& sheetEntry, const std::string& code,
                            std::string& month, int* focus);
