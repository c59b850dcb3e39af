/*
 * Holds the built-in names, defaults and limits of the system parameters and moves values between
 * database rows, the copies kept by modules and the edit dialog. A copy starts from the defaults,
 * and stored rows are laid over it. An edit goes through ValidateParamEdit, which reloads the
 * copies, lets DecideParamEdit judge the typed text, asks or runs the applier, stores the row and
 * reloads again. Rows are numbered kind times 100 plus position, so real 2 is row 102.
 */
#include "business/model/DlParams.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "common/AppAccess.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "common/VyCsTab.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"

namespace {

// The position in this table is the parameter number, and kIntDefaults and kRanges run parallel to
// it, so an entry must be inserted or moved in all three. Stored rows carry the number too, so a
// moved entry would pick up another parameter's row.
const char* const kIntNames[kDlIntParams] = {
    "用户的电量应划分成不同单价的电量的最大份数",
    "变电站码长(位)",
    "线路码长(位)",
    "变压器码长(位)",
    "营业机构码长(位)",
    "关联银行码长(位)",
    "户号码长(位)",
    "卡本号的账本号码长(位)",
    "卡本号的账页号基本码长(位)",
    "用电行业号的码长(位)",
    "电费发票号码长(位)",
    "变压器型号码长(位)",
    "电能表型号码长(位)",
    "电费结算精确度(0元 -1角 -2分)",
    "基本电费起收容量(KVA)",
    "相邻月份电量报警对比数(％)",
    "刷卡机开始码(ASCII码)",
    "违约金在抄表后几日计收",
    "预收款收款单号码长",
    "预收款付款单号码长",
    "违约金收款单号码长",
    "专变用户的变耗表(0互感器,1专变,2空损)",
    "公变有互感器的用户计收变耗吗(0不收,1收)",
    "公变无互感器的用户计收变耗吗(0不收,1收)",
    "套打代征资金栏头吗(0不,1是)",
    "电量电费单格式(0格式0,1格式1)",
    "分公司码长(位)",
};
const int32_t kIntDefaults[kDlIntParams] = {5, 2, 2, 2, 2, 2, 6, 3, 2, 2, 7, 2, 2, 0,
                                            315, 50, 186, 10, 7, 7, 7, 0, 1, 1, 0, 0, 1};
const char* const kRealNames[kDlRealParams] = {"每KWH收代征资金(元)", "每KVA收基本电费(元)", "每KWH低压维护费(元)"};
const double kRealDefaults[kDlRealParams] = {0.02, 10.0, 0.15};
const char* const kTextNames[kDlTextParams] = {
    "差额农网计费基本电价(元)",
    "力率费调整对象(0基本电费,1电量电费,3代征资金,4低维费)",
    "参与力率计算的电量(0调整量,1铁损,2铜损,3减子表量,4表计量)",
    "代征资金计费电量基数(0调整量,1铁损,2铜损,3减子表量,4表计量)",
    "违约金计收率(1年内‰;1年外‰:电价1;电价2;...,...)",
};
const char* const kTextDefaults[kDlTextParams] = {
    "电价类别1:电价类别2:基本电价1;电价类别3:电价类别4:基本电价2", "014", "0124", "01234", "1;2:01;02,2;3"};

struct IntRange {
  int min, max;
  bool applier;
};
// Both bounds are inclusive. The flag sends a change through the applier: position 0 allows 1 to
// 10 and has it set, while position 13 allows -2 to 0 and is merely confirmed.
const IntRange kRanges[kDlIntParams] = {
    {1, 10, true}, {1, 8, true},  {1, 8, true},  {1, 8, true},  {2, 4, true},  {1, 3, true},      {2, 8, true},
    {2, 7, true},  {2, 4, true},  {1, 4, true},  {4, 10, false}, {1, 4, true}, {1, 4, true},      {-2, 0, false},
    {0, 20000, false}, {0, 10000, false}, {0, 255, false}, {2, 10000, false}, {4, 10, false}, {4, 10, false},
    {4, 10, false}, {0, 2, false}, {0, 1, false}, {0, 1, false}, {0, 1, false}, {0, 1, false}, {1, 2, true},
};

// Takes the leading number as sscanf does, so "12x" gives 12; *value is written after a successful
// read, which keeps the old value on empty or non-numeric text.
bool ReadInt(const std::string& text, int32_t* value) {
  int v = 0;
  if (std::sscanf(text.c_str(), "%d", &v) != 1) return false;
  *value = v;
  return true;
}

bool ReadDouble(const std::string& text, double* value) {
  double v = 0;
  if (std::sscanf(text.c_str(), "%lf", &v) != 1) return false;
  *value = v;
  return true;
}

}  // namespace

