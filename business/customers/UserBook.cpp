/*
 * Turns the customer detail list into plain data: five remembered strings become a query and back
 * again, a form definition receives its default title, columns and notes, and customer versions
 * become rows of text. FindUserBookVersions chooses the versions, UserBookLists::Load fetches what
 * the texts look up, and UserBookRowTexts joins the two, so Load has to run before rows are built.
 * The row texts and the column table are matched by position alone, so a column added or moved in
 * one must be changed in the other.
 */
#include "business/customers/UserBook.h"

#include <unordered_map>

#include "business/customers/CustomerRegister.h"
#include "business/model/DirSheet.h"
#include "business/model/DlEditors.h"
#include "common/StrUtil.h"
#include "forms/VyFormDef.h"
#include "platform/text/Gbk.h"

using vy::Format;

// With another number of parameters the caller's vector itself is overwritten, not only the query.
// For dataYear 2024 the default month is 202401.
UserBookQuery ReadUserBookQuery(std::vector<std::string>& params, int dataYear) {
  if (params.size() != 5) params = {"0", "", "0", Format("%d01", dataYear), ""};
  UserBookQuery q;
  q.kind = StrToInt(params[0]);
  q.text = params[1];
  q.state = StrToInt(params[2]);
  q.month = params[3];
  // Undoes the quote exchange of the stored form, so SQL text literals have their single quotes
  // again.
  q.condition = StrReplace(params[4], "\"", "'");
  return q;
}

// The order here is the index order ReadUserBookQuery relies on.
void StoreUserBookQuery(const UserBookQuery& q, std::vector<std::string>& params) {
  params = {Format("%d", q.kind), q.text, Format("%d", q.state), q.month, StoredCondition(q.condition)};
}

void DefineUserBookForm(CVyFormDef& def) {
  def.m_sTitle = "用户明细表";
  def.nOpen = 0;
  def.nTopNum = 2;
}

void DefineUserBookColumns(CVyFormDef& def) {
  def.m_Formulas = {{101, 808, 0, 0, "户号/MDBSTRING/MID"},
                    {102, 808, 0, 0, "结算号/MDBSTRING/MID"},
                    {103, 808, 0, 0, "卡本号/MDBSTRING/LEFT"},
                    {104, 2020, 0, 0, "户名/MDBSTRING/LEFT"},
                    {105, 2020, 0, 0, "地址/MDBSTRING/LEFT"},
                    {106, 808, 0, 0, "联系人/MDBSTRING/LEFT"},
                    {107, 808, 0, 0, "电话/MDBSTRING/LEFT"},
                    {108, 2020, 0, 0, "供电网络/MDBSTRING/LEFT"},
                    {109, 2020, 0, 0, "用电行业/MDBSTRING/LEFT"},
                    {110, 808, 0, 0, "电能计\\量方式/MDBSTRING/LEFT"},
                    {111, 808, 0, 0, "电能计\\量层次/MDBSTRING/LEFT"},
                    {112, 808, 0, 0, "母表/MDBSTRING/LEFT"},
                    {113, 808, 0, 0, "电流\\互感器/MDBSTRING/LEFT"},
                    {114, 808, 0, 0, "电压\\互感器/MDBSTRING/LEFT"},
                    {115, 1616, 0, 0, "有功表/MDBSTRING/LEFT"},
                    {116, 1616, 0, 0, "无功表/MDBSTRING/LEFT"},
                    {117, 2525, 0, 0, "电价比例和\\代征资金比例/MDBSTRING/LEFT"},
                    {118, 808, 0, 0, "力率考核/MDBSTRING/LEFT"},
                    {119, 606, 0, 0, "供电\\电压/MDBSTRING/LEFT"},
                    {120, 606, 0, 0, "用电\\容量/MDBSTRING/LEFT"},
                    {121, 606, 0, 0, "专变\\容量/MDBSTRING/LEFT"},
                    {122, 808, 0, 0, "电费结算方式/MDBSTRING/LEFT"},
                    {123, 1010, 0, 0, "托收电费银行/MDBSTRING/LEFT"},
                    {124, 808, 0, 0, "银行账号/MDBSTRING/LEFT"},
                    {125, 808, 0, 0, "附注/MDBSTRING/LEFT"}};
}

// Goes by the last two digits of nType, not by the position, so the name column is still
// recognised after the columns are rearranged: 104 % 100 = 4 gives 1, while 101 gives 2. An index
// outside the table also gives 2.
int UserBookColumnVisibility(const CVyFormDef& def, int column) {
  if (column < 0 || size_t(column) >= def.m_Formulas.size()) return 2;
  return def.m_Formulas[size_t(column)].nType % 100 == 4 ? 1 : 2;
}

