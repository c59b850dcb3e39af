// The format commands' rules: lists, states, dialog forms and the sheet
// changes with their undo steps.
#include "report/window/VybbFormatOps.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

// Carries the report window's format commands from a choice to a recorded sheet change. The form
// classes hold plain texts, codes and flags that spins, clicks and popups alter, and they hand
// back a result through Validate, Accept or Results. The Apply functions then write that result
// into the document and push an undo step. Alignment and lines copy the old arrays before the
// change and build the step by comparison, while rows and columns save the sheet and push their
// step before touching it.
bool CanFormat(const CVybbDoc& doc) {
  return doc.m_data.nRowNum > 0 && doc.m_data.nColNum > 0 && !doc.m_bReadOnly;
}

// Both limits must leave room, so a sheet that is full in rows is refused here even if columns
// alone were wanted. Validate later checks the exact counts.
bool CanInsertRowsColumns(const CVybbDoc& doc) {
  return doc.m_data.nRowNum < CVybbData::kMaxRows && doc.m_data.nColNum < CVybbData::kMaxCols && !doc.m_bReadOnly;
}

// --- Report bar -----------------------------------------------------------------------

const std::vector<std::string>& ReportFontSizes() {
  static const std::vector<std::string> sizes = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                                 "20", "22", "24", "26", "28", "36", "48", "72"};
  return sizes;
}

const std::vector<std::string>& ReportZoomLabels() {
  static const std::vector<std::string> zooms = {" 25%", " 50%", " 75%", "100%", "125%", "150%", "175%", "200%"};
  return zooms;
}

// A value between two entries falls to the lower one: 60 gives (60 - 25) / 25 = 1, the " 50%"
// entry. The first test is needed because 10 would give -15 / 25, which truncates to 0 and would
// pass as " 25%". From 225 on the index runs past the list and gives -1.
int ReportZoomIndex(int zoom) {
  if (zoom < 25) return -1;
  const int i = (zoom - 25) / 25;
  return i < int(ReportZoomLabels().size()) ? i : -1;
}

bool SetReportZoom(CVybbDoc& doc, int index) {
  if (index < 0 || index >= int(ReportZoomLabels().size())) return false;
  // The value follows from the position, so the label list must keep its even steps of 25: index 3
  // gives 100.
  const int z = 25 * (index + 1);
  if (z == doc.m_data.nScrFact) return false;
  doc.m_data.nScrFact = z;
  ++doc.m_nChange[8];
  return true;
}

namespace {

// Looks for the two-character code, escape plus letter, in the set that GetSelectionFormat filled.
// Callers pass the "on" letter of an attribute.
bool Mixed(const CVybbDoc& doc, const std::string& set, char letter) {
  return doc.CodeInSet(std::string{CVybbDoc::kEsc, letter}, set);
}

}  // namespace

VyFormatBarState UpdateDocFormatState(CVybbDoc& doc) {
  VyTextFormat f;
  std::string m;
  doc.GetSelectionFormat(f, m);
  VyFormatBarState s;
  if (!Mixed(doc, m, 'O')) s.face = f.font.faceName;
  if (!Mixed(doc, m, 'P')) s.size = vy::Format("%d", f.font.height);
  // Bold means a weight of exactly 700, the same value that ToggleFontStyle writes; other weights
  // show as not bold.
  doc.m_bBold = !Mixed(doc, m, 'G') && f.font.weight == 700;
  doc.m_bItalic = !Mixed(doc, m, 'A') && f.font.italic;
  doc.m_bUnderline = !Mixed(doc, m, 'C') && f.font.underline;
  VyIntPair codes, same;
  int several = 0;
  doc.GetSelectionAlign(codes, same, several);
  // -1 stands for no single code to show. GetSelectionAlign also reports a lone cell with a
  // merging code as not uniform, so a single cell with code 5 ends up here as -1.
  doc.m_nHAlign = same.first && codes.first >= 0 ? codes.first : -1;
  doc.m_nVAlign = same.second && codes.second >= 0 ? codes.second : -1;
  return s;
}

