// What the template list page decides and writes, without windows: the
// entries it lists (with the stored copies of extendable templates), which
// of its commands apply, copying, deleting and pasting forms, and writing
// and reading document-structure files (backup files of a temporary
// database that holds the exported forms with their print settings).
#pragma once
#include <string>
#include <vector>

#include "common/VyPageSet.h"
#include "forms/VyFormDef.h"
#include "forms/VyFormTemplate.h"

class CVyDatabase;

// A form with its print settings, as copies, pastes and structure files
// carry it.
struct VyStoredForm {
  CVyFormDef def;
  CVyPageSet print;
  // False when the form is not stored in db.
  bool Load(CVyDatabase* db, int kind, int form);
  // Under (kind, form) in db, in one transaction; replace deletes a stored
  // form of that key first.
  bool Store(CVyDatabase* db, int kind, int form, bool replace);
};

// One row of the list.
struct VyTemplateRow {
  std::vector<std::string> texts;  // name, kind, number, description
  int icon = 0;
  bool allowed = false;
};

// Drops the copies listed by the last refill and appends the copies stored
// in db (forms of an extendable template's kind with nOpen not 0).
void RefreshFormCopies(int moduleIndex, CVyDatabase* db);
// The rows in running order; every entry's allowed flag is set from the
// operator's rights on the way.
std::vector<VyTemplateRow> ListTemplateRows(int moduleIndex);
// The list's own condition of a command (selected: indexes of the
// selected rows in order).
bool TemplateCommandAllowed(int moduleIndex, int command, const std::vector<long>& selected);

// "复件_" in front unless it is there, cut to fit the title column (which
// also holds the page-sum mark).
std::string CopyTitle(const std::string& title, bool pageSum);

// 43407: copies the last entry's form of the row's template under the last
// number + 1. The new (kind, number) or false (nothing to copy).
bool CopyForm(int moduleIndex, long row, CVyDatabase* db, int* kind, int* form);
// 43007 after its question: deletes the selected copies; keep receives the
// other selected rows as they stand after the refill. The count deleted.
int DeleteCopies(int moduleIndex, const std::vector<long>& selected, CVyDatabase* db, std::vector<long>* keep);
// 57637: the first clipboard text "kind nForm" from the year database
// source (already open) pasted into db. False when nothing was written.
bool PasteForm(int moduleIndex, const std::string& text, CVyDatabase* source, CVyDatabase* db, int* kind,
               int* form);

// Structure files.
std::string StructureExtension();
// The last path of the local settings row 9009/csn, empty when none.
std::string LastStructurePath(int csn);
void RememberStructurePath(int csn, const std::string& path);
// The default path of a structure file: the folder last written (export)
// or the path last read (import); else the home folder and the unit's
// "文档结构" name.
std::string DefaultStructurePath(bool exporting);
// A database name for one run's temporary structure database.
std::string NewTempDatabaseName();
bool CreateTempDatabase(const std::string& name);
void DropTempDatabase(const std::string& name);
// Copies the selected rows' forms from db into temp; the count copied
// (after "没有卸出文档结构！" when none).
int ExportForms(int moduleIndex, const std::vector<long>& selected, CVyDatabase* db, CVyDatabase* temp);
bool ImportForms(int moduleIndex, CVyDatabase* temp, CVyDatabase* db);
// The whole commands after their file dialogs (the busy window is the
// caller's): true after the success message.
bool ExportStructure(int moduleIndex, const std::vector<long>& selected, const std::string& path);
bool ImportStructure(int moduleIndex, const std::string& path);
