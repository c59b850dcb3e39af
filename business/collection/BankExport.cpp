// The bank-collection export: selecting the customers, their file lines
// and writing the file whole.
#include "business/collection/BankExport.h"

#include <strings.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "business/billing/Billing.h"
#include "business/billing/BillingUi.h"
#include "business/model/DlCodes.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"

using vy::Format;

namespace bank_export {

namespace {

// Used by SelectCustomers on both values it places in the statement.
std::string Q(const std::string& s) { return SqlQuote(s); }
std::string Tr(const std::string& s) { return TrimCharSet(s, " "); }

// The number asked for is trimmed before the comparison, while the list's own numbers are compared
// as they stand. A blank or unknown number gives an empty name, so the export column stays in
// place but empty.
std::string OperatorName(const std::string& opno, const std::vector<COprInfo>& operators) {
  const std::string no = Tr(opno);
  if (no.empty()) return std::string();
  for (const COprInfo& o : operators)
    if (o.m_sOpno == no) return o.m_sName;
  return std::string();
}

// Commas are dropped so that a quantity such as 1,234.5 reaches the file as 1234.5.
std::string Quantity(double v) {
  std::string s = NumToStr(v, 0, 0, 3);
  std::string out;
  for (char c : s)
    if (c != ',') out += c;
  return out;
}

// Free bytes in the folder of path; false when they cannot be read.
bool FreeSpace(const std::string& folder, unsigned long long& bytes) {
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Widening before the
  // multiplication keeps a large volume from overflowing a narrower type.
  struct statvfs st {};
  if (statvfs(folder.c_str(), &st) != 0) return false;
  bytes = static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
  return true;
}

// "/x/a.txt" gives "/x", "/a.txt" gives "/" and a bare "a.txt" gives ".", so the result can always
// have "/" and a name appended.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A file being written under a temporary name beside its final path.
class PartFile {
 public:
  explicit PartFile(std::string path) : path_(std::move(path)) {}
  // Every early return in ExportBankData relies on this to close and remove an unfinished file.
  ~PartFile() { Discard(); }
  bool Open() {
    // The temporary file must share the folder of the final path, because rename cannot cross file
    // systems. mkstemp overwrites the six X characters in place, so the name has to be a writable
    // string.
    std::string name = FolderOf(path_) + "/.BankData.XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return false;
    file_ = fdopen(fd, "wb");
    if (!file_) {
      // A failed fdopen does not take over the descriptor, so it is closed by hand here. temp_ is
      // still unset, which leaves Discard nothing to remove.
      close(fd);
      unlink(name.c_str());
      return false;
    }
    temp_ = name;
    return true;
  }
  bool IsOpen() const { return file_ != nullptr; }
  bool Write(const std::string& text) {
    return file_ && std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  }
  // Flushes, closes and renames; false (temporary file removed) when any
  // of it failed.
  bool Finish() {
    if (!file_) return false;
    // The order matters: fsync reaches only data the kernel already has, so the stream's buffer is
    // flushed first.
    bool ok = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    // fclose stands before the && so that the stream is closed even when flushing failed. Its own
    // failure also stops the rename.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    ok = ok && std::rename(temp_.c_str(), path_.c_str()) == 0;
    if (!ok) unlink(temp_.c_str());
    // Clearing the name keeps the destructor from unlinking anything after the file has moved to
    // its final path.
    temp_.clear();
    return ok;
  }
  // May run again after Finish or an earlier Discard: both members are reset, so the second run
  // does nothing.
  void Discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
  }

 private:
  std::string path_, temp_;
  FILE* file_ = nullptr;
};

// 20480 bytes; ExportBankData compares the free space with it before each line while a file is
// open.
constexpr unsigned long long kLowSpace = 20 * 1024;

}  // namespace

// The list is emptied first, so a missing session or a refused statement leaves no numbers of an
// earlier call.
bool SelectCustomers(const std::string& bank, const std::string& month, std::vector<std::string>& numbers) {
  numbers.clear();
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  const std::string m = Q(month), b = Q(bank);
  // The month is compared as text with the customer's T0 and T1. For 202403, a row with T0 202401
  // and an empty T1 qualifies, while one with T1 202402 does not.
  const std::string sql = Format(
      "Select HO From Dldf Where MT='%s' And T2='' And HO In \t\t\t(Select HO From UserInfo Where DFJS='2' And "
      "TSBank='%s' \t\t\t And T0<='%s' And (T1>='%s' Or T1=''))",
      m.c_str(), b.c_str(), m.c_str(), m.c_str());
  CVyDbRd rd(0, 0, 1, db);
  if (!rd.OpenSql(sql)) return false;
  for (; !rd.IsEOF(); rd.MoveNext()) numbers.push_back(Tr(rd.m_sValues[0]));
  return true;
}

