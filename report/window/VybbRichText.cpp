// Rich text of report cells: visible characters between format codes (ESC
// and a letter; O, P and Q carry an argument ended by FS), on GBK texts.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "common/TextUtil.h"
#include "platform/text/Gbk.h"
#include "report/window/VybbDoc.h"

namespace {

// Edits cell texts in which format codes stand between the visible characters. Carets and
// selections count visible bytes, so each edit first turns its positions into raw offsets through
// VisibleToRaw. ParseCodes reads the format in force at a position and BuildCodes writes the codes
// that lead from one format to another; cutting and formatting a range use this pair to keep the
// text behind the range as it looked. A set of codes, passed between several methods, names
// attributes by ESC and letter without values. The last part handles number formats and the sum
// expression for the selected cells.
constexpr char kEsc = CVybbDoc::kEsc;
constexpr char kFs = CVybbDoc::kFs;

bool HasArgument(char letter) { return letter == 'O' || letter == 'P' || letter == 'Q'; }

// Bytes of the code at i as the parser and painter read it: an argument
// code up to its FS, any other ESC with the byte after it.
size_t CodeLen(const std::string& t, size_t i) {
  // A lone ESC at the end of the text is a code of length 1, so the callers still move forward.
  if (i + 1 >= t.size()) return t.size() - i;
  if (HasArgument(t[i + 1])) {
    const size_t fs = t.find(kFs, i + 2);
    if (fs != std::string::npos) return fs + 1 - i;
  }
  // An argument code without its FS also ends up here, with only ESC and the letter counted.
  return 2;
}

// The length of the codes at the start of t.
size_t LeadingCodes(const std::string& t) {
  size_t i = 0;
  while (i < t.size() && t[i] == kEsc) i += CodeLen(t, i);
  return i;
}

void ApplyCode(const std::string& t, size_t i, size_t len, VyTextFormat& f) {
  if (len < 2) return;
  // The argument lies between the letter and the FS: for ESC P 24 FS, len is 5 and two bytes are
  // taken from i + 2.
  const std::string arg = len > 3 ? t.substr(i + 2, len - 3) : std::string();
  switch (t[i + 1]) {
    case 'A': f.font.italic = true; break;
    case 'B': f.font.italic = false; break;
    case 'C': f.font.underline = true; break;
    case 'D': f.font.underline = false; break;
    case 'E': f.font.strikeOut = true; break;
    case 'F': f.font.strikeOut = false; break;
    case 'G': f.font.weight = 700; break;
    case 'H': f.font.weight = 400; break;
    case 'O':
      // The face field holds 31 bytes.
      if (t[i + len - 1] == kFs) f.font.faceName = vy::GbkLeft(arg, 31);
      break;
    case 'P':
      // An unterminated code has length 2 and ends in its letter, so this test leaves the format
      // as it was. The same holds for O and Q.
      if (t[i + len - 1] == kFs) f.font.height = std::atoi(arg.c_str());
      break;
    case 'Q':
      if (t[i + len - 1] == kFs) f.color = static_cast<uint32_t>(std::strtoul(arg.c_str(), nullptr, 10));
      break;
    default: break;
  }
}

// Asks for the largest possible position and reads back the count, which VisibleToRaw lowers to
// the visible length. The copy keeps t intact, as the call strips the text it is given.
int VisibleLen(const CVybbDoc& d, const std::string& t) {
  std::string c = t;
  int n = INT_MAX;
  d.VisibleToRaw(c, n);
  return n;
}

// Raw offset of a visible position; the stripped copy and the adjusted count are thrown away.
int RawOf(const CVybbDoc& d, const std::string& t, int visible) {
  std::string c = t;
  return d.VisibleToRaw(c, visible);
}

}  // namespace

VyTextFormat CVybbDoc::DefaultFormat() const {
  VyTextFormat f;
  f.font = m_data.util.GetDefaultFont();
  f.color = kWindowTextColor;
  return f;
}

int CVybbDoc::VisibleToRaw(std::string& text, int& count) const {
  if (count < 0) count = 0;
  return m_data.util.StripFormatCodes(&text, &count);
}

void CVybbDoc::InsertText(std::string& text, const std::string& inserted, int& caret) const {
  const size_t raw = static_cast<size_t>(RawOf(*this, text, caret));
  text.insert(raw, inserted);
  // Codes in the inserted text take no caret positions, so the caret moves by its visible length
  // and not by its size.
  caret += VisibleLen(*this, inserted);
}

