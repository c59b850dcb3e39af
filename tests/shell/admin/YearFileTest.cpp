/*
 * Checks editing of the unit information and carrying data from an earlier year file into the
 * current one, dld00012026. A recording module stands in for real ones: it offers table groups,
 * logs each carry-forward call and copies a table for one of them. The carry-over tests create
 * earlier year files first, because CCarryOver searches for its source among them when it opens.
 */
#include "shell/admin/YearFile.h"

#include "tests/shell/admin/AdminFixture.h"

namespace {

// Offers a group of its own and the shared group 105; carrying its own
// group copies KindTab from the earlier year.
class CarryModule : public CVyDataType {
 public:
  explicit CarryModule(int index, std::string sharedName) : shared_(std::move(sharedName)) { m_nModuleIndex = index; }
  void GetTableGroups(std::vector<int>& ids, std::vector<std::string>& names,
                      std::vector<std::string>& tables) override {
    ids.push_back(1);
    names.push_back(vy::Format("模块%d用户信息", m_nModuleIndex));
    tables.push_back("  KindTab");
    ids.push_back(105);
    names.push_back(shared_);
    tables.push_back("EmptyTab SysTab");
  }
  // The group arrives split in two: group 1 comes as kind 0, item "1", and group 105 as kind 1,
  // item "5". Only kind 0 copies rows, so carrying the shared group leaves nothing but a log entry
  // and a status text.
  void CarryForward(int kind, const std::string& item, CVyDatabase* source, CVyDatabase* target,
                    const VyStatusText& status) override {
    calls.push_back(vy::Format("%d/%s %s>%s", kind, item.c_str(), source->GetDatabaseName().c_str(),
                               target->GetDatabaseName().c_str()));
    if (kind == 0) CopyTableRows(target, source->GetDatabaseName(), target->GetDatabaseName(), "KindTab", "dbo");
    if (status) status("正在结转");
  }
  std::vector<std::string> calls;

 private:
  std::string shared_;
};

}  // namespace

using YearFileTest = AdminTest;

TEST_F(YearFileTest, UnitInfoSavesOnlyCompleteChanges) {
  const VyUnitInfo now = GetUnitInfo(app_->m_session);
  EXPECT_FALSE(CanSaveUnitInfo(now, app_->m_session));
  VyUnitInfo changed = now;
  changed.identCode = "A1";
  EXPECT_TRUE(CanSaveUnitInfo(changed, app_->m_session));
  changed.unitName.clear();
  EXPECT_FALSE(CanSaveUnitInfo(changed, app_->m_session));
  // A valid change in one field does not make up for another field left empty.
  changed = now;
  changed.representative = "李四";
  changed.supervisor.clear();
  EXPECT_FALSE(CanSaveUnitInfo(changed, app_->m_session));

  // The quote in AN'01 must reach both the session and SysTab unaltered.
  changed = {"城北供电所", "王五", "AN'01", "赵六"};
  SaveUnitInfo(changed, app_->m_session);
  EXPECT_EQ("城北供电所", app_->m_session.GetUnitName());
  EXPECT_EQ("AN'01", app_->m_session.m_sIdentCode);
  EXPECT_EQ("城北供电所|王五|AN'01|赵六",
            GetSqlString(Db(), "Select RTrim(NA)+'|'+RTrim(KJ)+'|'+RTrim(AN)+'|'+RTrim(T1) From SysTab"));
  // Saving also updated the session, so the same values no longer count as a change.
  EXPECT_FALSE(CanSaveUnitInfo(changed, app_->m_session));
}

TEST_F(YearFileTest, CarryOverFromTheNearestEarlierYear) {
  CreateYearFile("dld00012023", 2023);
  CreateYearFile("dld00012024", 2024);
  {
    CVyDatabase old;
    ASSERT_TRUE(old.OpenEx("DSN=MQIS;DATABASE=dld00012024"));
    Exec(&old, {"Insert Into KindTab(N,S) Values(7,'上年')", "Insert Into KindTab(N,S) Values(8,'上年')"});
  }
  auto* first = new CarryModule(10, "共享组");
  auto* second = new CarryModule(11, "共享组再次");
  app_->AddModule(first, nullptr);
  app_->AddModule(second, nullptr);

  CCarryOver carry(Db());
  ASSERT_TRUE(carry.Open());
  EXPECT_EQ("dld00012024", carry.m_sSourceName);
  // Dropping the seven characters of "dld0001" leaves the year.
  EXPECT_EQ("2024", carry.m_sSourceName.substr(7));
  // Two modules offer two groups each, but the shared 105 is listed once, under the first module's
  // number and name. Ids are module index * 1000 + group: 10 * 1000 + 105 = 10105.
  ASSERT_EQ(3u, carry.m_groups.size());
  EXPECT_EQ(10001, carry.m_groups[0].id);
  EXPECT_EQ(10105, carry.m_groups[1].id);
  EXPECT_EQ("共享组", carry.m_groups[1].name);
  EXPECT_EQ(11001, carry.m_groups[2].id);
  // Emptiness is that of the current year file: the source's KindTab already holds two rows here.
  EXPECT_TRUE(carry.m_groups[0].empty);
  EXPECT_FALSE(carry.m_groups[1].empty);  // SysTab holds its row

  std::vector<std::string> status;
  // The numbers are positions in m_groups, not ids; both belong to the first module, so the second
  // is never called.
  carry.Run({0, 1}, [&](const std::string& s) { status.push_back(s); });
  EXPECT_EQ((std::vector<std::string>{"0/1 dld00012024>dld00012026", "1/5 dld00012024>dld00012026"}), first->calls);
  EXPECT_TRUE(second->calls.empty());
  EXPECT_EQ(2u, status.size());
  EXPECT_EQ(2, GetSqlInt(Db(), "Select Count(*) From KindTab Where S='上年'"));
  ASSERT_EQ(3u, carry.m_groups.size());
  // Run brings the empty flags up to date without another Open.
  EXPECT_FALSE(carry.m_groups[0].empty);
}

TEST_F(YearFileTest, NoEarlierYearFile) {
  CCarryOver carry(Db());
  std::string name;
  EXPECT_FALSE(carry.FindSourceYear(name));
  // The answer must be queued before Open, which reports the failure in a message.
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(carry.Open());
  EXPECT_EQ("无最近十年内的年度数据文件，无法结转!", vy::test::Messages().Texts().back());
  // Eleven years back is too far.
  CreateYearFile("dld00012015", 2015);
  EXPECT_FALSE(carry.FindSourceYear(name));
  // 2026 - 2016 = 10, the farthest year still accepted.
  CreateYearFile("dld00012016", 2016);
  EXPECT_TRUE(carry.FindSourceYear(name));
  EXPECT_EQ("dld00012016", name);
}
