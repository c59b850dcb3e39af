/*
 * Drives the administration dialogs for backup, restore, year data, business months, SQL
 * maintenance and carry-over without a user, calling their handlers directly and checking
 * controls, databases and files afterwards. Message boxes take their answers from a queue, so a
 * test pushes the answers before the call that asks and reads the texts afterwards. File and
 * folder choosers are replaced by callbacks that hand back a path. ValidateData stands for the
 * main button: false keeps the dialog open, even after a step that succeeded, and true lets it
 * end. The restore tests build on the dialog fixture by adding sample backups and an opened
 * restore dialog.
 */
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "controls/VyEndRequest.h"
#include "controls/wx/VyEdit.h"
#include "platform/paths/Paths.h"
#include "platform/text/wx/WxText.h"
#include "shell/admin/BackupFiles.h"
#include "shell/admin/VyMDBBak.h"
#include "shell/admin/wx/BackupDlg.h"
#include "shell/admin/wx/BusinessMonthDlg.h"
#include "shell/admin/wx/CarryOverDlg.h"
#include "shell/admin/wx/SqlExecDlg.h"
#include "shell/admin/wx/YearInfoDlg.h"
#include "tests/shell/admin/AdminFixture.h"
#include "tests/support/BoxesReadable.h"

namespace {
// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string instead of an error, so a caller that needs the file to exist has to check the size
// or content as well.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(vy::NativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// Adds the local database to the administration fixture. The backup dialog keeps the last chosen
// folder there, which LoadBackupFolder reads back.
class AdminDialogTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    app_->m_localDb.Create(dir_->data() + "/vydl.PST");
    app_->m_localDb.Execute("CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,CSNA CHAR(200),CSVAL CHAR(200))");
    app_->InstallAccess();
  }
  void TearDown() override {
    // The local database file lies in the data directory of the base fixture, so it is closed
    // before the base class tears down.
    app_->m_localDb.Close();
    AdminTest::TearDown();
  }
};

TEST_F(AdminDialogTest, BackupExportsThenCopies) {
  // The dialog is created on the heap and ended with Destroy, as wxWidgets requires for its
  // windows; it is not deleted directly.
  auto* dlg = new CBackupDlg(CBackupDlg::kBackup, nullptr);
  dlg->InitDialog();
  EXPECT_EQ("数据备份", vy::FromWx(dlg->GetTitle()));
  EXPECT_FALSE(dlg->m_browse->IsEnabled());
  EXPECT_EQ(vy::DataDir() + "/dld00012026.bak", dlg->m_strExportPath);

  // The first press makes the export and moves m_nStep from 0 to 1. The result is false because
  // the copy is still to come, not because the export failed.
  EXPECT_FALSE(dlg->ValidateData());
  EXPECT_EQ(1, dlg->m_nStep);
  EXPECT_TRUE(dlg->m_browse->IsEnabled());
  EXPECT_EQ("&S.拷贝", vy::FromWx(dlg->m_step->GetLabel()));
  EXPECT_EQ(0u, dlg->m_strTip.find("    已成功地卸出数据！\r\n    备份件长度为："));

  const std::string folder = vy::test::TempDir() + "/介质";
  ASSERT_TRUE(vy::MakeDirs(folder));
  // Stands in for the folder chooser: the reference receives the folder and true means that the
  // user confirmed it.
  dlg->m_chooseFolder = [&](std::string& f) {
    f = folder;
    return true;
  };
  dlg->OnBrowse();
  // Browsing stores the folder in the local database with a slash at its end, although the chooser
  // gave it without one.
  EXPECT_EQ(folder + "/", LoadBackupFolder(&app_->m_localDb));
  const std::string copy = folder + "/" + dlg->m_strDefaultName;
  EXPECT_EQ(copy, dlg->m_pathEdit->CurrentText());
  EXPECT_EQ(0u, dlg->m_strDefaultName.find("城南供电所2"));

  EXPECT_FALSE(dlg->ValidateData());
  EXPECT_EQ(2, dlg->m_nStep);
  EXPECT_EQ(ReadBytes(dlg->m_strExportPath), ReadBytes(copy));
  // The export and the copy each have their checksum file, under their
  // own names.
  const std::string exportSum = ReadBytes(dlg->m_strExportPath + ".b2");
  // The checksum line is 128 characters of digest, two spaces, the file name and a line feed.
  // Export and copy hold the same bytes, so the digests must agree while the names differ.
  ASSERT_GT(exportSum.size(), 128u);
  EXPECT_EQ("  dld00012026.bak\n", exportSum.substr(128));
  const std::string copySum = ReadBytes(copy + ".b2");
  EXPECT_EQ(exportSum.substr(0, 128) + "  " + vy::NativePath(dlg->m_strDefaultName) + "\n", copySum);
  EXPECT_TRUE(CVyMDBBak().Verify(copy));
  // A second copy onto the same place asks first.
  vy::test::Messages().Push(vy::ui::Answer::No);
  // At step 2 another press copies again. The answer No must leave the dialog open, and the
  // question has to name the full path of the copy.
  EXPECT_FALSE(dlg->ValidateData());
  EXPECT_EQ("“" + copy + "”已存在，覆盖它吗？", vy::test::Messages().Texts().back());
  dlg->Destroy();
}

