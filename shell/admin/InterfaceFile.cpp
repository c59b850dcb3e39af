/*
 * Exchanges a year's data with other software through a folder that holds an index text of
 * [sections] with key=value lines. Export writes the index and then has each module write its
 * data. Import checks the index, asks the operator and then fills a new year database in a fixed
 * order: system tables, default rows, calendar, unit and month, module data. The two section
 * functions ignore blanks and expect lines that end in \n. Modules work with the folder as current
 * directory, which is put back afterwards.
 */
#include "shell/admin/InterfaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/admin/BusinessCalendar.h"
#include "shell/admin/YearDatabase.h"

namespace {

std::string NoBlanks(const std::string& s) { return StrReplace(s, " ", ""); }

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Makes the folder the current directory for the modules' file work and
// restores the previous one when it goes.
class CurrentDir {
 public:
  CurrentDir() {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf)) old_ = buf;
  }
  ~CurrentDir() {
    // When the previous directory could not be read, old_ is empty and the current one stays.
    if (!old_.empty() && chdir(old_.c_str()) != 0) {
    }
  }
  bool Enter(const std::string& folder) { return chdir(vy::NativePath(folder).c_str()) == 0; }

 private:
  std::string old_;
};

bool ReadWholeFile(const std::string& path, std::string& text) {
  FILE* f = fopen(vy::NativePath(path).c_str(), "rb");
  if (!f) return false;
  char buf[8192];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  fclose(f);
  return true;
}

// One "期间" line of the calendar section.
struct Period {
  int period = 0;
  std::string start, end;
  int flag = 0;
};

// Reads back what MakeInterfaceHeader writes: "1,20260101,20260131,1" gives period 1, its first
// and last day and flag 1. The dates are cut to eight characters here but checked only by the
// caller.
Period ParsePeriod(const std::string& value) {
  Period p;
  p.period = StrToInt(GetField(value, 0, ',', '"').substr(0, 2));
  p.start = GetField(value, 1, ',', '"').substr(0, 8);
  p.end = GetField(value, 2, ',', '"').substr(0, 8);
  p.flag = StrToInt(GetField(value, 3, ',', '"'));
  return p;
}

bool IsDateText(const std::string& s) { return s.size() == 8 && IsAllDigits(s); }

}  // namespace