void CDlParams::GetParamNames(std::vector<std::string>& ints, std::vector<std::string>& reals,
                              std::vector<std::string>& texts) {
  ints.assign(std::begin(kIntNames), std::end(kIntNames));
  reals.assign(std::begin(kRealNames), std::end(kRealNames));
  texts.assign(std::begin(kTextNames), std::end(kTextNames));
}

void CDlParams::SetDefaultParams() {
  m_nParams.assign(std::begin(kIntDefaults), std::end(kIntDefaults));
  m_dParams.assign(std::begin(kRealDefaults), std::end(kRealDefaults));
  m_sParams.assign(std::begin(kTextDefaults), std::end(kTextDefaults));
}

// Row 101 lands in m_dParams[1] and row 204 in m_sParams[4]. The vectors are indexed unchecked, so
// they must have the full sizes SetDefaultParams gives them. Limits are not tested here but in
// DecideParamEdit.
bool CDlParams::AssignParam(int csn, const std::string& value) {
  if (csn >= 0 && csn < kDlIntParams) return ReadInt(value, &m_nParams[size_t(csn)]);
  if (csn >= 100 && csn < 100 + kDlRealParams) return ReadDouble(value, &m_dParams[size_t(csn - 100)]);
  if (csn >= 200 && csn < 200 + kDlTextParams) {
    m_sParams[size_t(csn - 200)] = vy::TrimRight(value);
    return true;
  }
  return false;
}

void CDlParams::LoadParams(vy::sql::Connection* db) {
  if (!db) db = GetSessionDb();
  if (!db) return;
  std::vector<CVyCsTab> rows;
  CVyCsTab(db).SelectGroup(VyCs::kSystemParams, rows);
  for (const CVyCsTab& r : rows) AssignParam(r.CsN, r.CsVal);
}

CDlParams* GetDlParams() {
  CVyApp* app = GetApp();
  if (!app) return nullptr;
  // The order of m_modules decides which copy business code reads. The returned pointer is
  // borrowed from the module and must not be deleted.
  for (const auto& m : app->m_modules)
    if (auto* p = dynamic_cast<CDlParams*>(m.get())) return p;
  return nullptr;
}

void ReloadBusinessParams() {
  CVyApp* app = GetApp();
  if (!app) return;
  for (const auto& m : app->m_modules)
    if (auto* p = dynamic_cast<CDlParams*>(m.get())) {
      // Defaults go first because LoadParams leaves values without a row alone; otherwise a value
      // whose row is gone would linger.
      p->SetDefaultParams();
      p->LoadParams(GetSessionDb());
    }
}

bool GetIntParamRange(int pos, int* min, int* max) {
  if (pos < 0 || pos >= kDlIntParams) return false;
  *min = kRanges[pos].min;
  *max = kRanges[pos].max;
  return true;
}

bool IntParamNeedsApplier(int pos) { return pos >= 0 && pos < kDlIntParams && kRanges[pos].applier; }

std::string ParamValueText(const CDlParams& p, int kind, int pos) {
  switch (kind) {
    case 0: return vy::Format("%d", p.m_nParams.at(size_t(pos)));
    case 1: return vy::Format("%lf", p.m_dParams.at(size_t(pos)));
    default: return p.m_sParams.at(size_t(pos));
  }
}

std::string ParamListText(const CDlParams& p, int kind, int pos) {
  if (kind == 1) {
    const double v = p.m_dParams.at(size_t(pos));
    // NumToStr leaves zero empty; the list shows it.
    std::string s = NumToStr(v, 0, 0, 6);
    return s.empty() ? "0" : s;
  }
  return ParamValueText(p, kind, pos);
}

