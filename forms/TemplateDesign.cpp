/*
 * Checks and applies edits to a template's working definition, covering header blocks, columns and
 * notes, and saves the result. For columns and notes, the ranges and the input come from the
 * stored record, and an Apply function then returns the first refused field or an empty fault.
 * Apply functions change the definition only after their checks pass, so a refusal leaves it as it
 * was. Edits stay in memory until SaveWorkingDefinition compares the working copy with the
 * document's definition and rewrites it; RebuildDocumentForm makes a document take up a stored
 * template.
 */
#include "forms/TemplateDesign.h"

#include <algorithm>
#include <set>
#include <utility>

#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "common/VyPageSet.h"
#include "forms/VyDocData.h"
#include "platform/localdb/LocalDb.h"
#include "platform/text/Gbk.h"

namespace {

// A final LF adds no empty line, but empty lines in between are kept because the paste functions
// count lines: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool Covers(const CVyFormTopWord& b, int col, int row) {
  return col >= b.nCol1 && col <= b.nCol2 && row >= b.nRow1 && row <= b.nRow2;
}

}  // namespace

// --- Header blocks ---------------------------------------------------------------

int ShownColumnCount(const CVyFormDef& def) {
  return int(std::count_if(def.m_Formulas.begin(), def.m_Formulas.end(),
                           [](const CVyFormFormula& f) { return f.nType >= 100; }));
}

int HighestHeaderRow(const CVyFormDef& def) {
  int high = 1;
  for (const CVyFormTopWord& b : def.m_TopWords) high = std::max({high, b.nRow1, b.nRow2});
  return high;
}

// Reversed rectangles are looked for first because the cell loops below would pass over them
// without a trace. Blocks are then spread into single cells, and a refused insert means two blocks
// share that cell.
VyBlockFault CheckHeaderBlocks(const CVyFormDef& def, int shownColumns, int* bad) {
  for (size_t i = 0; i < def.m_TopWords.size(); ++i) {
    const CVyFormTopWord& b = def.m_TopWords[i];
    if (b.nCol2 < b.nCol1 || b.nRow2 < b.nRow1) {
      if (bad) *bad = int(i);
      return VyBlockFault::BadRectangle;
    }
  }
  std::set<std::pair<int, int>> cells;
  for (const CVyFormTopWord& b : def.m_TopWords)
    for (int r = b.nRow1; r <= b.nRow2; ++r)
      for (int c = b.nCol1; c <= b.nCol2; ++c)
        if (!cells.insert({r, c}).second) return VyBlockFault::Duplicate;
  // Two header rows and three shown columns need six different cells.
  if (cells.size() != size_t(def.nTopNum) * size_t(std::max(shownColumns, 0))) return VyBlockFault::Incomplete;
  return VyBlockFault::None;
}

std::string HeaderBlockQuestion(const CVyFormDef& def, VyBlockFault fault, int bad) {
  switch (fault) {
    case VyBlockFault::BadRectangle: {
      const CVyFormTopWord& b = def.m_TopWords[size_t(bad)];
      return vy::Format("警告：栏头单元格定义存在不合适的矩形块\n左上角(%d,%d)，右下角(%d,%d)！！\n存盘吗？", b.nCol1,
                        b.nRow1, b.nCol2, b.nRow2);
    }
    case VyBlockFault::Duplicate: return "警告：栏头单元格定义存在重复矩形块！！ 存盘吗？";
    case VyBlockFault::Incomplete: return "警告：栏头单元块未定义完备！ 存盘吗？";
    case VyBlockFault::None: break;
  }
  return std::string();
}

// Coordinates start at 1. When no cell is free, col and row keep their old values, so the result
// must be looked at first.
bool FirstFreeCell(const CVyFormDef& def, int shownColumns, int* col, int* row) {
  for (int r = 1; r <= def.nTopNum; ++r)
    for (int c = 1; c <= shownColumns; ++c) {
      const bool covered = std::any_of(def.m_TopWords.begin(), def.m_TopWords.end(),
                                       [&](const CVyFormTopWord& b) { return Covers(b, c, r); });
      if (!covered) {
        *col = c;
        *row = r;
        return true;
      }
    }
  return false;
}