// A mixed selection is first brought to "on"; a second call on the then uniform selection turns it
// off. For 'G' on an all-bold selection the weight becomes 400 and the returned code carries 'H'.
// An unknown letter returns an empty string and changes neither f nor the document.
std::string ToggleFontStyle(CVybbDoc& doc, VyTextFormat& f, const std::string& mixed, char on) {
  const bool whole = !Mixed(doc, mixed, on);
  bool state = true;
  switch (on) {
    case 'G':
      if (whole && f.font.weight == 700) state = false, f.font.weight = 400;
      if (state) f.font.weight = 700;
      doc.m_bBold = state;
      break;
    case 'A':
      if (whole && f.font.italic) state = false;
      f.font.italic = state;
      doc.m_bItalic = state;
      break;
    case 'C':
      if (whole && f.font.underline) state = false;
      f.font.underline = state;
      doc.m_bUnderline = state;
      break;
    default: return {};
  }
  // The off code is the letter after the on code.
  return std::string{CVybbDoc::kEsc, state ? on : char(on + 1)};
}

// --- Rows and columns ------------------------------------------------------------------

CVybbRowColForm::CVybbRowColForm(bool insert, int rowCount, int colCount, int curRow, int curCol)
    : m_bInsert(insert), m_nRowCount(rowCount), m_nColCount(colCount) {
  // The row is shown counting from 1 while the column goes through ColumnLetters from its 0-based
  // index; ReadValues turns both back. Counts start at 0, so accepting an untouched form moves
  // nothing.
  m_text[kStartRow] = vy::Format("%d", curRow + 1);
  m_text[kStartCol] = ColumnLetters(curCol);
  m_text[kRows] = "0";
  m_text[kCols] = "0";
}

std::string CVybbRowColForm::RowLabel() const { return m_bInsert ? "行处开始增加" : "行处开始删除"; }
std::string CVybbRowColForm::ColLabel() const { return m_bInsert ? "栏处开始增加" : "栏处开始删除"; }

namespace {

// Column letters as the box shows them: upper case.
int ColumnOf(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ColumnNumber(text);
}

}  // namespace

bool CVybbRowColForm::Spin(int box, bool up) {
  std::string& t = m_text[size_t(box)];
  if (box == kStartCol) {
    const int v = ColumnOf(t);
    // Column positions are 0-based here, so the last one reachable by spin is m_nColCount - 1.
    if (up ? v >= m_nColCount - 1 : v <= 0) return false;
    t = ColumnLetters(up ? v + 1 : v - 1);
    return true;
  }
  const int v = StrToInt(t);
  const int low = box == kStartRow ? 1 : 0;
  // The count boxes stop at the room left under the sheet limits: with 20 rows the rows box goes
  // up to kMaxRows - 20. Typed text skips these stops, which is why Validate checks again.
  const int high = box == kStartRow ? m_nRowCount
                   : box == kRows   ? CVybbData::kMaxRows - m_nRowCount
                                    : CVybbData::kMaxCols - m_nColCount;
  if (up ? v >= high : v <= low) return false;
  t = vy::Format("%d", up ? v + 1 : v - 1);
  return true;
}

// Fills the numeric fields that ApplyRowColChange uses, so it has to run after the last edit of
// the texts. Validate calls it itself.
void CVybbRowColForm::ReadValues() {
  m_nStartRow = StrToInt(m_text[kStartRow]) - 1;
  m_nStartCol = ColumnOf(m_text[kStartCol]);
  m_nRows = StrToInt(m_text[kRows]);
  m_nCols = StrToInt(m_text[kCols]);
}

