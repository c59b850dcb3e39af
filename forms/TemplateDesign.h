// What the template property sheet decides and writes, without windows: the
// header block checks, the first free header cell, the column record the
// column dialog builds, the note checks, the clipboard texts of blocks and
// notes, and the sheet's save (renumbering and rewrite in one transaction).
#pragma once
#include <string>
#include <vector>

#include "forms/VyFormDef.h"

class CVyDocData;
namespace vy::localdb {
class Database;
}

// A refused input: the message and the control that gets the focus.
struct VyCheckFault {
  std::string message;
  int focus = 0;
  bool ok() const { return message.empty(); }
};

// --- Header blocks ---
int ShownColumnCount(const CVyFormDef& def);
// The highest row any block reaches, at least 1 (the lowest header row count).
int HighestHeaderRow(const CVyFormDef& def);

enum class VyBlockFault { None, BadRectangle, Duplicate, Incomplete };
// The sheet's check: first a reversed rectangle (its index in *bad), then a
// cell covered twice, then cells left uncovered.
VyBlockFault CheckHeaderBlocks(const CVyFormDef& def, int shownColumns, int* bad = nullptr);
// The question the sheet asks for a fault (Yes goes on saving).
std::string HeaderBlockQuestion(const CVyFormDef& def, VyBlockFault fault, int bad);
// The first cell no block covers, row by row; false when all are covered.
bool FirstFreeCell(const CVyFormDef& def, int shownColumns, int* col, int* row);
// Whether a cell of the block is covered by another block (except: an index
// left out, -1 none).
bool BlockOverlaps(const CVyFormDef& def, const CVyFormTopWord& block, int except);

// OK of the block dialog. *unchanged: the block is the one at index as it
// stands (close without change).
VyCheckFault CheckHeaderBlockInput(const CVyFormDef& def, int shownColumns, int index, bool add,
                                   const CVyFormTopWord& block, bool* unchanged);

// --- Column labels (the column list and the output column list) ---
const char* ScaleLabel(int exponent);
const char* ColumnKindLabel(int kind);
// dialog: "不需要" ...; list: "", "√↓", "√→".
const char* TotalLabel(int total, bool list);
// The row texts of a column record; withTotal adds the total column.
std::vector<std::string> ColumnRowTexts(const CVyFormFormula& f, int position, bool withTotal);

// --- The column dialog ---
struct VyColumnRanges {
  int positionMax = 1;
  int widthMax = 60, editMax = 60;
  bool fixed = false;  // a fixed column being modified
};
// defaults: the kind's default columns (DefineColumns on a copy).
VyColumnRanges ColumnRangesOf(const CVyFormDef& def, const CVyFormDef& defaults, int index, bool add);

struct VyColumnInput {
  int position = 1;  // from 1
  int kindChoice = 0;  // list selection, -1 none; a fixed column lists only 固定栏
  std::string title, formula;
  bool number = true;
  int align = 2;       // 0 left, 1 mid, 2 right
  int scaleChoice = 6;  // -1 none; exponent + 6
  int total = 0;
  int width = 10, editWidth = 10, less = 2, more = 2;
};
// The input a new column starts from, and one of a stored record.
VyColumnInput NewColumnInput(int position);
VyColumnInput ColumnInputOf(const CVyFormFormula& f, int position);
// OK: checks in order, builds the record and puts it into def at its
// position; *position the column's new position (from 1).
VyCheckFault ApplyColumnInput(CVyFormDef& def, int index, bool add, const VyColumnInput& in,
                              const VyColumnRanges& ranges);

// Whether a check-box change of a column is allowed (visibility: the
// document's answer for a coded column).
bool ColumnCheckAllowed(const CVyFormFormula& f, int visibility);

// --- The note dialog ---
inline constexpr size_t kNotePromptMax = 20;  // sNote Char(20)
inline constexpr size_t kNoteWordsMax = 50;
struct VyNoteRanges {
  int editMin = 0, editMax = 10;
  bool system = false;  // prompt and content fixed
  bool editLength = false;  // the edit length fields enabled
};
VyNoteRanges NoteRangesOf(const CVyFormDef& def, const CVyFormDef& defaults, int index, bool add);
struct VyNoteInput {
  int row = 1;  // shown row, nRow + 1
  int percent = 0;
  int editLength = 0;
  bool tail = false;
  bool use = true;
  std::string note, words;
};
VyNoteInput NoteInputOf(const CVyFormHeadNote& n);
VyCheckFault ApplyNoteInput(CVyFormDef& def, int index, bool add, VyNoteInput in, const VyNoteRanges& ranges);

// --- Clipboard texts of formats 541 (blocks) and 542 (notes) ---
inline constexpr int kBlockClipFormat = 541;
inline constexpr int kNoteClipFormat = 542;
std::string BlocksToText(const CVyFormDef& def, const std::vector<int>& rows);
// Appends the blocks of the text; the number appended.
int PasteBlocks(CVyFormDef& def, const std::string& text);
std::string NotesToText(const CVyFormDef& def, const std::vector<int>& rows);
// Nothing unless the lines come in groups of seven.
int PasteNotes(CVyFormDef& def, const std::string& text);

// --- The sheet ---
// The title box's limit: one byte less while the page sum is marked (the
// stored title then carries a leading tab).
size_t TitleLimit(bool pageSum);
// Loads the sheet's working definition of the document's template.
void LoadWorkingDefinition(CVyDocData& doc, CVyFormDef& work);
// Whether a template number of the kind is taken by a stored form (entry:
// the module knows an entry of that number).
bool TemplateNumberInUse(CVyDocData& doc, int number, bool entry);
// Renumbering (when work.nForm differs) and the rewrite (when the working
// definition differs from the document's) in one transaction on the year
// file; the local query parameters follow after the commit. False (all
// rolled back, the refusal shown by the data layer) when a statement failed.
bool SaveWorkingDefinition(CVyDocData& doc, CVyFormDef& work, vy::localdb::Database* local);
// The statements of a renumbering, in their order.
std::vector<std::string> RenumberStatements(int kind, int from, int to);
// The document takes the stored template: form built again and its rows
// fetched (or one blank row), as when it was opened.
void RebuildDocumentForm(CVyDocData& doc, int form);