// Two ranges meet when each begins no later than the other ends, in columns and in rows alike:
// columns 1-2 and 2-3 share column 2, while 1-2 and 3-4 do not. The test relies on corners in
// order, which is why the dialog check refuses a reversed block before calling it.
bool BlockOverlaps(const CVyFormDef& def, const CVyFormTopWord& block, int except) {
  for (size_t i = 0; i < def.m_TopWords.size(); ++i) {
    if (int(i) == except) continue;
    const CVyFormTopWord& o = def.m_TopWords[i];
    if (block.nCol1 <= o.nCol2 && o.nCol1 <= block.nCol2 && block.nRow1 <= o.nRow2 && o.nRow1 <= block.nRow2)
      return true;
  }
  return false;
}

VyCheckFault CheckHeaderBlockInput(const CVyFormDef& def, int shownColumns, int index, bool add,
                                   const CVyFormTopWord& block, bool* unchanged) {
  if (unchanged) *unchanged = false;
  auto inCols = [&](int c) { return c >= 1 && c <= shownColumns; };
  auto inRows = [&](int r) { return r >= 1 && r <= def.nTopNum; };
  if (!inCols(block.nCol1)) return {"左上角栏坐标超界！", 1029};
  if (!inRows(block.nRow1)) return {"左上角行坐标超界！", 1031};
  if (!inCols(block.nCol2)) return {"右下角栏坐标超界！", 1033};
  if (!inRows(block.nRow2)) return {"右下角行坐标超界！", 1035};
  // An untouched block inside the grid is accepted here, ahead of the name and overlap checks, so
  // the dialog can close even if the block would fail those.
  const bool known = index >= 0 && index < int(def.m_TopWords.size());
  if (!add && known && def.m_TopWords[size_t(index)] == block) {
    if (unchanged) *unchanged = true;
    return {};
  }
  if (block.nCol2 < block.nCol1 || block.nRow2 < block.nRow1) return {"单元块定义不合适！", 1029};
  if (vy::TrimRight(block.sWords).empty()) return {"栏名不能为空！", 1028};
  if (BlockOverlaps(def, block, add ? -1 : index)) return {"当前定义的单元块与已定义的重叠！", 1029};
  return {};
}

// --- Column labels ---------------------------------------------------------------

const char* ScaleLabel(int exponent) {
  // The labels run from exponent -6 to 6, so -2 is entry 4 (one hundredth) and 0 is entry 6
  // (unscaled).
  static const char* const kLabels[] = {"百万分之一", "十万分之一", "万分之一", "千分之一", "百分之一",
                                        "十分之一",   "原数",       "十倍",     "百倍",     "千倍",
                                        "万倍",       "十万倍",     "百万倍"};
  if (exponent < -6 || exponent > 6) return "";
  return kLabels[exponent + 6];
}

const char* ColumnKindLabel(int kind) {
  switch (kind) {
    case 1: return "公式栏";
    case 2: return "运算栏";
    default: return "固定栏";
  }
}

const char* TotalLabel(int total, bool list) {
  switch (total) {
    case 1: return list ? "√↓" : "垂直求和产生";
    case 2: return list ? "√→" : "水平运算产生";
    default: return list ? "" : "不需要";
  }
}

// nFact holds two widths in one number: 1220 is display width 12 and edit width 20. Title, kind,
// scale and total come out of the descriptor instead.
std::vector<std::string> ColumnRowTexts(const CVyFormFormula& f, int position, bool withTotal) {
  std::string title, type, align, formula;
  int kind = 0, scale = 0, total = 0;
  f.ParseDescriptor(&title, &type, &align, &kind, &formula, &scale, &total);
  std::vector<std::string> row{vy::Format("%d", position),
                               title,
                               formula,
                               ColumnKindLabel(kind),
                               type.rfind("NUMBER", 0) == 0 ? "数值" : "文字",
                               align.empty() || align == "LEFT" ? "居左" : align == "RIGHT" ? "居右" : "居中",
                               vy::Format("%d", f.nFact / 100),
                               vy::Format("%d", f.nFact % 100),
                               vy::Format("%d", f.nLess),
                               vy::Format("%d", f.nMore),
                               ScaleLabel(scale)};
  if (withTotal) row.push_back(TotalLabel(total, true));
  return row;
}

// --- The column dialog -----------------------------------------------------------

