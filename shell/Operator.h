// Operators and their permissions in a year file: the permission rows a
// tab shows, granting and revoking, the add/modify checks, deleting, and
// the two steps of changing one's password. Passwords are stored only as
// salted hashes (common/OprInfo.h).
#pragma once
#include <string>
#include <vector>

#include "common/OprInfo.h"
#include "common/VyDatabase.h"

class CVyApp;

// One row of the permission list.
struct VyPermissionRow {
  std::string code;
  std::string title;
  bool checked = false;
};
// The rows of a tab (prefix "00" for the shared tab, else the module's
// two-digit index) for an operator. Operator 101 sees one checked row, the
// system administration code; another operator the codes of the tab
// without "0001", checked where PWR holds them.
std::vector<VyPermissionRow> ListPermissions(const std::string& opno, const std::string& prefix,
                                             const std::vector<std::string>& codes,
                                             const std::vector<std::string>& titles, vy::sql::Connection* db);
// Grants or revokes one code. Refused for operator 101. The result is
// what PWR holds afterwards, so a failed statement shows the stored state.
bool SetPermissionGranted(const std::string& opno, const std::string& code, bool grant, vy::sql::Connection* db);

// The code an added operator gets: one more than the highest number.
std::string NextOperatorCode(const std::vector<COprInfo>& list);

// The add/modify dialog's check and write.
class COperatorEdit {
 public:
  COperatorEdit(CVyApp& app, CVyDatabase* db, const std::string& code, const std::string& name, bool newMode)
      : m_app(app), m_pDb(db), m_sCode(code), m_sName(name), m_sStartCode(code), m_sStartName(name),
        m_bNewMode(newMode) {}
  // False keeps the dialog open; focus receives 1042 or 1043. Every change
  // of a modify runs in one transaction: all of it is stored or none.
  bool Validate(int* focus);

  CVyApp& m_app;
  CVyDatabase* m_pDb;
  std::string m_sCode, m_sName, m_sStartCode, m_sStartName;
  bool m_bNewMode;
};

// Deletes the operator when no module table records its number (else
// "该操作员已有操作记录，不能删除！"). Operator 101 is never deleted.
bool DeleteOperator(CVyApp& app, CVyDatabase* db, const std::string& opno);

// The password dialog: step 0 checks the old password, step 1 takes the
// new one twice.
class CPasswordChange {
 public:
  CPasswordChange(CVyDatabase* db, const std::string& opno) : m_pDb(db), m_sOpno(opno) {}
  // False keeps the dialog open; focus receives 1005 or 1006. After a
  // successful step 0 m_nStep is 1 and the first text is emptied.
  bool Validate(int* focus);

  CVyDatabase* m_pDb;
  std::string m_sOpno;
  std::string m_sFirst, m_sSecond;
  int m_nStep = 0;
};