void DefineUserBookNotes(CVyFormDef& def) {
  def.m_HeadNotes = {{0, 0, 2001, 1, 0, "户数", "系统生成"},
                     {0, 0, 2045, 1, 0, "报表时间", "系统生成"},
                     {0, 0, 85, 1, 0, "页码", "第 #pp 页"},
                     {0, 0, 89, 1, 0, "套打页码", "#pp"},
                     {1, 0, 70, 1, 0, "打印时间前导", "打印时间："},
                     {1, 0, 80, 1, 0, "当前时间", "#yy年 #mm月 #dd日"}};
}

void UserBookLists::Load(const std::string& month) {
  CGlBankRec::LoadAll(banks);
  CUserClassRec::LoadAll(trades);
  CElPriceClRec::LoadAll(classes);
  CDirSheetRec sheet;
  // Keeps the month of the sheet found, as the network node is looked up by it. When none is found
  // the field is emptied, so loading again leaves nothing from an earlier month.
  sheetMonth = sheet.FindForMonth(0, month) ? sheet.T : std::string();
}

std::vector<std::string> UserBookRowTexts(const CUserInfoRec& version, const UserBookLists& lists) {
  // Empty number columns (a row another tool wrote) show as 0; a copy only
  // for such a row, as the list has a row per customer.
  CUserInfoRec zeroed;
  if (version.HasMissingNumbers()) zeroed = version, zeroed.ZeroMissingNumbers();
  // zeroed is declared outside the condition because r may refer to it until the return. The
  // caller's version is never altered.
  const CUserInfoRec& r = version.HasMissingNumbers() ? zeroed : version;
  std::string current, voltage, active, reactive;
  r.GetRatioTexts(current, voltage);
  r.GetMeterNumberTexts(active, reactive);
  // Without a sheet valid in the month the node has no name to show.
  const std::string node = lists.sheetMonth.empty() ? std::string() : r.GetNetworkNodeText(lists.sheetMonth);
  // The order must stay that of the column codes: r.HA at index 3 belongs to column 104. An empty
  // bank code gives an empty text without a lookup.
  return {r.HO,
          r.JO,
          r.KO,
          r.HA,
          r.ADR,
          r.MMAN,
          r.TELNO,
          node,
          r.GetTradeText(&lists.trades),
          r.GetMeteringModeText(),
          r.GetMeterLevelText(),
          r.MBO,
          current,
          voltage,
          active,
          reactive,
          r.GetTariffSplitText(&lists.classes),
          r.GetPowerFactorText(),
          DlRealText(r.DYA, 0, 0),
          DlRealText(r.DLRon, 0, 0),
          Format("%d", r.ZB),
          r.GetSettlementModeText(),
          r.TSBank.empty() ? std::string() : CGlBankRec::FindName(r.TSBank, lists.banks),
          r.TSBankZH,
          r.GDFNote};
}

// Returns the number of customers kept, not of versions found. A customer keeps the place of its
// first version in the search result, even when a later version replaces it.
int FindUserBookVersions(const std::string& month, int kind, const std::string& text, int state,
                         std::vector<CUserInfoRec>& out) {
  std::vector<CUserInfoRec> found;
  CUserInfoRec::FindCustomersForMonth(month, kind, text, state, found);
  out.clear();
  // The month test lets a customer's unaudited change through beside the
  // archived version in use; the list keeps the one in use.
  std::unordered_map<std::string, size_t> at;
  // Say one customer has two versions: BState 0 followed by 1 ends with the second in the first
  // one's slot, and 1 followed by 0 drops the second. If both are 0 or both are not, the first
  // stays.
  for (CUserInfoRec& r : found) {
    // The map holds positions in out. emplace leaves an existing entry alone, so for a repeated HO
    // the iterator gives the slot already taken.
    auto [it, added] = at.emplace(r.HO, out.size());
    if (added)
      out.push_back(std::move(r));
    else if (out[it->second].BState == 0 && r.BState != 0)
      out[it->second] = r;
  }
  return int(out.size());
}

std::string UserBookCountText(int count) { return Format("共 %d 户", count); }

std::string UserBookMonthText(const std::string& month) {
  if (month.empty()) return std::string();
  // Year and month are cut from the two ends, so 202403 gives 2024年03月. The substr temporaries
  // live until Format has returned, which keeps the c_str pointers valid.
  return Format("%s年%s月", month.substr(0, 4).c_str(), month.size() >= 2 ? month.substr(month.size() - 2).c_str() : "");
}
