// The business fetch function of report formulas: dl(period, item, card
// book, trade, network node, tariff class, month, year file) sums a
// statistical item over the charge records, or over the pre-summed tables
// of a "dlh" database.
#pragma once
#include <string>
#include <string_view>

class CCaculate;

// The query tails (after "Select Count(*),") for one item; false when the
// item and the period are not the builder's case. m is the month text
// (six digits), cond the code conditions, perClass the per-tariff-class form.
bool DlBuildCountQuery(int item, const std::string& period, const std::string& m, std::string* tail);
bool DlBuildSumQuery(int item, const std::string& period, const std::string& m, bool perClass, std::string* tail);
bool DlBuildSummaryCountQuery(int item, const std::string& period, const std::string& m, int table,
                              std::string* tail);
bool DlBuildSummarySumQuery(int item, const std::string& period, const std::string& m, int table, bool perClass,
                            std::string* tail);

// 0: not "dl"; -1: failed (the evaluator's error set); 1: *value the
// number, *type 4.
int DlCallFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value, int* type);
