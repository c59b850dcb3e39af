/*
 * Backs a customer record form: one record, its start readings, its entry date and operator, and
 * write flags that choose which fields are checked and copied. LoadSelection fills this state,
 * CheckForm and CheckMeteringAndSplit test it, and the insert and modify methods then write it.
 * Those two writes put the row in first and run CheckCustomerSheet on the database afterwards,
 * inside the open transaction, so a refusal must return before Commit. Refusals travel back as a
 * text and a control number. The free functions at the end test the meter and split dialogs and
 * store reset readings.
 */
#include "business/customers/CustomerSheet.h"

#include <algorithm>

#include "business/customers/CustomerBase.h"
#include "business/model/DirSheet.h"
#include "business/model/DlCodes.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyCode.h"

using vy::Format;
using namespace vy::cu;

namespace usersheet {

// The table is indexed by the flag itself, so slot 0 is a filler. Its order must match the flag
// numbers in CopyCheckedFields; a flag outside 1 to 19 gives 0.
int FieldControl(int flag) {
  static const int ids[kFlagCount + 1] = {0,     kHA,  kADR,    kMMAN, kTELNO, kJO,  kWO,  kUO,     kDNFS,    kCCI,
                                          kMBO,  kDYA, kDLRon,  kZB,   kGDF,   kGDFNote, kDFJS, kTSBank, kTSBankZH,
                                          kEntryDate};
  return flag >= 1 && flag <= kFlagCount ? ids[flag] : 0;
}

// The box numbers follow no single run (flag 5 is 1247, flag 6 is 1245, flag 7 is 1252), hence a
// table and not a sum.
int FlagBox(int flag) {
  static const int ids[kFlagCount + 1] = {0,    1251, 1250, 1249, 1248, 1247, 1245, 1252, 1253, 1254,
                                          1255, 1256, 1257, 1258, 1259, 1260, 1261, 1262, 1263, 1264};
  return flag >= 1 && flag <= kFlagCount ? ids[flag] : 0;
}

}  // namespace usersheet

namespace usermeter {
// Transformer 0, side 1 gives 1065; transformer 1, side 0 gives 1067.
int RatioEdit(int transformer, int side) { return (transformer == 0 ? 1064 : 1067) + side; }
// Model and number controls alternate, so the step is 2: kind 1, meter 2 gives 1107 + 4 = 1111,
// and its number edit is 1112.
int ModelBox(int kind, int meter) { return (kind == 0 ? 1101 : 1107) + 2 * meter; }
int NumberEdit(int kind, int meter) { return ModelBox(kind, meter) + 1; }
// Here kind 1 has the lower numbers, the reverse of ModelBox: kind 0, meter 2 is 1118 and kind 1,
// meter 2 is 1115.
int StartEdit(int kind, int meter) { return (kind == 0 ? 1116 : 1113) + meter; }
}  // namespace usermeter

using namespace usersheet;

// LoadSelection compares the row's text with this one exactly, so the list must show it unchanged.
const char* const CUserSheet::kNewRow = "新增";

namespace {

// The card book of a card-book number: office and book parts.
std::string BookOf(const std::string& ko) {
  // With the two widths 2 and 3 the first 5 characters are taken. A shorter number is returned
  // whole, and a negative sum of widths counts as 0.
  return ko.substr(0, std::min(ko.size(), static_cast<size_t>(std::max(0, DlIntParam(4) + DlIntParam(7)))));
}

// The result is false in all cases, so a check can record its refusal and leave in one statement.
// Without a control the number is reset to 0.
bool Refuse(SheetRefusal& r, const std::string& text, int control = 0) {
  r.text = text, r.control = control;
  return false;
}

// A positive number of at most width digits, rewritten zero-padded.
bool FitsCode(std::string& text, int width) {
  // The text is a reference, and callers pass fields of the record: a check that passes also
  // leaves the padded code there, ready for writing and for later comparisons.
  if (static_cast<int>(text.size()) > width) return false;
  return NormalizeCode(text, width, false);
}

// Uses the same Db(nullptr) connection the writes open their transaction on, so a count made
// during a write includes the row just written.
int Count(const std::string& sql) { return GetSqlInt(Db(nullptr), sql); }

// The log kind that holds a version's entry: 建档 for the first, 变更 after.
int EntryKind(const CUserInfoRec& rec) { return rec.BCl == 0 ? 0 : 6; }

// Trimmed of spaces because callers compare it for equality with the current operator's number.
std::string EntryOperator(const CUserInfoRec& rec) {
  std::string date, opno;
  rec.GetLogEntry(EntryKind(rec), date, opno);
  return TrimCharSet(opno, " ");
}

// The three lists are parallel: index i in each belongs to the same price part, so they must be
// copied together.
void CopyParts(const CUserInfoRec& from, CUserInfoRec& to) {
  to.DJCL = from.DJCL, to.DLPer = from.DLPer, to.DJJPer = from.DJJPer;
}

}  // namespace

