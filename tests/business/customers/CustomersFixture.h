// The business year file of 2026 with helpers that show a customer's chain
// of versions and its log as short texts, and run an operation answering
// its messages.
#pragma once
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "business/model/UserInfoRec.h"
#include "platform/paths/Paths.h"
#include "platform/sqlserver/Functions.h"
#include "tests/business/model/BusinessFixture.h"
#include "tests/support/YearFileTrigger.h"

class CustomersTest : public BusinessTest {
 protected:
  // "BCl:state:T0:T1;" per version in BCl order.
  std::string Chain(const std::string& ho) {
    std::string out;
    CVyDbRd rd(1, 0, 3, &db());
    EXPECT_TRUE(rd.OpenSql("Select BCl,BState,T0,T1 From UserInfo Where HO='" + ho + "' Order By BCl"));
    for (; !rd.IsEOF(); rd.MoveNext())
      out += vy::Format("%d:%s:%s:%s;", rd.m_nValues[0], rd.m_sValues[0].c_str(), rd.m_sValues[1].c_str(),
                        rd.m_sValues[2].c_str());
    return out;
  }
  // "BCl:kind:operator;" per log row, in that order.
  std::string Log(const std::string& ho) {
    std::string out;
    CVyDbRd rd(1, 0, 2, &db());
    EXPECT_TRUE(rd.OpenSql("Select BCl,CL,OPNO From TXInfo Where HO='" + ho + "' Order By BCl,CL,T,OPNO"));
    for (; !rd.IsEOF(); rd.MoveNext())
      out += vy::Format("%d:%s:%s;", rd.m_nValues[0], rd.m_sValues[0].c_str(), rd.m_sValues[1].c_str());
    return out;
  }
  void AddLogRow(const std::string& ho, int bcl, int kind, const std::string& opno = "101") {
    Exec(vy::Format("Insert Into TXInfo(BCl,HO,T,CL,OPNO) Values(%d,'%s','20260105','%d','%s')", bcl, ho.c_str(), kind,
                    opno.c_str()));
  }
  // Runs f answering OK to each message and gives the texts shown.
  std::vector<std::string> Shown(const std::function<void()>& f, int messages = 4) {
    Messages().Clear();
    for (int i = 0; i < messages; ++i) Messages().Push(Ans::Ok);
    f();
    std::vector<std::string> texts = Messages().Texts();
    Messages().Clear();
    return texts;
  }
  void SignInAs(const std::string& opno) { app_->m_session.m_sOperatorNo = opno; }
  static std::string Today() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return vy::Format("%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  }

  // Every text value of the year file's customer, log, charge and reading
  // tables, to compare before and after a refused step.
  std::string Everything() {
    return Rows("UserInfo", "HO,BCl,BState,T0,T1,KO,HA") + Rows("TXInfo", "HO,BCl,CL,OPNO") +
           Rows("DLDF", "HO,MT,OPNO2") + Rows("DLDFPer", "HO,MT") + Rows("BJDL", "HO,MT") + Rows("UserPsd", "HO,Psd");
  }

  // A trigger in the year file itself (the layer takes none) that refuses
  // a statement on the table.
  void Refuse(const std::string& table, const std::string& event) {
    vy::test::AddYearFileTrigger(kYear, "refuse_" + table, "BEFORE " + event, table);
  }
};