// Decides without storing or showing anything; the caller acts on the step. Changing integer 0
// from 5 to 8 gives Apply with value "8", while 12 gives Refused. A position outside its kind
// throws from at().
ParamEdit DecideParamEdit(const CDlParams& current, int kind, int pos, const std::string& typed) {
  ParamEdit e;
  if (kind == 2) {
    if (typed == current.m_sParams.at(size_t(pos))) return e;
    e.step = ParamEditStep::Confirm;
    e.value = typed;
    return e;
  }
  if (kind == 1) {
    double v = 0;
    ReadDouble(typed, &v);
    // The tolerance matches the six decimals that "%lf" stores: with 0.02 current, typing
    // 0.0200004 counts as unchanged.
    if (std::fabs(v - current.m_dParams.at(size_t(pos))) < 0.000001) return e;
    if (v < 0) {
      e.step = ParamEditStep::Refused;
      e.message = "参数值不能负数！";
      return e;
    }
    e.step = ParamEditStep::Confirm;
    e.value = vy::Format("%lf", v);
    return e;
  }
  int32_t v = 0;
  // Unreadable text leaves v at 0 and is judged like a typed 0: an empty entry for integer 0 is
  // refused because the minimum there is 1.
  ReadInt(typed, &v);
  e.oldInt = current.m_nParams.at(size_t(pos));
  e.newInt = v;
  // Tested before the range, so a current value outside the limits can be left as it is.
  if (v == e.oldInt) return e;
  int min = 0, max = 0;
  GetIntParamRange(pos, &min, &max);
  if (v < min || v > max) {
    std::vector<std::string> names, reals, texts;
    CDlParams::GetParamNames(names, reals, texts);
    e.step = ParamEditStep::Refused;
    e.message = vy::Format("%s\n\n\t其值范围应在：%d～%d之间！", names[size_t(pos)].c_str(), min, max);
    return e;
  }
  e.step = IntParamNeedsApplier(pos) ? ParamEditStep::Apply : ParamEditStep::Confirm;
  e.value = vy::Format("%d", v);
  return e;
}

namespace {
VyParamApplier& Applier() {
  static VyParamApplier applier;
  return applier;
}
}  // namespace

void SetParamApplier(VyParamApplier applier) { Applier() = std::move(applier); }

bool ApplyParamChange(int pos, int32_t oldValue, int32_t newValue) {
  if (Applier()) return Applier()(pos, oldValue, newValue);
  vy::ui::Info("修改这一参数须同时改写已有的数据，本系统尚不能改写，参数未修改！");
  return false;
}

bool ConfirmParamChange() {
  return vy::ui::MessageBox(std::string("    系统参数值不要随意改动，确需改动时，\n") +
                                "应停止其他所有人的操作，否则，将会导致系\n" +
                                "统混乱、修改失败或修改不完整！继续吗？",
                            vy::ui::Buttons::YesNo, vy::ui::Icon::Question) == vy::ui::Answer::Yes;
}

bool ValidateParamEdit(int kind, int pos, const std::string& typed) {
  // Measures the edit against what the database holds now, as another workstation may have changed
  // it since this session last loaded.
  ReloadBusinessParams();
  CDlParams* p = GetDlParams();
  if (!p) return true;
  const ParamEdit e = DecideParamEdit(*p, kind, pos, typed);
  switch (e.step) {
    case ParamEditStep::Unchanged:
      return true;
    case ParamEditStep::Refused:
      vy::ui::MessageBox(e.message, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
      return false;
    case ParamEditStep::Confirm:
      if (!ConfirmParamChange()) return kind == 0;
      break;
    case ParamEditStep::Apply:
      if (!ApplyParamChange(pos, e.oldInt, e.newInt)) return true;
      break;
  }
  if (!StoreSystemParam(GetSessionDb(), kind, pos, e.value)) return false;
  ReloadBusinessParams();
  return true;
}

bool StoreSystemParam(vy::sql::Connection* db, int kind, int pos, const std::string& value) {
  if (!db) return false;
  std::vector<std::string> names[3];
  CDlParams::GetParamNames(names[0], names[1], names[2]);
  CVyCsTab row;
  // The inverse of the split in AssignParam: text 3 becomes row 203. kind must be 0 to 2, as it
  // indexes names unchecked, while a bad pos throws from at().
  row.SetRow(VyCs::kSystemParams, kind * 100 + pos, names[kind].at(size_t(pos)), value);
  return CVyCsTab(db).Replace(row);
}