void ClearNullStandIns(CUserInfoRec& r) {
  auto i = [](int& v) {
    if (v == kVyNullInt) v = 0;
  };
  auto d = [](double& v) {
    if (v == kVyNullDouble) v = 0;
  };
  for (auto& t : r.DLY)
    for (int& v : t) i(v);
  i(r.BNUM[0]), i(r.BNUM[1]), i(r.ZB), i(r.BCl);
  for (int& v : r.DLPer) i(v);
  for (int& v : r.DJJPer) i(v);
  d(r.LLLevel), d(r.DYA), d(r.DLRon), d(r.GDF);
}

// m_bFlags has no initial value of its own, so the flags must be set here before a check reads
// them.
CUserSheet::CUserSheet() {
  SetFlags(true);
  m_rec.Reset();
}

void CUserSheet::SetFlags(bool on) { std::fill(std::begin(m_bFlags), std::end(m_bFlags), on); }

// Flag 19 has no line because the entry date lives in the log, not in the record. HO, KO, the
// meters and the split have no flag, so a batch change can't carry them.
void CUserSheet::CopyCheckedFields(const CUserInfoRec& s) {
  CUserInfoRec& d = m_rec;
  if (Flag(1)) d.HA = s.HA;
  if (Flag(2)) d.ADR = s.ADR;
  if (Flag(3)) d.MMAN = s.MMAN;
  if (Flag(4)) d.TELNO = s.TELNO;
  if (Flag(5)) d.JO = s.JO;
  if (Flag(6)) d.WO = s.WO;
  if (Flag(7)) d.UO = s.UO;
  if (Flag(8)) d.DNFS = s.DNFS;
  if (Flag(9)) d.CCI = s.CCI;
  if (Flag(10)) d.MBO = s.MBO;
  if (Flag(11)) d.DYA = s.DYA;
  if (Flag(12)) d.DLRon = s.DLRon;
  if (Flag(13)) d.ZB = s.ZB;
  if (Flag(14)) d.GDF = s.GDF;
  if (Flag(15)) d.GDFNote = s.GDFNote;
  if (Flag(16)) d.DFJS = s.DFJS;
  if (Flag(17)) d.TSBank = s.TSBank;
  if (Flag(18)) d.TSBankZH = s.TSBankZH;
}

// Both strings are emptied first so that nothing from the customer shown before survives a lookup
// that fills in nothing. The record must already be loaded, since its BCl selects the log kind.
void CUserSheet::ReadEntry() {
  m_sEntryDate.clear(), m_sEntryOpno.clear();
  m_rec.GetLogEntry(EntryKind(m_rec), m_sEntryDate, m_sEntryOpno);
  m_sEntryDate = TrimCharSet(m_sEntryDate, " "), m_sEntryOpno = TrimCharSet(m_sEntryOpno, " ");
}

void CUserSheet::LoadSelection(int n, const std::string& first) {
  m_nSelected = n;
  // One selected customer has all fields written. With none or several the flags start off, and a
  // field counts only once it is ticked.
  SetFlags(n == 1);
  if (n != 1) {
    m_rec.Reset();
    m_sEntryDate.clear();
    m_bHasReadings = false;
    return;
  }
  m_rec.HO = first;
  const bool isNew = first == kNewRow;
  if (!isNew && !m_rec.LoadLatest(first)) return;
  ClearNullStandIns(m_rec);
  m_readings.Clear();
  if (!isNew) {
    m_readings.HO = m_rec.HO, m_readings.MT = m_rec.T0;
    m_bHasReadings = m_readings.LoadInitialReadings(Db(nullptr));
    ReadEntry();
  } else {
    // The customer shown before is the pattern of the new one.
    m_bHasReadings = false;
    // What is not cleared here, such as address, network node, trade, meters and split, carries
    // over from the customer shown before. The entry date carries over too, and becomes today only
    // if it is empty.
    CUserInfoRec& r = m_rec;
    r.MBO.clear(), r.GDFNote.clear(), r.TSBankZH.clear(), r.KO.clear(), r.JO.clear(), r.HA.clear();
    r.TELNO.clear(), r.MMAN.clear();
    r.GDF = 0, r.DLRon = 0, r.ZB = 0, r.DYA = 0.22;
    m_sEntryOpno = DlOperatorNo();
  }
  if (m_sEntryDate.empty()) m_sEntryDate = Today();
}

// --- Checks ------------------------------------------------------------------

