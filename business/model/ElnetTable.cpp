/*
 * Sets up the printed network table: its form definition, the rows behind it and the checks on its
 * query. The last two digits of a column's type serve as its code, 2 to 8, and the header blocks
 * and the row reader both find columns by that code, not by position. A query first goes through
 * CheckElnetQuery, which cuts the month out of the chosen sheet entry; ReadElnetTableRows then
 * takes that month with the code.
 */
#include "business/model/ElnetTable.h"

#include "business/model/DlCodes.h"
#include "business/model/DlModules.h"
#include "business/model/Elnet.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"

using vy::Format;

void DefineElnetTableForm(CVyFormDef& def) {
  def.m_sTitle = "供电网络表";
  def.nOpen = 0;
  // Two header rows choose the grouped layout in DefineElnetTableTopWords, where n / 2 = 1 row
  // goes to the group title and row 2 to the column titles.
  def.nTopNum = 2;
}

void DefineElnetTableColumns(CVyFormDef& def) {
  def.m_Formulas = {{102, 808, 0, 0, "网络节点/STRING/LEFT"},
                    {103, 2020, 0, 0, "名    称/STRING/LEFT"},
                    {104, 4040, 0, 0, "变电站、变压器或\\供电线路终点地址/STRING/LEFT"},
                    {105, 606, 0, 0, "变压器\\容量(kVA)/STRING/LEFT"},
                    {106, 1010, 0, 0, "规格型号/STRING/LEFT"},
                    {107, 1212, 0, 0, "生产厂家/STRING/LEFT"},
                    {108, 808, 0, 0, "出厂日期/STRING/LEFT"}};
}

int ElnetTableColumnVisibility(const CVyFormDef& def, int column) {
  // An index outside the columns gets the same answer as an ordinary column.
  if (column < 0 || size_t(column) >= def.m_Formulas.size()) return 2;
  // Type 103 gives code 3 and is fixed as shown; 105 gives 5 and stays as stored.
  const int code = def.m_Formulas[size_t(column)].nType % 100;
  return code == 2 || code == 3 ? 1 : 2;
}

void DefineElnetTableNotes(CVyFormDef& def) {
  def.m_HeadNotes = {{0, 0, 1, 1, 0, "网络节点前导", "网络节点："},
                     {0, 0, 10, 1, 0, "网络节点", "系统生成"},
                     {0, 1, 1, 1, 0, "节点名前导", "节点名："},
                     {0, 1, 10, 1, 0, "节点名", "系统生成"},
                     {0, 1, 60, 1, 0, "起用时间", "系统生成"},
                     {0, 0, 37, 1, 0, "打印日期", "系统生成"},
                     {0, 1, 88, 1, 0, "页码", "第 #pp 页"},
                     {0, 1, 89, 1, 0, "套打页码", "#pp"},
                     {1, 0, 0, 1, 0, "主管前导", "主管："},
                     {1, 0, 10, 1, 0, "主管名", "系统生成"},
                     {1, 0, 80, 1, 0, "制表员前导", "制表："}};
}

void DefineElnetTableTopWords(CVyDocData& doc, CVyFormDef& def) {
  const int n = def.nTopNum;
  def.m_TopWords.clear();
  if (n <= 1) {
    // The qualified call runs the base version even if doc's class overrides it, so an override
    // can delegate here without recursing.
    doc.CVyDocData::DefineTopWords(def);
    return;
  }
  doc.AddColumnTopWords(def, {2, 3, 4});
  int first = -1;
  std::vector<int> found;
  const bool run = doc.FindColumnRun(&def, &first, found, {5, 6, 7, 8});
  if (run && found.size() > 1) {
    // first counts from 0 and the blocks from 1: with first = 3, four columns found and n = 2, the
    // title spans columns 4 to 7 in row 1 and the single titles fill row 2.
    def.m_TopWords.emplace_back(first + 1, 1, first + int(found.size()), n / 2, "变    压    器");
    for (size_t i = 0; i < found.size(); ++i) {
      const char* title = found[i] == 5 ? "容量(kVA)" : found[i] == 6 ? "规格型号" : found[i] == 7 ? "生产厂家" : "出厂日期";
      const int c = first + 1 + int(i);
      def.m_TopWords.emplace_back(c, n / 2 + 1, c, n, title);
    }
    return;
  }
  doc.AddColumnTopWords(def, {5, 6, 7, 8});
}

std::string ElnetPrintDate(int year, int month, int day) {
  return Format("打印日期： %d 年 %d 月 %d 日", year, month, day);
}

std::string ElnetStartText(const std::string& month) {
  // "202403" becomes 2024年03月. The size test matters because substr(4) throws on a text shorter
  // than four characters.
  return "起用时间：" + month.substr(0, 4) + "年" + (month.size() > 4 ? month.substr(4) : std::string()) + "月";
}

void ReadElnetTableRows(CVyDocData& doc, vy::sql::Connection* db, const std::string& month,
                        const std::string& code, std::string& name) {
  std::shared_ptr<void> busy = ShowDlBusy();
  CElnet node;
  node.T = month;
  node.KNO = code;
  name = node.Select(db, 0) > 0 ? node.NA : std::string();
  // The code is a prefix, so a node brings the nodes whose codes start with it.
  const std::string where = code.empty() ? " Where T='" + SqlQuote(month) + "'"
                                         : "Where KNO Like '" + SqlQuote(code) + "%' And T='" + SqlQuote(month) + "'";
  std::vector<CElnet> rows;
  // With no match the table still gets one row, made from the node that was asked for.
  if (node.SelectAll(db, rows, 0, where, "Order By KNO") == 0) rows = {node};
  doc.m_Rows.clear();
  doc.m_RowMarks.clear();
  std::vector<CByqRec> models;
  CByqRec::LoadAll(models);
  for (const CElnet& r : rows) {
    std::vector<std::string> row;
    std::string mark;
    doc.InitBlankRow(row, mark);
    // Columns missing from the current form are skipped, so a layout without some of them still
    // fills.
    auto put = [&](int c, const std::string& text) {
      const int p = doc.FindColumn(c);
      if (p >= 0 && size_t(p) < row.size()) row[size_t(p)] = text;
    };
    put(2, r.KNO);
    put(3, r.NA);
    put(4, r.ADR);
    put(5, r.RONL > 0 ? Format("%d", r.RONL) : std::string());
    std::string model;
    // SPE holds a model's code; the first match supplies the name, and an unknown code leaves the
    // cell empty.
    for (const CByqRec& m : models)
      if (m.KNO == r.SPE) {
        model = m.NA;
        break;
      }
    put(6, model);
    put(7, r.SCC);
    put(8, r.T0);
    doc.m_Rows.push_back(std::move(row));
    doc.m_RowMarks.push_back(std::move(mark));
  }
}

std::string CheckElnetQuery(vy::sql::Connection* db, const std::string& sheetEntry, const std::string& code,
                            std::string& month, int* focus) {
  if (sheetEntry.empty()) {
    *focus = 0;
    return "未选择启用时间！";
  }
  month = sheetEntry.substr(0, 6);
  if (code.empty()) return std::string();
  const int l1 = CElnet::Width(0), l12 = l1 + CElnet::Width(1);
  *focus = 1;
  // Widths of 2 and 3, for example, accept codes of 2 or 5 characters.
  if (int(code.size()) != l1 && int(code.size()) != l12) return Format("网络节点代码长度应为 %d 或 %d", l1, l12);
  CElnet node;
  node.T = month;
  node.KNO = code;
  if (node.Select(db, 0) == 0) return "网络节点代码“" + code + "”不存在！";
  return std::string();
}
