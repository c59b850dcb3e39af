/*
 * Runs the editor of five parameter tables (power-factor adjustment, prices, two transformer-loss
 * tables, meter losses), whose rows belong to dated sheets. Open picks or creates the latest sheet
 * and decides whether it may be edited; that sheet, its class, the kind and the band then steer
 * every later step. LoadRows turns records into text rows, and EditValues rearranges a chosen row
 * into the editor's field order. CheckRow and SaveRow expect that field order, while DeleteRow
 * takes the list row. Close comes last and drops a sheet that was left without rows.
 */
#include "business/model/DlEditors.h"

#include <cmath>

#include "business/model/DlCodes.h"
#include "business/model/DlParamTables.h"
#include "business/model/DlRecBase.h"
#include "business/model/DlTariff.h"
#include "common/AppAccess.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"

using vy::Format;

namespace {

// The function-local static is built on first call, so a chooser can be installed even while other
// static objects are still being set up. Setter and getter share this one object, and a reference
// from the getter therefore sees a later installation too.
DlVersionChooser& Chooser() {
  static DlVersionChooser chooser;
  return chooser;
}

// One entry per sheet class, found by its first value. The last flag is canAdd: it is off for
// prices and for meter losses, where LoadRows already gives one row per meter model.
const DlParamEditorSpec kEditors[] = {
    {kSheetLLiPercent, 968, "功率因数调整电费比率表", "1001", 1118, 1117, "功率因数调整表目录...", 616, true},
    {kSheetElPrice, 965, "电价表", "1002", 1111, 1112, "电价表目录...", 623, false},
    {kSheetBh1, 966, "变耗计量表（按容量）", "1003", 1113, 1114, "变耗表(按容量)目录...", 682, true},
    {kSheetBh2, 967, "变耗计量表（按用电量）", "1004", 1115, 1116, "变耗表(按用电量)目录...", 621, true},
    {kSheetDnbDl, 969, "电能表表损电量", "1005", 1120, 1121, "电能表表损目录...", 687, false},
};

std::string Int(int v) { return Format("%d", v); }

// The text of a real in an edit of the row editor.
std::string EditReal(double v, int minDecimals) { return DlRealText(v, minDecimals, 0); }

// The labels of the capacity table's values after RL, by kind.
const char* const kBh1Labels[2][4] = {{"有功铜损电量比", "无功铜损电量比", "有功铁损电量", "无功铁损电量"},
                                      {"", "", "月满载电量", "空损电量"}};

}  // namespace

void SetDlVersionChooser(DlVersionChooser chooser) { Chooser() = std::move(chooser); }
const DlVersionChooser& GetDlVersionChooser() { return Chooser(); }

const DlParamEditorSpec* FindDlParamEditor(int cl) {
  for (const DlParamEditorSpec& e : kEditors)
    if (e.cl == cl) return &e;
  return nullptr;
}

// A positive zeroLimit turns values nearer to zero than it into a plain "0": with 0.00001, both
// 0.000004 and -0.000004 give "0". Commas are removed so that the text can be parsed as a number
// again.
std::string DlRealText(double v, int minDecimals, double zeroLimit) {
  if (zeroLimit > 0 && std::fabs(v) < zeroLimit) return "0";
  return StrReplace(NumToStr(v, 0, minDecimals, 4), ",", "");
}

// Splits after the four-digit year: "202403" becomes "2024年03月". Shorter texts come back
// unchanged, which also keeps substr within range.
std::string DlSheetMonthText(const std::string& t) {
  if (t.size() < 4) return t;
  return Format("%s年%s月", t.substr(0, 4).c_str(), t.substr(4).c_str());
}

// Only the newest sheet can be edited, and only by the operator recorded on it who also holds the
// right. latest may be null when no sheet exists, so it is tested before it is read.
bool IsDlSheetEditable(bool hasRight, const CDirSheetRec* latest, const CDirSheetRec& shown,
                       const std::string& operatorNo) {
  return hasRight && latest && !shown.T.empty() && latest->T == shown.T && latest->OPNO == operatorNo;
}

// Modifying needs exactly one selected row, deleting at least one. An unknown class has no entry,
// hence the test of e before canAdd. Commands not listed here stay allowed.
bool DlParamListAllows(int cl, int command, bool editable, int selected, bool chooserInstalled) {
  const DlParamEditorSpec* e = FindDlParamEditor(cl);
  switch (command) {
    case ID_SHEET_VERSIONS: return chooserInstalled;
    case ID_ITEM_ADD: return editable && e && e->canAdd;
    case ID_ITEM_OPEN:
    case ID_ITEM_MODIFY: return editable && selected == 1;
    case ID_ITEM_DELETE: return editable && selected >= 1;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE: return false;
    default: return true;
  }
}

