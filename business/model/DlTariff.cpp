/*
 * Turns the tariff classes of one price sheet into text rows for display, and checks and stores an
 * edited row. A kind is stored as the digit of its position in one name list that both
 * translations read, so the order of that list is part of the stored data. SaveDlTariffRow does
 * not check the kind or the text itself, so CheckDlTariffRow has to come first.
 */
#include "business/model/DlTariff.h"

#include "business/model/DlCodes.h"
#include "business/model/DlPriceText.h"
#include "platform/text/Gbk.h"

void DlTariffColumns(std::vector<int>& widths, std::vector<std::string>& titles) {
  widths = {60, 200, 50, 350};
  titles = {"价别号", "价别名", "类别", "价格"};
}

std::vector<std::vector<std::string>> LoadDlTariffRows(const std::string& t) {
  std::vector<CElPriceClRec> classes;
  CElPriceClRec::LoadAll(classes);
  std::vector<CElPriceRec> prices;
  for (const CElPriceClRec& c : classes) {
    CElPriceRec p;
    p.KNO = c.KNO;
    prices.push_back(p);
  }
  // The rows are joined by index below, so prices must keep the length and order of classes.
  CElPriceRec().FillSheetPrices(t, prices);
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 0; i < classes.size(); ++i)
    rows.push_back({classes[i].KNO, classes[i].NA, DlPriceKindName(prices[i].CL), prices[i].PRI});
  return rows;
}

const std::vector<std::string>& DlPriceKindNames() {
  static const std::vector<std::string> names = {"单一", "分段", "复合"};
  return names;
}

std::string DlPriceKindName(const std::string& cl) {
  const auto& names = DlPriceKindNames();
  // A stored "1" equals index 1 written as text and gives "分段".
  for (size_t i = 0; i < names.size(); ++i)
    if (cl == vy::Format("%d", static_cast<int>(i))) return names[i];
  return cl;
}

std::string DlPriceKindOfName(const std::string& name) {
  const auto& names = DlPriceKindNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return vy::Format("%d", static_cast<int>(i));
  return name;
}

DlTariffCheck CheckDlTariffRow(int kind, std::string& text) {
  if (kind < 0 || kind > 2) return {"没有选择类别!", 0};
  if (kind == 0) {
    if (!IsSinglePriceText(text)) return {"价格不合适!", 1};
    return {};
  }
  const DlPriceTextCheck c = CheckSegmentText(text);
  if (!c.ok()) return {c.message, 1, c.selStart, c.selLength};
  return {};
}

bool SaveDlTariffRow(const std::string& t, const CElPriceRec& old, int kind, const std::string& text) {
  // Starting from the old record keeps the fields that are not edited here, such as KNO.
  CElPriceRec rec = old;
  rec.T = t;
  rec.CL = vy::Format("%d", kind);
  rec.PRI = text;
  return rec.Save(t, old);
}
