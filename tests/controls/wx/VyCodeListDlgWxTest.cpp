/*
 * Runs the code list dialog against codes held in memory, so that navigation, deletion and the
 * clipboard can be checked without real tables. CodesDlg answers the dialog's questions from
 * g_codes, under the name of the database it was opened on, so two dialogs on different databases
 * see different sets. The fixture creates both databases and refills g_codes before each test.
 * Commands are sent to the list, and the tests then read the current level, the selection and the
 * recorded moves.
 */
#include "controls/wx/VyCodeListDlg.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/VyDatabase.h"
#include "common/wx/Clipboard.h"
#include "controls/VyListCtrl.h"
#include "res/CommandIds.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;

namespace {
// Codes kept per database name.
std::map<std::string, std::set<std::string>> g_codes;

class CodesDlg : public CVyCodeListDlg {
 public:
  using CVyCodeListDlg::CVyCodeListDlg;
  // One entry for each MoveCode call, such as "dld00012005:02-03>01-03 move".
  std::vector<std::string> moves;
  std::string Db() const { return m_db->GetDatabaseName(); }
  void DefineColumns() override { m_list->InsertColumns({120}, {"代码"}); }
  // Lists the direct children of the current code: "01" gives 01-01 and 01-02, and an empty
  // current code gives the top level.
  void LoadLevel() override {
    m_list->DeleteAllItems();
    for (const std::string& c : g_codes[Db()])
      if (GetParentCode(c) == m_strCurrent) m_list->AppendItem({c});
  }
  bool CodeExists(const std::string& c) override { return g_codes[Db()].count(c) > 0; }
  bool HasSubCodes(const std::string& c) override {
    for (const std::string& x : g_codes[Db()])
      if (GetParentCode(x) == c) return true;
    return false;
  }
  bool IsLowestLevel(const std::string& c) override { return !HasSubCodes(c) && !c.empty(); }
  bool IsCodeUsed(const std::string&) override { return false; }
  bool CanDeleteCode(const std::string&) override { return true; }
  void DeleteCode(const std::string& c) override { g_codes[Db()].erase(c); }
  // Called on the dialog that receives the paste, so the new code goes into its own database; the
  // source loses the old one just when moving.
  bool MoveCode(CVyDatabase* source, const std::string& oldCode, std::string& newCode, bool moving) override {
    moves.push_back(source->GetDatabaseName() + ":" + oldCode + ">" + newCode + (moving ? " move" : " copy"));
    g_codes[Db()].insert(newCode);
    if (moving) g_codes[source->GetDatabaseName()].erase(oldCode);
    return true;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> t;
    for (long i = 0; i < m_list->GetItemCount(); ++i) t.push_back(m_list->GetItemString(i, 0));
    return t;
  }
};

class CodeListTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = std::make_unique<vy::test::ScopedDataDir>();
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012005"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012006"));
    ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=dld00012005"));
    ASSERT_TRUE(db2.OpenEx("DSN=MQIS;DATABASE=dld00012006"));
    // The map is global and outlives each test, so leftovers must go first.
    g_codes.clear();
    g_codes["dld00012005"] = {"01", "01-01", "01-02", "02", "02-03", "02-04"};
    g_codes["dld00012006"] = {"01", "01-01"};
  }
  std::unique_ptr<CodesDlg> Open(CVyDatabase& d, const std::string& current) {
    auto dlg = std::make_unique<CodesDlg>(950, 1004, &d, 0, nullptr);
    // Set before InitDialog, which turns it into the level to show: "01-02" opens level "01" with
    // that code selected.
    dlg->m_strCurrent = current;
    dlg->Show();
    dlg->InitDialog();
    PumpEvents(50);
    return dlg;
  }
  // Declared before the databases, so they are destroyed before the directory.
  std::unique_ptr<vy::test::ScopedDataDir> dir;
  CVyDatabase db, db2;
};
}  // namespace

