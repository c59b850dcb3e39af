/*
 * Drives the maintenance of eight small code tables from one descriptor list, so that a single
 * list dialog and a single edit dialog can serve them all. A caller finds a table's descriptor by
 * kind or command, and the load, propose, check, store and delete functions take that descriptor
 * and rows of plain text. WithRec turns the kind into a record class, and Fields and FromFields
 * convert between that record and the text row. The power-factor bands have a number instead of a
 * code and a name, so each function that reaches a record handles them apart. A typed row goes
 * through CheckDlCodeRow before StoreDlCodeRow, because the check pads the row and normalises its
 * code.
 */
#include "business/model/DlCodeTables.h"

#include <cstdlib>

#include "business/model/DlCodes.h"
#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "shell/VyCode.h"

using K = DlCodeTableKind;

// Built once on the first call and never changed, so the pointers handed out by the two find
// functions stay valid. The boxes of an entry must stand in the same order as the strings of
// Fields and FromFields, since a box's position is its index in the row.
const std::vector<DlCodeTable>& DlCodeTables() {
  // The tariff-class name box takes 20, the width of ElPriceCl.NA.
  static const std::vector<DlCodeTable> tables = {
      {K::Dlco, 44358, "分公司", "分公司", {80, 250}, {"代码", "名称"}, 606, "0061", 957,
       {{1059, "&D.代码：", "STRING DIGIT", 0, -1, 26, 60}, {1060, "&M.名称：", "MDBSTRING", 20, -1, -1, 160}}},
      {K::Depart, 44302, "营业机构表", "营业机构", {80, 150, 200}, {"代码", "名称", "地址"}, 685, "0052", 956,
       {{1057, "&D.代码：", "STRING DIGIT", 0, -1, 4, 60},
        {1058, "&M.名称：", "MDBSTRING", 20, -1, -1, 160},
        {1059, "&Z.地址：", "MDBSTRING", 40, -1, -1, 190}}},
      {K::UserClass, 44303, "用电行业表", "用电行业", {80, 340}, {"代码", "名称"}, 686, "0053", 957,
       {{1059, "&D.代码：", "STRING DIGIT", 0, -1, 9, 60}, {1060, "&M.名称：", "MDBSTRING", 30, -1, -1, 160}}},
      {K::GlBank, 44305, "关联银行表", "关联银行", {70, 120, 160, 90}, {"代码", "名称", "地址", "电话"}, 683,
       "0055", 958,
       {{1061, "&D.代码：", "STRING DIGIT", 0, -1, 5, 60},
        {1062, "&M.名称：", "MDBSTRING", 30, -1, -1, 160},
        {1063, "&Z.地址：", "MDBSTRING", 40, -1, -1, 190},
        {1064, "&T.电话：", "MDBSTRING", 20, -1, -1, 130}}},
      {K::ElPriceCl, 44306, "电价类别表", "电价类别", {80, 340}, {"代码", "名称"}, 688, "0056", 957,
       {{1059, "&D.代码：", "STRING DIGIT", 2, -1, -1, 60}, {1060, "&M.名称：", "MDBSTRING", 20, -1, -1, 160}}},
      {K::LLiDir, 44307, "力率档次表", "力率档次", {400}, {"力率档次"}, 689, "0057", 959,
       {{1064, "&D.力率档次：", "NUMBER", 5, 3, -1, 60}}},
      {K::Byq, 44308, "变压器型号表", "变压器型号", {80, 340}, {"代码", "名称"}, 682, "0058", 957,
       {{1059, "&D.代码：", "STRING DIGIT", 0, -1, 11, 60}, {1060, "&M.名称：", "MDBSTRING", 10, -1, -1, 160}}},
      {K::Dnb, 44309, "电能表型号表", "电能表型号", {80, 160, 100, 70}, {"代码", "名称", "电流", "位数"}, 684,
       "0059", 964,
       {{1099, "&D.代  码：", "STRING DIGIT", 0, -1, 12, 60},
        {1100, "&M.名  称：", "MDBSTRING", 10, -1, -1, 160},
        {1061, "&L.电  流：", "STRING DIGIT", 4, -1, -1, 40},
        {1063, "～", "STRING DIGIT", 4, -1, -1, 40},
        {1062, "&W.整数位：", "STRING 34567", 1, -1, -1, 30},
        {1064, "&E.小数位：", "STRING 0123", 1, -1, -1, 30}}},
  };
  return tables;
}