VyColumnRanges ColumnRangesOf(const CVyFormDef& def, const CVyFormDef& defaults, int index, bool add) {
  VyColumnRanges r;
  const int count = int(def.m_Formulas.size());
  // A new column may also go behind the last one, so with three columns the positions 1 to 4 are
  // allowed.
  r.positionMax = std::max(1, count + (add ? 1 : 0));
  if (add || index < 0 || index >= count) return r;
  const CVyFormFormula& f = def.m_Formulas[size_t(index)];
  std::string title, type, align, formula;
  int kind = 0, scale = 0, total = 0;
  f.ParseDescriptor(&title, &type, &align, &kind, &formula, &scale, &total);
  r.fixed = kind == 0;
  // Only a coded column, whose type is not a multiple of 100, is limited by the default at its
  // index: a default nFact of 1015 allows display width 10 and edit width 15.
  if (f.nType % 100 != 0 && index < int(defaults.m_Formulas.size())) {
    const CVyFormFormula& d = defaults.m_Formulas[size_t(index)];
    r.widthMax = d.nFact / 100;
    r.editMax = d.nFact % 100;
  }
  return r;
}

VyColumnInput NewColumnInput(int position) {
  VyColumnInput in;
  in.position = position;
  return in;
}

// Turns a record into dialog choices, which ApplyColumnInput turns back. Kinds 1 and 2 become
// choices 0 and 1, and a fixed column also gives 0. Exponents -6 to 6 become 0 to 12.
VyColumnInput ColumnInputOf(const CVyFormFormula& f, int position) {
  VyColumnInput in;
  std::string type, align;
  int kind = 0, scale = 0;
  f.ParseDescriptor(&in.title, &type, &align, &kind, &in.formula, &scale, &in.total);
  in.position = position;
  in.kindChoice = kind == 0 ? 0 : kind - 1;
  in.number = type.rfind("NUMBER", 0) == 0;
  in.align = align == "RIGHT" ? 2 : align == "MID" ? 1 : 0;
  in.scaleChoice = scale + 6;
  in.width = f.nFact / 100;
  in.editWidth = f.nFact % 100;
  in.less = f.nLess;
  in.more = f.nMore;
  return in;
}

// The record is built on a copy, and def is touched only once all checks have passed. An added
// column starts from the one at index, if there is one, so fields the dialog does not set carry
// over from it.
VyCheckFault ApplyColumnInput(CVyFormDef& def, int index, bool add, const VyColumnInput& in,
                              const VyColumnRanges& ranges) {
  const std::string title = vy::TrimRight(in.title);
  if (title.empty()) return {"栏名不能为空，重输！", 1014};
  if (in.position < 1 || in.position > ranges.positionMax) return {"栏顺序号超界！", 1010};
  if (in.width < 1 || in.width > ranges.widthMax) return {"显示宽度超界！", 1020};
  if (in.editWidth < 1 || in.editWidth > ranges.editMax) return {"编辑宽度超界！", 1022};
  if (in.less < 0 || in.less > 4) return {"至少保留小数位数不合适！", 1024};
  if (in.more < 0 || in.more > 4 || in.more < in.less) return {"最多保留小数位数不合适！", 1026};
  if (in.kindChoice < 0) return {"未选择栏类型！", 1019};
  if (in.scaleChoice < 0 || in.scaleChoice > 12) return {"未选择放缩因子！", 1028};

  const int count = int(def.m_Formulas.size());
  const bool known = index >= 0 && index < count;
  CVyFormFormula rec = known ? def.m_Formulas[size_t(index)] : CVyFormFormula();
  // The edit width has to stay below 100 or it would run into the display width; ColumnRangesOf
  // keeps editMax below that.
  rec.nFact = in.width * 100 + in.editWidth;
  rec.nLess = in.less;
  rec.nMore = in.more;
  std::string oldTitle, type, align, formula;
  int kind = 0, scale = 0, total = 0;
  rec.ParseDescriptor(&oldTitle, &type, &align, &kind, &formula, &scale, &total);
  // 100 makes the new column count as shown and, with remainder 0, as not coded, so
  // ColumnCheckAllowed lets it be switched.
  if (add) rec.nType = 100;
  total = in.total;
  // A fixed column being modified keeps its kind and type whatever the input says. For the others
  // choice 0 becomes kind 1, and a text column loses its total.
  if (add || kind != 0) {
    kind = in.kindChoice + 1;
    type = in.number ? "NUMBER" : "MDBSTRING";
    if (!in.number) total = 0;
  }
  // A total by horizontal calculation needs kind 2 or above; below that it becomes the vertical
  // sum.
  if (total == 2 && kind < 2) total = 1;
  static const char* const kAlign[] = {"LEFT", "MID", "RIGHT"};
  align = kAlign[std::clamp(in.align, 0, 2)];
  rec.FormatDescriptor(title, type, align, kind, in.formula, in.scaleChoice - 6, total);
  if (rec.sFormula.size() > kFormFormulaMax) return {"公式长度超界！", 1018};

  int at = known ? index : count;
  if (add)
    def.m_Formulas.insert(def.m_Formulas.begin() + at, rec);
  else if (known)
    def.m_Formulas[size_t(at)] = rec;
  else
    return {};
  // The column is already in the list here and is now moved. Taking it out shifts the later ones
  // forward, so inserting at position - 1 gives the wanted place: index 0 sent to position 3 ends
  // at index 2.
  const int target = std::min(in.position - 1, int(def.m_Formulas.size()) - 1);
  CVyFormFormula moved = def.m_Formulas[size_t(at)];
  def.m_Formulas.erase(def.m_Formulas.begin() + at);
  def.m_Formulas.insert(def.m_Formulas.begin() + target, moved);
  return {};
}