bool CUserSheet::CheckNameFields(SheetRefusal& r) {
  // The number is tested only for a single customer; a batch has no number of its own. With a
  // width of 6, "123" passes and becomes "000123".
  if (m_nSelected == 1 && !FitsCode(m_rec.HO, DlIntParam(6))) return Refuse(r, "户号不合适！", kHO);
  if (Flag(1) && m_rec.HA.empty()) return Refuse(r, "户名不能为空！", kHA);
  if (Flag(2) && m_rec.ADR.empty()) return Refuse(r, "地址不能为空！", kADR);
  return true;
}

bool CUserSheet::CheckModeFields(SheetRefusal& r) {
  CUserInfoRec& c = m_rec;
  // The upper limit holds whether or not the field is ticked, while a missing choice (below 0) is
  // refused only when it is. In a batch with flag 8 off, -1 passes but 6 does not.
  if (c.DNFS > 5 || (Flag(8) && c.DNFS < 0)) return Refuse(r, "未选择有效的“电能计量方式”！", kDNFS);
  if (c.CCI > 5 || (Flag(9) && c.CCI < 0)) return Refuse(r, "未选择有效的“电能计量层次”！", kCCI);
  if (Flag(10) && !c.MBO.empty()) {
    if (static_cast<int>(c.MBO.size()) < DlIntParam(6)) return Refuse(r, "未指定总表户号或总表户号码长不足！", kMBO);
    // A substring search, because MBO may join several numbers with + or -: own number 000123 is
    // refused in "000456+000123". HO is empty in a batch, and an empty text would be found
    // everywhere, hence the first test.
    if (!c.HO.empty() && c.MBO.find(c.HO) != std::string::npos) return Refuse(r, "总表户号不能是自身户号！", kMBO);
  }
  if (c.DFJS > 3 || (Flag(16) && c.DFJS < 0)) return Refuse(r, "未选择有效的“电费结算方式”！", kDFJS);
  if (Flag(16) && c.DFJS == 2) {
    if (Flag(17) && !FitsCode(c.TSBank, DlIntParam(5))) return Refuse(r, "托收电费银行不合适！", kTSBank);
    if (Flag(18) && c.TSBankZH.empty()) return Refuse(r, "托收电费的银行账号不能为空！", kTSBankZH);
  } else {
    // The check also edits the record: unless flag 16 is on and the settlement is 2, both bank
    // fields are emptied.
    c.TSBank.clear(), c.TSBankZH.clear();
  }
  return true;
}

bool CUserSheet::CheckCodeFields(SheetRefusal& r) {
  // Like HO, the settlement number is padded in place, which lets CheckCustomerSheet compare JO
  // with HO as plain text.
  if (Flag(5) && !FitsCode(m_rec.JO, DlIntParam(6))) return Refuse(r, "结算号不合适！", kJO);
  if (m_nSelected == 1 && m_rec.KO.empty()) return Refuse(r, "卡本号不能为空！", kKO);
  if (Flag(6) && m_rec.WO.empty()) return Refuse(r, "供电网络节点不能为空！", kWO);
  if (Flag(7) && !FitsCode(m_rec.UO, DlIntParam(9))) return Refuse(r, "用电行业不合适！", kUO);
  return true;
}

bool CUserSheet::CheckEntryFields(SheetRefusal& r) {
  // CheckDate returns 0 for a valid date.
  if (Flag(19) && CheckDate(m_sEntryDate) != 0) return Refuse(r, "建档时间不合适！", kEntryDate);
  if (m_nSelected == 1 && m_sEntryOpno.empty()) return Refuse(r, "建档人为空！", kEntryOpno);
  return true;
}

// The && chain stops at the first failure, so r describes that one. The name checks must stay
// first: they pad HO, which the mode checks then look for in MBO.
bool CUserSheet::CheckForm(bool entry, SheetRefusal& r) {
  return CheckNameFields(r) && CheckModeFields(r) && CheckCodeFields(r) && (!entry || CheckEntryFields(r));
}

bool CUserSheet::CheckMeteringAndSplit(SheetRefusal& r) {
  std::string error;
  if (!m_rec.ValidateMetering(error)) return Refuse(r, error, kMeters);
  if (!m_rec.ValidateTariffSplit(error)) return Refuse(r, error, kSplit);
  return true;
}