// The character before a position is found by walking from the start of
// the text: a GBK trail byte can lie below 0x80, so the byte before the
// position alone does not tell.
void CVybbDoc::DeleteChars(std::string& text, int& caret, int count) const {
  // A negative count deletes before the caret, a positive one after it. The amount is in bytes but
  // whole characters go: with the caret behind two double-byte characters, -3 removes 2 bytes,
  // then 2 more.
  const int target = std::abs(count);
  int removed = 0;
  long lastRaw = -1;
  while (count != 0 && removed < target) {
    int k = count < 0 ? caret : caret + 1;
    if (k < 1) break;
    std::string vis = text;
    const int raw = VisibleToRaw(vis, k);
    // k comes back limited to the text, so a k that did not pass the caret means there is nothing
    // to the right to delete.
    if (count > 0 && k <= caret) break;
    if (k < 1) break;
    size_t i = 0, start = 0;
    while (i < static_cast<size_t>(k)) {
      const size_t l = vy::GbkCharLen(vis, i);
      if (i + l >= static_cast<size_t>(k)) {
        start = i;
        break;
      }
      i += l;
    }
    const int len = k - static_cast<int>(start);
    // The raw offset is just behind the character, whose bytes are never split by codes, so its
    // len bytes end there.
    text.erase(static_cast<size_t>(raw - len), static_cast<size_t>(len));
    caret = k - len;
    removed += len;
    lastRaw = raw - len;
  }
  const int visLen = VisibleLen(*this, text);
  if (caret >= visLen) {
    caret = visLen;
    // Once the caret is at the end, only codes can follow the last deletion, and they would format
    // nothing.
    if (lastRaw >= 0 && static_cast<size_t>(lastRaw) < text.size()) text.resize(static_cast<size_t>(lastRaw));
  }
  // Deleting characters brings codes together that stood apart. Merging them changes no visible
  // character, so the caret stays valid.
  text = NormalizeCodes(text);
}

// Gives the format of the visible byte number count, starting from the default format or from
// start. In ESC A, ab, ESC B, c a count of 2 is still italic and 3 is not, so callers pass
// position + 1 for the character after a position. A count of 0 reads the leading codes alone,
// INT_MAX the whole text with its trailing codes.
VyTextFormat CVybbDoc::ParseCodes(const std::string& text, int count, const VyTextFormat* start) const {
  VyTextFormat f = start ? *start : DefaultFormat();
  size_t i = 0;
  int passed = 0;
  while (true) {
    while (i < text.size() && text[i] == kEsc) {
      const size_t len = CodeLen(text, i);
      ApplyCode(text, i, len, f);
      i += len;
    }
    if (passed >= count || i >= text.size()) break;
    while (i < text.size() && text[i] != kEsc && passed < count) {
      const size_t l = vy::GbkCharLen(text, i);
      i += l;
      passed += static_cast<int>(l);
    }
    // Leaves before the codes that follow the counted character, since they belong to the next
    // one.
    if (passed >= count || i >= text.size()) break;
  }
  return f;
}

// Codes that change format a into b, with nothing written for equal attributes. From a plain
// format to italic at height 24 this gives ESC P 24 FS ESC A.
std::string CVybbDoc::BuildCodes(const VyTextFormat& a, const VyTextFormat& b) const {
  std::string s;
  if (a.color != b.color) s += vy::Format("%cQ%u%c", kEsc, b.color, kFs);
  if (a.font.height != b.font.height) s += vy::Format("%cP%d%c", kEsc, b.font.height, kFs);
  if (a.font.faceName != b.font.faceName) s += std::string(1, kEsc) + "O" + b.font.faceName + kFs;
  if (a.font.italic != b.font.italic) s += vy::Format("%c%c", kEsc, b.font.italic ? 'A' : 'B');
  if (a.font.underline != b.font.underline) s += vy::Format("%c%c", kEsc, b.font.underline ? 'C' : 'D');
  if (a.font.strikeOut != b.font.strikeOut) s += vy::Format("%c%c", kEsc, b.font.strikeOut ? 'E' : 'F');
  // Weight knows two states here, 700 and anything else, so a change from 400 to 500 writes no
  // code.
  if (b.font.weight == 700 && a.font.weight != 700) s += vy::Format("%cG", kEsc);
  if (a.font.weight == 700 && b.font.weight != 700) s += vy::Format("%cH", kEsc);
  return s;
}