int CVybbRowColForm::Validate(std::string& message) {
  ReadValues();
  // Counts in 64 bits: a typed count may be anything.
  auto within = [](long long v, long long lo, long long hi) { return v >= lo && v <= hi; };
  // A start equal to the count is allowed and means the place after the last row, which an insert
  // uses to append. Each failing test sets the message and returns the box through the comma
  // operator. The starts are checked first because the delete limits below subtract them.
  if (!within(m_nStartRow, 0, m_nRowCount)) return message = "开始行不合理！", kStartRow;
  if (!within(m_nStartCol, 0, m_nColCount)) return message = "开始栏不合理！", kStartCol;
  if (m_bInsert) {
    if (!within(m_nRows, 0, CVybbData::kMaxRows - m_nRowCount)) return message = "企图增加的行数太多！", kRows;
    if (!within(m_nCols, 0, CVybbData::kMaxCols - m_nColCount)) return message = "企图增加的栏数太多！", kCols;
  } else {
    // A deletion may reach the end of the sheet but not pass it: with 10 rows and start index 7,
    // at most 3 rows. A start at the very end leaves 0.
    if (!within(m_nRows, 0, m_nRowCount - m_nStartRow)) return message = "企图删除的行数太多！", kRows;
    if (!within(m_nCols, 0, m_nColCount - m_nStartCol)) return message = "企图删除的栏数太多！", kCols;
  }
  message.clear();
  return -1;
}

void ApplyRowColChange(CVybbDoc& doc, const CVybbRowColForm& form) {
  // The sign tells the direction in the change list and the step text: removing 3 rows from row
  // index 5 with start column 2 and no columns is written as "2 5 0 -3 ".
  const int dx = form.m_bInsert ? form.m_nCols : -form.m_nCols;
  const int dy = form.m_bInsert ? form.m_nRows : -form.m_nRows;
  // The copy has to be taken before the sheet changes, since deleted texts and formats cannot be
  // rebuilt from the four numbers.
  doc.m_undoSheets.push_back(doc.m_data);
  doc.m_changes.push_back({form.m_nStartCol, form.m_nStartRow, dx, dy});
  VyUndoStep s;
  s.nKind = CVybbDoc::kRowsCols;
  s.sText = vy::Format("%d %d %d %d ", form.m_nStartCol, form.m_nStartRow, dx, dy);
  doc.PushUndoStep(s, true, true, true);
  // Zero counts need no test here: InsertColumns and InsertRows return at once for them, and so
  // does DeleteRowsColumns when both are 0.
  if (form.m_bInsert) {
    doc.InsertColumns(form.m_nStartCol, form.m_nCols);
    doc.InsertRows(form.m_nStartRow, form.m_nRows);
  } else {
    doc.DeleteRowsColumns(form.m_nStartCol, form.m_nStartRow, form.m_nCols, form.m_nRows);
  }
}

// --- Alignment -------------------------------------------------------------------------

namespace {

// Vertical code 3 has no radio, so the last radio jumps to 4. Codes above 3 are the ones that
// merge cells.
constexpr int kVerticalOf[4] = {0, 1, 2, 4};

bool Across(int radio) { return (radio >= 4 && radio <= 7) || radio == 11; }

}  // namespace

CVybbAlignForm::CVybbAlignForm(int h, int v, bool fh, bool fv, bool several)
    : m_h(h), m_v(v), m_fh(fh), m_fv(fv), m_bSeveral(several) {
  // A direction that differs within the selection starts with code -1 and no radio set, so the
  // user can leave it as it is.
  if (!m_fh) m_h = -1;
  if (!m_fv) m_v = -1;
  if (m_fh) m_checked[size_t(m_h >= 0 && m_h <= 6 ? m_h : 7)] = true;
  if (m_fv) m_checked[size_t(m_v == 0 ? 8 : m_v == 1 ? 9 : m_v == 2 ? 10 : 11)] = true;
}

bool CVybbAlignForm::Enabled(int radio) const { return !(m_bSeveral && Across(radio)); }