// Must run after the row is written and before Commit. Its counts include the customer's own row,
// so "exactly one" means no duplicate; run before an insert, the same test would find 0.
bool CUserSheet::CheckCustomerSheet(SheetRefusal& r) {
  const CUserInfoRec& c = m_rec;
  const std::string ho = Q(c.HO), ko = Q(c.KO), book = Q(BookOf(c.KO));
  // Versions of one customer share HO and differ in BCl, so the pair has to be unique, not HO
  // alone.
  if (Count(Format("Select Count(*) From UserInfo Where HO='%s' And BCl=%d", ho.c_str(), c.BCl)) != 1)
    return Refuse(r, "户号重号！", kHO);
  // A customer who settles under the own number needs no lookup, as that row has just been
  // written.
  if (c.JO != c.HO && Count(Format("Select Count(*) From UserInfo Where HO='%s'", Q(c.JO).c_str())) <= 0)
    return Refuse(r, "结算号不存在！", kJO);
  CKBookRec kbook;
  if (!kbook.Load(BookOf(c.KO))) return Refuse(r, "卡本号对应的卡本不存在！", kKO);
  {
    CVyDbRd rd(1, 0, 2, Db(nullptr));
    // The highest and lowest HO are equal only if all rows with this card number belong to one
    // customer. Several versions of a customer may thus share it, but two customers may not.
    if (!rd.OpenSql(Format("Select Count(*),Max(HO),Min(HO) From UserInfo Where KO='%s'", ko.c_str())) ||
        rd.IsEOF() || rd.m_sValues[0] != rd.m_sValues[1])
      return Refuse(r, "卡本号重号或数据操作失败！", kKO);
  }
  CDirSheetRec sheet;
  if (!sheet.LoadLatest(0)) return Refuse(r, "未建立用电网络表！", kWO);
  // Node numbers are looked up only within the network sheet just loaded, identified by its T.
  const std::string t = Q(sheet.T), wo = Q(c.WO);
  if (Count(Format("Select Count(*) From Elnet Where T='%s' And KNO='%s'", t.c_str(), wo.c_str())) != 1)
    return Refuse(r, "网络节点不存在！", kWO);
  // A prefix search tells an end node: it finds the node itself and all nodes below it. With 01,
  // 0101 and 0102 stored, 01 counts 3 and is refused, while 0101 counts 1 and passes. CCI 5 is
  // exempt.
  if (c.CCI != 5 && Count(Format("Select Count(*) From Elnet Where T='%s' And KNO Like '%s%%'", t.c_str(),
                                 wo.c_str())) != 1)
    return Refuse(r, "网络节点不是末端节点！", kWO);
  if (Count(Format("Select Count(*) From UserClass Where KNO='%s'", Q(c.UO).c_str())) != 1)
    return Refuse(r, "用电行业不存在！", kUO);
  if (c.CCI == 1 || c.CCI == 3) {
    // The signs don't matter for this test, so "000123+000456-000789" becomes three numbers to
    // look up. Each must have CCI 2 to 4 and lie in this customer's card book.
    const std::string mbo = StrReplace(c.MBO, "-", "+");
    const int parts = CountFields(mbo, '+', 0);
    for (int i = 0; i < parts; ++i) {
      const std::string part = GetField(mbo, i, '+', 0);
      if (part.empty()) continue;
      if (Count(Format("Select Count(*) From UserInfo Where HO='%s' And CCI>='2' And CCI<='4'", Q(part).c_str()) +
                " And KO Like '" + book + "%'") <= 0)
        return Refuse(r, "总表户号不存在、总表分表不在同一卡本或指定的总表户号不是总表或一般考核表！", kMBO);
    }
  }
  if (c.DFJS == 2 && Count(Format("Select Count(*) From glBank Where KNO='%s'", Q(c.TSBank).c_str())) <= 0)
    return Refuse(r, "托收电费银行不存在！", kTSBank);
  // The level is compared as a number with six decimals, so 0.9 is looked up as 0.900000.
  if (c.LLQH == 1 && Count(Format("Select Count(*) From LLiDir Where Dci=%lf", c.LLLevel)) <= 0)
    return Refuse(r, "力率档次不存在！", kBand);
  if (c.LLQH == 3 && c.CCI != 1 && c.CCI != 3) return Refuse(r, "“总表功率因数”考核的用户应为分表用户！", kBand);
  for (int k = 0; k < 2; ++k) {
    // The second kind of meter is in use only with LLQH 1; its slots are not looked at otherwise.
    if (k == 1 && c.LLQH != 1) break;
    // BH has three slots per kind, so a larger stored count must not drive the index past them.
    for (int j = 0; j < std::min(c.BNUM[k], 3); ++j)
      if (Count(Format("Select Count(*) From Dnb Where KNO='%s'", Q(c.BH[k][j][0]).c_str())) <= 0)
        return Refuse(r, Format("%d只%s功电能表型号不存在！", j + 1, k == 0 ? "有" : "无"), kMeters);
  }
  // Empty classes are unused rows of the split and are skipped; the message counts from 1.
  for (int i = 0; i < DlPartCount() && i < static_cast<int>(c.DJCL.size()); ++i)
    if (!c.DJCL[i].empty() && Count(Format("Select Count(*) From ElPriceCl Where KNO='%s'", Q(c.DJCL[i]).c_str())) <= 0)
      return Refuse(r, Format("第%d项电价类别不存在！", i + 1), kSplit);
  return true;
}

// --- Writes --------------------------------------------------------------------

