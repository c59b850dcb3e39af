// The bill cards of a customer-month: the two full bills, the compact bill,
// the itemized invoice and the late-fee receipt. Builders place captions and
// empty value items; fillers write the values of the record shown.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "business/billing/Billing.h"
#include "business/model/DlCodes.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/OprInfo.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "forms/CardLayout.h"
#include "platform/text/Gbk.h"

namespace {
using Items = std::vector<CVyCardItem>;
// Short alignment names keep the long layout tables below readable.
constexpr int L = CVyCardItem::kAlignLeft, C = CVyCardItem::kAlignCentre, R = CVyCardItem::kAlignRight;

// Reads a frame from four digits in the order left, top, right, bottom: "0221" gives left 0, top
// 2, right 2, bottom 1. The string must hold at least four digits, since the length is not
// checked.
VyCardRect Sides(const char* f) { return VyCardRect{f[0] - '0', f[1] - '0', f[2] - '0', f[3] - '0'}; }
VyCardRect Sides(int l, int t, int r, int b) { return VyCardRect{l, t, r, b}; }

// One item with the further attributes at their defaults.
void Put(Items& items, int l, int t, int r, int b, const VyCardRect& sides, int align, const std::string& text,
         int overlay) {
  // Items are appended in call order, and the fillers later find them by that position alone.
  // Moving, adding or dropping a call in a builder therefore shifts the numbers used in the
  // matching filler.
  CVyCardItem it;
  it.Set(text, VyCardRect{l, t, r, b}, sides, overlay, 1, 1, align, 0, 2, 2, 1);
  items.push_back(it);
}
void Caption(Items& items, int l, int t, int r, int b, const char* f, int align, const std::string& text,
             int overlay = 0) {
  Put(items, l, t, r, b, Sides(f), align, text, overlay);
}
// A value starts with empty text and overlay 1, where a caption defaults to overlay 0. The serial
// number values pass 0 explicitly.
void Value(Items& items, int l, int t, int r, int b, const char* f, int align, int overlay = 1) {
  Put(items, l, t, r, b, Sides(f), align, std::string(), overlay);
}

bool Zero(double v, int decimals) { return RoundTo(v, decimals) == 0; }
std::string Amount(double v) { return Zero(v, 2) ? std::string() : NumToStr(v, 0, 2, 2); }
std::string Energy(double v) { return Zero(v, 6) ? std::string() : NumToStr(v, 0, 0, 6); }
std::string Price(double v) { return Zero(v, 4) ? std::string() : NumToStr(v, 0, 2, 4); }
std::string Ratio(double v) { return Zero(v, 6) ? std::string() : NumToStr(v, 0, 0, 6); }
std::string NoCommas(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ','), s.end());
  return s;
}
// Meter differences are shown without thousands separators, unlike the energy figures, so they
// read like the start and end readings beside them.
std::string MeterDiff(double v) { return Zero(v, 3) ? std::string() : NoCommas(NumToStr(v, 0, 0, 3)); }
// Formats a percentage and leaves a zero blank. The overload further down picks a number out of a
// list, and the two are nested: the inner call fetches the share, the outer one turns it into
// text.
std::string Share(int v) { return v ? vy::Format("%d", v) : std::string(); }
// Head and From cut strings of varying length. Both accept a text shorter than the cut; From
// returns an empty string where substr would throw, so an empty or partial date passes through.
std::string Head(const std::string& s, size_t n) { return s.substr(0, std::min(n, s.size())); }
std::string From(const std::string& s, size_t n) { return n < s.size() ? s.substr(n) : std::string(); }
// Turns "20240307" into "2024年03月07日". Missing parts are padded with spaces, so an empty date
// still yields the three unit characters with gaps between them. Everything from the seventh
// character on is taken as the day.
std::string Date(const std::string& d) {
  return vy::Format("%4s年%2s月%2s日", Head(d, 4).c_str(), Head(From(d, 4), 2).c_str(), From(d, 6).c_str());
}
// MT holds year and month and T[0] just the day, so MT "202403" with T[0] "07" gives
// "2024年03月07日".
std::string ReadingDay(const CDlDfRec& r) {
  return vy::Format("%4s年%2s月%2s日", Head(r.MT, 4).c_str(), From(r.MT, 4).c_str(), r.T[0].c_str());
}

// Looks up operator names by number. The list is read from the session database in the
// constructor, so each filler makes one object and uses it for several names rather than loading
// the list again for each.
class Operators {
 public:
  Operators() { LoadOperatorList(m_list, DlSessionDb(), true); }
  // An empty or unknown number gives an empty name, which leaves the signature blank. The first
  // match in list order wins.
  std::string Name(const std::string& opno) const {
    if (opno.empty()) return {};
    for (const COprInfo& o : m_list)
      if (o.m_sOpno == opno) return o.m_sName;
    return {};
  }

 private:
  std::vector<COprInfo> m_list;
};

// The prices shown per part and the maintenance fee per kWh of the bill:
// for differential rural billing the price less the fee of the first part
// whose class is listed, otherwise the parts' prices and parameter 102.
double ShownPrices(const CUserInfoRec& user, const std::vector<CDlDfPerRec>& parts, const std::vector<int>& shown,
                   std::vector<double>& prices) {
  // prices is indexed by part number, not by position in shown, and gets one entry per part. Parts
  // that are not in shown keep their own price.
  prices.assign(parts.size(), 0);
  for (size_t n = 0; n < parts.size(); ++n) prices[n] = parts[n].Price;
  // Outside DNFS 4 the prices stay as they are and shown plays no role. The fee is the parameter
  // at index 2, or 0 when the list is too short to hold it.
  if (user.DNFS != 4) return DlRecParams().m_dParams.size() > 2 ? DlRecParams().m_dParams[2] : 0;
  double fee = 0;
  bool have = false;
  for (int n : shown) {
    // Callers may list more rows than there are parts, so numbers past the end are skipped here,
    // as are parts without a class name.
    if (n < 0 || n >= static_cast<int>(parts.size()) || parts[n].ClassName.empty()) continue;
    int found = 0, found2 = 0;
    prices[n] = GetPriceLessMaintenance(parts[n].DJCL, parts[n].Price, found);
    const double f = GetMaintenanceFeePerKwh(parts[n].DJCL, parts[n].Price, found2);
    // The fee returned is that of the first part whose price lookup reported found; later parts
    // still get their own reduced price but no longer change the fee. With no such part the fee
    // stays 0 and prints as blank.
    if (found && !have) fee = f, have = true;
  }
  return fee;
}
// The fee per kWh is shown only when a maintenance charge of at least 0.001 in size was made and
// there is billed energy to relate it to.
bool ShowsFee(const CDlDfRec& r) { return std::fabs(r.DYDL) >= 0.001 && r.JFDL != 0; }