std::string CustomerLine(const std::string& ho, const std::string& month, const std::vector<COprInfo>& operators,
                         const std::vector<CDnbRec>& models, double& total) {
  CUserInfoRec user;
  // A failed load may leave fields half filled, so a fresh record takes its place and the line is
  // still written with its full set of columns.
  if (!user.LoadForMonth(month, ho)) user = CUserInfoRec();
  user.ZeroMissingNumbers();
  CDlDfRec r;
  r.HO = ho;
  r.MT = month;
  r.Load();
  std::string lastDate;
  r.GetLastReadingDate(lastDate);
  const int n = DlPartCount();
  std::vector<CDlDfPerRec> parts(n);
  r.LoadParts(user, parts);
  // The customer's values replace those of the charge record before the metered energy is computed
  // and the columns are written.
  r.JO = user.JO, r.KO = user.KO, r.WO = user.WO, r.UO = user.UO;
  r.ComputeMeteredEnergy(user, models);

  std::string s;
  auto text = [&s](const std::string& v) { s += v + "\t"; };
  auto integer = [&s](int v) { s += Format("%d\t", v); };
  text(user.TSBankZH);
  text(ho);
  text(user.KO);
  text(user.HA);
  text(user.ADR);
  text(Tr(lastDate));
  const std::string mt = Tr(r.MT);
  // Fixed widths make this column eight characters for a six-digit month: 202403 with T[0] "1"
  // gives "202403 1", and an empty T[0] gives two trailing blanks.
  s += Format("%4s%2s%2s\t", mt.substr(0, 4).c_str(), mt.size() > 4 ? mt.substr(4, 2).c_str() : "",
              Tr(r.T[0]).c_str());
  integer(user.BNUM[0]);
  integer(user.BNUM[1]);
  std::string readings[12];
  r.FormatReadingTexts(user, readings);
  // Two groups of three meters give 24 columns whatever is installed; a slot beyond BNUM or
  // without a number writes four empty ones. The readings lie in pairs: k=1, m=2 reads entries 10
  // and 11, the last of the twelve.
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m) {
      const std::string number = Tr(user.BH[k][m][1]);
      const bool shown = m < user.BNUM[k] && !number.empty();
      text(shown ? number : std::string());
      text(shown ? readings[k * 6 + m * 2] : std::string());
      text(shown ? readings[k * 6 + m * 2 + 1] : std::string());
      text(shown ? Quantity(r.MeterEnergy[k][m]) : std::string());
    }
  integer(user.GetMultiplier());
  integer(r.BJDL[0]);
  integer(r.FeDL[0] + r.CuDL[0]);
  integer(r.TZDL[0]);
  integer(r.ZBDL[0]);
  integer(r.BJDL[1]);
  integer(r.FeDL[1] + r.CuDL[1]);
  integer(r.TZDL[1]);
  // The second group has no fourth value here; the constant keeps both groups four columns wide.
  integer(0);
  integer(r.JFDL);

  const bool rural = user.DNFS == 4;
  double feePerKwh = rural ? 0 : DlRecParams().m_dParams[2];
  bool feeSet = false;
  for (int i = 0; i < n; ++i) {
    const CDlDfPerRec& p = parts[i];
    if (p.DJCL.empty()) {
      // One empty class name and seven zeros match the eight columns of a filled part, so later
      // columns do not shift.
      s += "\t0\t0\t0\t0\t0\t0\t0\t";
      continue;
    }
    double price = p.Price;
    // For these customers the maintenance fee is taken out of the price and reported as its own
    // rate. The line has room for one rate, so the first part where it is found supplies it.
    if (rural) {
      int found = 0;
      price = GetPriceLessMaintenance(p.DJCL, p.Price, found);
      const double fee = GetMaintenanceFeePerKwh(p.DJCL, p.Price, found);
      if (found && !feeSet) {
        feePerKwh = fee;
        feeSet = true;
      }
    }
    // The percentage lists can be shorter than the number of parts; a missing entry counts as 0.
    const int dlPer = i < static_cast<int>(user.DLPer.size()) ? user.DLPer[i] : 0;
    const int djPer = i < static_cast<int>(user.DJJPer.size()) ? user.DJJPer[i] : 0;
    s += Format("%s\t%d\t%d\t%lf\t%.2lf\t%d\t%d\t%.2lf\t", p.ClassName.c_str(), dlPer, p.DL, price, p.DF, djPer,
                p.DJDL, p.DJDF);
  }
  // Without a fee amount or billed quantity the rate is written as 0, even if a parameter or
  // tariff supplied one.
  if (std::fabs(r.DYDL) < 0.001 || r.JFDL == 0) feePerKwh = 0;
  double base = 0;
  // LLQH chooses the source: 1 computes the power factor, 2 takes the adjustment from the
  // customer's LLLevel; otherwise the factor is 0 and the adjustment is the record's LL.
  const double factor = user.LLQH == 1 ? r.ComputePowerFactor(user, base) : 0;
  const double adjustment = user.LLQH == 2 ? user.LLLevel : r.LL;
  const double charge = r.GetChargeTotal();
  // The last value has no tab after it; each operator name below brings its own in front, so the
  // line ends without a spare column.
  s += Format("%lf\t%.2lf\t%lf\t%lf\t%.2lf\t%lf\t%.2lf\t%.2lf\t%.2lf", user.DLRon, r.JBDF, factor, adjustment, r.LLDF,
              feePerKwh, r.DYDL, r.QTDF, charge);
  s += "\t" + OperatorName(r.OPNO[3], operators);
  s += "\t" + OperatorName(r.OPNO[0], operators);
  s += "\r\n";
  total += charge;
  return s;
}