namespace {

// Returns false like Refuse, which is what makes "trans.Commit() || Failed(r)" give true on
// success and fill in the text on failure.
bool Failed(SheetRefusal& r) { return Refuse(r, "数据操作失败！"); }

// The start readings of a version: stored, or their row deleted.
bool StoreReadings(CDlDfRec& readings, bool has, const std::string& ho, const std::string& month) {
  // The key is set anew from the written record, since the number or month held in the readings
  // may differ from it.
  readings.HO = ho, readings.MT = month;
  // An empty column of the row read comes back as the reader's stand-in;
  // it is stored as 0, never as that value.
  for (auto& k : readings.DL)
    for (auto& m : k)
      for (double& v : m)
        if (v == kVyNullDouble) v = 0;
  // Without readings the row is deleted rather than skipped, so that values stored earlier don't
  // remain when the form has been emptied.
  return has ? readings.SaveInitialReadings() : readings.DeleteInitialReadings();
}

}  // namespace

bool CUserSheet::InsertNewCustomer(SheetRefusal& r) {
  vy::sql::Connection* db = Db(nullptr);
  m_rec.BCl = 0, m_rec.BState = 0;
  // A first version starts with empty months. Its start readings are therefore stored under an
  // empty MT, which is the key DeleteEntered uses to remove them.
  m_rec.T0.clear(), m_rec.T1.clear();
  CDlTrans trans(db);
  if (!trans.IsOpen() || !Exec(db, m_rec.GetInsertSql())) return Failed(r);
  // Leaves with the refusal the check has set; going through Failed would replace its text.
  if (!CheckCustomerSheet(r)) return false;
  if (!StoreReadings(m_readings, m_bHasReadings, m_rec.HO, m_rec.T0) ||
      !m_rec.AddLog(0, m_sEntryDate, m_sEntryOpno, db) || !trans.Commit())
    return Failed(r);
  return true;
}

bool CUserSheet::ModifyCustomer(const std::string& oldHo, SheetRefusal& r, const CUserInfoRec* batch) {
  const bool storeReadings = batch == nullptr;
  vy::sql::Connection* db = Db(nullptr);
  // The stored version is read and tested under the write's lock, so a
  // second workstation cannot change it in between.
  CDlTrans trans(db);
  if (!trans.IsOpen()) return Failed(r);
  CUserInfoRec stored;
  if (!stored.LoadLatest(oldHo, db)) return Refuse(r, "被修改的用户不存在", kHO);
  if (batch) {
    m_rec = stored;
    ClearNullStandIns(m_rec);
    CopyCheckedFields(*batch);
  }
  if (stored.BState != 0) return Refuse(r, "该用户的信息不能被修改!", kHO);
  // Only a first version (BCl 0) may be given another number.
  if (stored.BCl > 0 && m_rec.HO != oldHo) return Refuse(r, "不能被修改用户的户号!", kHO);
  if (EntryOperator(stored) != DlOperatorNo()) return Refuse(r, "不能修改别的操作员录入的用户信息!");
  // Customers that refer to this one as their total meter must be in the same card book, as
  // CheckCustomerSheet demands, so moving it would break their rows. The rule lapses when the new
  // CCI is below 2.
  if (stored.CCI >= 2 && m_rec.CCI >= 2 && BookOf(stored.KO) != BookOf(m_rec.KO))
    return Refuse(r, "该用户为总表用户，不能将其修改到其他卡本!");
  m_rec.BCl = stored.BCl, m_rec.BState = 0;
  m_rec.T0 = stored.T0, m_rec.T1 = stored.T1;
  // The row is found by the old number, as m_rec may already hold a new one.
  if (!Exec(db, m_rec.GetUpdateSql(oldHo, stored.BCl))) return Failed(r);
  if (!CheckCustomerSheet(r)) return false;
  const bool renumbered = m_rec.HO != oldHo;
  if (storeReadings && !StoreReadings(m_readings, m_bHasReadings, m_rec.HO, m_rec.T0)) return Failed(r);
  // StoreReadings has just written under the new number, so the row under the old one would be
  // left without a customer.
  if (storeReadings && renumbered && !Exec(db, Format("Delete From BJDL Where MT='%s' And HO='%s'", Q(m_rec.T0).c_str(),
                                     Q(oldHo).c_str())))
    return Failed(r);
  if (Flag(19) && !m_rec.UpdateLog(oldHo, 0, m_sEntryDate)) return Failed(r);
  if (renumbered) {
    // The new number comes first and the old one second, because each statement names its Set
    // value before its Where value.
    const std::string n = Q(m_rec.HO), o = Q(oldHo);
    for (const char* f : {"Update Userinfo Set JO='%s' Where JO='%s'", "Update Userinfo Set MBO='%s' Where MBO='%s'",
                          "Update TXInfo Set HO='%s' Where HO='%s'"})
      if (!Exec(db, Format(f, n.c_str(), o.c_str()))) return Failed(r);
  }
  return trans.Commit() || Failed(r);
}