// The number of price rows is held between 1 and 10. The builder, the section sizes and the
// fillers all go through this one function, so that their positions agree; using the raw count in
// one of them would shift the items behind the table.
int PartCount() { return std::clamp(DlPartCount(), 1, 10); }
int Share(const std::vector<int>& v, size_t n) { return n < v.size() ? v[n] : 0; }

// An index outside the list is ignored without notice. A wrong position number therefore shows up
// as a missing or misplaced value on the card, not as an error.
void SetText(Items& items, int n, const std::string& text) {
  if (n >= 0 && n < static_cast<int>(items.size())) items[n].m_sText = text;
}

// Shared rule of the meter rows: number, start, end, difference per meter
// at first + 4 * i.
void FillMeterRows(const CDlDfRec& r, const CUserInfoRec& user, const std::string texts[12], int kind, int first,
                   Items& items) {
  // The texts array holds start and end per meter, six entries per kind: kind 1, meter 2 is found
  // at 10 and 11. On the card the same meter takes four items, so with first 13 it begins at 21.
  for (int i = 0; i < 3; ++i) {
    const int at = first + 4 * i;
    SetText(items, at, user.BH[kind][i][1]);
    SetText(items, at + 1, texts[kind * 6 + i * 2]);
    SetText(items, at + 2, texts[kind * 6 + i * 2 + 1]);
    // The difference is cleared first because the items may still hold the previous record. It is
    // then written only for meters within the count for their kind that also have a number; the
    // number itself is copied in either case.
    SetText(items, at + 3, "");
    if (i < user.BNUM[kind] && !user.BH[kind][i][1].empty()) SetText(items, at + 3, MeterDiff(r.MeterEnergy[kind][i]));
  }
}

// --- Full bills ---------------------------------------------------------------

struct FullBillGeometry {
  int sec1[4];                 // x of items 3 to 6 (left edges) and 6's right
  int sec2[5];                 // customer line edges before the address
  int meter[12];               // meter table column edges
  int parts[9];                // price-part table column edges
  int wordsRight;              // right of the "￥" value
  int capL, capR, valR;        // right-hand column
  int sign[8];                 // signature line edges
  const char* colon;           // customer line captions
  // True picks the right-hand captions that end with 违约金 and narrows the address caption from 15
  // to 13.
  bool lateFee;
};

// The meter table, the price table and the amount cell all end at 143, which is also capL, so the
// right-hand column joins them without a gap. The second bill keeps the same rule at 148; change
// these numbers together.
const FullBillGeometry kFull0{{54, 73, 106, 125}, {24, 38, 52, 65, 121},
                              {0, 6, 20, 33, 46, 59, 68, 86, 101, 113, 125, 143},
                              {0, 20, 30, 50, 65, 90, 105, 125, 143}, 143, 143, 162, 185,
                              {0, 70, 82, 99, 110, 123, 135, 155}, "：", false};
const FullBillGeometry kFull3{{0, 25, 92, 117}, {24, 52, 82, 92, 130},
                              {0, 6, 20, 33, 46, 59, 68, 84, 95, 108, 127, 148},
                              {0, 30, 40, 57, 74, 93, 106, 127, 148}, 148, 148, 167, 185,
                              {0, 37, 49, 74, 85, 108, 120, 155}, ":", true};