std::string CVybbDoc::NormalizeCodes(const std::string& input) const {
  std::string text = input, result;
  VyTextFormat state = DefaultFormat();
  while (true) {
    if (!text.empty() && text[0] == kEsc) {
      const size_t n = LeadingCodes(text);
      const VyTextFormat now = ParseCodes(text.substr(0, n), 0, &state);
      text.erase(0, n);
      // Codes behind the last character are dropped, but a text made of codes alone keeps them, so
      // an empty cell holds on to its format.
      if (!(text.empty() && !result.empty())) result += BuildCodes(state, now);
      state = now;
    }
    if (text.empty()) break;
    size_t e = text.find(kEsc);
    if (e == std::string::npos) e = text.size();
    result += text.substr(0, e);
    text.erase(0, e);
  }
  return result;
}

std::string CVybbDoc::CutRange(std::string& text, int start, int end) const {
  OrderPair(start, end);
  // Read before the text is cut, because the character after the range may take its format from
  // codes inside it.
  const VyTextFormat afterFmt = ParseCodes(text, end + 1);
  // A cut from position 0 begins at the first byte, so the leading codes go with the removed part.
  const size_t rs = start == 0 ? 0 : static_cast<size_t>(RawOf(*this, text, start));
  const size_t re = std::max(rs, static_cast<size_t>(RawOf(*this, text, end)));
  const std::string before = text.substr(0, rs), removed = text.substr(rs, re - rs);
  std::string after = text.substr(re);
  // These codes are already contained in afterFmt; the next step writes just the difference from
  // the end of before.
  after.erase(0, LeadingCodes(after));
  text = before;
  if (!after.empty()) text += BuildCodes(ParseCodes(before, INT_MAX), afterFmt) + after;
  // The caller gets the plain characters, without their formatting.
  return StripCodes(removed);
}

// Turns a set into real codes by adding the values of f behind O, P and Q: the set ESC A ESC P
// with height 24 becomes ESC A ESC P 24 FS.
std::string CVybbDoc::FillCodeValues(const VyTextFormat& f, const std::string& set) const {
  std::string out;
  for (size_t i = 0; i < set.size(); ++i) {
    out += set[i];
    if (set[i] != kEsc || i + 1 >= set.size()) continue;
    const char l = set[++i];
    out += l;
    if (l == 'O') out += f.font.faceName + kFs;
    if (l == 'P') out += vy::Format("%d%c", f.font.height, kFs);
    if (l == 'Q') out += vy::Format("%ld%c", static_cast<long>(f.color), kFs);
  }
  return out;
}

bool CVybbDoc::CodeInSet(const std::string& code, const std::string& set) const {
  if (code.size() < 2) return false;
  const char l = code[1];
  if (set.find(std::string{kEsc, l}) != std::string::npos) return true;
  if (l >= 'A' && l <= 'H') {
    // A to H are on and off pairs, and flipping the lowest bit finds the other half: B (1) gives A
    // (0), C (2) gives D (3). A set holding bold on therefore also covers bold off.
    const char partner = static_cast<char>('A' + ((l - 'A') ^ 1));
    return set.find(std::string{kEsc, partner}) != std::string::npos;
  }
  return false;
}

std::string CVybbDoc::RemoveCodes(const std::string& text, const std::string& set) const {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != kEsc) {
      // Copying byte by byte is enough here, as a GBK trail byte is never ESC.
      out += text[i++];
      continue;
    }
    size_t len = 2;
    if (i + 1 < text.size() && HasArgument(text[i + 1])) {
      const size_t fs = text.find(kFs, i + 2);
      if (fs == std::string::npos) {
        // Without an FS the end of the code is unknown, so the rest of the text is kept unchanged.
        out += text.substr(i);
        break;
      }
      len = fs + 1 - i;
    }
    len = std::min(len, text.size() - i);
    const std::string code = text.substr(i, len);
    if (!CodeInSet(code, set)) out += code;
    i += len;
  }
  return out;
}