// The first band beginning with "0.9" is preferred: {"0.8", "0.85", "0.9"} gives 2. Without one
// the answer is 0, also for an empty list, so a caller must rule that out before indexing.
int DlDefaultBand(const std::vector<std::string>& bands) {
  for (size_t i = 0; i < bands.size(); ++i)
    if (bands[i].rfind("0.9", 0) == 0) return static_cast<int>(i);
  return 0;
}

// Each text stands at the position of its leading number. Entry 2 is the no-load table, which the
// m_nKind == 2 branches below treat apart.
const std::vector<std::string>& DlTransformerKinds() {
  static const std::vector<std::string> kinds = {"0.互感器", "1.变压器", "2.专用变压器空损对照表"};
  return kinds;
}

// --- The editor's run -----------------------------------------------------------

bool CDlParamSheet::Open() {
  const DlParamEditorSpec* e = FindDlParamEditor(m_nClass);
  if (!e) return false;
  bool created = false;
  if (!m_sheet.LoadLatest(m_nClass)) {
    // Without the right no first sheet is created, so the editor does not open on a class that has
    // none.
    if (!HasPermission(e->right)) return false;
    CDirSheetRec first;
    first.AddForCurrentYear(m_nClass);
    // A first sheet that was refused is not shown: nothing could be
    // written under its month.
    if (!m_sheet.LoadLatest(m_nClass)) return false;
    created = true;
  }
  if (m_sheet.T.empty()) return false;
  UpdateEditable();
  if (m_nClass == kSheetLLiPercent) {
    std::vector<double> values;
    CLLiDirRec::LoadAll(values);
    m_bands.clear();
    for (double v : values) m_bands.push_back(DlRealText(v, 0, 0));
    if (m_bands.empty()) {
      vy::ui::MessageBox("未定义力率档次！", vy::ui::Buttons::Ok, vy::ui::Icon::None);
      // The sheet made a moment ago goes with the editor.
      if (created) Close();
      return false;
    }
    // The band is parsed back from its displayed text, so rows are loaded and saved under exactly
    // the value shown. The empty check above makes the index valid.
    m_dBand = StrToDouble(m_bands[static_cast<size_t>(DlDefaultBand(m_bands))]);
  }
  return true;
}

// Reads the latest sheet afresh, because a newer one ends the editing of the sheet shown. The
// result is kept in m_bEditable, which SaveRow and DeleteRow consult without asking again.
void CDlParamSheet::UpdateEditable() {
  const DlParamEditorSpec* e = FindDlParamEditor(m_nClass);
  CDirSheetRec latest;
  const bool found = latest.LoadLatest(m_nClass);
  m_bEditable = e && IsDlSheetEditable(HasPermission(e->right), found ? &latest : nullptr, m_sheet, DlOperatorNo());
}

// True means the sheet changed, so rows loaded earlier belong to the previous one.
bool CDlParamSheet::ShowSheet(const CDirSheetRec& chosen) {
  if (chosen.IsEqual(m_sheet)) return false;
  m_sheet = chosen;
  UpdateEditable();
  return true;
}

// Removes the sheet's directory entry only when its table holds no row for that month; a sheet
// with rows stays.
void CDlParamSheet::Close() const {
  if (m_sheet.T.empty()) return;
  const std::string sql =
      Format("Select Count(*) From %s Where T='%s'", DirSheetTable(m_nClass), SqlQuote(m_sheet.T).c_str());
  if (GetSqlInt(DlSessionDb(), sql) == 0) CDirSheetRec::Delete(m_nClass, m_sheet.T);
}

// Titles must follow the cell order of LoadRows. The capacity table has three columns for kind 2
// and five otherwise.
void CDlParamSheet::Columns(std::vector<int>& widths, std::vector<std::string>& titles) const {
  switch (m_nClass) {
    case kSheetLLiPercent:
      widths = {150, 160};
      titles = {"实际力率COS(X)", "调整电费的百分比"};
      break;
    case kSheetElPrice: DlTariffColumns(widths, titles); break;
    case kSheetBh1:
      if (m_nKind == 2) {
        widths = {75, 150, 150};
        titles = {"计量容量", "月满载电量", "有功空损电量"};
      } else {
        widths = {75, 120, 120, 105, 105};
        titles = {"计量容量", "有功铜损电量比", "无功铜损电量比", "有功铁损电量", "无功铁损电量"};
      }
      break;
    case kSheetBh2:
      widths = {75, 120, 120};
      titles = {"计量电度", "有功铜损电量比", "无功铜损电量比"};
      break;
    case kSheetDnbDl:
      widths = {90, 110, 90};
      titles = {"型号码", "名  称", "表损电量"};
      break;
    default: widths.clear(), titles.clear();
  }
}