// Builds both full bills in seven sections. The number of items in each section must match
// GetFullBillSectionSizes, and the order within a section must match the offsets in
// FillFullBillValues. The caller's list is emptied first, so positions start at 0.
void LayOutFull(const FullBillGeometry& g, Items& items) {
  items.clear();
  const int p = PartCount();
  // When integer parameter 24 is 1, the three levy captions get overlay 1 like the values;
  // otherwise they get 0 like the other captions.
  const int levy = DlIntParam(24) == 1 ? 1 : 0;
  // Section 1.
  Caption(items, 145, 0, 150, 55, "0000", C, "№");
  Value(items, 150, 0, 185, 55, "0000", L, 0);
  Caption(items, 0, 55, 54, 110, "0002", L, "0000000000000");
  Caption(items, g.sec1[0], 55, g.sec1[1], 110, "0002", L, "上次抄表：");
  Value(items, g.sec1[1], 55, g.sec1[2], 110, "0002", L);
  Caption(items, g.sec1[2], 55, g.sec1[3], 110, "0002", L, "本次抄表：");
  Value(items, g.sec1[3], 55, 185, 110, "0002", L);
  // Section 2.
  const std::string colon = g.colon;
  Caption(items, 0, 110, 12, 164, "2201", C, "户号" + colon);
  Value(items, 12, 110, g.sec2[0], 164, "0201", L);
  Caption(items, g.sec2[0], 110, g.sec2[1], 164, "0201", C, "卡本号" + colon);
  Value(items, g.sec2[1], 110, g.sec2[2], 164, "0201", L);
  Caption(items, g.sec2[2], 110, g.sec2[3], 164, "0201", C, "户名" + colon);
  Value(items, g.sec2[3], 110, g.sec2[4], 164, "0201", L);
  Caption(items, g.sec2[4], 110, g.sec2[4] + (g.lateFee ? 13 : 15), 164, "0201", C, "地址" + colon);
  Value(items, g.sec2[4] + (g.lateFee ? 13 : 15), 110, 185, 164, "0221", L);
  // Section 3: the meter table.
  const int* x = g.meter;
  static const char* const kHeads[11] = {"表", "表号", "起数", "止数", "差额数", "倍率",
                                         "电量", "变耗", "调整量", "分表量", "计费量"};
  // The eleven heads share their edges: column c runs from x[c] to x[c + 1], which is why the
  // geometry holds twelve numbers. The first and last columns carry a 2 on their outer side.
  for (int c = 0; c < 11; ++c) Caption(items, x[c], 164, x[c + 1], 214, c == 0 ? "2111" : c == 10 ? "1121" : "1111", C, kHeads[c]);
  // One multiplier cell spans both kinds of energy, from 214 to 514. It is placed before the rows
  // and so sits at offset 11 of the section, right after the heads.
  Value(items, x[5], 214, x[6], 514, "1112", L);
  for (int kind = 0; kind < 2; ++kind) {
    const int top = 214 + 150 * kind;
    Caption(items, 0, top, 6, top + 150, kind ? "2112" : "2111", C, kind ? "无\\功" : "有\\功");
    // The three meters of a kind share one box: the first row has the top line, the last the
    // bottom line, and the middle one neither. Items go row by row, four per meter, as
    // FillMeterRows expects.
    for (int i = 0; i < 3; ++i) {
      const char* f = i == 0 ? "1110" : i == 1 ? "1010" : (kind ? "1012" : "1011");
      for (int c = 1; c <= 4; ++c) Value(items, x[c], top + 50 * i, x[c + 1], top + 50 * i + 50, f, L);
    }
    // The five sums stand once per kind across the height of its three rows. With the kind caption
    // and twelve meter values this makes 18 items per kind, the step used in the filler.
    for (int c = 6; c <= 10; ++c)
      Value(items, x[c], top, x[c + 1], top + 150, kind ? (c == 10 ? "1122" : "1112") : (c == 10 ? "1121" : "1111"), L);
  }
  // Section 4: the price parts.
  const int h = 300 / (p + 2);
  const int* px = g.parts;
  static const char* const kPartHeads[8] = {"电价类别", "比例%", "电量", "单价", "电量电费", "代征比", "代征量", "代征资金"};
  for (int c = 0; c < 8; ++c)
    Caption(items, px[c], 514, px[c + 1], 514 + h, c == 0 ? "2111" : c == 7 ? "1121" : "1111", C, kPartHeads[c],
            c >= 5 ? levy : 0);
  for (int r = 0; r < p; ++r) {
    const int top = 514 + (r + 1) * h;
    // The part rows have no lines between them: only the first has a top and only the last a
    // bottom. With a single part both tests hold and the row is closed on both sides.
    for (int c = 0; c < 8; ++c)
      Put(items, px[c], top, px[c + 1], top + h, Sides(c == 0 ? 2 : 1, r == 0 ? 1 : 0, c == 7 ? 2 : 1, r == p - 1 ? 1 : 0),
          c == 0 ? L : R, "", 1);
  }
  const int totalTop = 514 + (p + 1) * h, wordsTop = 514 + (p + 2) * h;
  // The total row opens with a caption, so its values sit at offsets 1 to 7, in line with the
  // columns of the part rows above.
  Caption(items, px[0], totalTop, px[1], totalTop + h, "2112", C, "合  计");
  for (int c = 1; c < 8; ++c) Value(items, px[c], totalTop, px[c + 1], totalTop + h, c == 7 ? "1122" : "1112", R);
  // Section 5: the charge in words.
  Caption(items, 0, wordsTop, 30, 870, "2212", C, "本月电费（大写）");
  Value(items, 30, wordsTop, 116, 870, "1212", L);
  Caption(items, 116, wordsTop, 121, 870, "1202", C, "￥");
  Value(items, 121, wordsTop, g.wordsRight, 870, "0222", L);
  // Section 6: the right-hand column.
  static const char* const kRight0[12] = {"容    量", "基本电费", "实际力率", "调 整 率", "力率电费", "低维费/kw.h",
                                          "低压维护费", "其 他 费", "前月欠费", "本次收款", "扣预收款", "累计欠费"};
  // This list is the other one without its first caption and with 违约金 added at the end.
  // FillFullBillValues shifts its values in the same way, so a change to either list has to be
  // made there too.
  static const char* const kRight3[12] = {"基本电费", "实际力率", "调 整 率", "力率电费", "低维费/kw.h", "低压维护费",
                                          "其 他 费", "前月欠费", "本次收款", "扣预收款", "累计欠费", "违约金"};
  // Top and bottom line of each row. A 2 at the bottom of one row meets a 2 at the top of the
  // next, which sets off groups: rows 0 and 1, 2 to 4, 5 and 6, 7 alone, and 8 to 11.
  static const int kTopBottom[12][2] = {{1, 1}, {1, 2}, {2, 1}, {1, 1}, {1, 2}, {2, 1},
                                        {1, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 1}, {1, 2}};
  for (int k = 0; k < 12; ++k) {
    // Rows are 58 high, but the last starts at 802 and is stretched to 870 so that it ends level
    // with the words row.
    const int top = 164 + 58 * k, bottom = k == 11 ? 870 : 222 + 58 * k;
    const int t = kTopBottom[k][0], b = kTopBottom[k][1];
    Put(items, g.capL, top, g.capR, bottom, Sides(2, t, 1, b), C, g.lateFee ? kRight3[k] : kRight0[k], 0);
    Put(items, g.capR, top, g.valR, bottom, Sides(1, t, 2, b), R, "", 1);
  }
  // Section 7: the signature line.
  const int* s = g.sign;
  Caption(items, s[0], 870, 70, 930, "0200", L, "收款单位（盖章有效）：");
  Caption(items, s[1], 870, s[2], 930, "0200", L, "审核：");
  Value(items, s[2], 870, s[3], 930, "0200", L);
  Caption(items, s[3], 870, s[4], 930, "0200", L, "抄表：");
  Value(items, s[4], 870, s[5], 930, "0200", L);
  Caption(items, s[5], 870, s[6], 930, "0200", L, "收款：");
  Value(items, s[6], 870, s[7], 930, "0200", L);
  Value(items, s[7], 870, 185, 930, "0200", L);
}
}  // namespace

int CDlDfRec::GetBillLayoutCount() { return 4; }

// The list is rebuilt from scratch for layouts 0, 2, 3 and 4. With another number, 1 included, it
// is left exactly as it was passed in.
void CDlDfRec::LayOutBill(int layout, std::vector<CVyCardItem>& items) {
  switch (layout) {
    case 0: LayOutFullBill(items); break;
    case 2: LayOutSingleClassBill(items); break;
    case 3: LayOutFullBillWithLateFee(items); break;
    case 4: LayOutItemizedInvoice(items); break;
    default: break;
  }
}

void CDlDfRec::FillBillValues(int layout, const CUserInfoRec& version, const std::vector<CDlDfPerRec>& parts,
                              const std::string& lastDate, std::vector<CVyCardItem>& items, int page) const {
  // Empty number columns of the version (a row another tool wrote) show as 0.
  CUserInfoRec user(version);
  // The zeroing works on a copy, so the caller's version record keeps its missing columns. The
  // fillers below count on it having been done and do not check for it themselves.
  user.ZeroMissingNumbers();
  switch (layout) {
    case 0:
    case 3: FillFullBillValues(layout, user, parts, lastDate, items); break;
    case 2: FillSingleClassBillValues(user, parts, lastDate, items); break;
    case 4: FillItemizedInvoiceValues(user, parts, lastDate, items, page); break;
    default: break;
  }
}

