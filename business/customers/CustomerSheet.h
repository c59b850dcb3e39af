// The customer record form without its windows: the fields being edited,
// their write flags, the checks in their fixed order and the writes of
// the new-customers, batch and direct-modification dialogs. Every write
// runs its row, its database checks, the start readings, the log and the
// rewrites of references in one transaction on the session's year file:
// a refusal or a failed statement leaves no trace.
#pragma once
#include <string>
#include <vector>

#include "business/model/DlDfRec.h"
#include "business/model/UserInfoRec.h"

// The controls a failed check sends the focus to.
namespace usersheet {
inline constexpr int kHO = 1019, kKO = 1020, kJO = 1021, kUO = 1022, kHA = 1023, kWOButton = 1024, kADR = 1025,
                     kMMAN = 1026, kTELNO = 1027, kWO = 1028, kCCI = 1031, kList = 1032, kMBO = 1033, kDNFS = 1034,
                     kDLRon = 1036, kGDF = 1037, kDFJS = 1038, kTSBank = 1039, kTSBankZH = 1040, kGDFNote = 1041,
                     kEntryDate = 1042, kSplit = 1044, kMeters = 1045, kDYA = 1046, kZB = 1047, kBand = 1055,
                     kEntryOpno = 1102;
inline constexpr int kFlagCount = 19;
// The field control of write flag f (1 to 19) and its check box.
int FieldControl(int flag);
int FlagBox(int flag);
}  // namespace usersheet

// An empty (NULL) number column reads as the reader's stand-in value; the
// form shows and checks it as 0.
void ClearNullStandIns(CUserInfoRec& rec);

// What a refused step shows: the text and where the focus goes (0: stays).
struct SheetRefusal {
  std::string text;
  int control = 0;
};

class CUserSheet {
 public:
  CUserSheet();

  // selected: the customers chosen in the list (the direct modification
  // always has none); the row "新增" counts as one.
  int m_nSelected = 1;
  CUserInfoRec m_rec;
  CDlDfRec m_readings;
  bool m_bHasReadings = false;
  std::string m_sEntryDate, m_sEntryOpno;
  bool m_bFlags[usersheet::kFlagCount + 1];  // 1 to 19

  bool Flag(int f) const { return f >= 1 && f <= usersheet::kFlagCount && m_bFlags[f]; }
  void SetFlags(bool on);
  // The ticked fields of source into the record.
  void CopyCheckedFields(const CUserInfoRec& source);
  // The list's selection: n rows, first the text of the first. Loads the
  // customer (or prepares a new one from the one shown for "新增").
  void LoadSelection(int n, const std::string& first);
  // The entering operator and date of the record's version from the log.
  void ReadEntry();

  // The checks, each stopping at its first failure.
  bool CheckNameFields(SheetRefusal& r);
  bool CheckModeFields(SheetRefusal& r);
  bool CheckCodeFields(SheetRefusal& r);
  bool CheckEntryFields(SheetRefusal& r);
  // What OK runs before writing: the name, mode and code checks, for the
  // new-customers dialog the entry checks too; then, for one customer, the
  // meters (focus on 表计) and the split (focus on 电量划分).
  bool CheckForm(bool entry, SheetRefusal& r);
  bool CheckMeteringAndSplit(SheetRefusal& r);
  // After the row is written, inside the write's transaction.
  bool CheckCustomerSheet(SheetRefusal& r);

  // The writes. False with the refusal (empty text: already shown by the
  // data layer, then "数据操作失败！").
  bool InsertNewCustomer(SheetRefusal& r);
  // batch: the record becomes the stored version with the ticked fields of
  // batch, and the start readings are left as stored.
  bool ModifyCustomer(const std::string& oldHo, SheetRefusal& r, const CUserInfoRec* batch = nullptr);
  bool SaveModification(SheetRefusal& r);

  // The ticked fields of tmpl to each customer; refusals are shown, each
  // customer on its own. The customers written stay in numbers.
  void BatchModify(const CUserInfoRec& tmpl, std::vector<std::string>& numbers);
  // The price parts of split to each customer, the same way.
  static void BatchTariffSplit(const CUserInfoRec& split, std::vector<std::string>& numbers);
  // Deletes the unaudited version and, for a first version, its start
  // readings, together.
  static bool DeleteEntered(const std::string& ho, int bcl, std::string& error);

  static const char* const kNewRow;  // "新增"
};

// The meters dialog's controls as read, and its checks.
struct MeterInput {
  int mode = -1;            // LLQH item, -1 none
  std::string band;         // selected band text, empty none
  double level = 0;         // edit 1051
  bool current = false, voltage = false;
  int ratio[2][2] = {};     // DLY
  int count[2] = {-1, -1};  // selected count 1 to 3, -1 none
  std::string model[2][3];  // selected model items, empty none
  std::string number[2][3];
  std::string start[2][3];
};
namespace usermeter {
inline constexpr int kMode = 1050, kLevel = 1051, kCurrent = 1053, kBandList = 1055, kCount0 = 1058, kCount1 = 1059,
                     kLevelLabel = 1069, kLevelUnit = 1070, kVoltage = 1066;
int RatioEdit(int transformer, int side);  // 1064, 1065, 1067, 1068
int ModelBox(int kind, int meter);         // 1101.. / 1107..
int NumberEdit(int kind, int meter);       // 1102.. / 1108..
int StartEdit(int kind, int meter);        // 1116.. / 1113..
}  // namespace usermeter
// True with rec and readings written and hasReadings set.
bool ValidateMeterInput(const MeterInput& in, CUserInfoRec& rec, CDlDfRec& readings, bool& hasReadings,
                        SheetRefusal& r);

// The split dialog's rows: the selected class item (empty none) and the
// two percentages.
struct SplitRow {
  std::string item;
  int energy = 0, levy = 0;
};
// Control ids: combo 1000 + 3i, energy 1001 + 3i, levy 1002 + 3i.
bool ValidateSplitRows(const std::vector<SplitRow>& rows, CUserInfoRec& rec, SheetRefusal& r);

// The reset of start readings at OK: texts of the active and reactive
// meters; the row of the readings' month replaced, or deleted when every
// text is empty. False keeps the dialog open.
bool SaveResetReadings(const CUserInfoRec& rec, CDlDfRec& readings, const std::string (&start)[2][3],
                       SheetRefusal& r);
