/*
 * Lays out a customer's details as a card of bordered cells and fills it from one version.
 * GetCardRowItemCounts says how many cells each row has; BuildCardLayout creates the items in that
 * order and FillCardValues finds them again through CardCellIndex, so a new row or cell must be
 * added in all three places. Build the layout first, since FillCardValues sets only texts. Both
 * need the same parts, because the number of tariff rows shifts every row below them.
 */
#include "business/customers/CustomerCard.h"

#include <algorithm>
#include <cmath>

#include "business/model/DirSheet.h"
#include "business/model/DlCodes.h"
#include "business/model/DlRecBase.h"
#include "business/model/Elnet.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

using vy::Format;

namespace {

// Right edge of the grid; cells ending here get the outer border width.
constexpr int kRight = 170;

// A negative count stands for DlPartCount(). Zero is taken as given and yields no tariff rows.
int Parts(int parts) { return parts >= 0 ? parts : DlPartCount(); }
// Two tariffs share a row, rounded up: 5 parts need (5 + 1) / 2 = 3 rows.
int TariffRows(int parts) { return (parts + 1) / 2; }

// One row's cells as (text or null for a value cell, left, right) with an
// optional vertical span in rows.
struct Cell {
  const char* text;
  int left, right;
  // The rows a cell spans into do not list it again, so their counts leave it out too.
  int rows = 1;
};

// A code outside the table gives the empty text instead of reading past the array.
std::string Name(const char* const* names, int count, int code) {
  return code >= 0 && code < count ? names[code] : std::string();
}

}  // namespace

int GetCardRowItemCounts(std::vector<int>& counts, int parts) {
  const int k = TariffRows(Parts(parts));
  // Twelve fixed rows, then k tariff rows, then five closing rows. With 4 parts k is 2 and the
  // total is 53 + 12 + 19 = 84.
  counts = {8, 6, 4, 6, 4, 4, 4, 4, 2, 2, 2, 7};
  for (int i = 0; i < k; ++i) counts.push_back(6);
  for (int n : {4, 6, 4, 4, 1}) counts.push_back(n);
  int total = 0;
  for (int n : counts) total += n;
  return total;
}

// Row 2, cell 1 is item 8 + 6 + 1 = 15. n is not compared with the row's count, so too large an n
// lands in a later row.
int CardCellIndex(const std::vector<int>& counts, int row, int n) {
  int index = 0;
  for (int r = 0; r < row && r < static_cast<int>(counts.size()); ++r) index += counts[r];
  return index + n;
}