// Sizes of the seven sections as LayOutFull places them; only the price table varies, with a head
// row, the parts and a total row of eight items each. Five parts give 7 + 8 + 48 + 56 + 4 + 24 + 8
// = 155.
int CDlDfRec::GetFullBillSectionSizes(std::vector<int>& sizes) {
  sizes = {7, 8, 48, 8 * (PartCount() + 2), 4, 24, 8};
  int sum = 0;
  for (int s : sizes) sum += s;
  return sum;
}

void CDlDfRec::LayOutFullBill(std::vector<CVyCardItem>& items) { LayOutFull(kFull0, items); }
void CDlDfRec::LayOutFullBillWithLateFee(std::vector<CVyCardItem>& items) { LayOutFull(kFull3, items); }

void CDlDfRec::FillFullBillValues(int layout, const CUserInfoRec& user, const std::vector<CDlDfPerRec>& parts,
                                  const std::string& lastDate, std::vector<CVyCardItem>& items) const {
  std::vector<int> sizes;
  // A card laid out under a different part count is left unfilled, because its later positions
  // would not fit. The two full bills have equal counts, so this test can't tell them apart; the
  // layout passed in must be the one that was built.
  if (GetFullBillSectionSizes(sizes) != static_cast<int>(items.size())) return;  // built for another count
  std::vector<int> start(7, 0);
  // Each section starts where the one before ends. With five parts the starts are 0, 7, 15, 63,
  // 119, 123 and 147.
  for (int i = 1; i < 7; ++i) start[i] = start[i - 1] + sizes[i - 1];
  const int p = PartCount();
  const bool lateFee = layout == 3;
  Operators ops;
  std::string texts[12];
  FormatReadingTexts(user, texts);

  SetText(items, 1, FPO);
  SetText(items, 4, Date(lastDate));
  SetText(items, 6, ReadingDay(*this));
  SetText(items, start[1] + 1, HO);
  SetText(items, start[1] + 3, KO);
  SetText(items, start[1] + 5, user.HA);
  SetText(items, start[1] + 7, user.ADR);
  const int m = start[2];
  SetText(items, m + 11, vy::Format("%d", user.GetMultiplier()));
  for (int kind = 0; kind < 2; ++kind) {
    // Within the meter section the first 12 items are heads and multiplier and the next is the
    // kind caption, so the rows begin at 13. Twelve meter values later, at 25, come the sums.
    const int rows = m + 13 + 18 * kind, sums = m + 25 + 18 * kind;
    FillMeterRows(*this, user, texts, kind, rows, items);
    SetText(items, sums, Energy(BJDL[kind]));
    SetText(items, sums + 1, Energy(FeDL[kind] + CuDL[kind]));
    SetText(items, sums + 2, Energy(TZDL[kind]));
    // The sub-meter deduction exists for the first kind only; the second shows a blank and leaves
    // it out of the billed energy below.
    SetText(items, sums + 3, kind ? "" : Energy(ZBDL[0]));
    // Billed energy is metered plus adjusted plus both losses, less the sub-meter energy. With 100
    // metered, 5 lost and 120 on sub-meters the result is -15, which is raised to 0 and so prints
    // as blank.
    const int billed = BJDL[kind] + TZDL[kind] + FeDL[kind] + CuDL[kind] - (kind ? 0 : ZBDL[0]);
    SetText(items, sums + 4, Energy(std::max(billed, 0)));
  }
  // The price parts and their total.
  std::vector<int> shown;
  for (int n = 0; n < p; ++n) shown.push_back(n);
  std::vector<double> prices;
  const double fee = ShownPrices(user, parts, shown, prices);
  double sumDl = 0, sumDf = 0, sumDjdl = 0, sumDjdf = 0;
  for (int r = 0; r < p; ++r) {
    const int at = start[3] + 8 + 8 * r;
    // Each row is cleared before the test for a missing part, so a record with fewer parts than
    // the one shown before leaves no old figures behind.
    for (int c = 0; c < 8; ++c) SetText(items, at + c, "");
    if (r >= static_cast<int>(parts.size())) continue;
    const CDlDfPerRec& part = parts[r];
    SetText(items, at, part.ClassName);
    SetText(items, at + 1, Share(Share(user.DLPer, r)));
    SetText(items, at + 2, Energy(part.DL));
    SetText(items, at + 3, Price(prices[r]));
    SetText(items, at + 4, Amount(part.DF));
    SetText(items, at + 5, Share(Share(user.DJJPer, r)));
    SetText(items, at + 6, Energy(part.DJDL));
    SetText(items, at + 7, Amount(part.DJDF));
  }
  // The totals run over every part of the record, also those beyond the rows the card has room
  // for.
  for (const CDlDfPerRec& part : parts) sumDl += part.DL, sumDf += part.DF, sumDjdl += part.DJDL, sumDjdf += part.DJDF;
  // Skips the head row and p part rows; offset 0 here is the 合  计 caption and is left alone.
  const int total = start[3] + 8 * (p + 1);
  SetText(items, total + 1, "");
  SetText(items, total + 2, Energy(sumDl));
  SetText(items, total + 3, "");
  SetText(items, total + 4, Amount(sumDf));
  SetText(items, total + 5, "");
  SetText(items, total + 6, Energy(sumDjdl));
  SetText(items, total + 7, Amount(sumDjdf));
  // The charge in words.
  const double charge = GetChargeTotal() + (lateFee ? ZN : 0);
  SetText(items, start[4] + 1, MoneyToChinese(charge));
  SetText(items, start[4] + 3, Amount(charge));
  // The right-hand column, by the positions of the full bill.
  std::vector<std::string> right(12);
  right[0] = Ratio(user.DLRon);
  right[1] = Amount(JBDF);
  // The power factor is worked out only for LLQH 1 and is blank otherwise. The rate below comes
  // from the fixed level for LLQH 2 and from the record in the other cases.
  if (user.LLQH == 1) {
    double base = 0;
    right[2] = Ratio(ComputePowerFactor(user, base));
  }
  right[3] = Ratio(user.LLQH == 2 ? user.LLLevel : LL);
  right[4] = Amount(LLDF);
  right[5] = ShowsFee(*this) ? Price(fee) : std::string();
  right[6] = Amount(DYDL);
  right[7] = Amount(QTDF);
  right[8] = Amount(YE);
  right[9] = Amount(BC1);
  right[10] = Amount(BC2);
  // The arrears leave the late fee out.
  right[11] = OPNO[2].empty() ? std::string() : Amount(GetChargeTotal() - (BC2 + BC1 - YE));
  if (lateFee) {
    // Dropping the first entry and adding the late fee keeps twelve values, which the loop below
    // relies on, and lines them up with the captions of the late-fee layout.
    right.erase(right.begin());
    right.push_back(Amount(ZN));
  }
  // Caption and value alternate in this section, so the values sit at the odd offsets.
  for (int k = 0; k < 12; ++k) SetText(items, start[5] + 2 * k + 1, right[k]);
  // The signature line.
  SetText(items, start[6] + 2, ops.Name(OPNO[3]));
  SetText(items, start[6] + 4, ops.Name(OPNO[0]));
  SetText(items, start[6] + 6, ops.Name(OPNO[2]));
  SetText(items, start[6] + 7, Date(T[2]));
}