// Formats the visible range start to end, given in either order. Making b bold in a plain abc
// (range 1 to 2) gives a, ESC G, b, ESC H, c.
std::string CVybbDoc::ApplyCodesToRange(const std::string& text, int start, int end, const VyTextFormat& f,
                                        const std::string& set) const {
  OrderPair(start, end);
  const VyTextFormat afterFmt = ParseCodes(text, end + 1);
  const std::string codes = FillCodeValues(f, set);
  const size_t rs = static_cast<size_t>(RawOf(*this, text, start));
  const size_t re = std::max(rs, static_cast<size_t>(RawOf(*this, text, end)));
  const std::string before = text.substr(0, rs);
  std::string middle = text.substr(rs, re - rs), after = text.substr(re);
  after.erase(0, LeadingCodes(after));
  // Codes of the set inside the range are removed, since they would override the new ones partway
  // through. Other attributes keep their changes.
  std::string t = before + codes + RemoveCodes(middle, set);
  // Leads from the format at the end of the range back to the one the following text had before.
  if (!after.empty()) t += BuildCodes(ParseCodes(t, INT_MAX), afterFmt) + after;
  const size_t lead = LeadingCodes(t);
  // The codes in front of the first character may now repeat or cancel each other, so they are
  // rewritten as the difference from the default format.
  return BuildCodes(DefaultFormat(), ParseCodes(t, 0)) + t.substr(lead);
}

// Must run before the cells change, as it stores their present text. A block selection is saved as
// one rectangle around all its blocks, including cells between them that are not selected.
void CVybbDoc::SaveFormatUndoStep() {
  VyUndoStep step;
  if (m_data.nSelMode == 2) {
    const std::vector<VyRect4> blocks = SelectionBlocks();
    VyRect4 r = blocks.back();
    for (const VyRect4& b : blocks) {
      r.left = std::min(r.left, b.left);
      r.top = std::min(r.top, b.top);
      r.right = std::max(r.right, b.right);
      r.bottom = std::max(r.bottom, b.bottom);
    }
    // The blocks may reach beyond the sheet, so the rectangle is cut to it. right and bottom are
    // inclusive here.
    r.left = std::max(0, r.left);
    r.top = std::max(0, r.top);
    r.right = std::min(r.right, m_data.nColNum - 1);
    r.bottom = std::min(r.bottom, m_data.nRowNum - 1);
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) {
        const size_t i = size_t(x + y * m_data.nColNum);
        step.sText += i < m_data.arCellText.size() ? m_data.arCellText[i] : std::string();
        // Cells are separated by tabs and rows ended by line feeds: a, b over c, d becomes
        // a\tb\nc\td\n. A cell without stored text still gets its separator, which keeps the grid
        // in shape.
        step.sText += x == r.right ? '\n' : '\t';
      }
    step.nKind = kCellBlock;
    step.nCol = r.left;
    step.nRow = r.top;
    step.nCaret = m_data.nCaret;
    PushUndoStep(step, false, true, true);
    return;
  }
  const size_t i = size_t(m_data.nCurCol + m_data.nCurRow * m_data.nColNum);
  step.nKind = kCellText;
  step.sText = i < m_data.arCellText.size() ? m_data.arCellText[i] : std::string();
  PushUndoStep(step, true, true, true);
}

static bool InSheet(const CVybbData& d, int c, int r) { return c >= 0 && r >= 0 && c < d.nColNum && r < d.nRowNum; }

// True when whole cells of a block selection were formatted, false when it was the character range
// of the current cell. Both ways work on the cell part named by m_nEditPart.
bool CVybbDoc::ApplyFontToSelection(const VyTextFormat& f, const std::string& set) {
  SaveFormatUndoStep();
  if (m_data.nSelMode == 2) {
    for (const VyRect4& b : SelectionBlocks())
      for (int r = b.top; r <= b.bottom; ++r)
        for (int c = b.left; c <= b.right; ++c) {
          if (!InSheet(m_data, c, r)) continue;
          const std::string part = GetCellPart(c, r, m_nEditPart);
          SetCellText(c, r, ApplyCodesToRange(part, 0, VisibleLen(*this, part), f, set));
        }
    return true;
  }
  const std::string part = GetCellPart(m_data.nCurCol, m_data.nCurRow, m_nEditPart);
  SetCellText(m_data.nCurCol, m_data.nCurRow, ApplyCodesToRange(part, m_data.nCharAnchor, m_data.nCharEnd, f, set));
  return false;
}