// "102 Main" gives "102"; a leading blank gives an empty code.
std::string BankCodeOf(const std::string& item) {
  const size_t blank = item.find(' ');
  if (blank == std::string::npos || blank == 0) return std::string();
  return item.substr(0, blank);
}

// Everything after the first eight characters is replaced too: "bankdata_old.txt" with month 3
// becomes "BankData03.txt".
std::string FileNameForMonth(const std::string& name, int month) {
  if (name.size() < 8 || strncasecmp(name.c_str(), "BankData", 8) != 0) return name;
  return Format("BankData%02d.txt", month);
}

Result ExportBankData(const std::string& path, const std::string& bank, const std::string& month) {
  Result result;
  std::vector<std::string> numbers;
  if (!SelectCustomers(bank, month, numbers)) return result;
  std::vector<COprInfo> operators;
  LoadOperatorList(operators, DlSessionDb(), true);
  std::vector<CDnbRec> models;
  CDnbRec::LoadAll(models);
  // The sums are kept in whole cents of the lines as written, so the
  // summary equals the file's own sum for any number of lines.
  long long cents = 0;
  const std::string folder = FolderOf(path);
  PartFile file(path);
  for (const std::string& ho : numbers) {
    if (file.IsOpen()) {
      unsigned long long space = 0;
      if (!FreeSpace(folder, space)) return result;
      if (space < kLowSpace) {
        // The part written so far is put in place before the question is asked. Finish leaves the
        // file closed, so after a yes this same pass opens a new one and the waiting customer's
        // line goes first into it.
        if (!file.Finish()) {
          vy::billing::Error("写入文件失败！");
          return result;
        }
        if (!vy::billing::Ask("    当前存储介质空间不足，请更换介质后击“是”，\n若要中止卸出数据，请击“否”！"))
          return result;
      }
    }
    // Opening waits for the first line, so an empty selection creates no file and replaces none,
    // yet still ends with a summary of 0.
    if (!file.IsOpen() && !file.Open()) {
      vy::billing::Error("创建文件失败！");
      return result;
    }
    // CustomerLine adds to its total, so each customer starts from zero.
    double charge = 0;
    const std::string line = CustomerLine(ho, month, operators, models, charge);
    if (!file.Write(line)) {
      file.Discard();
      vy::billing::Error("写入文件失败！");
      return result;
    }
    ++result.count;
    // Rounding is needed because 0.29 * 100 falls just below 29 in binary, and truncation would
    // lose a cent.
    cents += std::llround(charge * 100);
  }
  if (file.IsOpen() && !file.Finish()) {
    vy::billing::Error("写入文件失败！");
    return result;
  }
  result.total = cents / 100.0;
  result.written = true;
  vy::billing::Info(Format("一共卸出 %d 个用户数据，\n应收电费合计数为：%.2lf元！", result.count, result.total));
  return result;
}

}  // namespace bank_export