// --- Single-class bill ----------------------------------------------------------

void CDlDfRec::LayOutSingleClassBill(std::vector<CVyCardItem>& items) {
  items.clear();
  const int levy = DlIntParam(24) == 1 ? 1 : 0;
  Caption(items, 120, 0, 125, 75, "0000", C, "№");
  Value(items, 125, 0, 150, 75, "0000", L, 0);
  Caption(items, 0, 75, 25, 150, "0002", L, "0000000000000");
  Caption(items, 50, 75, 70, 150, "0002", L, "上次抄表：");
  Value(items, 70, 75, 95, 150, "0002", L);
  Caption(items, 95, 75, 115, 150, "0002", L, "本次抄表：");
  Value(items, 115, 75, 150, 150, "0002", L);
  Caption(items, 0, 150, 12, 225, "2201", C, "户号：");
  Value(items, 12, 150, 30, 225, "0201", L);
  Caption(items, 30, 150, 42, 225, "0201", C, "卡本号：");
  Value(items, 42, 150, 60, 225, "0201", L);
  Caption(items, 60, 150, 70, 225, "0201", C, "户名：");
  Value(items, 70, 150, 98, 225, "0201", L);
  Caption(items, 98, 150, 110, 225, "0201", C, "地址：");
  Value(items, 110, 150, 150, 225, "0221", L);
  // Meter table.
  static const int x[5] = {0, 18, 37, 56, 75};
  static const char* const kHeads[4] = {"表号", "起数", "止数", "差额数"};
  static const char* const kHeadFrames[4] = {"2111", "1111", "1111", "1121"};
  for (int c = 0; c < 4; ++c) Caption(items, x[c], 225, x[c + 1], 300, kHeadFrames[c], C, kHeads[c]);
  static const char* const kRowFrames[3][4] = {
      {"2110", "1110", "1110", "1120"}, {"2010", "1010", "1010", "1020"}, {"2012", "1012", "1012", "1022"}};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 4; ++c) Value(items, x[c], 300 + 75 * i, x[c + 1], 375 + 75 * i, kRowFrames[i][c], L);
  // Energy block: the left pairs, then the right pairs.
  static const char* const kLeft[4] = {"倍率", "电量", "变耗", "调整量"};
  static const char* const kRight[4] = {"分表量", "计费电量", "低维费/kw.h", "低压维护费"};
  // Each step adds a caption and a value, the left side first, so a value sits at 32 + 8 * side +
  // 2 * row. The fee per kWh, right side and third row, comes out at 44.
  for (int side = 0; side < 2; ++side)
    for (int row = 0; row < 4; ++row) {
      const int top = 225 + 75 * row, cl = side ? 110 : 75, cr = side ? 130 : 90, vr = side ? 150 : 110;
      Caption(items, cl, top, cr, top + 75, row == 3 ? "2112" : "2111", C, side ? kRight[row] : kLeft[row]);
      Value(items, cr, top, vr, top + 75, row == 3 ? "1122" : "1121", L);
    }
  // The tariff-class row.
  static const int tx[8] = {0, 37, 56, 75, 90, 110, 130, 150};
  static const char* const kClass[7] = {"电价类别", "电价", "电量电费", "代征比", "代征量", "代征资金", "违约金"};
  // Head and value of a column are added together rather than row by row, which puts the seven
  // values at the even positions 48 to 60.
  for (int c = 0; c < 7; ++c) {
    Caption(items, tx[c], 525, tx[c + 1], 600, c == 0 ? "2211" : c == 6 ? "1221" : "1211", C, kClass[c],
            c >= 3 ? levy : 0);
    Value(items, tx[c], 600, tx[c + 1], 675, c == 0 ? "2112" : c == 6 ? "1122" : "1112", c == 0 ? L : R);
  }
  Caption(items, 0, 675, 37, 750, "2212", C, "本月电费（大写）");
  Value(items, 37, 675, 110, 750, "1212", L);
  Caption(items, 110, 675, 121, 750, "1202", C, "￥");
  Value(items, 121, 675, 150, 750, "0222", L);
  Caption(items, 0, 750, 45, 825, "0200", L, "收款单位（盖章有效）：");
  Caption(items, 45, 750, 55, 825, "0200", L, "审核：");
  Value(items, 55, 750, 70, 825, "0200", L);
  Caption(items, 70, 750, 82, 825, "0200", L, "抄表：");
  Value(items, 82, 750, 95, 825, "0200", L);
  Caption(items, 95, 750, 107, 825, "0200", L, "收款：");
  Value(items, 107, 750, 120, 825, "0200", L);
  Value(items, 120, 750, 150, 825, "0200", L);
}