TEST_F(CodeListTest, OpensOnTheLevelOfTheCurrentCodeAndNavigates) {
  DisplayLock lock;
  auto dlg = Open(db, "01-02");
  EXPECT_EQ(dlg->m_strCurrent, "01");
  EXPECT_EQ(dlg->Shown(), (std::vector<std::string>{"01-01", "01-02"}));
  EXPECT_EQ(dlg->GetList()->SelectedCode(), "01-02");
  dlg->GetList()->SendCommand(ID_ITEM_PREVIOUS);
  EXPECT_EQ(dlg->m_strCurrent, "");
  EXPECT_EQ(dlg->GetList()->SelectedCode(), "01");
  // Enter opens: mode 0 goes down into a code with sub-codes.
  dlg->GetList()->SelectItemByText("02");
  // Row 0 is still selected from going up; clearing it leaves "02" as the code to open.
  dlg->GetList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
  dlg->GetList()->OnItemOpen();
  EXPECT_EQ(dlg->m_strCurrent, "02");
  EXPECT_EQ(dlg->Shown(), (std::vector<std::string>{"02-03", "02-04"}));
}

TEST_F(CodeListTest, DeletingTheLastCodeOfALevelGoesUp) {
  DisplayLock lock;
  // 01-01 is the sole code under "01", so deleting it empties the level.
  g_codes["dld00012005"] = {"01", "01-01", "02"};
  auto dlg = Open(db, "01-01");
  // The answer is queued beforehand, because the question comes up inside SendCommand.
  Messages().Push(vy::ui::Answer::Yes);
  dlg->GetList()->SendCommand(ID_ITEM_DELETE);
  EXPECT_EQ(dlg->m_strCurrent, "");
  EXPECT_EQ(dlg->GetList()->SelectedCode(), "01");
}

TEST_F(CodeListTest, CutAndPasteWithinOneDatabaseMovesCodes) {
  DisplayLock lock;
  auto dlg = Open(db, "02-03");
  dlg->GetList()->SelectItemsByTexts({"02-03", "02-04"});
  dlg->GetList()->SendCommand(ID_EDIT_CUT);
  dlg->m_strCurrent = "01";
  dlg->LoadLevel();
  dlg->GetList()->SendCommand(ID_EDIT_PASTE);
  // The last part of each code is kept under the new parent, so 02-03 becomes 01-03.
  EXPECT_EQ(dlg->moves, (std::vector<std::string>{"dld00012005:02-03>01-03 move", "dld00012005:02-04>01-04 move"}));
  EXPECT_FALSE(IsClipboardFormatAvailable(0x200));  // a cut is pasted once
}

TEST_F(CodeListTest, CodesFromAnotherYearDatabaseAreCopied) {
  DisplayLock lock;
  auto a = Open(db, "02-03");
  a->GetList()->SendCommand(ID_EDIT_CUT);
  auto b = Open(db2, "01-01");
  b->GetList()->SendCommand(ID_EDIT_PASTE);
  // Even a cut arrives as a copy here. The first free code would be 01-02, so 01-03 shows that the
  // last part is kept.
  EXPECT_EQ(b->moves, (std::vector<std::string>{"dld00012005:02-03>01-03 copy"}));
  EXPECT_EQ(b->GetList()->SelectedCode(), "01-03");
}

TEST_F(CodeListTest, ANameThatIsNoYearDatabaseOfTheServerIsNeverOpened) {
  DisplayLock lock;
  auto b = Open(db2, "01-01");
  // A database that is no year database, a well-formed name that was never created, and a name
  // with a letter among its digits.
  for (const char* source : {"master", "dld00019999", "dld0001x005"}) {
    ASSERT_TRUE(PutClipboardText(MakeListClipboardText(false, source, {"02-03"}), 0x200));
    Messages().Push(vy::ui::Answer::Ok);
    b->GetList()->SendCommand(ID_EDIT_PASTE);
    EXPECT_EQ(Messages().Shown().back().icon, vy::ui::Icon::Stop) << source;
  }
  EXPECT_TRUE(b->moves.empty());
}
