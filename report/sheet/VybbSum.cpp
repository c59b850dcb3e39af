/*
 * Adds several source reports into one target report. The constructor splits the stored format
 * text into options and a small program, which GenerateSources expands into a list of report
 * paths. Summarise takes such a list as text, clears the target's numbers if asked to, and adds
 * the sources one by one to the working sheet. SaveProgram puts options and program together again
 * in the form the constructor reads, so the two must change together.
 */
#include "report/sheet/VybbSum.h"

#include <algorithm>

#include "common/AppAccess.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "report/sheet/BbInfoRec.h"
#include "shell/VyApp.h"

namespace {

constexpr std::string_view kBlanks = " \n\t\r\n";
// The position of a word here is its index in the values and lines arrays of GenerateSources and
// ProcessBlock.
const char* const kKeywords[5] = {"文件", "账套号", "年度", "母表号", "子表号"};

bool SameNoCase(const std::string& a, const std::string& b) { return vy::GbkUpper(a) == vy::GbkUpper(b); }

// Keeps the first spelling and the order of arrival.
void AppendUnique(std::vector<std::string>* list, const std::string& path) {
  for (const std::string& p : *list)
    if (SameNoCase(p, path)) return;
  list->push_back(path);
}

// "\r\n" and "\r" as line ends, tabs as spaces.
std::string Normalise(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c == '\t' ? ' ' : c;
    }
  }
  return out;
}

// One list item: "0001" or "0001:0003" of width digits each (0: any).
bool ParseItem(const std::string& item, int width, std::string* from, std::string* to) {
  const size_t colon = item.find(':');
  *from = item.substr(0, colon);
  *to = colon == std::string::npos ? *from : item.substr(colon + 1);
  auto good = [&](const std::string& s) {
    // Fewer than ten digits keeps the number within a 32-bit long.
    return !s.empty() && IsAllDigits(s) && (width == 0 || static_cast<int>(s.size()) == width) && s.size() < 10;
  };
  // The conversions run only after both texts have passed, so stol cannot throw. "0001:0003" is
  // accepted, "0003:0001" is not.
  return good(*from) && good(*to) && std::stol(*from) <= std::stol(*to);
}

std::vector<std::string> Items(const std::string& list) {
  std::vector<std::string> out;
  const int n = CountFields(list, ';', 0);
  for (int i = 0; i < n; ++i) {
    std::string item = GetField(list, i, ';', 0);
    // Empty fields are dropped, so a doubled or trailing semicolon does no harm.
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

void LineError(int line, const char* what) { vy::ui::Stop(vy::Format("第%d行错误：\n\n%s", line, what)); }

}  // namespace

CVybbSumRun::CVybbSumRun(VybbSumTarget target) : m_target(std::move(target)) {
  const std::string& t = m_target.sFmtText;
  // Options stand in front as three digits and an escape character (27). "031" and escape means
  // scale 0, three decimals, clearing on. A digit out of range falls back to 0, 2 or 1 by
  // position.
  if (t.size() > 3 && t[3] == 27) {
    auto digit = [&](int i, int hi, int fallback) {
      const int d = t[i] - '0';
      return d >= 0 && d <= hi ? d : fallback;
    };
    m_nScale = digit(0, 6, 0);
    m_nDecimals = digit(1, 6, 2);
    m_bClear = digit(2, 1, 1) != 0;
  }
  const size_t esc = t.find('\x1b');
  m_sProgram = esc == std::string::npos ? t : t.substr(esc + 1);
  m_sStored = t;
  if (TrimCharSet(m_sProgram, kBlanks).empty()) {
    m_sProgram = DefaultProgram(Prefix());
    // The default counts as the stored text, so leaving it untouched is no change to save.
    m_sStored = m_sProgram;
  }
  // One value per cell before the working sheet is attached to them.
  m_target.values.resize(static_cast<size_t>(std::max(m_target.rows, 0)) * std::max(m_target.cols, 0));
  m_work.Attach(TargetName(), m_target.rows, m_target.cols, m_target.values);
}

std::string CVybbSumRun::Prefix() const {
  CVyApp* app = GetApp();
  return app && !app->m_sDbPrefix.empty() ? app->m_sDbPrefix : std::string("dld");
}

std::string CVybbSumRun::DefaultProgram(const std::string& prefix) {
  return "开始\r\n  文件 " + prefix +
         " //在此输入要汇总的文件类型标识\r\n"
         "  账套号  //请在此处输入汇总账套号\r\n"
         "  年度    //请在此处输入要汇总的年份\r\n"
         "  母表号  //请在此处输入要汇总的母表号\r\n"
         "  子表号  //请在此处输入要汇总的子表号\r\n"
         "结束\r\n";
}

// Scans the program once, gathering the text after each keyword and expanding a block when its end
// word is reached. Blocks add up in paths. The scan stops with a message at the first error, and
// paths may then hold the results of earlier blocks.
bool CVybbSumRun::GenerateSources(const std::string& programIn, std::vector<std::string>* paths) {
  // Folded to capitals, so the later steps need not care about case.
  const std::string text = Normalise(vy::GbkUpper(programIn));
  std::string values[5];
  int lines[5] = {1, 1, 1, 1, 1};
  int current = -1;
  bool inBlock = false;
  int line = 1;
  auto at = [&](size_t i, std::string_view word) { return text.compare(i, word.size(), word) == 0; };
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (at(i, "/*")) {
      const size_t end = text.find("*/", i + 2);
      // An unclosed comment runs to the end of the text. Its line feeds are counted to keep later
      // line numbers right.
      const size_t stop = end == std::string::npos ? text.size() : end + 2;
      line += static_cast<int>(std::count(text.begin() + i, text.begin() + stop, '\n'));
      i = stop;
    } else if (at(i, "//")) {
      // Stops on the line feed itself, which the next round counts.
      i = std::min(text.find('\n', i), text.size());
    } else if (at(i, "开始")) {
      if (inBlock) {
        LineError(line, "“开始”无“”配对！");
        return false;
      }
      inBlock = true;
      for (std::string& v : values) v.clear();
      // Text before the first keyword of a block is then an error.
      current = -1;
      i += std::string_view("开始").size();
    } else if (at(i, "结束")) {
      if (!inBlock) {
        LineError(line, "“结束”无“开始”配对！");
        return false;
      }
      inBlock = false;
      if (!ProcessBlock(values, lines, paths)) return false;
      i += std::string_view("结束").size();
    } else {
      int keyword = -1;
      for (int k = 0; k < 5 && keyword < 0; ++k)
        if (at(i, kKeywords[k])) keyword = k;
      if (keyword >= 0) {
        current = keyword;
        lines[keyword] = line;
        i += std::string_view(kKeywords[keyword]).size();
        continue;
      }
      // From 0x81 up, a byte is taken together with the next one, so the second is not examined as
      // a character of its own.
      const size_t len = static_cast<unsigned char>(c) >= 0x81 && i + 1 < text.size() ? 2 : 1;
      if (c != ' ') {
        if (current < 0) {
          LineError(line, "无先导词！");
          return false;
        }
        // Spaces and line feeds never get here, so a list may be spread over several lines:
        // "0001;" and "0002" on the next become "0001;0002".
        values[current].append(text, i, len);
      }
      i += len;
    }
  }
  std::vector<std::string> unique;
  for (const std::string& p : *paths) AppendUnique(&unique, p);
  *paths = std::move(unique);
  return true;
}