void CDlDfRec::FillSingleClassBillValues(const CUserInfoRec& user, const std::vector<CDlDfPerRec>& parts,
                                         const std::string& lastDate, std::vector<CVyCardItem>& items) const {
  if (items.size() != 73) return;
  Operators ops;
  std::string texts[12];
  FormatReadingTexts(user, texts);
  SetText(items, 1, FPO);
  SetText(items, 4, Date(lastDate));
  SetText(items, 6, ReadingDay(*this));
  SetText(items, 8, HO);
  SetText(items, 10, KO);
  SetText(items, 12, user.HA);
  SetText(items, 14, user.ADR);
  FillMeterRows(*this, user, texts, 0, 19, items);
  SetText(items, 32, vy::Format("%d", user.GetMultiplier()));
  SetText(items, 34, Energy(BJDL[0]));
  SetText(items, 36, Energy(FeDL[0] + CuDL[0]));
  SetText(items, 38, Energy(TZDL[0]));
  SetText(items, 40, Energy(ZBDL[0]));
  // The billed energy is taken from the record here, not summed up from the meter figures as on
  // the full bills.
  SetText(items, 42, Energy(JFDL));
  SetText(items, 46, Amount(DYDL));
  // Clears the tariff-class values up front, since they are written again only when a class is
  // found below.
  for (int at = 48; at <= 60; at += 2) SetText(items, at, "");
  int n = -1;
  const int p = std::min<int>(PartCount(), parts.size());
  // The bill shows the first part with a share other than zero, looking no further than the
  // configured number of parts. If there is none, n stays -1 and the class row remains blank.
  for (int i = 0; i < p && n < 0; ++i)
    if (Share(user.DLPer, i) != 0) n = i;
  std::vector<double> prices;
  // Just the chosen part is passed on, so for DNFS 4 the fee belongs to the class printed. An
  // empty list then gives a fee of 0.
  const double fee = ShownPrices(user, parts, n < 0 ? std::vector<int>{} : std::vector<int>{n}, prices);
  SetText(items, 44, ShowsFee(*this) ? Price(fee) : std::string());
  if (n >= 0) {
    const CDlDfPerRec& part = parts[n];
    SetText(items, 48, part.ClassName);
    SetText(items, 50, Price(prices[n]));
    SetText(items, 52, Amount(part.DF));
    SetText(items, 54, Share(Share(user.DJJPer, n)));
    SetText(items, 56, Energy(part.DJDL));
    SetText(items, 58, Amount(part.DJDF));
    SetText(items, 60, Amount(ZN));
  }
  // The late fee is part of the amount due on this bill, in words and in figures.
  const double charge = GetChargeTotal() + ZN;
  SetText(items, 62, MoneyToChinese(charge));
  SetText(items, 64, Amount(charge));
  SetText(items, 67, ops.Name(OPNO[3]));
  SetText(items, 69, ops.Name(OPNO[0]));
  SetText(items, 71, ops.Name(OPNO[2]));
  SetText(items, 72, Date(T[2]));
}

// --- Itemized invoice ---------------------------------------------------------------

void CDlDfRec::LayOutItemizedInvoice(std::vector<CVyCardItem>& items) {
  items.clear();
  Caption(items, 1250, 0, 1350, 75, "0000", C, "№");
  Value(items, 1350, 0, 1650, 75, "0000", L, 0);
  Caption(items, 0, 75, 110, 150, "0002", L, "客户\\名称");
  Value(items, 110, 75, 1650, 150, "0000", L);
  Caption(items, 0, 150, 100, 210, "2201", L, "户号");
  Value(items, 100, 150, 550, 210, "0201", L);
  Value(items, 550, 150, 670, 210, "0201", R);
  Caption(items, 670, 150, 750, 210, "0201", L, "年");
  Value(items, 750, 150, 860, 210, "0201", R);
  Caption(items, 860, 150, 950, 210, "0201", L, "月份");
  Value(items, 950, 150, 1150, 210, "0201", L);
  Caption(items, 1150, 150, 1250, 210, "0201", L, "托收号");
  Value(items, 1250, 150, 1650, 210, "0221", L);
  Caption(items, 0, 210, 100, 270, "2111", C, "卡号");
  Value(items, 100, 210, 450, 270, "1111", L);
  Caption(items, 450, 210, 640, 270, "1111", C, "用电地址");
  Value(items, 640, 210, 1650, 270, "1121", L);
  // Meter table.
  static const int x[9] = {0, 170, 350, 540, 720, 890, 1060, 1260, 1650};
  static const char* const kHeads[8] = {"表    号", "上次抄表", "本次抄表", "差    额",
                                        "倍率",     "加变耗",   "加(减)电量", "合计电量(KW·H)"};
  for (int c = 0; c < 8; ++c) Caption(items, x[c], 270, x[c + 1], 330, c == 0 ? "2111" : c == 7 ? "1121" : "1111", C, kHeads[c]);
  static const char* const kRow[3][2] = {{"2110", "1110"}, {"2010", "1010"}, {"2011", "1011"}};
  // Twelve meter values come first, at 25 to 36, then four cells spanning the three rows, at 37 to
  // 40, for multiplier, losses, adjustment and total.
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 4; ++c) Value(items, x[c], 330 + 60 * i, x[c + 1], 390 + 60 * i, kRow[i][c ? 1 : 0], c ? C : L);
  for (int c = 4; c < 8; ++c) Value(items, x[c], 330, x[c + 1], 510, c == 7 ? "1121" : "1111", C);
  // Reading dates and the fields never filled.
  for (int d = 0; d < 2; ++d) {
    const int top = 510 + 70 * d, bottom = top + (d ? 60 : 70);
    Caption(items, 0, top, 170, bottom, "2111", C, d ? "本次抄表" : "上次抄表");
    Value(items, 170, top, 240, bottom, "1101", R);
    Caption(items, 240, top, 300, bottom, "0101", C, "月");
    Value(items, 300, top, 350, bottom, "0101", R);
    Caption(items, 350, top, 400, bottom, "0111", C, "日");
  }
  Caption(items, 0, 640, 170, 700, "2111", C, "供电单位");
  Value(items, 170, 640, 400, 700, "1111", L);
  Caption(items, 0, 700, 170, 760, "2111", C, "供电开关");
  Value(items, 170, 700, 400, 760, "1111", L);
  Caption(items, 0, 760, 80, 880, "2111", C, "交费\\地点");
  Value(items, 80, 760, 400, 880, "1111", L);
  // Charge-item table.
  static const int cx[5] = {400, 890, 1110, 1260, 1650};
  static const char* const kItemHeads[4] = {"收 费 项 目", "计费电量", "单  价", "金      额"};
  for (int c = 0; c < 4; ++c) Caption(items, cx[c], 510, cx[c + 1], 580, c == 3 ? "1121" : "1111", C, kItemHeads[c]);
  // Six rows of four cells: five for price parts and one more, so that the total still fits after
  // a full invoice.
  for (int j = 0; j < 6; ++j) {
    const char* f = j == 0 ? "1110" : j == 5 ? "1011" : "1010";
    const char* last = j == 0 ? "1120" : j == 5 ? "1021" : "1020";
    for (int c = 0; c < 4; ++c) Value(items, cx[c], 580 + 50 * j, cx[c + 1], 630 + 50 * j, c == 3 ? last : f, c ? C : L);
  }
  // Foot.
  Caption(items, 0, 880, 300, 940, "2101", L, "合计金额(大写)");
  Value(items, 300, 880, 1250, 940, "0101", L);
  Caption(items, 1250, 880, 1350, 940, "0101", L, "￥:");
  Value(items, 1350, 880, 1650, 940, "0121", L);
  Caption(items, 0, 940, 170, 1000, "2100", L, "备注：");
  Value(items, 170, 940, 1650, 1000, "0120", L);
  Value(items, 0, 1000, 1650, 1060, "2022", L);
  Caption(items, 0, 1060, 380, 1120, "0200", R, "收费单位(盖章有效)");
  Value(items, 380, 1060, 680, 1120, "0200", L);
  Caption(items, 680, 1060, 770, 1120, "0200", L, "收款");
  Value(items, 770, 1060, 970, 1120, "0200", L);
  Caption(items, 970, 1060, 1060, 1120, "0200", L, "复核");
  Value(items, 1060, 1060, 1290, 1120, "0200", L);
  Caption(items, 1290, 1060, 1380, 1120, "0200", L, "开票");
  Value(items, 1380, 1060, 1650, 1120, "0200", L);
}