// Adds ESC and letter once for each kind of code in codes and leaves the arguments out;
// FillCodeValues supplies them again when the set is applied.
void CVybbDoc::AddCodesToSet(std::string& set, const std::string& codes) const {
  size_t i = 0;
  while (i < codes.size()) {
    if (codes[i] != kEsc) {
      ++i;
      continue;
    }
    const size_t len = CodeLen(codes, i);
    if (len >= 2) {
      const std::string code{kEsc, codes[i + 1]};
      if (set.find(code) == std::string::npos) set += code;
    }
    i += len;
  }
}

void CVybbDoc::CollectChangingCodes(const std::string& text, int start, int end, const VyTextFormat& f,
                                    std::string& set) const {
  OrderPair(start, end);
  // The first character of the range is compared separately, because its format may come from
  // codes before the range.
  AddCodesToSet(set, BuildCodes(f, ParseCodes(text, start + 1)));
  const size_t rs = static_cast<size_t>(RawOf(*this, text, start));
  const size_t re = static_cast<size_t>(RawOf(*this, text, end));
  size_t i = rs;
  while (i < re && i < text.size()) {
    if (text[i] != kEsc) {
      ++i;
      continue;
    }
    size_t e = i;
    while (e < text.size() && text[e] == kEsc) e += CodeLen(text, e);
    // Parses from the start of the text to get the full format behind this run of codes. What
    // differs from f goes into the set.
    AddCodesToSet(set, BuildCodes(f, ParseCodes(text.substr(0, e), INT_MAX)));
    i = e;
  }
}

// f becomes the format at a reference point: the first cell of a block, the first selected
// character, or the caret. set collects the attributes that vary within the selection and stays
// empty when the format is the same throughout.
void CVybbDoc::GetSelectionFormat(VyTextFormat& f, std::string& set) const {
  set.clear();
  const CVybbData& d = m_data;
  int col = d.nCurCol, row = d.nCurRow, pos = d.nCaret;
  if (d.nSelMode == 2) {
    col = d.rectSel.left;
    row = d.rectSel.top;
    pos = 0;
  } else if (d.nSelMode == 1) {
    pos = std::min(d.nCharAnchor, d.nCharEnd) + 1;
  }
  const std::string text = GetCellShownText(col, row, true, false);
  f = ParseCodes(text, pos);
  if (d.nSelMode == 1 && d.nCharAnchor != d.nCharEnd) CollectChangingCodes(text, d.nCharAnchor, d.nCharEnd, f, set);
  if (d.nSelMode == 2)
    for (const VyRect4& b : SelectionBlocks())
      for (int r = b.top; r <= b.bottom; ++r)
        for (int c = b.left; c <= b.right; ++c) {
          if (!InSheet(d, c, r)) continue;
          const std::string t = GetCellShownText(c, r, true, false);
          // Empty cells have no characters to compare, so they do not make the format look mixed.
          if (!t.empty()) CollectChangingCodes(t, 0, VisibleLen(*this, t), f, set);
        }
}

int CVybbDoc::InsertGapMarkers(std::string& text) const {
  const std::string marker{kEsc, 'I'};
  std::string out;
  int markers = 0;
  bool justMarked = false, seen = false;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == kEsc) {
      const size_t len = CodeLen(text, i);
      out += text.substr(i, len);
      i += len;
      continue;
    }
    const size_t l = vy::GbkCharLen(text, i);
    // A space gives way to a marker (the last byte of the text stays).
    if (text[i] == ' ' && i + 1 < text.size()) {
      // Spaces before the first character get no marker, and several in a row share one.
      if (seen && !justMarked) {
        out += marker;
        ++markers;
        justMarked = true;
      }
      ++i;
      continue;
    }
    if (l == 2) {
      if (seen && !justMarked) {
        out += marker;
        ++markers;
      }
      out += text.substr(i, 2);
      i += 2;
      seen = true;
      justMarked = false;
      // No marker follows the last character, since a gap needs something on both sides.
      if (i < text.size()) {
        out += marker;
        ++markers;
        justMarked = true;
      }
      continue;
    }
    out += text[i++];
    seen = true;
    justMarked = false;
  }
  text = std::move(out);
  return markers;
}