// The radios form two groups, 0 to 7 and 8 to 11; a click clears its own group and leaves the
// other alone.
void CVybbAlignForm::Click(int radio) {
  if (radio < 0 || radio >= kRadios) return;
  const int from = radio < 8 ? 0 : 8, to = radio < 8 ? 8 : kRadios;
  for (int i = from; i < to; ++i) m_checked[size_t(i)] = i == radio;
}

void CVybbAlignForm::Accept() {
  for (int i = 0; i < 8; ++i)
    if (m_checked[size_t(i)]) {
      m_h = i;
      break;
    }
  for (int i = 8; i < kRadios; ++i)
    if (m_checked[size_t(i)]) {
      m_v = kVerticalOf[i - 8];
      break;
    }
  // A direction that started as mixed is applied only if a radio was picked in its group;
  // otherwise its code is still -1 and the flag stays false.
  if (!m_fh && m_h >= 0 && m_h <= 7) m_fh = true;
  if (!m_fv && (m_v == 0 || m_v == 1 || m_v == 2 || m_v == 4)) m_fv = true;
}

bool ApplyAlignmentCode(CVybbDoc& doc, int k, const CVybbAlignForm* dialog) {
  if (k < -1 || (k == -1 && !dialog)) return false;
  VyIntPair codes, same;
  int several = 0;
  doc.GetSelectionAlign(codes, same, several);
  int h = codes.first, v = codes.second;
  bool setH = same.first != 0, setV = same.second != 0;
  if (k == -1) {
    h = dialog->m_h, v = dialog->m_v;
    setH = dialog->m_fh, setV = dialog->m_fv;
  } else {
    // Repeating the horizontal code of a uniform selection ends here without an undo step.
    // Vertical commands start at 10, above the horizontal codes, so they go on: 12 becomes
    // vertical code 2.
    if (setH && h == k) return false;
    if (k >= 10) {
      v = k % 10;
      doc.m_nVAlign = v;
      setH = false, setV = true;
    } else {
      h = k;
      doc.m_nHAlign = k;
      setH = true, setV = false;
    }
  }
  const CVybbData& d = doc.m_data;
  // These are full copies because ApplyAlign can also reset merged cells outside the selection.
  // GetSelectionAlign has already fitted the arrays to the sheet, so old and new copies have
  // matching lengths for MakeAlignStep.
  const auto align = d.arAlign, from = d.arSpanFrom, to = d.arSpanTo;
  const bool changed = doc.ApplyAlign(h, v, setH, setV);
  VyUndoStep s;
  if (doc.MakeAlignStep(align, from, to, s)) doc.PushUndoStep(s, true, true, true);
  return changed;
}

// --- Number formats --------------------------------------------------------------------

CVybbNumFmtForm::CVybbNumFmtForm(int fewest, int most, bool same)
    : m_f(fewest), m_m(most), m_bSame(same), m_bNumeric(fewest >= 0) {
  // A negative fewest marks a format that is not numeric; the pair then restarts at 0 and 0 in
  // case the user switches to numeric.
  if (!m_bNumeric) m_f = m_m = 0;
  if (m_bSame) m_fewestText = Label(m_f), m_mostText = Label(m_m);
  m_bSpins = m_bNumeric && m_bSame;
  m_bKeep = !m_bSame;
}

std::string CVybbNumFmtForm::Label(int decimals) { return vy::Format("%d 位小数", decimals); }

bool CVybbNumFmtForm::Spin(bool most, bool up) {
  int& v = most ? m_m : m_f;
  // Keeps 0 <= fewest <= most <= 6. With the pair at 2 and 2, fewest cannot go up until most has
  // been raised to 3.
  const bool blocked = most ? (up ? m_m >= 6 : m_m <= m_f) : (up ? (m_f >= 6 || m_f >= m_m) : m_f <= 0);
  if (blocked) return false;
  v += up ? 1 : -1;
  (most ? m_mostText : m_fewestText) = Label(v);
  return true;
}

