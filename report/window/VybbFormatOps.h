// The format commands of the report window without their windows: the
// report bar's lists, the style toggles, the state the bar shows, and the
// forms behind the rows-and-columns, alignment, number-format and line
// dialogs with the sheet changes they lead to (each one undo step).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "report/window/VybbDoc.h"

// A format command may act: the sheet has cells and the document is not
// read-only.
bool CanFormat(const CVybbDoc& doc);
// Rows and columns may be added: below 900 rows and 60 columns, not
// read-only (an empty sheet included).
bool CanInsertRowsColumns(const CVybbDoc& doc);

// --- Report bar ---

// The font-size list (logical heights as the cell texts store them).
const std::vector<std::string>& ReportFontSizes();
// The zoom list " 25%" to "200%".
const std::vector<std::string>& ReportZoomLabels();
// The zoom entry of a zoom value; -1 when the list has none.
int ReportZoomIndex(int zoom);
// Sets the zoom of list entry index; false when it is already so (or the
// entry does not exist). Counts a change without undo.
bool SetReportZoom(CVybbDoc& doc, int index);

// What the report bar shows for the selection; also writes the document's
// bold, italic, underline and alignment states.
struct VyFormatBarState {
  std::string face;  // empty when mixed
  std::string size;  // empty when mixed
};
VyFormatBarState UpdateDocFormatState(CVybbDoc& doc);

// Bold ('G'), italic ('A') or underline ('C'): switched off only when the
// whole selection has it. Sets the attribute in f and the document's
// state; returns the one code to apply.
std::string ToggleFontStyle(CVybbDoc& doc, VyTextFormat& f, const std::string& mixed, char on);

// --- Rows and columns (dialog 825) ---

class CVybbRowColForm {
 public:
  // The four boxes: start row (1-based), start column (letters), rows,
  // columns.
  enum Box { kStartRow = 0, kStartCol = 1, kRows = 2, kCols = 3 };
  CVybbRowColForm(bool insert, int rowCount, int colCount, int curRow, int curCol);

  // The texts after the two lines' starts ("行处开始增加" and the like).
  std::string RowLabel() const;
  std::string ColLabel() const;
  // One step of a box's spin; false (a beep, nothing changed) at its limit.
  bool Spin(int box, bool up);
  void ReadValues();
  // Reads the values and checks them: -1 when they may be used, else the
  // box to put the focus on with the message to show.
  int Validate(std::string& message);

  bool m_bInsert;
  int m_nRowCount, m_nColCount;
  std::array<std::string, 4> m_text;
  int m_nStartRow = 0, m_nStartCol = 0, m_nRows = 0, m_nCols = 0;
};

// Inserts or deletes as the form says, keeping the whole sheet for undo:
// sheet copy, change-list entry, one step of kind 10 (also for counts 0).
void ApplyRowColChange(CVybbDoc& doc, const CVybbRowColForm& form);

// --- Alignment (dialog 826) ---

class CVybbAlignForm {
 public:
  // Radios 0 to 7 horizontal codes 0 to 7; 8 to 11 vertical 0, 1, 2, 4.
  static constexpr int kRadios = 12;
  CVybbAlignForm(int h, int v, bool fh, bool fv, bool several);
  // Across choices (4 to 7, 11) are offered only for one rectangle.
  bool Enabled(int radio) const;
  void Click(int radio);
  // OK: the codes of the set radios; the flags say which to apply.
  void Accept();

  int m_h, m_v;
  bool m_fh, m_fv, m_bSeveral;
  std::array<bool, kRadios> m_checked{};
};

// Alignment command code k (0 to 7 horizontal, 10 and above vertical
// k mod 10; -1 the accepted dialog): applies it and records one step of
// kind 4 when a cell changed. True when the sheet changed.
bool ApplyAlignmentCode(CVybbDoc& doc, int k, const CVybbAlignForm* dialog = nullptr);

// --- Number formats (dialog 833) ---

class CVybbNumFmtForm {
 public:
  CVybbNumFmtForm(int fewest, int most, bool same);
  // The label "%d 位小数".
  static std::string Label(int decimals);
  // Spin of the fewest (false) or most (true) decimals; false: a beep.
  bool Spin(bool most, bool up);
  void ToggleKeep();
  void SetNumeric(bool numeric);
  bool SpinsEnabled() const { return m_bSpins; }
  // OK: the pair to write (with keep on, the pair the dialog holds).
  bool Accept(int& fewest, int& most) const;
  // The preview's lines.
  std::vector<std::string> PreviewLines() const;
  // A sample text "t-->formatted".
  std::string FormatSample(const std::string& t) const;

  int m_f, m_m;
  bool m_bSame, m_bKeep = false, m_bNumeric;
  std::string m_fewestText, m_mostText;

 private:
  bool m_bSpins = true;
};

// Writes the pair into the selected cells; one step of kind 6 when a cell
// changed. True when one did.
bool ApplyNumberFormat(CVybbDoc& doc, int fewest, int most);

// --- Lines and background (dialog 828, the nine presets) ---

// Preset 0 "框粗网细" to 8 "去掉边框线" over the line set of the selection.
void ApplyLinePreset(CVybbDoc::BlockLines& set, int preset);

class CVybbLineForm {
 public:
  // Line kinds: 0 top, 1 bottom, 2 left, 3 right, 4 inner lines. Style
  // choices: 0 none, 1 thin, 2 thick, 3 dotted, 4 keep.
  static constexpr int kKeep = 4;
  explicit CVybbLineForm(const CVybbDoc::BlockLines& set);
  void SetKind(int kind) { m_kind = kind; }
  void SetStyle(int choice) { m_choice[size_t(m_kind)] = choice; }
  int Style() const { return m_choice[size_t(m_kind)]; }
  // The colour the popup opens with (-1 for keep) for the current kind or
  // the background.
  long PopupColour(bool back);
  // The popup's OK: picked a colour, or keep.
  void PopupResult(bool back, bool picked, uint32_t colour);
  // OK: the line set to apply.
  CVybbDoc::BlockLines Results() const;

  int m_kind = 0;
  std::array<int, 5> m_choice{};
  std::array<uint32_t, 5> m_colour{};
  std::array<bool, 5> m_colourSet{};
  uint32_t m_back = 0;
  bool m_backSet = false;
};

// Applies a line set (or preset p >= 0 over the selection's lines) and
// records one step of kind 5 when something changed. False when the
// selection cannot take lines or nothing changed.
bool ApplyLineSet(CVybbDoc& doc, const CVybbDoc::BlockLines& set);
bool ApplyLinePresetToSelection(CVybbDoc& doc, int preset);