namespace {
// The parts each invoice lists: up to five price parts as they stand; above
// five, the parts with a class, five to an invoice.
std::vector<std::vector<int>> InvoicePages(const std::vector<CDlDfPerRec>& parts) {
  const int p = std::min<int>(PartCount(), parts.size());
  std::vector<std::vector<int>> pages(1);
  // The choice depends on the configured count, not on how many parts the record has. In this case
  // parts without a class keep their row too.
  if (PartCount() <= 5) {
    for (int n = 0; n < p; ++n) pages[0].push_back(n);
    return pages;
  }
  for (int n = 0; n < p; ++n) {
    if (parts[n].ClassName.empty() && parts[n].DJCL.empty()) continue;
    // A new invoice is opened only when a further part needs it. Seven parts with a class give
    // groups of five and two, while exactly five give a single group and no empty second one.
    if (pages.back().size() == 5) pages.emplace_back();
    pages.back().push_back(n);
  }
  return pages;
}
}  // namespace

int CDlDfRec::GetItemizedInvoicePageCount(const std::vector<CDlDfPerRec>& parts) {
  return static_cast<int>(InvoicePages(parts).size());
}

void CDlDfRec::FillItemizedInvoiceValues(const CUserInfoRec& user, const std::vector<CDlDfPerRec>& parts,
                                         const std::string& lastDate, std::vector<CVyCardItem>& items,
                                         int page) const {
  if (items.size() != 100) return;
  const std::vector<std::vector<int>> pages = InvoicePages(parts);
  // A page number outside the range is moved to the nearest valid one instead of being refused.
  page = std::clamp(page, 0, static_cast<int>(pages.size()) - 1);
  const bool last = page == static_cast<int>(pages.size()) - 1;
  Operators ops;
  std::string texts[12];
  FormatReadingTexts(user, texts);
  SetText(items, 1, FPO);
  SetText(items, 3, user.HA);
  SetText(items, 5, HO);
  SetText(items, 6, Head(MT, 4));
  SetText(items, 8, From(MT, 4));
  SetText(items, 14, KO);
  SetText(items, 16, user.ADR);
  FillMeterRows(*this, user, texts, 0, 25, items);
  SetText(items, 37, vy::Format("%d", user.GetMultiplier()));
  SetText(items, 38, Energy(FeDL[0] + CuDL[0]));
  std::string adjust;
  // Sub-meter energy is shown as a deduction, so its sign is turned. With 50 on sub-meters and an
  // adjustment of 20 the cell reads "-50(分)\20(调)"; the backslash appears only when both are
  // present.
  if (ZBDL[0] != 0) adjust = Energy(-ZBDL[0]) + "(分)";
  if (TZDL[0] != 0) adjust += (adjust.empty() ? "" : "\\") + Energy(TZDL[0]) + "(调)";
  SetText(items, 39, adjust);
  SetText(items, 40, Energy(JFDL));
  SetText(items, 42, Head(From(lastDate, 4), 2));
  SetText(items, 44, From(lastDate, 6));
  SetText(items, 47, From(MT, 4));
  SetText(items, 49, T[0]);
  // The charge items of this invoice, the total after the last.
  for (int at = 61; at <= 84; ++at) SetText(items, at, "");
  std::vector<int> all;
  // Prices are worked out for the parts of every invoice, not just this one, and looked up by part
  // number below. The returned fee has no place in the item table and is dropped.
  for (const auto& pg : pages) all.insert(all.end(), pg.begin(), pg.end());
  std::vector<double> prices;
  ShownPrices(user, parts, all, prices);
  const std::vector<int>& rows = pages[page];
  for (size_t j = 0; j < rows.size() && j < 6; ++j) {
    const int n = rows[j], at = 61 + 4 * static_cast<int>(j);
    const CDlDfPerRec& part = parts[n];
    if (!part.ClassName.empty())
      SetText(items, at, vy::Format("(%d/%d%%)%s", Share(user.DLPer, n), Share(user.DJJPer, n), part.ClassName.c_str()));
    SetText(items, at + 1, Energy(part.DL));
    SetText(items, at + 2, Price(prices[n]));
    SetText(items, at + 3, Amount(part.DF));
  }
  const double charge = GetChargeTotal() + ZN;
  std::string receivable;
  // The total, the breakdown and the amount belong to the last invoice alone. The groups hold at
  // most five parts, so the row after them is free.
  if (last && rows.size() < 6) {
    double dl = 0, df = 0;
    // Sums over every part of the record, including those listed on earlier invoices. After three
    // rows the total goes to 61 + 4 * 3 = 73.
    for (const CDlDfPerRec& part : parts) dl += part.DL, df += part.DF;
    const int at = 61 + 4 * static_cast<int>(rows.size());
    SetText(items, at, "合计");
    SetText(items, at + 1, Energy(dl));
    SetText(items, at + 3, Amount(df));
    const std::pair<const char*, double> parts7[7] = {{"基本电费", JBDF}, {"电量费", DLDF}, {"力率费", LLDF},
                                                      {"代征资金", DJDF}, {"低维费", DYDL}, {"其他费", QTDF},
                                                      {"违约金", ZN}};
    std::string joined;
    for (const auto& [name, v] : parts7)
      if (std::fabs(v) >= 0.00001) joined += (joined.empty() ? "" : "+") + vy::Format("%s%.2lf", name, v);
    if (!joined.empty()) receivable = "应收款=" + joined;
  }
  // Earlier invoices get a blank amount, so the charge is stated once in a set of several.
  SetText(items, 86, last ? MoneyToChinese(charge) : std::string());
  SetText(items, 88, last ? Amount(charge) : std::string());
  SetText(items, 91, receivable);
  SetText(items, 95, ops.Name(OPNO[2]));
  SetText(items, 97, ops.Name(OPNO[3]));
  std::string issuer = ops.Name(OPNO[1]);
  if (!T[2].empty())
    issuer += Head(T[2], 4) + "/" + Head(From(T[2], 4), 2) + "/" + From(T[2], 6);
  SetText(items, 99, issuer);
}

