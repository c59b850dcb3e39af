/*
 * Holds the rules behind the report dialogs, apart from their windows: registering or changing a
 * report or sub table, and entering, confirming and setting its passwords. For registering, Init
 * fills the fields and remembers the stored entries, the user edits, and Validate checks the input
 * and, when changing an entry, writes it against the remembered one. The checks that take a focus
 * pointer show their message themselves and name the control to return to. New passwords are only
 * kept in the form; storing them is left to the caller.
 */
#include "report/sheet/ReportForms.h"

#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "report/sheet/ReportPassword.h"

namespace {

void Error(const std::string& text) {
  vy::ui::MessageBox(text, vy::ui::Buttons::Ok, vy::ui::Icon::Stop, kReportMessageCaption);
}

// Returns false so that a check can end in a single return; focus may be null.
bool Fail(const char* text, int control, int* focus) {
  Error(text);
  if (focus) *focus = control;
  return false;
}

}  // namespace

// --- Register-report dialog -----------------------------------------------------

CVybbSaveForm::CVybbSaveForm(int mode, int nNo, const std::string& subNo) : m_nMode(mode) {
  m_given.nNo = nNo;
  m_given.sSubNo = subNo;
  for (char& c : m_given.sSubNo)
    if (c == '/') c = '\\';
}

// The index is the mode used throughout the form: 0 saves a report, 1 adds a report with a sub
// table, 2 adds a sub table, 3 changes a report, 4 changes a sub table.
const char* CVybbSaveForm::Caption(int mode) {
  static const char* const captions[] = {"保存母表", "新增母、子表", "新增子表", "修改母表", "修改子表"};
  return mode >= 0 && mode < 5 ? captions[mode] : "";
}

void CVybbSaveForm::Init(vy::sql::Connection* db) {
  int motherNo = m_given.nNo;
  // Modes that make a new report propose the highest number plus one; the others keep the given
  // number.
  if (m_nMode == 0 || m_nMode == 1) motherNo = GetCountedInt(db, "max(nNo) From bbInfo7") + 1;
  m_sMotherNo = vy::Format("%d", motherNo);
  if (m_nMode == 1 || m_nMode == 2) {
    m_sub.sNa = "月";
    const std::string& parent = m_given.sSubNo;
    const std::string p = SqlQuote(parent);
    std::string children;
    if (!parent.empty()) {
      // Selects direct children only: for parent "1" it takes "1\2" but not "1\2\3".
      children = vy::Format("From bbInfo7 Where nNo=%d And sSubNo Like '%s\\%%' \t\t\t\tAnd sSubNo not Like '%s\\%%\\%%'",
                            motherNo, p.c_str(), p.c_str());
      // SubString counts from 1, so the child's number starts after parent and backslash at size +
      // 2. Parent "12" with "12\1" and "12\3" reads from position 4, finds 3 and proposes "12\4".
      // The cast makes 10 rank above 9.
      const int n = GetCountedInt(db, vy::Format("max(Cast(SubString(sSubNo,%d,15) As INT)) \t\t\t\t",
                                                 static_cast<int>(parent.size()) + 2) +
                                          children) +
                    1;
      m_sub.sSubNo = vy::Format("%s\\%d", parent.c_str(), n);
    } else {
      children = vy::Format("From bbInfo7 Where nNo=%d And sSubNo<>'' And sSubNo not Like '%%\\%%'", motherNo);
      m_sub.sSubNo = vy::Format("%d", GetCountedInt(db, "max(Cast(sSubNo As INT)) \t\t\t\t" + children) + 1);
    }
    // A new sub table takes over a name used by its siblings; "月" stays when there is none.
    if (m_nMode == 2) {
      const std::string name = GetCountedString(db, "max(sNa) " + children);
      if (!name.empty()) m_sub.sNa = name;
    }
  }
  if (m_mother.Load(m_given.nNo, "", db)) m_oldMother = m_mother;
  if (m_nMode == 4 && m_sub.Load(m_given.nNo, m_given.sSubNo, db)) m_oldSub = m_sub;
  // Without a stored entry the old record still carries the given number, which Modify uses to
  // tell what is being changed.
  if (m_oldMother.sSubNo.empty() && m_oldMother.nNo == 0) m_oldMother.nNo = m_given.nNo;
  if (m_nMode == 4 && m_oldSub.nNo == 0) {
    m_oldSub.nNo = m_given.nNo;
    m_oldSub.sSubNo = m_given.sSubNo;
  }
}