bool CUserSheet::SaveModification(SheetRefusal& r) {
  vy::sql::Connection* db = Db(nullptr);
  CDlTrans trans(db);
  if (!trans.IsOpen()) return Failed(r);
  CUserInfoRec stored;
  if (!stored.LoadLatest(m_rec.HO, db)) return Refuse(r, "被修改的用户不存在", kHO);
  // Accepts state 1 as well as 0, unlike ModifyCustomer. The customer is looked up by the number
  // in the record, so this path can't renumber.
  if (stored.BState != 0 && stored.BState != 1) return Refuse(r, "该用户的信息不能被修改!", kHO);
  if (stored.CCI >= 2 && m_rec.CCI >= 2 && BookOf(stored.KO) != BookOf(m_rec.KO))
    return Refuse(r, "该用户为总表用户，不能将其修改到其他卡本!");
  // State and months stay as stored: the shown copy may be older.
  m_rec.BCl = stored.BCl, m_rec.BState = stored.BState;
  m_rec.T0 = stored.T0, m_rec.T1 = stored.T1;
  if (!Exec(db, m_rec.GetUpdateSql(stored.HO, stored.BCl))) return Failed(r);
  if (!CheckCustomerSheet(r)) return false;
  if (!StoreReadings(m_readings, m_bHasReadings, stored.HO, stored.T0)) return Failed(r);
  // In state 1 the billing tables hold their own copies of some fields. Changed values are carried
  // there for this customer from month T0 on; earlier months keep the old ones.
  if (stored.BState != 0) {
    const std::string ho = Q(stored.HO), t0 = Q(stored.T0);
    auto carry = [&](const char* col, const std::string& value, std::initializer_list<const char*> tables) {
      for (const char* table : tables)
        if (!Exec(db, Format("Update %s Set %s='%s' Where HO='%s' And MT>='%s'", table, col, value.c_str(), ho.c_str(),
                             t0.c_str())))
          return false;
      return true;
    };
    // Each pair reads "changed, and carrying it failed": unchanged fields cost no statement, and
    // the first failure ends the chain. A new JO goes to YsBook too, a new CCI to Dldf alone.
    if ((m_rec.KO != stored.KO && !carry("KO", Q(m_rec.KO), {"Dldf", "DldfPer"})) ||
        (m_rec.JO != stored.JO && !carry("JO", Q(m_rec.JO), {"Dldf", "DldfPer", "YsBook"})) ||
        (m_rec.WO != stored.WO && !carry("WO", Q(m_rec.WO), {"Dldf", "DldfPer"})) ||
        (m_rec.UO != stored.UO && !carry("UO", Q(m_rec.UO), {"Dldf", "DldfPer"})) ||
        (m_rec.CCI != stored.CCI && !carry("CCI", Format("%d", m_rec.CCI), {"Dldf"})))
      return Failed(r);
  }
  return trans.Commit() || Failed(r);
}

// ModifyCustomer overwrites m_rec for each customer before it copies the ticked fields, so tmpl
// must be a separate record and not m_rec itself. Afterwards m_rec no longer holds what the form
// showed.
void CUserSheet::BatchModify(const CUserInfoRec& tmpl, std::vector<std::string>& numbers) {
  std::vector<std::string> kept;
  for (const std::string& ho : numbers) {
    // The customer's version is read under the write's lock; the entering
    // operator is tested against its own log row; its start readings stay
    // as they are (no batch field).
    SheetRefusal r;
    // The missing customer is recognised by the exact text ModifyCustomer sets; a change of
    // wording there must be made here too.
    if (ModifyCustomer(ho, r, &tmpl))
      kept.push_back(ho);
    else if (r.text == "被修改的用户不存在")
      vy::ui::Info(ForCustomer("户号为＜%s＞的用户信息表不存在！", ho));
    else
      ShowDlError(r.text);
  }
  numbers = kept;
}