// Gives the text from behind the heading up to the next "[", so a section must not hold that
// character itself. Blanks are gone from the result, inside values too; a missing section gives an
// empty text.
std::string GetSectionText(const std::string& text, const std::string& name) {
  const std::string t = NoBlanks(text);
  const std::string head = "[" + NoBlanks(name) + "]";
  size_t at = t.find(head);
  if (at == std::string::npos) return std::string();
  at += head.size();
  size_t end = t.find('[', at);
  return t.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// n counts from 0 over the lines with the same key. The "=" belongs to the search: "期间=" passes
// over "期间数=12" and finds the first period line.
std::string GetSectionValue(const std::string& section, const std::string& key, int n) {
  const std::string t = NoBlanks(section);
  const std::string k = NoBlanks(key) + "=";
  size_t at = std::string::npos, from = 0;
  for (int i = 0; i <= n; ++i) {
    at = t.find(k, from);
    if (at == std::string::npos) return std::string();
    from = at + k.size();
  }
  size_t end = t.find('\n', from);
  return t.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string MakeInterfaceHeader(CVyApp& app, CVyDatabase* db) {
  const CVySession& s = app.m_session;
  std::string text = "[帐套]\n";
  text += "帐套名称=" + s.GetUnitName() + "\n";
  text += "单位名称=" + s.GetUnitName() + "\n";
  text += "启用会计期=" + GetBusinessMonthDateText(db, 1, false) + "\n";
  text += vy::Format("会计年度=%d\n", s.GetYear());
  text += "软件名称=" + app.m_sProductTitle + "\n";
  text += "软件版本=" + app.m_sEdition + "\n";
  text += "帐套号=0001\n";
  text += "[会计月历]\n";
  text += "期间数=12\n";
  // Flag 1 marks the periods up to the current month. In month 3, periods 1 to 3 get 1 and the
  // others 0, from which the import works out month 3 again.
  for (int p = 1; p <= 12; ++p)
    text += vy::Format("期间=%d,%s,%s,%d\n", p, GetBusinessMonthDateText(db, p, false).c_str(),
                       GetBusinessMonthDateText(db, p, true).c_str(), p <= s.GetMonth() ? 1 : 0);
  for (int i = 0; i < app.GetModuleCount(); ++i) text += app.GetModuleAt(i)->GetInterfaceSection();
  return text;
}

bool ExportInterface(CVyApp& app, const std::string& folder) {
  // Created before any module runs, so the previous directory comes back on every return.
  CurrentDir dir;
  const std::string path = JoinPath(folder, app.GetInterfaceFileName());
  // Lines end with CR LF, as the other software of the exchange expects.
  // A derived application may build its own index text.
  std::string header = app.GetInterfaceHeader();
  if (header.empty()) header = MakeInterfaceHeader(app, app.m_session.GetDb());
  const std::string text = StrReplace(header, "\n", "\r\n");
  FILE* f = fopen(vy::NativePath(path).c_str(), "wb");
  bool ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
  // The file is closed even after a short write, and a failing close counts as a failed export, as
  // the last bytes may be written only then.
  if (f && fclose(f) != 0) ok = false;
  if (!ok) {
    vy::ui::Stop(vy::Format("格式文件“%s”无法写入，导出失败！", path.c_str()));
    return false;
  }
  for (int i = 0; i < app.GetModuleCount(); ++i) {
    // Entered again for each module, since the one before may have changed the directory.
    dir.Enter(folder);
    app.GetModuleAt(i)->ExportInterfaceData();
  }
  return true;
}

VyImportResult ImportInterfaceFile(CVyApp& app, const std::string& folder) {
  CVySession& s = app.m_session;
  const std::string name = app.GetInterfaceFileName();
  const std::string path = JoinPath(folder, name);
  struct stat st;
  if (stat(vy::NativePath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    vy::ui::Stop(vy::Format("位置:\n%s\n下无格式文件：\n%s", folder.c_str(), name.c_str()));
    return VyImportResult::Refused;
  }
  std::string text;
  if (!ReadWholeFile(path, text)) return VyImportResult::Refused;
  // CR LF turns into two line ends; the empty line between does no harm, as values are found by
  // key.
  text = StrReplace(text, "\r", "\n");

  const std::string account = GetSectionText(text, "帐套");
  if (account.empty()) {
    vy::ui::Stop("格式文件中无帐套信息!");
    return VyImportResult::Refused;
  }
  const std::string yearText = GetSectionValue(account, "会计年度", 0);
  if (yearText.empty()) {
    vy::ui::Stop("格式文件中无年度信息!");
    return VyImportResult::Refused;
  }
  const int year = StrToInt(yearText.substr(0, 4));
  if (year != s.GetYear()) {
    vy::ui::Stop(vy::Format("格式文件中的数据年度为：%d,与当前数据文件年度不一致!", year));
    return VyImportResult::Refused;
  }
  // The calendar is checked before the year file is touched.
  const std::string calendar = GetSectionText(text, "会计月历");
  const int count = StrToInt(GetSectionValue(calendar, "期间数", 0).substr(0, 2));
  std::vector<Period> periods;
  for (int n = 0; n < count; ++n) {
    const std::string value = GetSectionValue(calendar, "期间", n);
    // The stated number is only an upper limit: the first missing line ends the list without an
    // error.
    if (value.empty()) break;
    Period p = ParsePeriod(value);
    // The end matters only for period 12, where it becomes the year end; the other ends are not
    // stored, as they follow from the next start.
    if (p.period < 1 || p.period > 12 || !IsDateText(p.start) || (p.period == 12 && !IsDateText(p.end))) {
      vy::ui::Stop(vy::Format("格式文件中的会计月历有误：\n期间=%s", value.c_str()));
      return VyImportResult::Refused;
    }
    periods.push_back(p);
  }

  const std::string unit = GetSectionValue(account, "单位名称", 0);
  const std::string question =
      vy::Format("单位名称：%s\n数据年度：%d\n原用软件：%s(%s)\n\n", unit.c_str(), year,
                 GetSectionValue(account, "软件名称", 0).c_str(), GetSectionValue(account, "软件版本", 0).c_str()) +
      "导入此数据时,将先删除当前年度数据文件中的数据,继续吗?";
  // Up to this answer nothing has been changed, so each refusal above leaves the year's data as it
  // was.
  if (vy::ui::MessageBox(question, vy::ui::Buttons::YesNo, vy::ui::Icon::Question) != vy::ui::Answer::Yes)
    return VyImportResult::Refused;

  CVyDatabase* db = s.GetDb();
  // Everything is written into a new database that takes the year file's
  // place only when the import is through.
  auto fill = [&]() {
    // The default rows have to come before the updates below, which change only rows that exist. A
    // period the file leaves out keeps its default date.
    app.CreateSystemTables(db);
    app.InsertDefaultRows(db, year);

    for (const Period& p : periods) {
      db->ExecSQL(
          vy::Format("Update SysCsTab Set CSVAL='%s' Where CS=4 And CSN=%d", SqlQuote(p.start).c_str(), p.period));
      if (p.period == 12)
        db->ExecSQL(vy::Format("Update SysCsTab Set CSVAL='%s' Where CS=4 And CSN=13", SqlQuote(p.end).c_str()));
    }
    // The month is the first period still open (flag 0) less one.
    int month = 12;
    for (const Period& p : periods)
      if (p.flag == 0 && month >= p.period) month = p.period - 1;
    // The cut counts bytes and can split a multi-byte character, hence the trim before quoting.
    db->ExecSQL(
        vy::Format("Update Systab Set NA='%s',MM=%d", SqlQuote(TrimPartialChar(unit.substr(0, 40))).c_str(), month));

    // Lives inside fill, so the previous directory is back before ReplaceYearDatabase goes on.
    CurrentDir dir;
    for (int i = 0; i < app.GetModuleCount(); ++i) {
      dir.Enter(folder);
      // Each module gets the whole index text, with its line ends already turned to \n, and can
      // look up its own section in it.
      app.GetModuleAt(i)->ImportInterfaceData(text);
    }
    return true;
  };
  if (!ReplaceYearDatabase(db, fill)) return VyImportResult::Refused;
  return VyImportResult::Imported;
}