void BuildCardLayout(std::vector<CVyCardItem>& items, int parts) {
  std::vector<int> counts;
  const int total = GetCardRowItemCounts(counts, parts);
  const int k = TariffRows(Parts(parts));
  items.resize(total);
  // Rows are 100 units high: 12 fixed, k tariff and 5 closing rows, so 1900 for k = 2.
  const int bottom = (17 + k) * 100;

  // Each row must hold as many cells as counts says, because items was sized from it and one extra
  // cell would write past its end.
  std::vector<std::vector<Cell>> rows = {
      {{"类别", 0, 15}, {nullptr, 15, 35}, {"户号", 35, 46}, {nullptr, 46, 76}, {"卡本号", 76, 92},
       {nullptr, 92, 121}, {"电费结算号", 121, 145}, {nullptr, 145, 170}},
      {{"户名", 0, 15}, {nullptr, 15, 46}, {"地址", 46, 58}, {nullptr, 58, 109}, {"供电\\网络\\节点", 109, 121, 2},
       {nullptr, 121, 170, 2}},
      {{"联系人", 0, 15}, {nullptr, 15, 46}, {"电话", 46, 58}, {nullptr, 58, 109}},
      {{"所属营业机构", 0, 25}, {nullptr, 25, 58}, {"用电起始月", 58, 82}, {nullptr, 82, 121},
       {"用电终止月", 121, 140}, {nullptr, 140, 170}},
      {{"所属用电行业", 0, 25}, {nullptr, 25, 82}, {"电能计量方式", 82, 109}, {nullptr, 109, 170}},
      {{"电能计量层次", 0, 25}, {nullptr, 25, 121}, {"母表户号", 121, 140}, {nullptr, 140, 170}},
      {{"电流互感器", 0, 25}, {nullptr, 25, 82}, {"电压互感器", 82, 109}, {nullptr, 109, 170}},
      {{"\\有\\功\\能\\表\\", 0, 10, 4}, {nullptr, 10, 82}, {"\\无\\功\\能\\表\\", 82, 90, 4}, {nullptr, 90, 170}},
      {{nullptr, 10, 82}, {nullptr, 90, 170}},
      {{nullptr, 10, 82}, {nullptr, 90, 170}},
      {{nullptr, 10, 82}, {nullptr, 90, 170}},
      {{"电\\量\\划\\分", 0, 10, 1 + k}, {"电价类别", 10, 48}, {"占总电量的％", 48, 72}, {"代征资金计量％", 72, 95},
       {"电价类别", 95, 135}, {"占总电量的％", 135, 153}, {"代征资金计量％", 153, 170}},
  };
  // No label cell here: 电量划分 spans the heading row and these k rows.
  for (int i = 0; i < k; ++i)
    rows.push_back({{nullptr, 10, 48}, {nullptr, 48, 72}, {nullptr, 72, 95}, {nullptr, 95, 135}, {nullptr, 135, 153},
                    {nullptr, 153, 170}});
  rows.push_back({{"力  率", 0, 20}, {nullptr, 20, 95}, {"力率考核标准或固定调整率", 95, 143}, {nullptr, 143, 170}});
  rows.push_back({{"供电电压", 0, 20}, {nullptr, 20, 62}, {"用电容量", 62, 83}, {nullptr, 83, 120},
                  {"专变容量", 120, 143}, {nullptr, 143, 170}});
  rows.push_back({{"月固定费", 0, 20}, {nullptr, 20, 120}, {"状    态", 120, 143}, {nullptr, 143, 170}});
  // The settlement side spans the last two rows, while the bank side is split into the bank's name
  // above and its account below.
  rows.push_back({{"电费结算\\方    式", 0, 20, 2}, {nullptr, 20, 94, 2}, {"电费托收\\银    行", 94, 114, 2},
                  {nullptr, 114, 170}});
  rows.push_back({{nullptr, 114, 170}});

  int index = 0;
  for (size_t r = 0; r < rows.size(); ++r)
    for (const Cell& c : rows[r]) {
      const VyCardRect rect{c.left, static_cast<int>(r) * 100, c.right, (static_cast<int>(r) + c.rows) * 100};
      // Outer edges get 2, inner ones 1. The bottom is judged by rect and not by r, so a cell
      // spanning into the last row counts as outer too.
      VyCardRect border{c.left == 0 ? 2 : 1, r == 0 ? 2 : 1, c.right == kRight ? 2 : 1, rect.bottom == bottom ? 2 : 1};
      const bool value = c.text == nullptr;
      const std::string text = value ? std::string() : c.text;
      // Matched by text, so a change to either label in the table has to be repeated here. The
      // line below them comes from the top border of the next row.
      if (text == "供电\\网络\\节点" || text == "电\\量\\划\\分") border.bottom = 0;
      // The two bank cells lose the border between them and read as one box.
      if (value && r == rows.size() - 2 && c.left == 114) border.bottom = 0;
      if (value && r == rows.size() - 1) border.top = 0;
      items[index++].Set(text, rect, border, value ? 1 : 0, value ? 0 : 1, 1,
                         value ? CVyCardItem::kAlignLeft : CVyCardItem::kAlignCentre, 0, 2, 2, 1);
    }
}