void CUserSheet::BatchTariffSplit(const CUserInfoRec& split, std::vector<std::string>& numbers) {
  vy::sql::Connection* db = Db(nullptr);
  std::vector<std::string> kept;
  for (const std::string& ho : numbers) {
    // Declared outside the block so that it outlives the transaction, which ends with the block.
    std::string refusal;
    {
      CDlTrans trans(db);
      CUserInfoRec rec;
      std::string error;
      if (!trans.IsOpen())
        refusal = ForCustomer("户号为＜%s＞的用户信息表修改失败！", ho);
      else if (!rec.LoadLatest(ho, db))
        refusal = ForCustomer("户号为＜%s＞的用户信息表不存在！", ho);
      else if (ClearNullStandIns(rec), CopyParts(split, rec), !rec.ValidateTariffSplit(error))
        refusal = error;
      else if (rec.BState != 0)
        refusal = ForCustomer("户号为＜%s＞的用户信息表不能被修改！", ho);
      else if (EntryOperator(rec) != DlOperatorNo())
        refusal = ForCustomer("户号为＜%s＞的用户信息表操作员不符，不能被修改！", ho);
      else if (!Exec(db, rec.GetUpdateSql(rec.HO, rec.BCl)) || !trans.Commit())
        refusal = ForCustomer("户号为＜%s＞的用户信息表修改失败！", ho);
    }
    // Shown once the lock is given back.
    if (refusal.empty())
      kept.push_back(ho);
    else
      vy::ui::Info(refusal);
  }
  numbers = kept;
}

bool CUserSheet::DeleteEntered(const std::string& ho, int bcl, std::string& error) {
  vy::sql::Connection* db = Db(nullptr);
  CDlTrans trans(db);
  if (!trans.IsOpen() || !CUserInfoRec::DeleteUnarchivedVersion(ho, bcl, error, db)) {
    // A text already set by the deletion is kept, as it is more precise than the general one.
    if (error.empty()) error = "数据操作失败！";
    return false;
  }
  if ((bcl == 0 && !Exec(db, Format("Delete From BJDL Where MT='' And HO='%s'", Q(ho).c_str()))) || !trans.Commit()) {
    error = "数据操作失败！";
    return false;
  }
  return true;
}

// --- Meters ----------------------------------------------------------------------

bool ValidateMeterInput(const MeterInput& in, CUserInfoRec& out, CDlDfRec& outReadings, bool& hasReadings,
                        SheetRefusal& r) {
  using namespace usermeter;
  // Works on copies, so a refusal halfway leaves the caller's record and readings as they were.
  // hasReadings is meaningful only when the result is true.
  CUserInfoRec rec = out;
  CDlDfRec readings = outReadings;
  if (in.mode < 0 || in.mode > 4) return Refuse(r, "未选择力率电费考核方式！", kMode);
  rec.LLQH = in.mode;
  // Modes 0 and 3 need no level, mode 1 takes it from the band's text, and modes 2 and 4 take the
  // typed value, which must be at least 0.001.
  if (in.mode == 0 || in.mode == 3) {
    rec.LLLevel = 0;
  } else if (in.mode == 1) {
    if (in.band.empty()) return Refuse(r, "未选择力率考核档次！", kBandList);
    rec.LLLevel = StrToDouble(in.band);
  } else {
    rec.LLLevel = in.level;
    if (rec.LLLevel < 0.001)
      return Refuse(r, in.mode == 2 ? "力率的固定调整率不合适！" : "力率的固定调整价不合适！", kLevel);
  }
  const bool fitted[2] = {in.current, in.voltage};
  for (int t = 0; t < 2; ++t) {
    if (!fitted[t]) continue;
    for (int s = 0; s < 2; ++s)
      if (in.ratio[t][s] < 1) return Refuse(r, "互感器的变比的比项不合适！", RatioEdit(t, s));
  }
  // A transformer that isn't fitted keeps the ratio the record had; HGBZ tells which ratios apply.
  for (int t = 0; t < 2; ++t)
    for (int s = 0; s < 2; ++s)
      if (fitted[t]) rec.DLY[t][s] = in.ratio[t][s];
  // Two bits: 1 for current, 2 for voltage, so both fitted gives 3.
  rec.HGBZ = (in.current ? 1 : 0) + (in.voltage ? 2 : 0);
  // A first pass finds out whether any start reading was entered, because the second demands all
  // or none. With two meters of kind 0 and only the first filled, the second is refused at control
  // 1117.
  hasReadings = false;
  for (int k = 0; k < 2; ++k) {
    if (k == 1 && in.mode != 1) break;
    for (int j = 0; j < std::min(in.count[k], 3); ++j)
      if (!in.start[k][j].empty()) hasReadings = true;
  }
  for (int k = 0; k < 2; ++k) {
    // Done before the mode test so that the readings of an unused second kind are zeroed as well.
    for (int j = 0; j < 3; ++j) readings.DL[k][j][0] = readings.DL[k][j][1] = 0;
    if (k == 1 && in.mode != 1) {
      rec.BNUM[1] = 0;
      for (auto& m : rec.BH[1]) m[0].clear(), m[1].clear();
      break;
    }
    if (in.count[k] < 1 || in.count[k] > 3) return Refuse(r, "未选择电能表数目！", k == 0 ? kCount0 : kCount1);
    rec.BNUM[k] = in.count[k];
    for (int j = 0; j < in.count[k]; ++j) {
      if (in.model[k][j].empty()) return Refuse(r, "未选择电能表型号！", ModelBox(k, j));
      // Only the leading code of the chosen item is stored, cut to the configured width; a shorter
      // item is taken whole.
      rec.BH[k][j][0] = in.model[k][j].substr(0, std::min(in.model[k][j].size(), size_t(std::max(0, DlIntParam(12)))));
      if (in.number[k][j].empty()) return Refuse(r, "未录入电能表的表号！", NumberEdit(k, j));
      rec.BH[k][j][1] = in.number[k][j];
      if (in.start[k][j].empty() && hasReadings) return Refuse(r, "未录入电能表的起数！", StartEdit(k, j));
      readings.DL[k][j][0] = readings.DL[k][j][1] = StrToDouble(in.start[k][j]);
    }
    // Slots beyond the count are emptied, or a meter from an earlier, larger count would stay in
    // the record.
    for (int j = in.count[k]; j < 3; ++j) rec.BH[k][j][0].clear(), rec.BH[k][j][1].clear();
  }
  out = rec;
  outReadings = readings;
  return true;
}