// A destination that is no regular file is refused at once: a FIFO with no
// reader would block the open for ever.
TEST_F(AdminDialogTest, BackupCopyRefusesFifoDestination) {
  auto* dlg = new CBackupDlg(CBackupDlg::kBackup, nullptr);
  dlg->InitDialog();
  EXPECT_FALSE(dlg->ValidateData());
  ASSERT_EQ(1, dlg->m_nStep);
  const std::string folder = vy::test::TempDir();
  dlg->m_chooseFolder = [&](std::string& f) {
    f = folder;
    return true;
  };
  dlg->OnBrowse();
  const std::string copy = folder + "/" + dlg->m_strDefaultName;
  // The FIFO needs the exact name of the copy, which is put together from the dialog's default
  // name, so it can be made only after the dialog has prepared the export.
  ASSERT_EQ(0, mkfifo(vy::NativePath(copy).c_str(), 0600));
  // A checksum file already there stays: nothing has replaced what it names.
  { std::ofstream(vy::NativePath(copy + ".b2")) << "kept"; }
  // Yes answers the question about the existing destination, Ok closes the failure message. The
  // order of the pushes must match the order of the boxes.
  vy::test::Messages().Push(vy::ui::Answer::Yes);
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(dlg->ValidateData());
  // The step stays at 1 after a failed copy, so the same press can be tried again without a new
  // export.
  EXPECT_EQ(1, dlg->m_nStep);
  EXPECT_EQ("拷贝失败！", vy::test::Messages().Texts().back());
  struct stat st;
  // The destination must still be a FIFO: the refused copy has neither removed it nor put a
  // regular file in its place.
  ASSERT_EQ(0, stat(vy::NativePath(copy).c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(0, stat(vy::NativePath(copy + ".b2").c_str(), &st));
  dlg->Destroy();
}

// Prepares three backups of which one fits the signed-in unit and year, and a restore dialog whose
// chooser returns their common folder. The fitting one lies in a subfolder, so finding it also
// proves that the search goes down.
class RestoreDialogTest : public AdminDialogTest {
 protected:
  void SetUp() override {
    AdminDialogTest::SetUp();
    folder_ = vy::test::TempDir();
    ASSERT_TRUE(vy::MakeDirs(folder_ + "/子"));
    CVyMDBBak bak(Db());
    ASSERT_TRUE(bak.Backup(folder_ + "/子/城南供电所20261220_2026_dld.bak"));
    ASSERT_TRUE(bak.Backup(folder_ + "/dld00012026.bak"));  // not named after the prefix
    // The year is set on the backup object, so this file differs in its content as well as in its
    // name.
    bak.m_nYear = 2025;
    ASSERT_TRUE(bak.Backup(folder_ + "/城南供电所20251220_2025_dld.bak"));  // another year
    // Inserted after the backups were taken: they hold KindTab without this row, so a restore
    // shows itself by the count falling from 1 to 0.
    Exec(Db(), {"Insert Into KindTab(N) Values(42)"});
    dlg_ = new CBackupDlg(CBackupDlg::kRestore, nullptr);
    dlg_->InitDialog();
    dlg_->m_chooseFolder = [this](std::string& f) {
      f = folder_;
      return true;
    };
  }
  void TearDown() override {
    // The dialog goes before the databases that the base fixtures take down.
    dlg_->Destroy();
    AdminDialogTest::TearDown();
  }
  std::string folder_;
  CBackupDlg* dlg_ = nullptr;
};

TEST_F(RestoreDialogTest, ListsOnlyUsableBackupsAndRestores) {
  EXPECT_EQ("数据恢复", vy::FromWx(dlg_->GetTitle()));
  EXPECT_FALSE(dlg_->m_step->IsEnabled());
  dlg_->OnBrowse();
  // Of the three files the one with another prefix and the one of 2025 are left out, which leaves
  // one entry.
  ASSERT_EQ(1u, dlg_->m_fileList->GetCount());
  EXPECT_EQ(folder_ + "/子/城南供电所20261220_2026_dld.bak", vy::FromWx(dlg_->m_fileList->GetString(0)));
  EXPECT_TRUE(dlg_->m_step->IsEnabled());
  // Once a usable file is listed the restore button opens and browsing closes.
  EXPECT_FALSE(dlg_->m_browse->IsEnabled());
  EXPECT_NE(std::string::npos, dlg_->m_strTip.find("    原始数据文件名：dld00012026\r\n    数据文件的主体：城南供电所\r\n"
                                                    "    原备份人：管理员(101)\r\n"));

  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(dlg_->ValidateData());
  EXPECT_EQ("数据恢复成功！\n  请退出重新注册。", vy::test::Messages().Texts().back());
  EXPECT_EQ(0, GetSqlInt(Db(), "Select Count(*) From KindTab"));
  // After a restore the dialog stands at step 11: cancelling is no longer possible, and the next
  // press returns true so that the user signs in again.
  EXPECT_EQ(11, dlg_->m_nStep);
  EXPECT_FALSE(dlg_->m_cancel->IsEnabled());
  EXPECT_EQ("&S.重新注册", vy::FromWx(dlg_->m_step->GetLabel()));
  EXPECT_TRUE(dlg_->ValidateData());
}

// The backups found in the chosen folder are listed whole, however deep the
// folder lies.
TEST_F(RestoreDialogTest, FoundBackupsAreListedWhole) {
  ASSERT_TRUE(vy::MakeDirs(folder_ + "/子/营业所备份/二〇二六年十二月"));
  ASSERT_TRUE(CVyMDBBak(Db()).Backup(folder_ + "/子/营业所备份/二〇二六年十二月/城南供电所20261231_2026_dld.bak"));
  // Measured before and after the search, because the long path enters the list in OnBrowse. The
  // two entries are the fixture's backup and the deeper one made here.
  EXPECT_EQ(vytest::NarrowBoxes(dlg_), "");
  dlg_->OnBrowse();
  ASSERT_EQ(2u, dlg_->m_fileList->GetCount());
  EXPECT_EQ(vytest::NarrowBoxes(dlg_), "");
}

// A copy whose tables cannot all be filled, and a damaged copy, are refused
// with the year file unchanged.
TEST_F(RestoreDialogTest, RefusedRestoreLeavesTheYearFileAsItWas) {
  dlg_->OnBrowse();
  ASSERT_EQ(1u, dlg_->m_fileList->GetCount());
  // A table the program no longer creates cannot be filled.
  Exec(Db(), {"CREATE TABLE Orphan(A INT)", "Insert Into Orphan(A) Values(1)"});
  const std::string path = vy::FromWx(dlg_->m_fileList->GetString(0));
  {
    CVyMDBBak bak(Db());
    // Writes over the listed file under the same name, so the dialog restores a copy that now
    // contains Orphan without searching again.
    ASSERT_TRUE(bak.Backup(path));
  }
  // The copy holds row 42 alone, while the year file now holds 42 and 43. A restore that had
  // replaced KindTab before failing would leave a count of 1, not 2.
  Exec(Db(), {"Insert Into KindTab(N) Values(43)"});
  // Two boxes appear for a refused restore, first the exact reason and then the general failure,
  // so two answers are queued.
  vy::test::Messages().Push({vy::ui::Answer::Ok, vy::ui::Answer::Ok});
  EXPECT_FALSE(dlg_->ValidateData());
  EXPECT_EQ((std::vector<std::string>{"备份件“" + path + "”中Orphan表第1行插入记录行出错，恢复失败！", "数据恢复失败！"}),
            vy::test::Messages().Texts());
  EXPECT_EQ(2, GetSqlInt(Db(), "Select Count(*) From KindTab"));

  // The same copy cut short: the whole file is checked before anything else.
  std::string bytes = ReadBytes(path);
  // The shortened bytes come from the string read beforehand, since opening with trunc empties the
  // file. The temporary stream closes at the end of the statement, before the dialog reads the
  // file.
  std::ofstream(vy::NativePath(path), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 3);
  vy::test::Messages().Clear();
  vy::test::Messages().Push({vy::ui::Answer::Ok, vy::ui::Answer::Ok});
  EXPECT_FALSE(dlg_->ValidateData());
  const auto texts = vy::test::Messages().Texts();
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ(0u, texts[0].find("备份件“" + path + "”不完整：在")) << texts[0];
  EXPECT_EQ("数据恢复失败！", texts[1]);
  EXPECT_EQ(2, GetSqlInt(Db(), "Select Count(*) From KindTab"));
}

// The verdict on a listed file reads all of it: a copy cut short, or one
// that no longer agrees with its checksum file, is not called usable.
TEST_F(RestoreDialogTest, DetailsOfADamagedFileSayItIsDamaged) {
  dlg_->OnBrowse();
  ASSERT_EQ(1u, dlg_->m_fileList->GetCount());
  const std::string path = vy::FromWx(dlg_->m_fileList->GetString(0));
  // One way to damage a backup: damage maps the sound bytes to the damaged ones, checksum says
  // whether Backup is told to write the checksum file, and message is how the report goes on after
  // the path.
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
    bool checksum;
    std::string message;
  };
  const Case cases[] = {
      {"cut short", [](std::string b) { return b.substr(0, b.size() - 3); }, false, "不完整：在"},
      // The first row of KindTab changed in its second byte: still sound in
      // form.
      {"one byte changed",
       [](std::string b) {
         // The searched heading is 23 characters long, so the first summand steps over it; the
         // last 1 picks the second byte of the row. Flipping the lowest bit keeps the length, so
         // only the checksum can show the change.
         b[b.find("KindTab(N,N2,D,D2,S,S2)") + 23 + 20 + 1] ^= 1;
         return b;
       },
       true, "已损坏：与校验文件"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CVyMDBBak bak(Db());
      bak.m_bWriteChecksum = c.checksum;
      // Each round starts from a newly written sound backup, so the damage of one case does not
      // carry over into the next.
      ASSERT_TRUE(bak.Backup(path));
    }
    const std::string bytes = c.damage(ReadBytes(path));
    std::ofstream(vy::NativePath(path), std::ios::binary | std::ios::trunc) << bytes;
    vy::test::Messages().Clear();
    vy::test::Messages().Push(vy::ui::Answer::Ok);
    // Called directly in place of closing the drop-down list; it examines the selected file again
    // and rewrites the tip.
    dlg_->OnCloseupFileList();
    ASSERT_EQ(1u, vy::test::Messages().Texts().size());
    EXPECT_EQ(0u, vy::test::Messages().Texts()[0].find("备份件“" + path + "”" + c.message));
    EXPECT_EQ(std::string::npos, dlg_->m_strTip.find("这是一个可用备份件"));
  }
}

// A request to end the program stops the search of a folder: nothing is
// listed and the dialog can end.
TEST_F(RestoreDialogTest, EndRequestStopsTheSearch) {
  vy::MarkEndRequested();
  dlg_->OnBrowse();
  // The end request is state outside the dialog, so it is cleared before the checks and cannot
  // reach later tests.
  vy::ClearEndRequest();
  EXPECT_EQ(0u, dlg_->m_fileList->GetCount());
  EXPECT_FALSE(dlg_->m_step->IsEnabled());
}

// The OK button needs both a change and a filled unit name. A new identifier enables it, emptying
// the unit disables it although the change is still there, and a new unit enables it again for
// saving.
TEST_F(AdminDialogTest, YearInfoEnablesOkOnlyForACompleteChange) {
  auto* dlg = new CYearInfoDlg(&app_->m_session, nullptr);
  dlg->InitDialog();
  EXPECT_EQ("城南供电所", dlg->m_unit->CurrentText());
  EXPECT_FALSE(dlg->m_ok->IsEnabled());
  dlg->m_ident->SetValue("X1");
  EXPECT_TRUE(dlg->m_ok->IsEnabled());
  dlg->m_unit->SetValue("");
  EXPECT_FALSE(dlg->m_ok->IsEnabled());
  dlg->m_unit->SetValue(vy::ToWx("城北"));
  EXPECT_TRUE(dlg->ValidateData());
  // Saving must reach both places: the session, which other parts read, and the SysTab row.
  EXPECT_EQ("城北", app_->m_session.GetUnitName());
  EXPECT_EQ("X1", GetSqlString(Db(), "Select AN From SysTab"));
  dlg->Destroy();
}

TEST_F(AdminDialogTest, BusinessMonthsWritesDefaultsAndSavesAnEdit) {
  Exec(Db(), {"Delete From SysCsTab Where Cs=4"});
  auto* dlg = new CBusinessMonthDlg(Db(), 2026, nullptr);
  dlg->InitDialog();  // no rows: the defaults, without a question
  EXPECT_EQ("设置业务月", vy::FromWx(dlg->GetTitle()));
  ASSERT_EQ(13, dlg->m_list->GetItemCount());
  // List rows count from 0 and CsN from 1, so row 3 is CsN 4, whose default start is 20260401.
  dlg->m_list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  dlg->OnSelect();
  EXPECT_EQ("20260401", dlg->m_date->CurrentText());
  // Selecting a row only shows its date; the box opens for input after StartEdit.
  EXPECT_FALSE(dlg->m_date->IsEnabled());
  dlg->StartEdit();
  dlg->m_date->SetValue("20260326");
  EXPECT_TRUE(dlg->m_confirm->IsEnabled());
  dlg->OnConfirm();
  EXPECT_FALSE(dlg->m_confirm->IsEnabled());
  EXPECT_EQ("20260326", dlg->m_list->GetItemString(3, 1));
  EXPECT_EQ("20260326", GetSqlString(Db(), "Select RTrim(CsVal) From SysCsTab Where Cs=4 And CsN=4"));
  dlg->Destroy();

  // A damaged calendar is offered its defaults.
  Exec(Db(), {"Delete From SysCsTab Where Cs=4 And CsN>6"});
  // Rows 1 to 6 remain, so the calendar is incomplete and the dialog asks. With No the 6 rows are
  // shown as they are and no defaults are written.
  vy::test::Messages().Push(vy::ui::Answer::No);
  dlg = new CBusinessMonthDlg(Db(), 2026, nullptr);
  dlg->InitDialog();
  EXPECT_EQ("警告：\n\n\t月份参数已被破坏，是否恢复默认值?", vy::test::Messages().Texts().back());
  EXPECT_EQ(6, dlg->m_list->GetItemCount());
  dlg->Destroy();
}

// Each line of the text is a statement of its own, and all of them run in one transaction that is
// confirmed at the end. No undoes both inserts, Yes keeps both, and the dialog stays open either
// way.
TEST_F(AdminDialogTest, SqlMaintenanceRunsABatchAndRollsBackOnNo) {
  auto* dlg = new CSqlExecDlg(Db(), nullptr);
  dlg->InitDialog();
  dlg->m_edit->SetValue(vy::ToWx("Insert Into KindTab(N) Values(1)\nInsert Into KindTab(N) Values(2)"));
  vy::test::Messages().Push(vy::ui::Answer::No);
  EXPECT_FALSE(dlg->ValidateData());
  EXPECT_EQ("共处理了 1 条记录！提交吗？", vy::test::Messages().Texts().back());
  EXPECT_EQ(0, GetSqlInt(Db(), "Select Count(*) From KindTab"));
  vy::test::Messages().Push(vy::ui::Answer::Yes);
  EXPECT_FALSE(dlg->ValidateData());
  EXPECT_EQ(2, GetSqlInt(Db(), "Select Count(*) From KindTab"));

  // Saving an empty text does nothing, not even the file dialog.
  bool asked = false;
  // Records the call in asked and returns true at once, so the flag alone tells whether the
  // chooser was reached.
  dlg->m_chooseFile = [&](bool, std::string&) { return asked = true; };
  dlg->m_edit->SetValue("");
  dlg->OnSaveSql();
  EXPECT_FALSE(asked);
  const std::string path = vy::test::TempDir() + "/x.sql";
  dlg->m_chooseFile = [&](bool, std::string& p) {
    p = path;
    return true;
  };
  dlg->m_edit->SetValue(vy::ToWx("Select 1 -- 城南"));
  dlg->OnSaveSql();
  // The text is cleared between saving and reading, so the match below can come only from the
  // file, Chinese characters included.
  dlg->m_edit->SetValue("");
  dlg->OnReadSql();
  EXPECT_EQ("Select 1 -- 城南", vy::FromWx(dlg->m_edit->GetValue()));
  dlg->Destroy();
}

TEST_F(AdminDialogTest, CarryOverListsAndCarries) {
  CreateYearFile("dld00012025", 2025);
  auto* dlg = new CCarryOverDlg(&app_->m_session, nullptr);
  ASSERT_TRUE(dlg->Prepare());
  EXPECT_EQ(0, dlg->m_list->GetItemCount());  // the test module offers no groups
  // With nothing selected CarryOver answers with a message and does not start.
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  dlg->CarryOver();
  EXPECT_EQ("未选择结转项目！", vy::test::Messages().Texts().back());
  dlg->Destroy();
}

// Each list and each box of codes, numbers and dates of the administration
// dialogs is as wide as the widest value it can show.
TEST_F(AdminDialogTest, BoxesAreAsWideAsTheirWidestValue) {
  CreateYearFile("dld00012025", 2025);
  // The dialogs are kept as functions that create them, so each window is made inside the loop and
  // destroyed before the next one.
  const std::vector<std::pair<const char*, std::function<CVyDlg*()>>> dialogs = {
      {"backup", [] { return new CBackupDlg(CBackupDlg::kBackup, nullptr); }},
      {"restore", [] { return new CBackupDlg(CBackupDlg::kRestore, nullptr); }},
      {"year information", [this] { return new CYearInfoDlg(&app_->m_session, nullptr); }},
      {"business months", [this] { return new CBusinessMonthDlg(Db(), 2026, nullptr); }},
      {"SQL maintenance", [this] { return new CSqlExecDlg(Db(), nullptr); }},
      {"carry over", [this] { return new CCarryOverDlg(&app_->m_session, nullptr); }},
  };
  for (const auto& [what, make] : dialogs) {
    CVyDlg* dlg = make();
    dlg->InitDialog();
    EXPECT_EQ(vytest::NarrowBoxes(dlg), "") << what;
    dlg->Destroy();
  }
}
