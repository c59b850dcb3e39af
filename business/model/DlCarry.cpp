#include "business/model/DlCarry.h"

#include <map>

#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

namespace {

std::vector<std::string> Column(vy::sql::Connection* db, const std::string& sql) {
  std::vector<std::string> out;
  CVyDbRd rd(0, 0, 1, db);
  if (!rd.OpenSql(sql)) return out;
  for (; !rd.IsEOF(); rd.MoveNext()) out.push_back(TrimCharSet(rd.m_sValues[0], " "));
  return out;
}

}  // namespace

void DlGetTableGroups(std::vector<int>& ids, std::vector<std::string>& names, std::vector<std::string>& tables) {
  ids.push_back(1);
  names.push_back("用户信息");
  tables.push_back("UserInfo");
}

void CDlDfRec::CarryForwardCustomers(vy::sql::Connection* source, vy::sql::Connection* target,
                                     const std::function<void(const std::string&)>& status) {
  // The account-set number of the source name ("dld" + set + year).
  const std::string srcName = source->GetDatabaseName();
  const std::string set = srcName.size() >= 7 ? srcName.substr(3, 4) : std::string();
  for (const std::string& book : Column(source, "Select distinct KNO From KBook")) {
    if (status) status(book);
    for (const std::string& ho :
         Column(source, vy::Format("Select distinct HO From UserInfo Where KO Like '%s%%'", SqlQuote(book).c_str()))) {
      const std::string h = SqlQuote(ho);
      CopyMissingRows(source, target, "BJDL",
                      vy::Format("Where HO='%s' And Left(MT,4)>'%s'", h.c_str(), SqlQuote(set).c_str()), {"HO", "MT"});
      const std::string unsettled = vy::Format("Where HO='%s' And OPNO2='' And CCI<'4'", h.c_str());
      CopyMissingRows(source, target, "DlDf", unsettled, {"HO", "MT"});
      const std::vector<std::string> months = Column(source, "Select MT From DlDf " + unsettled);
      for (const std::string& mt : months)
        CopyMissingRows(source, target, "DlDfPer",
                        vy::Format("Where HO='%s' And MT='%s'", h.c_str(), SqlQuote(mt).c_str()), {"HO", "MT"});
      CVyDbRd rd(0, 0, 4, source);
      if (!rd.OpenSql(vy::Format("Select BCl,BState,T0,T1 From UserInfo Where HO='%s' Order By BCl DESC", h.c_str())))
        continue;
      for (bool newest = true; !rd.IsEOF(); rd.MoveNext(), newest = false) {
        const int bcl = StrToInt(rd.m_sValues[0]);
        const std::string state = TrimCharSet(rd.m_sValues[1], " ");
        const std::string t0 = TrimCharSet(rd.m_sValues[2], " ");
        const std::string t1 = TrimCharSet(rd.m_sValues[3], " ");
        bool carry = state == "1" || (newest && (state == "8" || state == "0"));
        for (size_t i = 0; !carry && i < months.size(); ++i)
          carry = !t1.empty() && t0 <= months[i] && months[i] <= t1;
        if (!carry) continue;
        const std::string cond = vy::Format("Where HO='%s' And BCl=%d", h.c_str(), bcl);
        CopyMissingRows(source, target, "UserInfo", cond, {"BCl", "HO"});
        if (state == "0") CopyMissingRows(source, target, "TXInfo", cond, {"BCl", "HO"});
      }
    }
  }
}

