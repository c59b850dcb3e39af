// What the register-report dialog and the report password dialogs decide,
// without their windows: proposals, checks and messages. The dialogs in
// wx/ show them.
#pragma once
#include <functional>
#include <string>

#include "report/sheet/BbInfoRec.h"

namespace vy::sql {
class Connection;
}

// Controls of the dialogs.
namespace vybbid {
inline constexpr int IDC_MOTHER_NO = 1045, IDC_MOTHER_NAME = 1046, IDC_MOTHER_RPT = 1047;
inline constexpr int IDC_SUB_NO = 1048, IDC_SUB_NAME = 1049, IDC_SUB_RPT = 1050;
inline constexpr int IDC_PROMPT = 1013, IDC_PASSWORD = 1045, IDC_READ_PASSWORD = 1054, IDC_SET_CONFIRM = 1055;
inline constexpr int IDC_CONFIRM_READ = 1057;
inline constexpr int IDD_SAVE = 832, IDD_PASSWORD = 835, IDD_SET_PASSWORD = 836, IDD_CONFIRM_PASSWORD = 837;
}  // namespace vybbid

// The caption of the report dialogs' message boxes.
inline constexpr const char* kReportMessageCaption = "岱湖帆软件";
// A password edit's input class: digits and Latin letters.
inline constexpr const char* kReportPasswordClass =
    "STRING 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr int kReportPasswordMax = 20;

// Register-report dialog (832): mode 0 save as a report, 1 new report with
// a sub table, 2 new sub table, 3 change a report, 4 change a sub table.
class CVybbSaveForm {
 public:
  CVybbSaveForm(int mode, int nNo, const std::string& subNo);
  static const char* Caption(int mode);
  bool MotherEditable() const { return m_nMode != 2 && m_nMode != 4; }
  bool SubEditable() const { return m_nMode != 0 && m_nMode != 3; }
  // The proposed numbers and names, and the entries as they are stored.
  void Init(vy::sql::Connection* db);
  // The checks of a confirmation (modes 3 and 4 also change the
  // catalogue); false after a message, *focus the control at fault.
  bool Validate(vy::sql::Connection* db, int* focus);

  int m_nMode;
  CBbInfoRec m_given;  // the report and sub table the dialog is for
  std::string m_sMotherNo;
  CBbInfoRec m_mother, m_sub;

 private:
  CBbInfoRec m_oldMother, m_oldSub;
};

// Password dialog (835): true when typed matches the stored password (a
// hash, or a report file's clear text); otherwise the message is shown.
bool CheckPasswordEntry(const std::string& stored, const std::string& typed);

// Password confirmation (837): each confirmation against its password;
// false after the message, *focus the edit at fault.
bool CheckPasswordConfirmation(const std::string& read, const std::string& write, const std::string& confirmRead,
                               const std::string& confirmWrite, int* focus);

// Setting the passwords (836). A stored password (a hash) is never put
// into an edit: the edits start empty, and an edit the operator has not
// touched keeps the stored value.
class CVybbSetPsdForm {
 public:
  enum class Outcome { Cancel, Ok, StayOpen };
  // Runs dialog 837 on the two passwords to confirm (empty: nothing to
  // confirm); true when confirmed.
  using ConfirmFn = std::function<bool(const std::string& read, const std::string& write)>;

  CVybbSetPsdForm(std::string title, std::string oldRead, std::string oldWrite);
  // Button 1055 with the two edits' texts and whether each was edited.
  Outcome Confirm(const std::string& readEdit, bool readTouched, const std::string& writeEdit, bool writeTouched,
                  const ConfirmFn& confirm, int* focus);

  std::string m_sTitle, m_sOldRead, m_sOldWrite;
  std::string m_sNewRead, m_sNewWrite;  // after Ok: what the sheet takes
};