std::vector<DlRow> CDlParamSheet::LoadRows() const {
  std::vector<DlRow> rows;
  const std::string& t = m_sheet.T;
  switch (m_nClass) {
    case kSheetLLiPercent: {
      std::vector<CLLiPercentRec> list;
      CLLiPercentRec().LoadAll(t, m_dBand, list);
      for (const auto& r : list) rows.push_back({DlRealText(r.LLI, 0, 0), DlRealText(r.PERC, 0, 0.00001)});
      break;
    }
    case kSheetElPrice: rows = LoadDlTariffRows(t); break;
    case kSheetBh1: {
      std::vector<CBh1Rec> list;
      CBh1Rec().LoadAll(t, m_nKind, list);
      for (const auto& r : list) {
        if (m_nKind == 2)
          rows.push_back({Int(r.RL), Int(r.FeDl0), Int(r.FeDl1)});
        else
          rows.push_back({Int(r.RL), DlRealText(r.CuDl0, 0, 0.00001), DlRealText(r.CuDl1, 0, 0.00001), Int(r.FeDl0),
                          Int(r.FeDl1)});
      }
      break;
    }
    case kSheetBh2: {
      std::vector<CBh2Rec> list;
      CBh2Rec().LoadAll(t, list);
      for (const auto& r : list)
        rows.push_back({Int(r.RL), DlRealText(r.CuDl0, 2, 0.000001), DlRealText(r.CuDl1, 2, 0.000001)});
      break;
    }
    case kSheetDnbDl: {
      std::vector<CDnbRec> models;
      CDnbRec::LoadAll(models);
      std::vector<CDnbDlRec> losses;
      // One loss record per model, in the same order, so that the loop below can pair both lists
      // by index.
      for (const CDnbRec& m : models) {
        CDnbDlRec r;
        r.KNO = m.KNO;
        losses.push_back(r);
      }
      CDnbDlRec().FillSheetLosses(t, losses);
      for (size_t i = 0; i < models.size(); ++i) rows.push_back({models[i].KNO, models[i].NA, Int(losses[i].DL)});
      break;
    }
    default: break;
  }
  return rows;
}

// The field order here is the one EditValues, CheckRow and SaveRow index by. A class without a
// case, such as prices, gets no fields.
DlRowEditorSpec CDlParamSheet::RowEditor(const std::string& kno) const {
  DlRowEditorSpec s;
  switch (m_nClass) {
    case kSheetLLiPercent:
      s.caption = "功率因数调整电费比率表(力率档次：" + DlRealText(m_dBand, 0, 0) + ")";
      s.fields = {{1122, "实   际  力  率", "NUMBER", 9, 4, true}, {1123, "调整电费的百分比", "NUMBER", 9, 4, true}};
      break;
    case kSheetBh1: {
      // Kind 2 keeps all five fields so that positions stay the same for both layouts; the two
      // copper-loss ones are only marked unused.
      const bool noLoad = m_nKind == 2;
      s.caption = "变耗表(按容量)";
      s.fields = {{1122, "计量容量", "STRING DIGIT", 10, -1, true},
                  {1123, noLoad ? "暂不用" : "有功铜损电量比", "NUMBER", 9, 4, !noLoad},
                  {1124, noLoad ? "暂不用" : "无功铜损电量比", "NUMBER", 9, 4, !noLoad},
                  {1125, noLoad ? "月满载电量" : "有功铁损电量", "STRING DIGIT", 10, -1, true},
                  {1126, noLoad ? "空损电量" : "无功铁损电量", "STRING DIGIT", 10, -1, true}};
      break;
    }
    case kSheetBh2:
      s.caption = "变耗表(按用电量)";
      s.fields = {{1122, "计量电度", "STRING DIGIT", 10, -1, true},
                  {1123, "有功铜损电量比", "NUMBER", 2, 4, true},
                  {1124, "无功铜损电量比", "NUMBER", 2, 4, true}};
      break;
    case kSheetDnbDl:
      s.caption = "电能表表损电量(" + kno + ")";
      s.fields = {{1122, "表 损 电 量", "NUMBER", 10, -1, true}};
      break;
    default: break;
  }
  return s;
}

// A null row, or one that is too short, yields zeros.
DlRow CDlParamSheet::EditValues(const DlRow* r) const {
  auto i = [r](size_t c) { return r && c < r->size() ? StrToInt((*r)[c]) : 0; };
  auto d = [r](size_t c) { return r && c < r->size() ? StrToDouble((*r)[c]) : 0.0; };
  switch (m_nClass) {
    case kSheetLLiPercent: return {EditReal(d(0), 0), EditReal(d(1), 0)};
    case kSheetBh1:
      // Spreads the three list cells over five fields: {100, 50, 20} becomes {100, 0, 0, 50, 20}.
      if (m_nKind == 2) return {Int(i(0)), EditReal(0, 0), EditReal(0, 0), Int(i(1)), Int(i(2))};
      return {Int(i(0)), EditReal(d(1), 0), EditReal(d(2), 0), Int(i(3)), Int(i(4))};
    case kSheetBh2: return {Int(i(0)), EditReal(d(1), 2), EditReal(d(2), 2)};
    // The list row is number, name, loss; only the loss at index 2 is edited.
    case kSheetDnbDl: return {Int(i(2))};
    default: return {};
  }
}

