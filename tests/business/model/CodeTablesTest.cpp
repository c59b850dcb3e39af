/*
 * Checks the code tables through the descriptors that drive them: a descriptor is found by kind or
 * by menu command, and the same check, store, list, load and delete functions then work on
 * whichever table it describes. A typed row goes through CheckDlCodeRow, which may rewrite its
 * code, before StoreDlCodeRow writes it. Refusals come back as a message with the index of the box
 * at fault, -1 when there is none. Deleting a code in use shows its refusal in a message box
 * instead.
 */
#include <gtest/gtest.h>

#include "business/model/DlCodeTables.h"
#include "business/model/DlCodes.h"
#include "res/CommandIds.h"
#include "tests/business/model/BusinessFixture.h"

namespace {

using K = DlCodeTableKind;
using Row = std::vector<std::string>;

class CodeTablesTest : public BusinessTest {};

TEST_F(CodeTablesTest, EightTablesOnTheirCommands) {
  ASSERT_EQ(DlCodeTables().size(), 8u);
  std::string s;
  // The order of the commands fixes the order of the joined text below, where each entry is the
  // table's right and its in-use message.
  for (int c : {44358, 44302, 44303, 44305, 44306, 44307, 44308, 44309}) {
    const DlCodeTable* t = FindDlCodeTableByCommand(c);
    ASSERT_TRUE(t) << c;
    s += std::string(t->right) + ":" + DlCodeInUseMessage(*t) + "|";
  }
  EXPECT_EQ(s,
            "0061:该分公司已被引用，不能删除！|0052:该营业机构已被引用，不能删除！|0053:该用电行业已被引用，不能删除！|"
            "0055:该关联银行已被引用，不能删除！|0056:该电价类别已被引用，不能删除！|0057:该力率档次已被引用，不能删除！|"
            "0058:该变压器型号已被引用，不能删除！|0059:该电能表型号已被引用，不能删除！|");
  EXPECT_FALSE(FindDlCodeTableByCommand(44304));  // card books have their own dialog
  EXPECT_EQ(DlCodeAddCaption(*FindDlCodeTable(K::Dnb)), "增加电能表型号");
  EXPECT_EQ(DlCodeModifyCaption(*FindDlCodeTable(K::LLiDir)), "修改力率档次");
  // The tariff-class name fits ElPriceCl.NA.
  EXPECT_EQ(FindDlCodeTable(K::ElPriceCl)->boxes[1].limit1, 20);
  EXPECT_EQ(DlCodeWidth(*FindDlCodeTable(K::ElPriceCl)), 2);
}

TEST_F(CodeTablesTest, CommandRulesByModeAndRight) {
  const DlCodeTable& t = *FindDlCodeTable(K::UserClass);
  // Without the right, mode 1 still opens a row where mode 0 does not, and adding, modifying and
  // deleting are refused in mode 1. Copy, cut and paste are refused even with the right, while
  // select all is allowed without it.
  struct Case {
    int mode;
    bool right;
    int command;
    bool allowed;
  } cases[] = {
      {0, true, ID_ITEM_OPEN, true},    {0, false, ID_ITEM_OPEN, false},  {1, false, ID_ITEM_OPEN, true},
      {1, false, ID_ITEM_ADD, false},   {1, false, ID_ITEM_MODIFY, false}, {1, false, ID_ITEM_DELETE, false},
      {0, true, ID_ITEM_ADD, true},     {1, true, ID_ITEM_DELETE, true},  {0, true, ID_EDIT_COPY, false},
      {0, true, ID_EDIT_CUT, false},    {0, true, ID_EDIT_PASTE, false},  {0, false, ID_EDIT_SELECT_ALL, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DlCodeListAllows(t, c.mode, c.command, c.right), c.allowed)
        << c.mode << " " << c.right << " " << c.command;
}

TEST_F(CodeTablesTest, TypedRowsCheckedInOrder) {
  // A short code is padded to the width, so "7" becomes "07"; a zero code is refused and its box
  // emptied. For meter models an empty current counts as 0, and equal currents are refused at the
  // first of the two. Seven whole digits pass and eight do not, so the row with 7 and 4 is refused
  // for its decimals.
  struct Case {
    K kind;
    Row row;
    std::string message;
    int box;
    std::string code;  // after the check
  } cases[] = {
      {K::ElPriceCl, {"7", "居民"}, "", -1, "07"},
      {K::ElPriceCl, {"0", "居民"}, "代码不合适，请重输！", 0, ""},
      {K::ElPriceCl, {"000", "居民"}, "代码不合适，请重输！", 0, ""},
      {K::ElPriceCl, {"12", ""}, "名称不能为空，请重输！", 1, "12"},
      {K::LLiDir, {"0"}, "力率档次应该大于零！", 0, "0"},
      {K::LLiDir, {"0.9"}, "", -1, "0.9"},
      {K::Dnb, {"1", "DD862", "5", "20", "6", "2"}, "", -1, "01"},
      {K::Dnb, {"1", "DD862", "0", "20", "6", "2"}, "电流值应大于零，请重输！", 2, "01"},
      {K::Dnb, {"1", "DD862", "5", "", "6", "2"}, "电流值应大于零，请重输！", 3, "01"},
      {K::Dnb, {"1", "DD862", "5", "5", "6", "2"}, "电流值不合适，请重输！", 2, "01"},
      {K::Dnb, {"1", "DD862", "5", "20", "8", "2"}, "电能表整数位值超界，请重输！", 4, "01"},
      {K::Dnb, {"1", "DD862", "5", "20", "", "2"}, "电能表整数位值超界，请重输！", 4, "01"},
      {K::Dnb, {"1", "DD862", "5", "20", "7", "4"}, "电能表小数位值超界，请重输！", 5, "01"},
  };
  // The cases are not const because the check writes the padded or emptied code back into the row.
  for (Case& c : cases) {
    const DlCodeRefusal r = CheckDlCodeRow(*FindDlCodeTable(c.kind), c.row);
    EXPECT_EQ(r.message, c.message) << c.row[0];
    EXPECT_EQ(r.box, c.box) << c.message;
    EXPECT_EQ(c.row[0], c.code) << c.message;
  }
}

TEST_F(CodeTablesTest, StoreListModifyAndDelete) {
  const DlCodeTable& dnb = *FindDlCodeTable(K::Dnb);
  Row row = {"1", "DD862", "5", "20", "6", "2"};
  ASSERT_TRUE(CheckDlCodeRow(dnb, row).ok());
  EXPECT_TRUE(StoreDlCodeRow(dnb, true, row, "").ok());
  // The same row again is refused as new, with the padded code in the message.
  EXPECT_EQ(StoreDlCodeRow(dnb, true, row, "").message, "代码不合适：代码“01”已存在！");
  // The list joins fields for display: 5 and 20 become one range, 6 and 2 become 6.2. Editing
  // needs LoadDlCodeRow, which returns the six values apart.
  EXPECT_EQ(LoadDlCodeList(dnb), (std::vector<Row>{{"01", "DD862", "5～20A", "6.2"}}));
  Row loaded;
  ASSERT_TRUE(LoadDlCodeRow(dnb, "01", loaded));
  EXPECT_EQ(loaded, (Row{"01", "DD862", "5", "20", "6", "2"}));
  loaded[0] = "03";
  // The row holds the new code and the last argument the old one, so this moves 01 to 03 and
  // leaves nothing under 01.
  EXPECT_TRUE(StoreDlCodeRow(dnb, false, loaded, "01").ok());
  EXPECT_FALSE(LoadDlCodeRow(dnb, "01", loaded));
  EXPECT_TRUE(DeleteDlCodeRow(dnb, "03"));
  EXPECT_TRUE(LoadDlCodeList(dnb).empty());

  const DlCodeTable& bands = *FindDlCodeTable(K::LLiDir);
  Row band = {"0.9"};
  EXPECT_TRUE(StoreDlCodeRow(bands, true, band, "").ok());
  EXPECT_EQ(LoadDlCodeList(bands), (std::vector<Row>{{"0.9"}}));
  EXPECT_TRUE(LoadDlCodeRow(bands, "0.9", band));
  // A band has no separate code, its value is the key; a repeat gives the database message and not
  // the one for an existing code.
  EXPECT_EQ(StoreDlCodeRow(bands, true, band, "").message, "力率档次不合适，操作数据库失败！");

  // An office with a card book under it stays, with the office's refusal last.
  const DlCodeTable& depart = *FindDlCodeTable(K::Depart);
  // The branch has to exist before an office whose code begins with its digit can be stored.
  EXPECT_TRUE(StoreDlCodeRow(*FindDlCodeTable(K::Dlco), true, {"1", "分公司"}, "").ok());
  EXPECT_TRUE(StoreDlCodeRow(depart, true, {"11", "城区", "河东"}, "").ok());
  CKBookRec book;
  // The book belongs to office 11 through the first two digits of its number.
  book.KNO = "11001", book.NA = "卡本";
  ASSERT_TRUE(book.Insert());
  Messages().Clear();
  Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(DeleteDlCodeRow(depart, "11"));
  ASSERT_FALSE(Messages().Texts().empty());
  EXPECT_EQ(Messages().Texts().back(), "该营业机构已被引用，不能删除！");
  EXPECT_EQ(Messages().Shown().back().icon, vy::ui::Icon::Stop);
  EXPECT_EQ(LoadDlCodeList(depart), (std::vector<Row>{{"11", "城区", "河东"}}));
}

}  // namespace