void CVybbNumFmtForm::ToggleKeep() {
  m_bKeep = !m_bKeep;
  m_bSpins = !m_bKeep;
  if (!m_bKeep) m_fewestText = Label(m_f), m_mostText = Label(m_m);
}

void CVybbNumFmtForm::SetNumeric(bool numeric) {
  m_bNumeric = numeric;
  m_bSpins = m_bNumeric && !m_bKeep;
}

// Not numeric with keep off gives -1 and 0, and the constructor reads that -1 back as not numeric.
bool CVybbNumFmtForm::Accept(int& fewest, int& most) const {
  // Keep leaves the pair as the dialog holds it, for either type: a mixed
  // selection takes the current cell's pair.
  fewest = m_bNumeric || m_bKeep ? m_f : -1;
  most = m_bNumeric || m_bKeep ? m_m : 0;
  return true;
}

std::string CVybbNumFmtForm::FormatSample(const std::string& t) const {
  return t + "-->" + NumToStr(std::strtod(t.c_str(), nullptr), 0, m_f, m_m);
}

std::vector<std::string> CVybbNumFmtForm::PreviewLines() const {
  if (!m_bNumeric) return {"岱湖帆软件公司"};
  const std::string s = "123.1234567";
  // "123." takes four characters, so a prefix of f + 4 shows exactly f decimals and f + 5 one
  // more. For f = 2 these are "123.12" and "123.123".
  auto line = [&](int k) { return FormatSample(s.substr(0, size_t(std::clamp(k, 0, int(s.size()))))); };
  std::vector<std::string> out = {"123 --> " + NumToStr(123, 0, m_f, m_m)};
  // The cases avoid doubled lines: when m is f + 1, the prefixes f + 5 and m + 4 are the same and
  // one is dropped. With f = 0 the prefix f + 4 would end in a bare point, so those lines start at
  // m.
  const int f = m_f, m = m_m;
  if (m == 0 && f == 0) {
    out.push_back("123.1 --> 123");
  } else if (m == f) {
    out.insert(out.end(), {line(f + 4), line(f + 5)});
  } else if (m == f + 1 && f > 0) {
    out.insert(out.end(), {line(f + 4), line(m + 4), line(m + 5)});
  } else if (f == 0) {
    out.insert(out.end(), {line(m + 4), line(m + 5)});
  } else {
    out.insert(out.end(), {line(f + 4), line(f + 5), line(m + 4), line(m + 5)});
  }
  return out;
}

bool ApplyNumberFormat(CVybbDoc& doc, int fewest, int most) {
  VyUndoStep s;
  s.nKind = CVybbDoc::kNumFmt;
  // The returned text is the undo record itself; an empty one means that no cell changed.
  s.sText = doc.SetBlockNumberFormat(fewest, most, true);
  if (s.sText.empty()) return false;
  doc.PushUndoStep(s, true, true, true);
  return true;
}

// --- Lines -----------------------------------------------------------------------------

namespace {

// The line set's side (left, top, right, bottom) of a dialog kind (top,
// bottom, left, right); -1 for the inner lines.
constexpr int kSideOf[5] = {1, 3, 0, 2, -1};

}  // namespace

void ApplyLinePreset(CVybbDoc::BlockLines& set, int p) {
  if (p < 0 || p > 8) return;
  // The colours go to 0 for each preset, but they reach the sheet only where the flags below are
  // set. The background flag is cleared, so presets leave backgrounds alone.
  set.color.fill(0);
  set.innerColor = 0;
  set.setBack = false;
  // Outer style (-1 kept) and inner style (-1 kept) of each preset.
  static constexpr int kOuter[9] = {2, 2, 1, 2, 1, -1, -1, -1, 0};
  static constexpr int kInner[9] = {1, 0, 1, -1, -1, 2, 1, 0, 0};
  const bool outer = kOuter[p] >= 0, inner = kInner[p] >= 0;
  if (outer) set.style.fill(kOuter[p]);
  set.setStyle.fill(outer);
  // "去掉边框线" leaves the outer colours alone.
  set.setColor.fill(outer && p != 8);
  if (inner) set.inner = kInner[p];
  set.setInner = set.setInnerColor = inner;
}

