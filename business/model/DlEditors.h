// The editors of the month-dated parameter tables: which sheet an editor
// shows, whether its rows may change, what its list and its row editor
// show, the checks of a typed row and the calls into the table's record.
// Rows are plain texts so that one list and one row editor serve the
// power-factor, transformer-loss and meter-loss tables; the tariff table
// shares the frame and has its rows in DlTariff.h.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "business/model/DirSheet.h"

// The command that chooses the shown sheet through the version list.
inline constexpr int ID_SHEET_VERSIONS = 44312;

// The version list of a class, run modally with the shown month as preset;
// true and the chosen sheet when one was chosen. The version list installs
// it; while none is installed the command stays greyed.
using DlVersionChooser = std::function<bool(int cl, const std::string& preset, CDirSheetRec& chosen)>;
void SetDlVersionChooser(DlVersionChooser chooser);
const DlVersionChooser& GetDlVersionChooser();

// Sheet classes of the five editors.
enum { kSheetLLiPercent = 1, kSheetElPrice = 2, kSheetBh1 = 3, kSheetBh2 = 4, kSheetDnbDl = 5 };

struct DlParamEditorSpec {
  int cl;
  int dialogId;
  const char* caption;
  const char* right;
  int monthId, listId;
  const char* versionText;  // the menu text of ID_SHEET_VERSIONS
  int icon;
  bool canAdd;
};
// The editor of a sheet class 1 to 5; null for any other.
const DlParamEditorSpec* FindDlParamEditor(int cl);

using DlRow = std::vector<std::string>;

// One edit of the row editor (template 971).
struct DlRowField {
  int id;
  std::string label;
  const char* inputClass;
  int limit1, limit2;
  bool enabled;
};
struct DlRowEditorSpec {
  std::string caption;
  std::vector<DlRowField> fields;  // in the order of the row's values
};

struct DlRowRefusal {
  std::string message;
  int field = -1;  // the edit to focus
  bool ok() const { return message.empty(); }
};

// The real numbers of the lists: at most 4 decimals, no thousands
// separators, "0" below the zero limit (none when it is 0).
std::string DlRealText(double v, int minDecimals, double zeroLimit);
// "2026年03月" of "202603".
std::string DlSheetMonthText(const std::string& t);

// Whether the rows of the shown sheet may change: the operator holds the
// right, the shown sheet is the latest of its class, and the signed-in
// operator made it.
bool IsDlSheetEditable(bool hasRight, const CDirSheetRec* latest, const CDirSheetRec& shown,
                       const std::string& operatorNo);

// Whether an editor's list lets a command run.
bool DlParamListAllows(int cl, int command, bool editable, int selected, bool chooserInstalled);

// The state of one editor's run: the shown sheet and its selector.
class CDlParamSheet {
 public:
  explicit CDlParamSheet(int cl) : m_nClass(cl) {}

  // The latest sheet, the first of the current year when there is none
  // and the operator holds the right; false when the editor must close
  // (no sheet, the first one refused, no power-factor band).
  bool Open();
  void UpdateEditable();
  // After the version list: true when the shown sheet changed.
  bool ShowSheet(const CDirSheetRec& chosen);
  // Removes the shown sheet when no row of it is left.
  void Close() const;
  std::string MonthText() const { return DlSheetMonthText(m_sheet.T); }

  void Columns(std::vector<int>& widths, std::vector<std::string>& titles) const;
  std::vector<DlRow> LoadRows() const;

  // The row editor: caption, edits, and the values it starts with (from a
  // list row, else the zero row; null row: a new row without a model).
  DlRowEditorSpec RowEditor(const std::string& kno) const;
  DlRow EditValues(const DlRow* listRow) const;
  DlRowRefusal CheckRow(const DlRow& values) const;
  // Writes the typed values (old: the values the editor started with);
  // false, shown, when the year file refused.
  bool SaveRow(const DlRow& old, const DlRow& values, bool fresh, const std::string& kno) const;
  bool DeleteRow(const DlRow& listRow) const;

  int m_nClass;
  CDirSheetRec m_sheet;
  bool m_bEditable = false;
  int m_nKind = 0;         // the transformer kind of the capacity table
  double m_dBand = 0;      // the power-factor band
  std::vector<std::string> m_bands;  // the band texts of the selector
};

// The band texts as the selector shows them, and the one chosen first
// (the first that begins with "0.9", else the first).
int DlDefaultBand(const std::vector<std::string>& bands);
const std::vector<std::string>& DlTransformerKinds();