bool ColumnCheckAllowed(const CVyFormFormula& f, int visibility) { return f.nType % 100 == 0 || visibility == 2; }

// --- The note dialog -------------------------------------------------------------

VyNoteRanges NoteRangesOf(const CVyFormDef& def, const CVyFormDef& defaults, int index, bool add) {
  VyNoteRanges r;
  if (add || index < 0 || index >= int(def.m_HeadNotes.size())) return r;
  const CVyFormHeadNote& n = def.m_HeadNotes[size_t(index)];
  // A note that is not a system note keeps the minimum 0, gets the maximum 50 and leaves the
  // length field disabled.
  if (!n.bIsSystem) {
    r.editMax = 50;
    return r;
  }
  r.system = true;
  r.editLength = true;
  r.editMin = 1;
  r.editMax = 1;
  // The limit comes from the default note with the same prompt, else from the first default, else
  // from the note itself. An nColPecent of 1230 gives 12; a result below 1 is raised to 1 so the
  // maximum never falls under the minimum.
  const CVyFormHeadNote* match = defaults.m_HeadNotes.empty() ? nullptr : &defaults.m_HeadNotes.front();
  for (const CVyFormHeadNote& d : defaults.m_HeadNotes)
    if (d.sNote == n.sNote) {
      match = &d;
      break;
    }
  r.editMax = std::max(1, match ? match->nColPecent / 100 : n.nColPecent / 100);
  return r;
}

// nRow counts from 0 but is shown from 1. An nColPecent of 530 splits into edit length 5 and
// position 30 percent.
VyNoteInput NoteInputOf(const CVyFormHeadNote& n) {
  VyNoteInput in;
  in.row = n.nRow + 1;
  in.percent = n.nColPecent % 100;
  in.editLength = n.nColPecent / 100;
  in.tail = n.bIsTail != 0;
  in.use = n.bIsUse != 0;
  in.note = n.sNote;
  in.words = n.sWords;
  return in;
}