// --- Late-fee receipt ------------------------------------------------------------

void CDlDfRec::LayOutLateFeeReceipt(std::vector<CVyCardItem>& items) {
  items.clear();
  Value(items, 61, 0, 123, 58, "0000", C);
  Caption(items, 123, 0, 138, 58, "0000", R, "№");
  Value(items, 138, 0, 185, 58, "0000", L);
  struct Cell {
    int l, r;
    const char* f;
    const char* caption;  // null: a value
    int align;
  };
  // The rows hold six, four, six, six and five cells. Shorter rows are padded to six with entries
  // whose frame is null, and the loop skips those, so they take up no position.
  static const Cell kRows[5][6] = {
      {{0, 24, "2211", "户号", C}, {24, 61, "1211", nullptr, L}, {61, 86, "1211", "卡本号", C},
       {86, 123, "1211", nullptr, L}, {123, 148, "1211", "结算号", C}, {148, 185, "1221", nullptr, L}},
      {{0, 24, "2111", "户名", C}, {24, 86, "1111", nullptr, L}, {86, 111, "1111", "地址", C},
       {111, 185, "1121", nullptr, L}, {0, 0, nullptr, nullptr, 0}, {0, 0, nullptr, nullptr, 0}},
      {{0, 24, "2111", "抄表时间", C}, {24, 61, "1111", nullptr, L}, {61, 86, "1111", "计费时间", C},
       {86, 123, "1111", nullptr, L}, {123, 148, "1111", "违约金\\起收时间", C}, {148, 185, "1121", nullptr, L}},
      {{0, 24, "2111", "电费", C}, {24, 61, "1111", nullptr, L}, {61, 86, "1111", "违约金\\计收天数", C},
       {86, 123, "1111", nullptr, L}, {123, 148, "1111", "违约金\\费率‰", C}, {148, 185, "1121", nullptr, L}},
      {{0, 24, "2112", "应收违约金", C}, {24, 61, "1112", nullptr, L}, {61, 86, "1112", "实收违约金", C},
       {86, 148, "1102", nullptr, L}, {148, 185, "0122", nullptr, R}, {0, 0, nullptr, nullptr, 0}},
  };
  for (int row = 0; row < 5; ++row) {
    const int top = 58 + 116 * row;
    for (const Cell& c : kRows[row]) {
      if (!c.f) continue;
      if (c.caption)
        Caption(items, c.l, top, c.r, top + 116, c.f, c.align, c.caption);
      else
        Value(items, c.l, top, c.r, top + 116, c.f, c.align);
    }
  }
  Caption(items, 46, 638, 69, 696, "0200", C, "审核：");
  Value(items, 69, 638, 92, 696, "0200", L);
  Caption(items, 92, 638, 115, 696, "0200", C, "收款：");
  Value(items, 115, 638, 138, 696, "0200", L);
  Value(items, 138, 638, 185, 696, "0200", R);
}

void CDlDfRec::FillLateFeeReceiptValues(const CUserInfoRec& user, std::vector<CVyCardItem>& items) const {
  // As with the other fillers, a list of the wrong length is left as it is rather than filled at
  // shifted positions.
  if (items.size() != 35) return;
  Operators ops;
  const std::string month = vy::Format("%4s年%2s月", Head(MT, 4).c_str(), From(MT, 4).c_str());
  SetText(items, 0, month);
  SetText(items, 2, FPO);
  SetText(items, 4, HO);
  SetText(items, 6, KO);
  SetText(items, 8, JO);
  SetText(items, 10, user.HA);
  SetText(items, 12, user.ADR);
  // T[0] and T[1] hold a day only and take year and month from MT, while T[2] and T[3] are full
  // dates and go through Date.
  SetText(items, 14, vy::Format("%s%2s日", month.c_str(), T[0].c_str()));
  SetText(items, 16, vy::Format("%s%2s日", month.c_str(), T[1].c_str()));
  SetText(items, 18, Date(T[3]));
  // The charge stands here without the late fee, which has its own cells below.
  SetText(items, 20, Amount(GetChargeTotal()));
  // Days from the start date of the late fee to the collection date. A payment before the start
  // gives a negative count, which is shown as 0天.
  SetText(items, 22, vy::Format("%d天", std::max(DaysBetween(T[3], T[2], false), 0)));
  SetText(items, 24, (Zero(FL, 4) ? std::string() : NumToStr(FL, 0, 0, 4)) + "‰");
  // This is the late fee as GetLateFee works it out; the two cells after it show ZN, the amount
  // taken, so the figures can differ.
  SetText(items, 26, Amount(GetLateFee()));
  SetText(items, 28, "(大写)" + MoneyToChinese(ZN));
  // The currency sign is left off together with the amount when ZN is below 0.001 in size, so it
  // does not stand alone in the cell.
  SetText(items, 29, std::fabs(ZN) >= 0.001 ? "￥" + Amount(ZN) : std::string());
  SetText(items, 31, ops.Name(OPNO[4]));
  SetText(items, 33, ops.Name(OPNO[2]));
  SetText(items, 34, Date(T[2]));
}

// --- Reading texts -----------------------------------------------------------------

void CDlDfRec::FormatReadingTexts(const CUserInfoRec& user, std::string texts[12]) const {
  std::vector<CDnbRec> models;
  CDnbRec::LoadAll(models);
  CDnbRec model;  // a code not found keeps the previous meter's model
  for (int g = 0; g < 2; ++g) {
    for (int m = 0; m < 3; ++m) {
      std::string& start = texts[g * 6 + m * 2];
      std::string& end = texts[g * 6 + m * 2 + 1];
      // Cleared before the skip below, so a meter beyond the count or without a number leaves
      // blank readings.
      start.clear(), end.clear();
      if (m >= user.BNUM[g] || user.BH[g][m][1].empty()) continue;
      // The model supplies the display format: ZL is the total width and XL the decimals. The
      // variable lives outside both loops, so a kept model can also carry over from the first kind
      // to the second.
      model.Find(user.BH[g][m][0], models);
      for (int e = 0; e < 2; ++e) {
        std::string s = vy::Format("%*.*lf", model.ZL, model.XL, DL[g][m][e]);
        // Pads the reading to the width of the meter's register. With ZL 7 and XL 2 a reading of
        // 35.5 is first "  35.50" and then "0035.50"; the width includes the decimal point.
        std::replace(s.begin(), s.end(), ' ', '0');
        (e ? end : start) = s;
      }
    }
  }
}