// Expands one block by nesting its lists: set, year, number, sub number pattern. Omitted values
// come from the target report itself.
bool CVybbSumRun::ProcessBlock(const std::string valuesIn[5], const int lines[5], std::vector<std::string>* paths) {
  std::string v[5];
  for (int k = 0; k < 5; ++k) v[k] = valuesIn[k];
  const std::string& own = m_target.database;
  if (v[0].empty()) v[0] = vy::GbkUpper(Prefix());
  // A name such as "dld00012024" gives "0001" from position 3 and "2024" from position 7; a name
  // too short gives an empty list and so no sources.
  if (v[1].empty()) v[1] = own.size() >= 7 ? own.substr(3, 4) : std::string();
  if (v[2].empty()) v[2] = own.size() >= 11 ? own.substr(7, 4) : std::string();
  if (v[3].empty()) v[3] = vy::Format("%d", m_target.nNo);
  if (v[4].empty()) v[4] = m_target.subNo;
  const size_t slash = m_target.subNo.rfind('\\');
  const std::string last = slash == std::string::npos ? m_target.subNo : m_target.subNo.substr(slash + 1);
  vy::sql::Connection* session = GetSessionDb();
  // The prefix comes from the program: only letters and digits may make a
  // database name that reaches the server.
  const bool plainPrefix = !v[0].empty() && std::all_of(v[0].begin(), v[0].end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
  for (const std::string& setItem : Items(v[1])) {
    std::string set, setTo;
    if (!ParseItem(setItem, 4, &set, &setTo)) {
      LineError(lines[1], "账套号错误！");
      return false;
    }
    // The first code is used before any stepping. Both ends have four digits, so comparing the
    // texts is enough to find the end.
    for (bool more = true; more; more = set != setTo && StepCode(&set, true)) {
      for (const std::string& yearItem : Items(v[2])) {
        std::string year, yearTo;
        if (!ParseItem(yearItem, 4, &year, &yearTo)) {
          LineError(lines[2], "年度错误！");
          return false;
        }
        for (bool moreYears = true; moreYears; moreYears = year != yearTo && StepCode(&year, true)) {
          const std::string name = v[0] + set + year;
          // A year without a database is passed over in silence, so a range may span missing
          // years.
          if (!plainPrefix || !session || DatabaseExists(session, name) < 1) continue;
          CVyDatabase db;
          if (!OpenDatabase(name, db)) {
            vy::ui::Info(vy::Format("打开数据库%s失败！", name.c_str()));
            continue;
          }
          for (const std::string& noItem : Items(v[3])) {
            std::string from, to;
            if (!ParseItem(noItem, 0, &from, &to)) {
              LineError(lines[3], "母表号错误！");
              return false;
            }
            for (long no = std::stol(from); no <= std::stol(to); ++no) {
              // The first number keeps its spelling: "007:009" yields 007, 8 and 9.
              const std::string noText = no == std::stol(from) ? from : vy::Format("%ld", no);
              for (const std::string& patternItem : Items(v[4])) {
                std::string pattern = TrimCharSet(patternItem, kBlanks);
                // A dot stands for the target's whole sub number and #XH for the part after its
                // last backslash. For "A\01", the pattern "B\#XH" becomes "B\01".
                pattern = StrReplace(StrReplace(pattern, ".", m_target.subNo), "#XH", last);
                if (pattern.empty()) continue;
                std::vector<CBbInfoRec> rows;
                CBbInfoRec reader;
                // noText consists of digits alone after ParseItem; the pattern is free text and
                // goes through SqlQuote. Like lets one pattern bring in several reports.
                reader.LoadList(vy::Format("Where nNo=%s And Rtrim(sSubNo) Like '%s' Order By sSubNo", noText.c_str(),
                                           SqlQuote(pattern).c_str()),
                                rows, &db);
                for (const CBbInfoRec& r : rows)
                  paths->push_back(vy::Format("%s%s%s\\%s\\%s", v[0].c_str(), set.c_str(), year.c_str(), noText.c_str(),
                                              r.sSubNo.c_str()));
              }
            }
          }
        }
      }
    }
  }
  return true;
}

// False ends the whole summary. A source that cannot be opened is left out if the user chooses to
// go on.
bool CVybbSumRun::AddSource(const std::string& path) {
  CBbRefSheet source;
  if (!source.Load(path)) return vy::ui::AskYesNo(path + "\n无法打开此报表！继续吗？");
  if (source.m_nRows != m_work.m_nRows || source.m_nCols != m_work.m_nCols) {
    const std::string q = "源 报 表：" + path + vy::Format("\n\t%d行\t%d栏\n", source.m_nRows, source.m_nCols) +
                          "目标报表：" + TargetName() + vy::Format("\n\t%d行\t%d栏\n", m_work.m_nRows, m_work.m_nCols) +
                          "本报表和目标报表的行、栏不相等，\n" + "\t本报表参与汇总吗？";
    if (!vy::ui::AskYesNo(q)) return false;
  }
  m_work.AddSheet(source, m_target.numFmt, m_nScale, m_nDecimals);
  return true;
}

bool CVybbSumRun::Summarise(const std::string& sourceList) {
  m_sSources = sourceList;
  std::vector<std::string> paths;
  std::string text = Normalise(sourceList);
  size_t from = 0;
  while (from <= text.size()) {
    // The last line may lack a line feed; its end is then the end of the text.
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
    // For an empty line find_last_not_of gives npos, and npos + 1 is 0, so the line stays empty.
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    // A report listed twice is added once.
    if (!line.empty()) AppendUnique(&paths, line);
    from = end + 1;
  }
  if (paths.empty()) {
    vy::ui::Stop("无可汇总的报表！");
    return false;
  }
  // Comes after the check for an empty list, so a refused run clears nothing. Cells with a
  // negative first format number and cells that are not numeric keep their content; without
  // clearing, the old numbers stay in place too.
  if (m_bClear) {
    std::vector<std::string>& cells = m_work.MutableCells();
    for (size_t i = 0; i < cells.size(); ++i) {
      const bool textCell = i < m_target.numFmt.size() && m_target.numFmt[i].first < 0;
      if (!textCell && IsNumeric(cells[i], 0, 0)) cells[i].clear();
    }
  }
  // When a source stops the run, those before it have already been added to m_work.
  for (const std::string& p : paths)
    if (!AddSource(p)) return false;
  return true;
}

bool CVybbSumRun::SaveProgram(bool ask) {
  std::string result = m_sProgram;
  // The options are written just when they differ from 0, 2 and 1, the values assumed without
  // them. Each must stay a single digit, since the constructor looks for the escape character at
  // index 3.
  if (m_nScale != 0 || m_nDecimals != 2 || !m_bClear)
    result = vy::Format("%d%d%d%c", m_nScale, m_nDecimals, m_bClear ? 1 : 0, 27) + result;
  // False means there is nothing to save, and m_sNewFmtText stays as it was.
  if (result == m_sStored) return false;
  if (ask && !vy::ui::AskYesNo("汇总程序被改变，认可吗？")) return false;
  m_sStored = result;
  result = TrimCharSet(result, kBlanks);
  // The default program is stored as empty text; the constructor then builds it anew with the
  // prefix in force.
  if (SameNoCase(result, TrimCharSet(DefaultProgram(Prefix()), kBlanks))) result.clear();
  m_sNewFmtText = result;
  return true;
}