void FillCardValues(const CUserInfoRec& version, std::vector<CVyCardItem>& items, int parts) {
  // Empty number columns (a row another tool wrote) show as 0.
  CUserInfoRec u(version);
  // Done on a copy, which leaves the caller's version untouched.
  u.ZeroMissingNumbers();
  static const char* const kModes[] = {"低供低计", "高供低计", "高供高计", "定额农网计费", "差额农网计费", "分时计费"};
  static const char* const kLevels[] = {"普通表", "分表", "总表", "母子表", "一般考核表", "节点考核表"};
  static const char* const kFactor[] = {"不需力率考核", "实际力率考核", "固定调整率", "总表功率因数", "固定调整价"};
  static const char* const kSettle[] = {"坐收", "走收", "银行托收", "银行代收"};
  static const char* const kNetLevels[] = {"变电站", "线  路", "变压器"};

  const int p = Parts(parts), k = TariffRows(p);
  std::vector<int> counts;
  items.resize(GetCardRowItemCounts(counts, parts));
  // Relies on counts having been filled by the call above.
  auto cell = [&](int row, int n) -> std::string& { return items[CardCellIndex(counts, row, n)].m_sText; };
  // 202403 becomes 2024年03月, and an empty month stays blank. The min keeps a text shorter than
  // four characters from making substr throw.
  auto month = [](const std::string& m) {
    if (m.empty()) return std::string();
    return Format("%s年%s月", m.substr(0, 4).c_str(), m.substr(std::min<size_t>(4, m.size())).c_str());
  };

  cell(0, 1) = u.BCl == 0 ? std::string("开户") : Format("变更(%d)", u.BCl);
  cell(0, 3) = u.HO, cell(0, 5) = u.KO, cell(0, 7) = u.JO;
  cell(1, 1) = u.HA, cell(1, 3) = u.ADR;
  std::string& node = cell(1, 5);
  node.clear();
  CDirSheetRec sheet;
  // The node is looked up in the sheet found for the version's starting month; without one the
  // cell stays empty.
  if (sheet.FindForMonth(0, u.T0)) {
    CElnet net;
    net.T = sheet.T, net.KNO = u.WO;
    std::string path;
    std::vector<std::string> codes, names;
    // GetPath gives the node's row count; the levels are its code list.
    const bool found = net.GetPath(DlSessionDb(), path, codes, names) > 0;
    // Shows at most three levels, one for each name in kNetLevels, and stops at the shorter of the
    // two lists.
    for (size_t i = 0; found && i < 3 && i < codes.size() && i < names.size(); ++i)
      node += (i ? "\\" : "") + Format("%s：(%s)%s", kNetLevels[i], codes[i].c_str(), names[i].c_str());
  }
  cell(2, 1) = u.MMAN, cell(2, 3) = u.TELNO;

  CDepartRec office;
  // The office code is the leading part of KO, its length set by a parameter. A negative length
  // counts as 0; converted to size_t it would take the whole of KO.
  const int width = std::max(0, DlIntParam(4));
  office.Load(u.KO.substr(0, std::min<size_t>(width, u.KO.size())));
  cell(3, 1) = Format("(%s)%s", office.KNO.c_str(), office.NA.c_str());
  cell(3, 3) = month(u.T0), cell(3, 5) = month(u.T1);
  CUserClassRec trade;
  trade.Load(u.UO);
  cell(4, 1) = Format("(%s)%s", trade.KNO.c_str(), trade.NA.c_str());
  cell(4, 3) = Name(kModes, 6, u.DNFS);
  cell(5, 1) = Name(kLevels, 6, u.CCI), cell(5, 3) = u.MBO;
  // Bit 0 of HGBZ stands for the current transformer, bit 1 for the voltage transformer: 2 shows 无
  // in the first cell and a ratio in the second.
  for (int t = 0; t < 2; ++t)
    cell(6, 1 + 2 * t) = (u.HGBZ >> t & 1) ? Format("%s、变比：%d／%d", "有", u.DLY[t][0], u.DLY[t][1]) : "无";
  cell(7, 1) = u.BNUM[0] != 0 ? Format("%d表", u.BNUM[0]) : "无";
  cell(7, 3) = u.LLQH == 1 && u.BNUM[1] != 0 ? Format("%d表", u.BNUM[1]) : "无";

  // Loaded once and searched in memory for each meter.
  std::vector<CDnbRec> models;
  CDnbRec::LoadAll(models);
  for (int m = 0; m < 3; ++m)
    for (int kind = 0; kind < 2; ++kind) {
      std::string& text = cell(8 + m, kind);
      // Cleared before the count is tested, so a slot without a meter keeps no text from an
      // earlier fill.
      text.clear();
      if (m >= u.BNUM[kind]) continue;
      std::string name;
      for (const CDnbRec& d : models)
        if (d.KNO == u.BH[kind][m][0]) name = d.NA;
      text = Format("%d 电能表表号：%s、  型号：(%s)%s", m + 1, u.BH[kind][m][1].c_str(), u.BH[kind][m][0].c_str(),
                    name.c_str());
    }

  std::vector<CElPriceClRec> classes;
  CElPriceClRec::LoadAll(classes);
  for (int row = 0; row < k; ++row)
    for (int g = 0; g < 2; ++g) {
      for (int c = 0; c < 3; ++c) cell(12 + row, 3 * g + c).clear();
      // Tariffs run down the left half, then the right. With p = 5 and k = 3, row 0 holds 0 and 3,
      // and row 2 holds 2 and 5, of which 5 is skipped as not below p.
      const size_t n = static_cast<size_t>(row + g * k);
      if (static_cast<int>(n) >= p || n >= u.DJCL.size() || u.DJCL[n].empty()) continue;
      std::string name;
      for (const CElPriceClRec& c : classes)
        if (c.KNO == u.DJCL[n]) name = c.NA;
      cell(12 + row, 3 * g) = Format("(%s)%s", u.DJCL[n].c_str(), name.c_str());
      // The percentage lists may be shorter than DJCL; a missing entry shows as 0％.
      cell(12 + row, 3 * g + 1) = Format("%d％", n < u.DLPer.size() ? u.DLPer[n] : 0);
      cell(12 + row, 3 * g + 2) = Format("%d％", n < u.DJJPer.size() ? u.DJJPer[n] : 0);
    }

  cell(12 + k, 1) = Name(kFactor, 5, u.LLQH);
  // Codes 1, 2 and 4 carry a standard, rate or price to show; for the others the cell is blank.
  cell(12 + k, 3) = u.LLQH == 1 || u.LLQH == 2 || u.LLQH == 4 ? NumToStr(u.LLLevel, 0, 0, 6) : std::string();
  // The unit is added only to a number that gave some text, so a blank value does not leave a lone
  // KV or KVA.
  auto unit = [](std::string v, const char* u) { return v.empty() ? v : v + "  " + u; };
  cell(13 + k, 1) = unit(NumToStr(u.DYA, 0, 0, 6), "KV");
  cell(13 + k, 3) = unit(NumToStr(u.DLRon, 0, 0, 6), "KVA");
  cell(13 + k, 5) = unit(IntToStr(u.ZB, 0, 0, 6), "KVA");
  std::string fee = NumToStr(u.GDF, 0, 2, 2);
  // With a fee of zero, within the tolerance, the note stands alone; otherwise it follows the
  // amount.
  if (!u.GDFNote.empty()) fee = std::fabs(u.GDF) > 0.00001 ? fee + "、 说明：" + u.GDFNote : u.GDFNote;
  cell(14 + k, 1) = fee;
  // The empty entries hold the places of codes 2 to 5, so that 6, 7 and 8 find their texts.
  static const char* const kStates[] = {"未审核", "在使用", "", "", "", "", "被变更", "被销户", "被停电"};
  cell(14 + k, 3) = Name(kStates, 9, u.BState);
  cell(15 + k, 1) = Name(kSettle, 4, u.DFJS);
  std::string bank;
  // Bank and account appear only for 银行托收, code 2; under another mode the stored values stay
  // hidden.
  if (u.DFJS == 2 && !u.TSBank.empty()) {
    CGlBankRec b;
    b.Load(u.TSBank);
    bank = Format("(%s)%s", u.TSBank.c_str(), b.NA.c_str());
  }
  cell(15 + k, 3) = bank;
  cell(16 + k, 0) = u.DFJS == 2 ? u.TSBankZH : std::string();
}