// Returns the message with the index of the offending field, or an empty refusal when the row is
// acceptable. The small margins on the limits let through rounding errors of parsed reals.
DlRowRefusal CDlParamSheet::CheckRow(const DlRow& v) const {
  auto d = [&v](size_t c) { return c < v.size() ? StrToDouble(v[c]) : 0.0; };
  auto i = [&v](size_t c) { return c < v.size() ? StrToInt(v[c]) : 0; };
  switch (m_nClass) {
    case kSheetLLiPercent:
      if (d(0) < 0.01 || d(0) > 1.000001) return {"实际力率不合适!", 0};
      break;
    case kSheetBh1: {
      if (i(0) < 0) return {"计量容量不合适!", 0};
      const double values[4] = {d(1), d(2), double(i(3)), double(i(4))};
      // Field 0 is the capacity, so value k sits in field k + 1: a negative third value is
      // reported at field 3.
      for (int k = 0; k < 4; ++k)
        if (values[k] < -0.000001) return {std::string(kBh1Labels[m_nKind == 2][k]) + "不合适!", k + 1};
      break;
    }
    case kSheetBh2:
      if (i(0) < 0) return {"计量电度不合适!", 0};
      if (d(1) < -0.000001 || d(1) > 100.000001) return {"有功铜损电量比不合适!", 1};
      if (d(2) < -0.000001 || d(2) > 100.000001) return {"无功铜损电量比不合适!", 2};
      break;
    case kSheetDnbDl:
      if (i(0) < 0) return {"表损电量不合适!", 0};
      break;
    default: break;
  }
  return {};
}

// Both rows must be in the field order of EditValues. A three-cell list row of kind 2 passed as
// old would lose its energies, since cells 3 and 4 would read as 0.
bool CDlParamSheet::SaveRow(const DlRow& old, const DlRow& v, bool fresh, const std::string& kno) const {
  if (!m_bEditable) return false;
  auto d = [](const DlRow& r, size_t c) { return c < r.size() ? StrToDouble(r[c]) : 0.0; };
  auto i = [](const DlRow& r, size_t c) { return c < r.size() ? StrToInt(r[c]) : 0; };
  const std::string& t = m_sheet.T;
  switch (m_nClass) {
    case kSheetLLiPercent: {
      CLLiPercentRec rec, was;
      rec.LLI = d(v, 0), rec.PERC = d(v, 1);
      was.LLI = d(old, 0), was.PERC = d(old, 1);
      return rec.Save(t, m_dBand, was, fresh);
    }
    case kSheetBh1: {
      auto make = [&](const DlRow& r) {
        CBh1Rec rec;
        rec.RL = i(r, 0), rec.FeDl0 = i(r, 3), rec.FeDl1 = i(r, 4);
        // The no-load table keeps no copper-loss ratios.
        if (m_nKind != 2) rec.CuDl0 = d(r, 1), rec.CuDl1 = d(r, 2);
        return rec;
      };
      return make(v).Save(t, m_nKind, make(old), fresh);
    }
    case kSheetBh2: {
      auto make = [&](const DlRow& r) {
        CBh2Rec rec;
        rec.RL = i(r, 0), rec.CuDl0 = d(r, 1), rec.CuDl1 = d(r, 2);
        return rec;
      };
      return make(v).Save(t, make(old), fresh);
    }
    // The model number comes from kno because the editor row holds only the loss; old and fresh
    // play no part.
    case kSheetDnbDl: {
      CDnbDlRec rec;
      rec.KNO = kno;
      rec.DL = i(v, 0);
      return rec.Save(t);
    }
    default: return false;
  }
}

// Takes a row as LoadRows built it, whose first cell is the key within the sheet; band or kind
// completes the key where the table has one.
bool CDlParamSheet::DeleteRow(const DlRow& r) const {
  if (!m_bEditable || r.empty()) return false;
  const std::string& t = m_sheet.T;
  switch (m_nClass) {
    case kSheetLLiPercent: return CLLiPercentRec::Delete(t, m_dBand, StrToDouble(r[0]));
    case kSheetElPrice: return CElPriceRec::Delete(t, r[0]);
    case kSheetBh1: return CBh1Rec::Delete(t, m_nKind, StrToInt(r[0]));
    case kSheetBh2: return CBh2Rec::Delete(t, StrToInt(r[0]));
    case kSheetDnbDl: return CDnbDlRec::Delete(t, r[0]);
    default: return false;
  }
}
