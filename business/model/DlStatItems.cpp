/*
 * Holds a fixed table of statistics items and hands out those that apply to a request.
 * GetStatItems walks the table once, filters it and fills three lists in table order, so equal
 * positions in the lists describe the same item.
 */
#include "business/model/DlParams.h"

namespace {

struct StatItem {
  int number;
  const char* name;
  // Used when the request is not per tariff class. It can name another column than perClass does:
  // item 51 has JFDL here and DL there.
  const char* expr;
  const char* perClass;  // null: not listed per tariff class
  bool meter;            // a meter quantity
};

// The numbers have gaps, so an item's number is not its position in the returned lists.
const StatItem kItems[] = {
    {1, "在使用用户数", "", nullptr, false},
    {10, "新增用户数", "", nullptr, false},
    {11, "变更用户数", "", nullptr, false},
    {12, "销户用户数", "", nullptr, false},
    {20, "用户数", "1", "1", false},
    {30, "有功表计电量", "BJDL0", nullptr, true},
    {31, "无功表计电量", "BJDL1", nullptr, true},
    {32, "有功子表电量", "ZBDL0", nullptr, true},
    {33, "无功子表电量", "ZBDL1", nullptr, true},
    {34, "有功铁损", "FeDL0", nullptr, true},
    {35, "无功铁损", "FeDL1", nullptr, true},
    {36, "有功铜损", "CuDL0", nullptr, true},
    {37, "无功铜损", "CuDL1", nullptr, true},
    {38, "有功调整电量", "TZDL0", nullptr, true},
    {39, "无功调整电量", "TZDL1", nullptr, true},
    {50, "变耗", "FeDL0+CuDL0", "BhDL", false},
    {51, "计费电量", "JFDL", "DL", false},
    {52, "代征资金计费电量", "DJDL", "DJDL", false},
    {70, "变耗费", "BhDF", "BhDF", false},
    {71, "基本电费", "JBDF", "JBDF", false},
    {72, "电量电费", "DLDF", "DF", false},
    {73, "力率电费", "LLDF", "LLDF", false},
    {74, "代征资金", "DJDF", "DJDF", false},
    {75, "低维费", "DYDL", "DYDL", false},
    {76, "其他电费", "QTDF", "QTDF", false},
    {77, "抄表电费", "JBDF+DLDF+LLDF+DJDF+DYDL+QTDF", "JBDF+DF+LLDF+DJDF+DYDL+QTDF", false},
    {90, "回收电费", "BC1+BC2", "BC1+BC2", false},
    {91, "现金收费", "BC1", "BC1", false},
    {92, "预收款交费", "BC2", "BC2", false},
    {93, "实收违约金", "ZN", "ZN", false},
    {94, "应收违约金", "SZN", "SZN", false},
};

}  // namespace

int CDlParams::GetStatItems(bool noMeter, bool perClass, std::vector<std::string>& names, std::vector<int>& numbers,
                            std::vector<std::string>& exprs) {
  names.clear();
  numbers.clear();
  exprs.clear();
  for (const StatItem& item : kItems) {
    // A per-class request ignores noMeter and lets 17 of the 31 items pass. Otherwise noMeter
    // drops the ten meter rows and leaves 21.
    if (perClass ? !item.perClass : (noMeter && item.meter)) continue;
    names.push_back(item.name);
    numbers.push_back(item.number);
    exprs.push_back(perClass ? item.perClass : item.expr);
  }
  return int(numbers.size());
}