CVybbLineForm::CVybbLineForm(const CVybbDoc::BlockLines& set) {
  for (int k = 0; k < 5; ++k) {
    const int side = kSideOf[k];
    const int style = side < 0 ? set.inner : set.style[size_t(side)];
    const bool given = side < 0 ? set.setInner : set.setStyle[size_t(side)];
    // A style that varies along the side, or lies outside 0 to 3, is shown as keep, so Results
    // will not write it back.
    m_choice[size_t(k)] = given && style >= 0 && style <= 3 ? style : kKeep;
    m_colour[size_t(k)] = side < 0 ? set.innerColor : set.color[size_t(side)];
    m_colourSet[size_t(k)] = side < 0 ? set.setInnerColor : set.setColor[size_t(side)];
  }
  m_back = set.back;
  m_backSet = set.setBack;
}

long CVybbLineForm::PopupColour(bool back) {
  uint32_t& c = back ? m_back : m_colour[size_t(m_kind)];
  const bool set = back ? m_backSet : m_colourSet[size_t(m_kind)];
  // An unset colour is overwritten with the value that matches the returned -1; PopupResult
  // replaces it once a colour is picked.
  if (!set) c = 0xFFFFFFFFu;
  return set ? long(c) : -1L;
}

void CVybbLineForm::PopupResult(bool back, bool picked, uint32_t colour) {
  (back ? m_backSet : m_colourSet[size_t(m_kind)]) = picked;
  if (picked) (back ? m_back : m_colour[size_t(m_kind)]) = colour;
}

CVybbDoc::BlockLines CVybbLineForm::Results() const {
  CVybbDoc::BlockLines o;
  for (int k = 0; k < 5; ++k) {
    const int side = kSideOf[k];
    const bool keep = m_choice[size_t(k)] == kKeep;
    // The 0 under keep is a filler: its set flag is false, so SetBlockLines does not read it.
    const int style = keep ? 0 : m_choice[size_t(k)];
    if (side < 0) {
      o.setInner = !keep, o.inner = style;
      o.setInnerColor = m_colourSet[size_t(k)], o.innerColor = m_colour[size_t(k)];
    } else {
      o.setStyle[size_t(side)] = !keep, o.style[size_t(side)] = style;
      o.setColor[size_t(side)] = m_colourSet[size_t(k)], o.color[size_t(side)] = m_colour[size_t(k)];
    }
  }
  o.setBack = m_backSet;
  o.back = m_back;
  return o;
}

bool ApplyLineSet(CVybbDoc& doc, const CVybbDoc::BlockLines& set) {
  // The probe's contents are not used; the call only tests whether the selection and the arrays
  // allow line work before anything is copied.
  CVybbDoc::BlockLines probe;
  if (!doc.GetBlockLines(probe)) return false;
  const CVybbData& d = doc.m_data;
  const auto lines = d.arNodeLine, colours = d.arNodeColor;
  const auto backs = d.arBkColor;
  doc.SetBlockLines(set);
  VyUndoStep s;
  if (!doc.MakeLineStep(lines, colours, backs, s)) return false;
  doc.PushUndoStep(s, true, true, true);
  return true;
}

bool ApplyLinePresetToSelection(CVybbDoc& doc, int preset) {
  CVybbDoc::BlockLines set;
  if (!doc.GetBlockLines(set)) return false;
  // The set just read carries true flags only for uniform values. A preset number out of range
  // leaves it untouched, and writing it back then changes nothing.
  ApplyLinePreset(set, preset);
  return ApplyLineSet(doc, set);
}
