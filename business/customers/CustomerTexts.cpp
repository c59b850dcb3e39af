// The readable texts of a version's coded fields, for lists and reports.
#include "business/customers/CustomerBase.h"
#include "business/model/DirSheet.h"
#include "business/model/DlCodes.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"

using vy::Format;
using namespace vy::cu;

namespace {
// Replaces whatever the list held. The position of a name is the code it stands for, so the order
// in the calls below is part of the stored data's meaning.
int Names(std::vector<std::string>& list, std::initializer_list<const char*> names) {
  list.assign(names.begin(), names.end());
  return static_cast<int>(list.size());
}
// Takes one of the name functions, so lists and single texts come from the same table. A code
// outside the table gives an empty text: settlement mode 3 has a name, 4 has none.
std::string NameOf(int (*names)(std::vector<std::string>&), int code) {
  std::vector<std::string> list;
  names(list);
  return code >= 0 && code < static_cast<int>(list.size()) ? list[code] : std::string();
}
}  // namespace

int CUserInfoRec::GetMeteringModeNames(std::vector<std::string>& list) {
  return Names(list, {"低供低计", "高供低计", "高供高计", "定额农网计费", "差额农网计费", "分时计费"});
}
// The last two names, codes 4 and 5, are the levels for which ValidateTariffSplit asks for no
// split.
int CUserInfoRec::GetMeterLevelNames(std::vector<std::string>& list) {
  return Names(list, {"普通表", "分表", "总表", "母子表", "一般考核表", "节点考核表"});
}
int CUserInfoRec::GetPowerFactorModeNames(std::vector<std::string>& list) {
  return Names(list, {"不需力率考核", "实际力率考核", "固定调整率", "母表功率因数", "固定调整价"});
}
int CUserInfoRec::GetSettlementModeNames(std::vector<std::string>& list) {
  return Names(list, {"坐收", "走收", "银行托收", "银行代收"});
}
std::string CUserInfoRec::GetMeteringModeText() const { return NameOf(GetMeteringModeNames, DNFS); }
std::string CUserInfoRec::GetMeterLevelText() const { return NameOf(GetMeterLevelNames, CCI); }
std::string CUserInfoRec::GetSettlementModeText() const { return NameOf(GetSettlementModeNames, DFJS); }

std::string CUserInfoRec::GetNetworkNodeText(const std::string& sheetMonth) const {
  std::string month = sheetMonth;
  // Without a given month the sheet found for the version's start month decides which network
  // table is read.
  if (month.empty()) {
    CDirSheetRec sheet;
    if (!sheet.FindForMonth(0, T0)) return std::string();
    month = sheet.T;
  }
  if (WO.empty()) return std::string();
  CVyDbRd rd(0, 0, 1, Db(nullptr));
  if (!rd.OpenSql(Format("Select NA From Elnet Where T='%s' And KNO='%s'", Q(month).c_str(), Q(WO).c_str())) ||
      rd.IsEOF())
    return std::string();
  return Format("(%s)%s", WO.c_str(), rd.m_sValues[0].c_str());
}

std::string CUserInfoRec::GetTradeText(const std::vector<CUserClassRec>* trades) const {
  if (UO.empty()) return std::string();
  // A supplied list is final: a trade missing from it gives an empty text and is not looked up in
  // the database. Without a list the trade is loaded singly.
  if (trades) {
    for (const auto& t : *trades)
      if (t.KNO == UO) return Format("(%s)%s", t.KNO.c_str(), t.NA.c_str());
    return std::string();
  }
  CUserClassRec t;
  return t.Load(UO) ? Format("(%s)%s", t.KNO.c_str(), t.NA.c_str()) : std::string();
}

void CUserInfoRec::GetRatioTexts(std::string& current, std::string& voltage) const {
  current.clear(), voltage.clear();
  // HGBZ holds two flags: 1 for current, 2 for voltage, 3 for both. DLY values 100 and 5 give
  // "100／5"; an unfitted side stays empty.
  if (HGBZ % 2 == 1) current = Format("%d／%d", DLY[0][0], DLY[0][1]);
  if (HGBZ / 2 != 0) voltage = Format("%d／%d", DLY[1][0], DLY[1][1]);
}

void CUserInfoRec::GetMeterNumberTexts(std::string& active, std::string& reactive) const {
  std::string* out[2] = {&active, &reactive};
  for (int k = 0; k < 2; ++k) {
    out[k]->clear();
    // The bound of 3 protects the array when BNUM holds a larger value. Index 1 is the meter's
    // number, index 0 its model.
    for (int m = 0; m < BNUM[k] && m < 3; ++m) *out[k] += (m ? "," : "") + BH[k][m][1];
  }
}

std::string CUserInfoRec::GetTariffSplitText(const std::vector<CElPriceClRec>* classes) const {
  // Declared outside the branch because classes may point to it for the rest of the method.
  std::vector<CElPriceClRec> own;
  if (!classes) {
    if (CElPriceClRec::LoadAll(own) == 0) return std::string();
    classes = &own;
  }
  std::string text;
  for (size_t i = 0; i < DJCL.size(); ++i) {
    if (DJCL[i].empty()) continue;
    for (const auto& c : *classes)
      if (c.KNO == DJCL[i]) {
        // The share lists can be shorter than DJCL; a missing share counts as 0. Two classes A and
        // B at 60 and 40 without levy read "A60％0％,B40％0％".
        const int per = i < DLPer.size() ? DLPer[i] : 0, levy = i < DJJPer.size() ? DJJPer[i] : 0;
        text += (text.empty() ? "" : ",") + Format("%s%d％%d％", c.NA.c_str(), per, levy);
        break;
      }
  }
  return text;
}

std::string CUserInfoRec::GetPowerFactorText() const {
  const std::string name = NameOf(GetPowerFactorModeNames, LLQH);
  if (name.empty()) return name;
  // Only modes 1, 2 and 4 use LLLevel, the same ones for which ValidateMetering demands a value.
  return LLQH == 1 || LLQH == 2 || LLQH == 4 ? name + ":" + NumToStr(LLLevel, 0, 0, 4) : name;
}