// --- Split -----------------------------------------------------------------------

bool ValidateSplitRows(const std::vector<SplitRow>& rows, CUserInfoRec& rec, SheetRefusal& r) {
  const size_t n = rows.size();
  std::vector<std::string> cl(n);
  std::vector<int> dl(n, 0), djj(n, 0);
  for (size_t i = 0; i < n; ++i) {
    // Three controls per row: row 2 has its class at 1006, energy at 1007 and levy at 1008.
    const int id = 1000 + 3 * static_cast<int>(i);
    // A row without a class or energy keeps its place as an empty entry, so later rows don't move
    // up.
    if (rows[i].item.empty() || rows[i].energy <= 0) continue;
    cl[i] = rows[i].item.substr(0, std::min<size_t>(2, rows[i].item.size()));
    if (rows[i].energy > 100) return Refuse(r, "单项电价计费电量超过100％！", id + 1);
    dl[i] = rows[i].energy;
    djj[i] = std::max(0, rows[i].levy);
    if (djj[i] > 100) return Refuse(r, "代征资金计费电量超过100％！", id + 2);
  }
  int sum = 0;
  for (size_t i = 0; i < n; ++i) {
    // Compares the cut two-character classes, not the full items. Skipped rows are empty and don't
    // count as duplicates of each other.
    for (size_t j = 0; j < i && !cl[i].empty(); ++j)
      if (cl[j] == cl[i]) return Refuse(r, "电价类别重复！", 1000 + 3 * static_cast<int>(i));
    sum += dl[i];
  }
  // Shares of 70 and 30 pass, 70 and 20 are refused with the focus on the last row. Without rows
  // there is no control to name, so it is 0.
  if (sum != 100) return Refuse(r, "电量未被100％的划分！", n ? 1000 + 3 * static_cast<int>(n - 1) : 0);
  rec.DJCL = cl, rec.DLPer = dl, rec.DJJPer = djj;
  return true;
}

// Takes the first class whose share is not below any other: shares 30, 50, 20 give the second, and
// 40, 40, 20 the first. Empty lists give an empty class.
void CUserInfoRec::GetMainTariffClass(std::string& cls) const {
  cls.clear();
  const size_t n = std::min(DJCL.size(), DLPer.size());
  for (size_t i = 0; i < n; ++i)
    if (std::all_of(DLPer.begin(), DLPer.begin() + n, [&](int p) { return DLPer[i] >= p; })) {
      cls = DJCL[i];
      return;
    }
}

// --- Reset of start readings ----------------------------------------------------

bool SaveResetReadings(const CUserInfoRec& rec, CDlDfRec& readings, const std::string (&start)[2][3],
                       SheetRefusal& r) {
  // Zeroed first so that meters beyond the current counts don't keep old values. The caller must
  // have set the customer and month in readings, as they are not set here.
  for (auto& k : readings.DL)
    for (auto& m : k) m[0] = m[1] = 0;
  // The counts are limited to the three slots of start, and the second kind counts only with LLQH
  // 1.
  const int count[2] = {std::clamp(rec.BNUM[0], 0, 3), rec.LLQH == 1 ? std::clamp(rec.BNUM[1], 0, 3) : 0};
  bool any = false;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < count[k]; ++j) any = any || !start[k][j].empty();
  if (!any) return readings.DeleteInitialReadings() || Failed(r);
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < count[k]; ++j) {
      // At least one text is filled at this point, so an empty one means an incomplete entry. It
      // is refused before anything is saved.
      if (start[k][j].empty()) return Refuse(r, "未录入电能表的起数！", usermeter::StartEdit(k, j));
      readings.DL[k][j][0] = readings.DL[k][j][1] = StrToDouble(start[k][j]);
    }
  return readings.SaveInitialReadings() || Failed(r);
}