// --- Number formats -----------------------------------------------------------

void CVybbDoc::GetBlockNumberFormat(VyIntPair& pair, bool& uniform) const {
  const CVybbData& d = m_data;
  auto at = [&](int c, int r) {
    const size_t i = size_t(c + r * d.nColNum);
    // A cell beyond the stored formats counts as {2, 2}, the same value the array is filled with
    // when it grows.
    return i < d.arNumFmt.size() ? d.arNumFmt[i] : VyIntPair{2, 2};
  };
  pair = InSheet(d, d.nCurCol, d.nCurRow) ? at(d.nCurCol, d.nCurRow) : VyIntPair{2, 2};
  uniform = true;
  for (const VyRect4& b : SelectionBlocks())
    for (int r = b.top; r <= b.bottom; ++r)
      for (int c = b.left; c <= b.right; ++c)
        if (InSheet(d, c, r) && at(c, r) != pair) uniform = false;
}

// Returns one line per changed cell with column, row and the old pair, ready for
// ApplyNumberFormatStep. An empty result means nothing changed, as when apply is false.
std::string CVybbDoc::SetBlockNumberFormat(int minDec, int maxDec, bool apply) {
  if (!apply) return {};
  std::string undo;
  CVybbData& d = m_data;
  for (const VyRect4& b : SelectionBlocks())
    for (int r = b.top; r <= b.bottom; ++r)
      for (int c = b.left; c <= b.right; ++c) {
        if (!InSheet(d, c, r)) continue;
        const size_t i = size_t(c + r * d.nColNum);
        if (i >= d.arNumFmt.size()) d.arNumFmt.resize(i + 1, {2, 2});
        const VyIntPair old = d.arNumFmt[i];
        // Also keeps the undo text right when blocks overlap: on the second visit the cell already
        // has the new format and is not recorded again.
        if (old == VyIntPair{minDec, maxDec}) continue;
        d.arNumFmt[i] = {minDec, maxDec};
        undo += vy::Format("%d %d %d %d\n", c, r, old.first, old.second);
      }
  return undo;
}

// Plays back the lines written by SetBlockNumberFormat and returns the inverse, so one method
// serves undo and redo. If cell 3, 5 has {0, 4}, the line "3 5 2 2" sets {2, 2} and gives back "3
// 5 0 4".
std::string CVybbDoc::ApplyNumberFormatStep(const std::string& undo) {
  std::string text = undo, inverse;
  CVybbData& d = m_data;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    // An empty line or one without its line feed ends the playback; the lines before it stay
    // applied.
    if (lf == std::string::npos || lf == 0) break;
    const std::string line = text.substr(0, lf);
    text.erase(0, lf + 1);
    int c = 0, r = 0, mn = 2, mx = 2;
    std::sscanf(line.c_str(), "%d%d%d%d", &c, &r, &mn, &mx);
    if (!InSheet(d, c, r)) continue;
    const size_t i = size_t(c + r * d.nColNum);
    if (i >= d.arNumFmt.size()) d.arNumFmt.resize(i + 1, {2, 2});
    const VyIntPair old = d.arNumFmt[i];
    if (old == VyIntPair{mn, mx}) continue;
    d.arNumFmt[i] = {mn, mx};
    inverse += vy::Format("%d %d %d %d\n", c, r, old.first, old.second);
  }
  return inverse;
}

// Joins the numeric cells of the selection with plus signs: 12, abc and 3.5 give 12+3.5. The
// result is empty without a selection or without numbers.
std::string CVybbDoc::BuildSumExpression() const {
  if (m_data.nSelMode != 1 && m_data.nSelMode != 2) return {};
  std::string expr;
  for (const VyRect4& b : SelectionBlocks())
    for (int r = b.top; r <= b.bottom; ++r)
      for (int c = b.left; c <= b.right; ++c) {
        if (!InSheet(m_data, c, r)) continue;
        // The codes go first, so that the digits of a height or colour argument are not taken for
        // cell content.
        std::string t = StripCodes(GetCellPart(c, r, m_nEditPart));
        if (TrimBlanks(&t, 3)) continue;
        if (IsNumeric(t, 0, 0)) expr += t + "+";
      }
  if (!expr.empty()) expr.pop_back();
  return expr;
}