bool CDlDfRec::CarryForwardBalances(vy::sql::Connection* source, vy::sql::Connection* target) {
  std::vector<std::string> order;
  std::map<std::string, double> totals;
  for (const char* sql : {"Select sum(DfRest),JO From UserRest Group By JO",
                          "Select sum(JBDF+DLDF+LLDF+DJDF+DYDL+QTDF-BC1-BC2),JO From DlDf Where T2<>'' Group By JO"}) {
    CVyDbRd rd(0, 0, 2, source);
    if (!rd.OpenSql(sql)) return false;
    for (; !rd.IsEOF(); rd.MoveNext()) {
      const std::string jo = TrimCharSet(rd.m_sValues[1], " ");
      if (!totals.count(jo)) order.push_back(jo);
      totals[jo] += StrToDouble(rd.m_sValues[0]);
    }
  }
  for (const std::string& jo : order) {
    if (totals[jo] < 0.001) continue;
    const std::string j = SqlQuote(jo);
    // A repeated run finds the row of the first one.
    if (GetCountedInt(target, vy::Format("Count(*) From UserRest Where JO='%s'", j.c_str())) > 0) continue;
    ExecSqlOn(target, vy::Format("Insert Into UserRest(JO,DfRest) Values('%s',%.2lf)", j.c_str(), totals[jo]));
  }
  return true;
}

bool DlCarryForward(int kind, const std::string& item, vy::sql::Connection* source, vy::sql::Connection* target,
                    const std::function<void(const std::string&)>& status) {
  if (kind * 100 + StrToInt(item) != 1) return false;
  std::string found = GetCountedString(source, "Rtrim(Max(HO))+','+Max(MT) From DLDF Where OPNO1=''");
  if (!found.empty()) {
    ShowDlError(vy::Format("用户%s月的电量电费单尚未计费，不能结转！", found.c_str()));
    return false;
  }
  found = GetCountedString(source, "Max(MT) From YsBook Where OPNO1=''");
  if (!found.empty()) {
    ShowDlError(vy::Format("%s日的预收款业务尚有未复核，不能结转！", found.c_str()));
    return false;
  }
  static const char* const kCodes[][2] = {{"Dlco", "KNO"},  {"Depart", "KNO"},    {"UserClass", "KNO"},
                                          {"KBook", "KNO"}, {"glBank", "KNO"},    {"ElPriceCl", "KNO"},
                                          {"LLiDir", "Dci"}, {"Byq", "KNO"},      {"Dnb", "KNO"}};
  for (const auto& c : kCodes) CopyMissingRows(source, target, c[0], "", {c[1]});
  CDlDfRec::CarryForwardCustomers(source, target, status);
  CDlDfRec::CarryForwardBalances(source, target);
  // Opening entries only for settlement numbers that have none yet, so a
  // second run does not count the balance twice.
  const std::string op = SqlQuote(DlOperatorNo());
  ExecSqlOn(target,
            vy::Format("Insert Into YsBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) Select JO,'0101','','','',1,"
                       "sign(Sum(F*MY)),abs(Sum(F*MY)),'%s','%s' From %s.dbo.YsBook Where JO Not In "
                       "(Select JO From YsBook Where T='0101') Group By JO",
                       op.c_str(), op.c_str(), source->GetDatabaseName().c_str()));
  CopyMissingRows(source, target, "UserPsd", "", {"HO"});
  const std::string first = GetCountedString(target, "min(MT) From Dldf");
  // LLiPercent holds several rates per direction, Bh1 several bands per
  // class: their rows are told apart by these keys.
  static const std::vector<std::string> kSheetKeys[] = {
      {"T", "KNO"}, {"T", "Dci", "LLi"}, {"T", "KNO"}, {"T", "RN", "RL"}, {"T", "RL"}, {"T", "KNO"}};
  static const char* const kSheets[] = {"Elnet", "LLiPercent", "ElPrice", "Bh1", "Bh2", "DnbDl"};
  for (int cl = 0; cl <= 5; ++cl) {
    const std::string start = GetCountedString(
        source, vy::Format("Max(T) from DirSheet Where Cl='%d' %s", cl,
                           first.empty() ? "" : vy::Format("And t<='%s'", SqlQuote(first).c_str()).c_str()));
    const std::string s = SqlQuote(start);
    CopyMissingRows(source, target, kSheets[cl], vy::Format("Where t>='%s'", s.c_str()), kSheetKeys[cl]);
    CopyMissingRows(source, target, "DirSheet", vy::Format("Where Cl='%d' And t>='%s'", cl, s.c_str()), {"Cl", "T"});
  }
  return true;
}