bool CVybbSaveForm::Validate(vy::sql::Connection* db, int* focus) {
  using namespace vybbid;
  // Text that is not all digits becomes 0 and so fails the "greater than 0" test below.
  const int no = IsAllDigits(m_sMotherNo) ? StrToInt(m_sMotherNo) : 0;
  m_mother.nNo = no;
  m_mother.sSubNo.clear();
  m_sub.nNo = no;
  if (m_nMode == 0 || m_nMode == 1 || m_nMode == 3) {
    if (m_sMotherNo.empty()) return Fail("母表号不能为空！", IDC_MOTHER_NO, focus);
    if (no < 1) return Fail("母表号应为大于 0 的数！", IDC_MOTHER_NO, focus);
    if (m_mother.sNa.empty()) return Fail("母表名不能为空！", IDC_MOTHER_NAME, focus);
  }
  if (m_nMode == 1 || m_nMode == 2 || m_nMode == 4) {
    const std::string& sub = m_sub.sSubNo;
    if (sub.empty()) return Fail("子表号不能为空！", IDC_SUB_NO, focus);
    if (!IsNumberChain(sub, -1, '\\') || static_cast<int>(sub.size()) > kMaxSubNoLength)
      return Fail("子表号不正确！", IDC_SUB_NO, focus);
    // A nested number needs its parent in the catalogue: "1\2\3" is accepted only when "1\2" is
    // there. A top-level number has no backslash and skips the query.
    if (sub.find('\\') != std::string::npos &&
        GetSqlInt(db, vy::Format("Select Count(*) From bbInfo7 Where nNo=%d And sSubNo='%s'", no,
                                 SqlQuote(StrLeftOfLast(sub, '\\')).c_str())) == 0)
      return Fail("该子表无父级！", IDC_SUB_NO, focus);
  }
  // Changes are written here, so false can also mean that Modify failed, with focus left unset.
  // Modes 0 to 2 write nothing and leave saving to the caller.
  if (m_nMode == 3) return m_mother.Modify(m_oldMother, db);
  if (m_nMode == 4) return m_sub.Modify(m_oldSub, db);
  return true;
}

// --- Passwords ------------------------------------------------------------------------

bool CheckPasswordEntry(const std::string& stored, const std::string& typed) {
  if (typed.empty()) {
    Error("请输入密码以进行验证。密码应区分大小写字母。");
    return false;
  }
  if (!CheckReportPassword(stored, typed)) {
    Error("输入的密码不正确。密码应区分大小写字母。");
    return false;
  }
  return true;
}

bool CheckPasswordConfirmation(const std::string& read, const std::string& write, const std::string& confirmRead,
                               const std::string& confirmWrite, int* focus) {
  const bool readOk = read == confirmRead, writeOk = write == confirmWrite;
  // The double mismatch is tested first, otherwise one of the single messages would hide the
  // other.
  if (!readOk && !writeOk) return Fail("确认的密码与先前输入的不一致。", vybbid::IDC_PASSWORD, focus);
  if (!writeOk) return Fail("确认的修改密码与先前输入的不一致。", vybbid::IDC_PASSWORD, focus);
  if (!readOk) return Fail("确认的只读密码与先前输入的不一致。", vybbid::IDC_CONFIRM_READ, focus);
  return true;
}

// The new passwords start as the old ones, so a dialog left without success changes nothing. They
// copy the members, as the parameters have been moved from; the old members must therefore be
// declared before the new.
CVybbSetPsdForm::CVybbSetPsdForm(std::string title, std::string oldRead, std::string oldWrite)
    : m_sTitle(std::move(title)), m_sOldRead(std::move(oldRead)), m_sOldWrite(std::move(oldWrite)),
      m_sNewRead(m_sOldRead), m_sNewWrite(m_sOldWrite) {}

CVybbSetPsdForm::Outcome CVybbSetPsdForm::Confirm(const std::string& readEdit, bool readTouched,
                                                  const std::string& writeEdit, bool writeTouched,
                                                  const ConfirmFn& confirm, int* focus) {
  // An untouched box counts as the old password, whatever text it holds.
  const std::string read = readTouched ? readEdit : m_sOldRead, write = writeTouched ? writeEdit : m_sOldWrite;
  if (read == m_sOldRead && write == m_sOldWrite) return Outcome::Cancel;
  // Removing both passwords needs no confirmation.
  if ((!m_sOldRead.empty() || !m_sOldWrite.empty()) && read.empty() && write.empty()) {
    m_sNewRead.clear();
    m_sNewWrite.clear();
    return Outcome::Ok;
  }
  if (!read.empty() && write.empty() &&
      vy::ui::MessageBox("    设置了只读权限密码必须同时设置修改权密码。\r\r若您坚持不设置修改权限密码，则本系统自动为您设"
                         "\r\r置修改权限密码与只读权限密码一样样。\r\r\r您愿意这样做吗？",
                         vy::ui::Buttons::YesNo, vy::ui::Icon::Warning, "黄牌警告：") != vy::ui::Answer::Yes) {
    if (focus) *focus = vybbid::IDC_PASSWORD;
    return Outcome::StayOpen;
  }
  // Only changed passwords are passed on; an unchanged one goes as an empty string. With old "a"
  // and "b" and a new write password "c", confirm gets "" and "c". Without a confirm function the
  // dialog stays open.
  if (!confirm || !confirm(read != m_sOldRead ? read : std::string(), write != m_sOldWrite ? write : std::string()))
    return Outcome::StayOpen;
  vy::ui::MessageBox("请牢记密码。存盘时，系统将提示“其他设置”已改变，\r\r您应确保其他设置被选中并存盘，否则设置无效。",
                     vy::ui::Buttons::Ok, vy::ui::Icon::Information, kReportMessageCaption);
  m_sNewRead = read;
  // Carries out what the user agreed to above: read "r" with no write password stores "r" for
  // both.
  m_sNewWrite = write.empty() ? read : write;
  return Outcome::Ok;
}