const DlCodeTable* FindDlCodeTable(DlCodeTableKind kind) {
  for (const auto& t : DlCodeTables())
    if (t.kind == kind) return &t;
  return nullptr;
}

// Null tells the caller that the command does not belong to a code table.
const DlCodeTable* FindDlCodeTableByCommand(int command) {
  for (const auto& t : DlCodeTables())
    if (t.command == command) return &t;
  return nullptr;
}

// The code is the first box of a table. For the bands that box holds a number, so this is not a
// code width there, and CheckDlCodeRow returns before asking for it.
int DlCodeWidth(const DlCodeTable& t) { return DlCodeBoxLimit(t.boxes.front()); }

// Parameter 0 would count as a real parameter; only a negative widthParam falls back to the fixed
// limit1, such as the 2 of the tariff classes.
int DlCodeBoxLimit(const DlCodeBox& b) { return b.widthParam >= 0 ? DlIntParam(b.widthParam) : b.limit1; }

bool DlCodeListAllows(const DlCodeTable& t, int mode, int command, bool hasRight) {
  (void)t;
  switch (command) {
    // Opening a row while picking (mode not 0) is only a choice and needs no right; while
    // maintaining it needs the same right as adding, modifying and deleting.
    case ID_ITEM_OPEN: return mode != 0 || hasRight;
    case ID_ITEM_ADD:
    case ID_ITEM_MODIFY:
    case ID_ITEM_DELETE: return hasRight;
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE: return false;
    default: return true;
  }
}

namespace {

// Text without leading digits gives 0, so an empty box and a typed 0 look alike here;
// CheckDlCodeRow tests for empty text where 0 is a valid value.
int ToInt(const std::string& s) { return std::atoi(s.c_str()); }

// The tables whose rows are a code and texts.
template <class Rec>
std::vector<std::string> Fields(const Rec& r);
// The general template has no body, so a record class without its own version here fails to link
// instead of losing fields unnoticed.
template <> std::vector<std::string> Fields(const CDlcoRec& r) { return {r.KNO, r.NA}; }
template <> std::vector<std::string> Fields(const CDepartRec& r) { return {r.KNO, r.NA, r.ADR}; }
template <> std::vector<std::string> Fields(const CUserClassRec& r) { return {r.KNO, r.NA}; }
template <> std::vector<std::string> Fields(const CGlBankRec& r) { return {r.KNO, r.NA, r.ADR, r.TELNO}; }
template <> std::vector<std::string> Fields(const CElPriceClRec& r) { return {r.KNO, r.NA}; }
template <> std::vector<std::string> Fields(const CByqRec& r) { return {r.KNO, r.NA}; }
// The current range comes before the digit counts, as in the boxes of the dialog: 5, 20, 5 and 1
// stand for 5 to 20 A with 5 integer and 1 decimal digits.
template <> std::vector<std::string> Fields(const CDnbRec& r) {
  return {r.KNO, r.NA, vy::Format("%d", r.L0), vy::Format("%d", r.L1), vy::Format("%d", r.ZL),
          vy::Format("%d", r.XL)};
}

// A row shorter than its table reads as empty text past its end instead of being indexed out of
// range.
std::string At(const std::vector<std::string>& row, size_t i) { return i < row.size() ? row[i] : std::string(); }

// Serves the tables with just a code and a name. A record with more fields needs its own version
// below, or the extra fields would be stored with their defaults.
template <class Rec>
Rec FromFields(const std::vector<std::string>& row) {
  Rec r;
  r.KNO = At(row, 0);
  r.NA = At(row, 1);
  return r;
}
template <> CDepartRec FromFields(const std::vector<std::string>& row) {
  CDepartRec r;
  r.KNO = At(row, 0), r.NA = At(row, 1), r.ADR = At(row, 2);
  return r;
}
template <> CGlBankRec FromFields(const std::vector<std::string>& row) {
  CGlBankRec r;
  r.KNO = At(row, 0), r.NA = At(row, 1), r.ADR = At(row, 2), r.TELNO = At(row, 3);
  return r;
}
template <> CDnbRec FromFields(const std::vector<std::string>& row) {
  CDnbRec r;
  r.KNO = At(row, 0), r.NA = At(row, 1);
  // Indexes 2 to 5 must mirror the order in Fields, otherwise a loaded meter model would be saved
  // with its values exchanged.
  r.L0 = ToInt(At(row, 2)), r.L1 = ToInt(At(row, 3)), r.ZL = ToInt(At(row, 4)), r.XL = ToInt(At(row, 5));
  return r;
}

template <class Rec>
std::vector<std::vector<std::string>> ListOf() {
  std::vector<Rec> list;
  Rec::LoadAll(list);
  std::vector<std::vector<std::string>> rows;
  for (const auto& r : list) rows.push_back(Fields(r));
  return rows;
}

// The row is filled only after a successful load; on failure the caller's row keeps its contents.
template <class Rec>
bool LoadOf(const std::string& key, std::vector<std::string>& row) {
  Rec r;
  if (!r.Load(key)) return false;
  row = Fields(r);
  return true;
}

// oldKey matters only for an update, where it names the row to change while the new code comes
// from the row itself.
template <class Rec>
bool StoreOf(bool add, const std::vector<std::string>& row, const std::string& oldKey) {
  const Rec r = FromFields<Rec>(row);
  return add ? r.Insert() : r.Update(oldKey);
}

// Runs f with the record class of the table (not for the bands).
template <class F>
auto WithRec(K kind, F f) {
  // The record passed to f is an empty one that only carries its type; the callers take decltype
  // of it. The default branch means the meter models, so the bands must be handled before calling,
  // or they would be treated as meter models.
  switch (kind) {
    case K::Dlco: return f(CDlcoRec());
    case K::Depart: return f(CDepartRec());
    case K::UserClass: return f(CUserClassRec());
    case K::GlBank: return f(CGlBankRec());
    case K::ElPriceCl: return f(CElPriceClRec());
    case K::Byq: return f(CByqRec());
    default: return f(CDnbRec());
  }
}

}  // namespace