// The input is a copy, so trimming and cutting leave the caller's texts alone. Both come first, so
// that the checks for empty and duplicate prompts see the text that will be stored.
VyCheckFault ApplyNoteInput(CVyFormDef& def, int index, bool add, VyNoteInput in, const VyNoteRanges& ranges) {
  in.note = vy::GbkLeft(vy::TrimRight(in.note), kNotePromptMax);
  in.words = vy::GbkLeft(vy::TrimRight(in.words), kNoteWordsMax);
  const bool known = index >= 0 && index < int(def.m_HeadNotes.size());
  if (!add && !known) return {};
  if (in.row < 1 || in.row > 15) return {"显示行次超界！", 1039};
  if (in.percent < 0 || in.percent > 100) return {"栏位置超界！", 1041};
  if (in.editLength < ranges.editMin || in.editLength > ranges.editMax) return {"编辑框长度不合适！", 1045};
  if (in.note.empty()) return {"字域提示不能为空，重输！", 1047};
  if (in.words.empty()) return {"显示内容不能为空，重输！", 1048};
  // Only an added note is compared by place: head or tail, row and percent. The modulo leaves the
  // edit length out of the comparison.
  for (size_t i = 0; add && i < def.m_HeadNotes.size(); ++i) {
    const CVyFormHeadNote& o = def.m_HeadNotes[i];
    if (o.bIsTail == int(in.tail) && o.nRow == in.row - 1 && o.nColPecent % 100 == in.percent)
      return {"该字域的位置已存在!", 1042};
  }
  for (size_t i = 0; i < def.m_HeadNotes.size(); ++i)
    if ((add || int(i) != index) && def.m_HeadNotes[i].sNote == in.note) return {"该字域提示已存在!", 1047};
  const int colPecent = in.percent + 100 * in.editLength;
  // The system mark is not part of the input: an added note gets 0, a modified one keeps its own.
  if (add) {
    def.m_HeadNotes.emplace_back(int(in.tail), in.row - 1, colPecent, int(in.use), 0, in.note, in.words);
  } else {
    CVyFormHeadNote& n = def.m_HeadNotes[size_t(index)];
    n.Set(int(in.tail), in.row - 1, colPecent, int(in.use), n.bIsSystem, in.note, in.words);
  }
  return {};
}

// --- Clipboard texts -------------------------------------------------------------

std::string BlocksToText(const CVyFormDef& def, const std::vector<int>& rows) {
  // Each block takes two lines, its words and then col1,row1,col2,row2, which is the layout
  // PasteBlocks reads back. Indexes out of range are skipped.
  std::string text;
  for (int i : rows) {
    if (i < 0 || i >= int(def.m_TopWords.size())) continue;
    const CVyFormTopWord& b = def.m_TopWords[size_t(i)];
    text += b.sWords + "\n" + vy::Format("%d,%d,%d,%d\n", b.nCol1, b.nRow1, b.nCol2, b.nRow2);
  }
  return text;
}

