/*
 * Tests the list of form templates of a module and the commands on it: copy, delete, paste between
 * year files, and export and import through a structure file. Rows are addressed by their position
 * across all templates of the module, in the order they are listed. Forms are stored directly in
 * the database, after which RefreshFormCopies brings the entries in line with it; the commands
 * then answer with a number or a queued question. Titles and left margins serve as marks that tell
 * which stored form ended up where.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "common/VyCsTab.h"
#include "forms/TemplateForms.h"
#include "res/FormIds.h"
#include "tests/forms/FormsFixture.h"

namespace {

// Shared by both templates, so that the module's list holds the entries of the two.
constexpr int kModule = 10;

class TemplateForms : public FormsTest {
 protected:
  // Gives rows 0 and 1 of kind 190, which cannot be extended with copies, and row 2 of kind 195,
  // which can. The right 1002 is missing, so row 1 is the one not allowed. Of the three, only row
  // 2 has a stored form.
  void SetUp() override {
    FormsTest::SetUp();
    params_ = std::make_unique<CVyFormTemplate>(190, false);
    params_->m_nModuleIndex = kModule;
    params_->AddForm(0, "电价表", "", 1, "1001", 659, 0);
    params_->AddForm(1, "变耗表", "", 1, "1002", 661, 0);
    sheet_ = std::make_unique<CVyFormTemplate>(195, true);
    sheet_->m_nModuleIndex = kModule;
    sheet_->AddForm(0, "电量电费明细表", "明细", 1, "1013", 627, 0);
    SetRights({"1001", "1013"});
    Store(&db(), 195, 0, "明细表", 333);
  }
  void TearDown() override {
    // Released here and not with the fixture, so that the templates are gone before the base class
    // clears up.
    params_.reset();
    sheet_.reset();
    FormsTest::TearDown();
  }

  // A stored form of two columns whose left margin marks its print settings.
  static void Store(CVyDatabase* d, int kind, int form, const std::string& title, int left, int open = 0) {
    VyStoredForm f;
    f.def.m_sTitle = title;
    f.def.nOpen = open;
    f.def.nTopNum = 1;
    f.def.m_Formulas = {{101, 1010, 0, 0, "户号/MDBSTRING/MID"}, {102, 1212, 0, 2, "电费/NUMBER/RIGHT"}};
    f.print.PageLeft = left;
    // A failed ASSERT leaves just this helper; the calling test goes on with the form missing.
    ASSERT_TRUE(f.Store(d, kind, form, false));
  }
  std::string Title(CVyDatabase* d, int kind, int form) {
    return GetSqlString(d, vy::Format("SELECT RTrim(sFna) FROM VyFormList WHERE nFlag=%d AND nForm=%d", kind, form));
  }
  int Left(CVyDatabase* d, int kind, int form) {
    CVyPageSet p;
    p.Load(d, kind, vy::Format("%d", form));
    return p.PageLeft;
  }
  std::vector<std::string> Names() {
    // Copies written straight to the database are not listed until the entries have been
    // refreshed.
    RefreshFormCopies(kModule, &db());
    std::vector<std::string> names;
    for (const auto& r : ListTemplateRows(kModule)) names.push_back(r.texts[0] + "|" + r.texts[2]);
    return names;
  }
  int TempDatabases() {
    CVyDatabase master;
    EXPECT_TRUE(master.OpenEx((std::string("DSN=") + vy::test::Dsn())));
    // Counts the work databases on the server; export and import must leave none behind, whether
    // they succeed or not.
    return GetSqlInt(&master, "SELECT Count(*) FROM sysdatabases WHERE name LIKE 'FormTemplMDB%'");
  }

  std::unique_ptr<CVyFormTemplate> params_, sheet_;
};

TEST_F(TemplateForms, RowsShowRightsAndCommandsFollowTheSelection) {
  const auto rows = ListTemplateRows(kModule);
  ASSERT_EQ(rows.size(), 3u);
  // The texts are name, kind, number and description; row 0 has an empty description and shows its
  // name there instead.
  EXPECT_EQ(rows[2].texts, (std::vector<std::string>{"电量电费明细表", "195", "0", "明细"}));
  EXPECT_EQ(rows[0].texts[3], "电价表");
  EXPECT_TRUE(rows[0].allowed);
  EXPECT_FALSE(rows[1].allowed);
  EXPECT_EQ(GetFormIndex(kModule, 195, 0), 2);
  int kind = 0;
  CVyFormEntry e;
  ASSERT_TRUE(GetFormAt(kModule, 1, &kind, &e));
  EXPECT_EQ(kind, 190);
  EXPECT_EQ(e.nForm, 1);
  EXPECT_FALSE(GetFormAt(kModule, 3, &kind, &e));

  using namespace formid;
  // Opening takes exactly one allowed row. Delete is refused for row 0 alone but allowed for
  // several rows, as DeleteCopies sorts out those that are no copies. Export needs a selection but
  // no right, as row 1 shows, and import needs neither.
  struct Case {
    int command;
    std::vector<long> rows;
    bool allowed;
  } cases[] = {
      {ID_ITEM_ADD, {0}, false},          {ID_ITEM_OPEN, {0}, true},       {ID_ITEM_OPEN, {1}, false},
      {ID_ITEM_OPEN, {0, 2}, false},      {ID_ITEM_OPEN, {}, false},       {ID_DOC_PROPERTIES, {2}, true},
      {ID_ITEM_DELETE, {0}, false},       {ID_ITEM_DELETE, {0, 1}, true},  {ID_COPY_FORM, {2}, true},
      {ID_COPY_FORM, {0}, false},         {ID_EXPORT_STRUCTURE, {}, false}, {ID_EXPORT_STRUCTURE, {1}, true},
      {ID_IMPORT_STRUCTURE, {}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TemplateCommandAllowed(kModule, c.command, c.rows), c.allowed) << c.command;
  // Add on row 0 was refused above; clearing this flag is enough to allow it.
  params_->m_Entries[0].m_bFetchOnly = 0;
  EXPECT_TRUE(TemplateCommandAllowed(kModule, ID_ITEM_ADD, {0}));

  // A changed set of rights shows up at the next listing, with no new templates.
  SetRights({"1002"});
  const auto again = ListTemplateRows(kModule);
  EXPECT_FALSE(again[0].allowed);
  EXPECT_TRUE(again[1].allowed);
}

TEST_F(TemplateForms, CopiesNumberOnFromTheLastEntryWithOnePrefix) {
  int kind = 0, form = 0;
  ASSERT_TRUE(CopyForm(kModule, 2, &db(), &kind, &form));
  EXPECT_EQ(form, 1);
  EXPECT_EQ(Title(&db(), 195, 1), "复件_明细表");
  EXPECT_EQ(Left(&db(), 195, 1), 333);
  EXPECT_EQ(Names(), (std::vector<std::string>{"电价表|0", "变耗表|1", "电量电费明细表|0", "复件_明细表|1"}));
  ASSERT_TRUE(CopyForm(kModule, 2, &db(), &kind, &form));
  // The copies share a title; the number tells them apart.
  EXPECT_EQ(form, 2);
  EXPECT_EQ(Title(&db(), 195, 2), "复件_明细表");
  // Templates that are not extendable have no copies; no form, no copy.
  EXPECT_FALSE(CopyForm(kModule, 0, &db(), &kind, &form));

  // The page-sum mark of a copy is read as stored.
  ASSERT_TRUE(db().ExecSQL("UPDATE VyFormList SET sFna='\t复件_明细表' WHERE nFlag=195 AND nForm=2"));
  RefreshFormCopies(kModule, &db());
  ASSERT_EQ(sheet_->m_Entries.size(), 3u);
  // The leading tab in sFna is the mark: it is cut from the name and shows up as m_bPageSum.
  EXPECT_EQ(sheet_->m_Entries[2].m_sName, "复件_明细表");
  EXPECT_EQ(sheet_->m_Entries[2].m_bPageSum, 1);
  EXPECT_EQ(sheet_->m_Entries[2].m_bAdded, 1);
}

TEST_F(TemplateForms, CopyTitleIsCutOnACharacterBoundary) {
  const std::string longTitle(194, 'a');
  const std::string t = CopyTitle(longTitle + "电费", false);
  EXPECT_EQ(t.size(), 199u);  // 5 + 194 bytes, then 电 would end at 201
  EXPECT_EQ(t.substr(0, 5), "复件_");
  EXPECT_EQ(CopyTitle("复件_表", true), "复件_表");
  // 5 + 200 bytes are cut to 199, one less than the 200 allowed without the flag. The letters are
  // single bytes, so the cut falls exactly on the limit.
  EXPECT_EQ(CopyTitle(std::string(200, 'b'), true).size(), 199u);
}

TEST_F(TemplateForms, DeleteRemovesOnlyCopies) {
  Store(&db(), 195, 1, "复件_明细表", 1, 1);
  Store(&db(), 195, 2, "复件_二", 1, 1);
  RefreshFormCopies(kModule, &db());
  std::vector<long> keep;
  Messages().Push(Ans::No);
  // -1 means the question was answered with No, as opposed to a count of deleted copies.
  EXPECT_EQ(DeleteCopies(kModule, {0, 3}, &db(), &keep), -1);
  EXPECT_EQ(Messages().Texts().back(), "真的要删除文档模扳吗？");
  Messages().Push(Ans::Yes);
  // Rows 3 and 4 are the copies. Row 0 is an entry of the program itself, so it is not deleted and
  // comes back in keep.
  EXPECT_EQ(DeleteCopies(kModule, {0, 3, 4}, &db(), &keep), 2);
  EXPECT_EQ(keep, std::vector<long>{0});
  EXPECT_EQ(Count("SELECT Count(*) FROM VyFormList WHERE nFlag=195"), 1);
  // The print settings have to go with their form, or a later copy under the same number would
  // find them.
  EXPECT_EQ(Count("SELECT Count(*) FROM VYPAGESET WHERE nFlag=195"), 1);
  EXPECT_EQ(Names().size(), 3u);
}

TEST_F(TemplateForms, PasteBetweenTwoYearFiles) {
  CreateYear("dld00012025");
  CVyDatabase other;
  ASSERT_TRUE(other.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=dld00012025")));
  // The margins 777 and 555 differ from the 333 stored here, so it can be seen that the settings
  // were pasted along with the form.
  Store(&other, 195, 0, "上年明细表", 777);
  Store(&other, 195, 5, "上年复件", 555, 1);
  int kind = 0, form = 0;

  // The entry exists here: No writes nothing, Yes overwrites it in place.
  Messages().Push(Ans::No);
  EXPECT_FALSE(PasteForm(kModule, "195 0", &other, &db(), &kind, &form));
  EXPECT_EQ(Messages().Texts().back(), "该文档模扳已存在，覆盖吗？");
  EXPECT_EQ(Title(&db(), 195, 0), "明细表");
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(PasteForm(kModule, "195 0", &other, &db(), &kind, &form));
  EXPECT_EQ(form, 0);
  EXPECT_EQ(Title(&db(), 195, 0), "上年明细表");
  EXPECT_EQ(Left(&db(), 195, 0), 777);
  EXPECT_EQ(Count("SELECT Count(*) FROM VyFormList WHERE nFlag=195 AND nForm=0"), 1);
  // Two and not four: the old columns are removed before the new ones are written.
  EXPECT_EQ(Count("SELECT Count(*) FROM VyFormFormula WHERE nFlag=195 AND nForm=0"), 2);

  // No such entry: the form keeps its number and title.
  ASSERT_TRUE(PasteForm(kModule, "195 5", &other, &db(), &kind, &form));
  EXPECT_EQ(form, 5);
  EXPECT_EQ(Title(&db(), 195, 5), "上年复件");

  // Within one year file: a new copy under the last number + 1.
  RefreshFormCopies(kModule, &db());
  // A second connection to the same year file. The two objects differ, so the case has to be
  // recognised by the database and not by the pointer.
  CVyDatabase same;
  ASSERT_TRUE(same.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear));
  ASSERT_TRUE(PasteForm(kModule, "195 5", &same, &db(), &kind, &form));
  EXPECT_EQ(form, 6);
  EXPECT_EQ(Title(&db(), 195, 6), "复件_上年复件");

  // Stored first, so that the refusal of 190 comes from the template and not from a missing
  // source.
  Store(&db(), 190, 0, "电价", 1);
  Store(&other, 300, 0, "别的", 1);
  Messages().Push({Ans::Ok, Ans::Ok, Ans::Ok});
  EXPECT_FALSE(PasteForm(kModule, "190 0", &same, &db(), &kind, &form));
  EXPECT_FALSE(PasteForm(kModule, "300 0", &other, &db(), &kind, &form));
  EXPECT_FALSE(PasteForm(kModule, "195 9", &other, &db(), &kind, &form));
  // The list keeps the two questions from the beginning of the test in front of the three
  // refusals.
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"该文档模扳已存在，覆盖吗？", "该文档模扳已存在，覆盖吗？",
                                                          "系统不能产生该种文档模扳的复件！", "系统不能接受该种文档模扳！",
                                                          "源文档模板尚未存盘，无法粘帖！"}));
}

TEST_F(TemplateForms, ExportAndImportRoundTripWithBothAnswers) {
  const std::string path = vy::test::TempDir() + "/结构.dldtempl";
  Messages().Push(Ans::Ok);
  ASSERT_TRUE(ExportStructure(kModule, {2}, path));
  EXPECT_EQ(Messages().Texts().back(), "已成功地将文档结构卸出到文件：" + path + "！");
  EXPECT_EQ(TempDatabases(), 0);
  // 10 is the key of the export path and 11 that of the import path, so the two are remembered
  // apart.
  EXPECT_EQ(LastStructurePath(10), path);

  // Changes the title after the export, so that the old one coming back proves the overwriting.
  ASSERT_TRUE(db().ExecSQL("UPDATE VyFormList SET sFna='改过' WHERE nFlag=195"));
  // Yes: the stored form is overwritten under its number.
  Messages().Push({Ans::Yes, Ans::Ok});
  ASSERT_TRUE(ImportStructure(kModule, path));
  EXPECT_EQ(Messages().Texts()[1], "电量电费明细表\n\n　　已存在，覆盖吗？");
  EXPECT_EQ(Title(&db(), 195, 0), "明细表");
  EXPECT_EQ(Left(&db(), 195, 0), 333);
  EXPECT_EQ(Count("SELECT Count(*) FROM VyFormList WHERE nFlag=195"), 1);
  // No: a new copy under the last number + 1, listed once.
  Messages().Push({Ans::No, Ans::Ok});
  ASSERT_TRUE(ImportStructure(kModule, path));
  // An imported copy keeps its title without the prefix, unlike one made by CopyForm.
  EXPECT_EQ(Title(&db(), 195, 1), "明细表");
  EXPECT_EQ(Count("SELECT nOpen FROM VyFormList WHERE nFlag=195 AND nForm=1"), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"电价表|0", "变耗表|1", "电量电费明细表|0", "明细表|1"}));
  EXPECT_EQ(TempDatabases(), 0);
  EXPECT_EQ(LastStructurePath(11), path);
}

TEST_F(TemplateForms, ImportOfTwoFormsOfOneKindAnsweredNoNumbersThemOn) {
  Store(&db(), 195, 1, "复件一", 1, 1);
  RefreshFormCopies(kModule, &db());
  const std::string path = vy::test::TempDir() + "/two.dldtempl";
  Messages().Push(Ans::Ok);
  ASSERT_TRUE(ExportStructure(kModule, {2, 3}, path));
  // One answer for each of the two forms and one for the closing message. The last number is 1, so
  // the forms become 2 and 3; the second must count on from the first.
  Messages().Push({Ans::No, Ans::No, Ans::Ok});
  ASSERT_TRUE(ImportStructure(kModule, path));
  EXPECT_EQ(Title(&db(), 195, 2), "明细表");
  EXPECT_EQ(Title(&db(), 195, 3), "复件一");
  EXPECT_EQ(Names().size(), 6u);
}

TEST_F(TemplateForms, ExportOfUnstoredFormsWritesNoFile) {
  const std::string path = vy::test::TempDir() + "/none.dldtempl";
  Messages().Push(Ans::Ok);
  // Rows 0 and 1 are listed but have no stored form, so there is nothing to write.
  EXPECT_FALSE(ExportStructure(kModule, {0, 1}, path));
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"没有卸出文档结构！"});
  EXPECT_FALSE(std::ifstream(path).good());
  EXPECT_EQ(TempDatabases(), 0);
}

TEST_F(TemplateForms, StructureFileOfAnotherYearIsRefusedWithTheReason) {
  const std::string path = vy::test::TempDir() + "/year.dldtempl";
  Messages().Push(Ans::Ok);
  ASSERT_TRUE(ExportStructure(kModule, {2}, path));
  // Changed after the export, so the file still carries 2026.
  app_->m_session.m_nYear = 2027;
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(ImportStructure(kModule, path));
  EXPECT_EQ(Messages().Texts().back(), "文件：" + path + "的数据年度(2026)与当前年度(2027)不同，不能载入！");
  EXPECT_EQ(TempDatabases(), 0);
}

TEST_F(TemplateForms, DefaultStructurePaths) {
  const std::string home = vy::FromNativePath(std::getenv("HOME") ? std::getenv("HOME") : "/");
  EXPECT_EQ(DefaultStructurePath(true).substr(0, home.size()), home);
  // The file name has 17 bytes: four characters of two bytes and nine for the extension.
  EXPECT_EQ(DefaultStructurePath(true).substr(DefaultStructurePath(true).size() - 17), "文档结构.dldtempl");
  RememberStructurePath(10, "/data/out/a.dldtempl");
  RememberStructurePath(10, "/data/out2/b.dldtempl");
  // Export takes the last folder with the standard file name, whereas import below offers the
  // whole last path again.
  EXPECT_EQ(DefaultStructurePath(true), "/data/out2/文档结构.dldtempl");
  RememberStructurePath(11, "/data/in/c.dldtempl");
  EXPECT_EQ(DefaultStructurePath(false), "/data/in/c.dldtempl");
  CVyCsTab tab;
  std::vector<CVyCsTab> rows;
  tab.SelectGroup(9009, rows, &app_->m_localDb);
  // Three calls but two rows, one per key: the second path for 10 replaced the first.
  EXPECT_EQ(rows.size(), 2u);
}

}  // namespace