std::vector<std::vector<std::string>> LoadDlCodeList(const DlCodeTable& t) {
  if (t.kind == K::LLiDir) {
    DlComboItems items;
    CLLiDirRec::FillComboBox(items);
    std::vector<std::vector<std::string>> rows;
    for (const auto& s : items) rows.push_back({s});
    return rows;
  }
  auto rows = WithRec(t.kind, [](auto r) { return ListOf<decltype(r)>(); });
  // The six stored fields become the four list columns: 5, 20, 5 and 1 are shown as "5～20A" and
  // "5.1". LoadDlCodeRow still returns all six for editing.
  if (t.kind == K::Dnb)
    for (auto& r : rows) r = {r[0], r[1], r[2] + "～" + r[3] + "A", r[4] + "." + r[5]};
  return rows;
}

bool LoadDlCodeRow(const DlCodeTable& t, const std::string& key, std::vector<std::string>& row) {
  if (t.kind == K::LLiDir) {
    CLLiDirRec r;
    if (!r.Load(StrToDouble(key))) return false;
    // The caller's own text is kept as the row, so the edit box shows the band just as the list
    // did.
    row = {key};
    return true;
  }
  return WithRec(t.kind, [&](auto r) { return LoadOf<decltype(r)>(key, row); });
}

std::string NextDlCode(const DlCodeTable& t) {
  if (t.kind == K::LLiDir) return std::string();
  return WithRec(t.kind, [](auto r) { return decltype(r)::GetNextCode(); });
}