// Lines are taken in pairs, so a single line left at the end is ignored. Missing numbers stay 0:
// "1,2" gives the corners (1,2) and (0,0), which CheckHeaderBlocks reports as a reversed
// rectangle.
int PasteBlocks(CVyFormDef& def, const std::string& text) {
  const std::vector<std::string> lines = SplitLines(text);
  int added = 0;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    int v[4] = {0, 0, 0, 0};
    size_t start = 0;
    for (int k = 0; k < 4; ++k) {
      size_t end = lines[i + 1].find(',', start);
      v[k] = StrToInt(lines[i + 1].substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    def.m_TopWords.emplace_back(v[0], v[1], v[2], v[3], vy::GbkLeft(lines[i], kFormTopWordMax));
    ++added;
  }
  return added;
}

std::string NotesToText(const CVyFormDef& def, const std::vector<int>& rows) {
  std::string text;
  for (int i : rows) {
    if (i < 0 || i >= int(def.m_HeadNotes.size())) continue;
    const CVyFormHeadNote& n = def.m_HeadNotes[size_t(i)];
    text += n.sNote + "\n" + n.sWords + "\n" +
            vy::Format("%d\n%d\n%d\n%d\n%d\n", n.bIsTail, n.nRow, n.nColPecent, n.bIsUse, n.bIsSystem);
  }
  return text;
}

int PasteNotes(CVyFormDef& def, const std::string& text) {
  const std::vector<std::string> lines = SplitLines(text);
  // Tested before anything is added, so a text of eight lines adds no note at all instead of one
  // note and a broken second.
  if (lines.empty() || lines.size() % 7 != 0) return 0;
  int added = 0;
  for (size_t i = 0; i < lines.size(); i += 7) {
    def.m_HeadNotes.emplace_back(StrToInt(lines[i + 2]), StrToInt(lines[i + 3]), StrToInt(lines[i + 4]),
                                 StrToInt(lines[i + 5]), StrToInt(lines[i + 6]),
                                 vy::GbkLeft(lines[i], kNotePromptMax), lines[i + 1]);
    ++added;
  }
  return added;
}

// --- The sheet -------------------------------------------------------------------

size_t TitleLimit(bool pageSum) { return pageSum ? kFormTitleMax - 1 : kFormTitleMax; }

// If LoadList fails, the document's own definition is copied and the key set again, since the
// assignment replaced what work held. Otherwise the parts are loaded first and column visibility
// is applied last, to the loaded columns.
void LoadWorkingDefinition(CVyDocData& doc, CVyFormDef& work) {
  work.SetKey(doc.m_pDb, doc.m_nDocKind, doc.m_Entry.nForm);
  if (!work.LoadList()) {
    work = doc.m_FormDef;
    work.SetKey(doc.m_pDb, doc.m_nDocKind, doc.m_Entry.nForm);
    return;
  }
  work.LoadFormulas();
  work.LoadTopWords();
  work.LoadHeadNotes();
  doc.ApplyColumnVisibility(work);
}

bool TemplateNumberInUse(CVyDocData& doc, int number, bool entry) {
  if (entry) return true;
  CVyFormDef probe;
  probe.SetKey(doc.m_pDb, doc.m_nDocKind, number);
  return probe.LoadList();
}

// Changing form 5 to 7 for kind 3 gives, among others, "Update VYFONT Set SFIELDMODE='7' WHERE
// nFlag=3 AND SFIELDMODE='5'". The definition is not covered here; SaveWorkingDefinition rewrites
// it.
std::vector<std::string> RenumberStatements(int kind, int from, int to) {
  std::vector<std::string> sqls;
  for (const char* table : {"Update VYPAGESET", "Update VYFONT", "Update FIELDWIDTH"})
    sqls.push_back(std::string(table) +
                   vy::Format(" Set SFIELDMODE='%d' WHERE nFlag=%d AND SFIELDMODE='%d'", to, kind, from));
  return sqls;
}

bool SaveWorkingDefinition(CVyDocData& doc, CVyFormDef& work, vy::localdb::Database* local) {
  CVyDatabase* db = doc.m_pDb;
  const int kind = doc.m_nDocKind;
  const int from = doc.m_Entry.nForm;
  const bool renumber = work.nForm != from;
  if (!renumber && work == doc.m_FormDef) return true;
  if (!db || !db->IsOpen()) return false;
  // Commit and rollback are done only for a transaction opened here; inside a caller's transaction
  // just the result is returned.
  const bool own = !db->InTransaction();
  if (own && !db->BeginTrans()) return false;
  bool ok = true;
  if (renumber)
    for (const std::string& sql : RenumberStatements(kind, from, work.nForm)) ok = ok && db->ExecSQL(sql);
  if (ok && !(work == doc.m_FormDef)) {
    doc.ApplyColumnVisibility(work);
    work.SetKey(db, kind, work.nForm);
    const std::string mode = vy::Format("%d", work.nForm);
    // The page set is loaded under the new number, so the renumbering statements must have run,
    // and before DeleteForm, so that it can be written back after the delete.
    CVyPageSet page;
    page.Load(db, kind, mode);
    // The delete uses the old number, which the renumbering statements left on the definition, and
    // the inserts use the new one. The chain stops at the first failure.
    ok = CVyFormDef::DeleteForm(kind, from, db) && work.InsertList() && work.SaveFormulas() && work.SaveTopWords() &&
         work.SaveHeadNotes() && page.Save(db, kind, mode);
  }
  if (own) {
    if (ok) ok = db->CommitTrans();
    if (!ok && db->InTransaction()) db->Rollback();
  }
  if (!ok) return false;
  // The query parameters live in the workstation's file: they follow once
  // the year file holds the new number.
  if (renumber && local) {
    // The local database is outside the year file's transaction, so an error here is ignored and
    // does not turn a finished save into a failure.
    try {
      local->Execute(vy::Format("Update SysCsTab Set CsNa='%d' Where Cs=9000 And CsN=%d And CsNa='%d'", work.nForm,
                                kind, from));
    } catch (const vy::localdb::DaoError&) {
    }
  }
  return true;
}

// The number is set before BuildForm, and rows are brought in after it. A fetch without rows still
// ends with one blank row; for fetching documents the formulas are then calculated before the
// number columns are scaled.
void RebuildDocumentForm(CVyDocData& doc, int form) {
  doc.m_Entry.nForm = form;
  doc.BuildForm();
  if (doc.m_bFetch)
    doc.Requery();
  else
    doc.NewRow();
  if (doc.GetRowCount() == 0) doc.AddBlankRow();
  if (doc.m_bFetch) {
    doc.CalcFormulas();
    doc.ScaleNumberColumns();
  }
}