DlCodeRefusal CheckDlCodeRow(const DlCodeTable& t, std::vector<std::string>& row) {
  // Pads or cuts the row to the number of boxes, so that the fixed indexes below are valid even
  // for a short row.
  row.resize(t.boxes.size());
  if (t.kind == K::LLiDir) {
    // One millionth is the smallest step that the six decimals written by the band's SQL can hold,
    // so smaller values are refused like zero.
    if (StrToDouble(row[0]) < 0.000001) return {"力率档次应该大于零！", 0};
    return {};
  }
  // Done first because it rewrites row[0] to the table's width; the later store and the duplicate
  // test work with that form.
  if (!NormalizeCode(row[0], DlCodeWidth(t), false)) return {"代码不合适，请重输！", 0};
  if (row[1].empty()) return {"名称不能为空，请重输！", 1};
  if (t.kind == K::Dnb) {
    // The returned box index leads the focus to the offending value. A range of 5 to 20 passes,
    // while 20 to 20 is refused at its first box because the upper current must be larger.
    const int l0 = ToInt(row[2]), l1 = ToInt(row[3]), zl = ToInt(row[4]), xl = ToInt(row[5]);
    if (l0 <= 0) return {"电流值应大于零，请重输！", 2};
    if (l1 <= 0) return {"电流值应大于零，请重输！", 3};
    if (l1 <= l0) return {"电流值不合适，请重输！", 2};
    if (zl < 3 || zl > 7 || row[4].empty()) return {"电能表整数位值超界，请重输！", 4};
    // Zero decimals are allowed, so the test for empty text is what separates a box left blank
    // from a typed 0.
    if (xl < 0 || xl > 3 || row[5].empty()) return {"电能表小数位值超界，请重输！", 5};
  }
  return {};
}

DlCodeRefusal StoreDlCodeRow(const DlCodeTable& t, bool add, const std::vector<std::string>& row,
                             const std::string& oldKey) {
  bool done;
  if (t.kind == K::LLiDir) {
    CLLiDirRec r;
    r.Dci = StrToDouble(At(row, 0));
    done = add ? r.Insert() : r.Update(StrToDouble(oldKey));
    if (!done) return {"力率档次不合适，操作数据库失败！", 0};
    return {};
  }
  done = WithRec(t.kind, [&](auto r) { return StoreOf<decltype(r)>(add, row, oldKey); });
  if (!done) {
    // The record's write has already failed here; the rules are looked up afterwards only to word
    // the refusal, with a general text when none of them explains it.
    const std::string why = DlCodeRuleBroken(t, add, At(row, 0));
    return {why.empty() ? std::string("代码不合适，操作数据库失败！") : why, 0};
  }
  return {};
}

std::string DlCodeRuleBroken(const DlCodeTable& t, bool add, const std::string& code) {
  CVyDatabase* db = DlSessionDb();
  if (!db || t.kind == K::LLiDir) return std::string();
  // The only rule tested for updates as well as inserts: with branch company "01" the office code
  // "0103" passes and "0203" is refused.
  if (t.kind == K::Depart) {
    const std::string branch = GetSqlString(db, "Select Min(RTrim(KNO)) From Dlco");
    if (branch.empty()) return "代码不合适：尚未录入分公司，营业机构代码应以分公司代码开头！";
    if (code.compare(0, branch.size(), branch) != 0)
      return vy::Format("代码不合适：营业机构代码应以分公司代码“%s”开头！", branch.c_str());
  }
  if (!add) return std::string();
  // Indexed by the enum value, so the order must follow DlCodeTableKind. The blank entry keeps the
  // place of the bands, which returned above.
  static const char* const tables[] = {"Dlco", "Depart", "UserClass", "GlBank", "ElPriceCl", "", "Byq", "Dnb"};
  const char* table = tables[static_cast<int>(t.kind)];
  if (GetSqlInt(db, vy::Format("Select Count(*) From %s Where KNO='%s'", table, SqlQuote(code).c_str())) > 0)
    return vy::Format("代码不合适：代码“%s”已存在！", code.c_str());
  // The duplicate test comes first, so a repeated branch code is reported as existing rather than
  // as a second branch company.
  if (t.kind == K::Dlco && GetSqlInt(db, "Select Count(*) From Dlco") > 0) return "代码不合适：只能有一个分公司！";
  return std::string();
}

bool DeleteDlCodeRow(const DlCodeTable& t, const std::string& key) {
  const bool done = t.kind == K::LLiDir
                        ? CLLiDirRec::Delete(StrToDouble(key))
                        : WithRec(t.kind, [&](auto r) { return decltype(r)::Delete(key); });
  // The records of these tables count their references without a message of their own, so the
  // in-use text is shown here.
  if (!done) vy::ui::MessageBox(DlCodeInUseMessage(t), vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  return done;
}

std::string DlCodeAddCaption(const DlCodeTable& t) { return std::string("增加") + t.noun; }
std::string DlCodeModifyCaption(const DlCodeTable& t) { return std::string("修改") + t.noun; }
std::string DlCodeInUseMessage(const DlCodeTable& t) { return std::string("该") + t.noun + "已被引用，不能删除！"; }
