/*
 * Runs the meter reading sheet of a book: the user picks books and a month, the first book's
 * status row is claimed, and customers with their start and end readings fill a grid that is
 * checked and saved row by row. FetchRows settles m_sBook and m_sMonth, which the loading,
 * checking and saving methods rely on. LoadRows keeps one meter count per grid row, and the
 * cursor, the checks and the saving use it to ignore meters a customer lacks. The status row is
 * read again before writing, since other workstations share the database.
 */
#include "business/billing/ReadingSheet.h"

#include <cmath>
#include <ctime>

#include "business/billing/BillingUi.h"
#include "business/model/DlCodes.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/AppAccess.h"
#include "common/OprInfo.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"
#include "common/TextUtil.h"
#include "shell/VyApp.h"

using vy::Format;
namespace bill = vy::billing;

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }

std::tm Today() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

std::string OperatorName(const std::string& opno) {
  COprInfo info;
  // An empty or unknown operator number gives an empty name, not an error.
  if (opno.empty() || !GetOperatorInfo(opno, info, DlSessionDb())) return std::string();
  return info.m_sName;
}

bool Zero(double v) { return std::fabs(v) < 0.00001; }

std::string ReadingText(double v) {
  std::string s = NumToStr(v, 0, 0, 3);
  std::string out;
  // Commas are dropped from the formatted number, so the cell holds a plain number that
  // RowToRecord can parse later.
  for (char c : s)
    if (c != ',') out += c;
  return out;
}

// Covers both kinds, all three meters and both readings; differences up to 1e-6 count as equal, so
// a round trip through text does not look like a change.
bool SameReadings(const CDlDfRec& a, const CDlDfRec& b) {
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      for (int e = 0; e < 2; ++e)
        if (std::fabs(a.DL[k][m][e] - b.DL[k][m][e]) > 1e-6) return false;
  return true;
}

// An end below its start counts as consumption too, since only a difference is tested.
bool HasConsumption(const CDlDfRec& r) {
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      if (r.DL[k][m][1] != r.DL[k][m][0]) return true;
  return false;
}

// What a cancelled computation clears (CDlDfRec::CancelBookComputation).
void WithdrawComputation(CDlDfRec& r) {
  // The readings stay, and so do TZDL and QTDF; what goes is the computing operator, the date and
  // the computed energies and amounts.
  r.OPNO[1].clear();
  r.T[1].clear();
  for (int k = 0; k < 2; ++k) r.FeDL[k] = r.CuDL[k] = r.ZBDL[k] = r.BJDL[k] = 0;
  r.XSDL = r.JFDL = r.DJDL = 0;
  r.DLDF = r.LL = r.LLDF = r.JBDF = r.DJDF = r.DYDL = r.YE = 0;
}

}  // namespace

// --- Form ----------------------------------------------------------------------

void CReadingSheet::InitQueryParams() {
  const std::tm t = Today();
  m_bSeveral = false;
  m_sLr.clear(), m_sLrName.clear(), m_sSh.clear(), m_sShName.clear(), m_sAuditText.clear();
  m_sYear = Format("%d", DlSessionYear());
  m_sMonth = Format("%d", t.tm_mon + 1);
  m_sReadDay = Format("%d", t.tm_mday);
  std::vector<std::string>& p = m_doc.QueryParams();
  // The query list has eight places; here 3 is the reactive flag, 4 the month, 5 the filter, 6 the
  // office and 7 the books. A list of another length is replaced whole.
  if (p.size() != 8) p = std::vector<std::string>{"", "", "", "0", Format("%d", t.tm_mon + 1), "0", "", ""};
  m_bReactive = p[3] == "1";
  m_Books.clear();
  std::string rest = p[7];
  // Books are separated by spaces and empty pieces are skipped: "A1  B2 " yields A1 and B2.
  // FetchRows writes the list back in the same form.
  for (size_t at; (at = rest.find(' ')) != std::string::npos; rest.erase(0, at + 1))
    if (at > 0) m_Books.push_back(rest.substr(0, at));
  if (!rest.empty()) m_Books.push_back(rest);
}

void CReadingSheet::DefineForm(CVyFormDef& def) {
  def.m_sTitle = "抄表本";
  def.nTopNum = 2;
  def.nOpen = 0;
  auto& f = def.m_Formulas;
  // Some codes carry an added 100; readers of nType take it modulo 100 to get the plain column
  // code back.
  f.emplace_back(cbd::kHo, 606, 0, 0, "户码/MDBSTRING/LEFT");
  f.emplace_back(100 + cbd::kName, 1212, 0, 0, "户名/MDBSTRING/LEFT");
  f.emplace_back(100 + cbd::kAddress, 1412, 0, 0, "地 址/MDBSTRING/LEFT");
  for (int k = 0; k < 3; ++k) {
    f.emplace_back(100 + cbd::MeterNoCode(k), 1212, 0, 0, "表号/MDBSTRING/LEFT");
    f.emplace_back(cbd::StartCode(k), 606, 0, 3, "起数/NUMBER/RIGHT");
    f.emplace_back(cbd::EndCode(k), 606, 0, 3, "止数/NUMBER/RIGHT");
  }
}

int CReadingSheet::GetColumnVisibility(const CVyFormDef& def, int column) {
  if (column < 0 || column >= int(def.m_Formulas.size())) return 2;
  switch (def.m_Formulas[size_t(column)].nType % 100) {
    case 2: case 11: case 12: case 14: case 15: case 17: case 18: return 1;
    default: return 2;
  }
}

void CReadingSheet::DefineNotes(CVyFormDef& def) {
  // These prompts are the keys NoteValue compares against, so a changed text here must be changed
  // there too.
  const std::pair<const char*, int> head[] = {{"表类型", 1}, {"卡本", 20}, {"所属月份", 47}};
  const std::pair<const char*, int> tail[] = {
      {"录入员", 1}, {"审核员", 20}, {"审核时间", 40}, {"抄表员", 60}, {"抄表日期", 75}};
  for (const auto& [prompt, pos] : head) def.m_HeadNotes.emplace_back(0, 0, pos, 1, 0, prompt, "系统生成");
  for (const auto& [prompt, pos] : tail) def.m_HeadNotes.emplace_back(1, 0, pos, 1, 0, prompt, "系统生成");
}

void CReadingSheet::DefineTopWords(CVyFormDef& def) {
  if (def.nTopNum < 2) {
    m_doc.CVyDocData::DefineTopWords(def);
    return;
  }
  def.m_TopWords.clear();
  m_doc.AddColumnTopWords(def, {cbd::kHo, cbd::kName, cbd::kAddress});
  const int upper = def.nTopNum / 2;
  const char* const titles[] = {"表号", "起数", "止数"};
  for (int k = 0; k < 3; ++k) {
    const int codes[] = {cbd::MeterNoCode(k), cbd::StartCode(k), cbd::EndCode(k)};
    int shown[3], count = 0;
    for (int i = 0; i < 3; ++i)
      if ((shown[i] = m_doc.FindColumn(codes[i], &def)) >= 0) ++count;
    if (count >= 2) {
      int first = -1, last = -1;
      // The smallest and largest positions are sought because the columns need not stand in code
      // order; the meter title spans from one to the other.
      for (int p : shown)
        if (p >= 0) first = first < 0 ? p : std::min(first, p), last = std::max(last, p);
      def.m_TopWords.emplace_back(first + 1, 1, last + 1, upper, Format("第 %d 只 表", k + 1));
      for (int i = 0; i < 3; ++i)
        if (shown[i] >= 0) def.m_TopWords.emplace_back(shown[i] + 1, upper + 1, shown[i] + 1, def.nTopNum, titles[i]);
    } else {
      m_doc.AddColumnTopWords(def, {codes[1], codes[2]});
    }
  }
}

bool CReadingSheet::IsReadOnly() const {
  // Checks that need no database come first. Several books at once are for viewing only.
  if (!HasPermission("1007") || m_bSeveral || m_sBook.empty()) return true;
  CCBBookRec st;
  if (!CCBBookRec::Load(m_sMonth, m_sBook, st)) return true;
  // The status row is loaded on each call, so a book audited or taken over meanwhile turns
  // read-only. Only the operator who entered it may write, and only while SH and JF are empty.
  return st.LR != DlOperatorNo() || !st.SH.empty() || !st.JF.empty();
}

// --- Opening ---------------------------------------------------------------------

bool CReadingSheet::FetchRows(const std::function<bool(BookListState&)>& chooseBooks,
                              const std::function<bool(BookEntryValues&)>& enterBook) {
  m_nIndex = -1;
  std::vector<std::string>& p = m_doc.QueryParams();
  BookListState state;
  state.reactive = p[3] == "1";
  state.month = StrToInt(p[4]);
  state.filter = StrToInt(p[5]);
  state.office = p[6];
  state.books = m_Books;
  // Cancelling or choosing no book returns false before m_Books and the query list are changed.
  if (!chooseBooks || !chooseBooks(state) || state.books.empty()) return false;
  m_Books = state.books;
  p[7].clear();
  for (const std::string& b : m_Books) p[7] += b + " ";
  m_bReactive = state.reactive;
  p[3] = m_bReactive ? "1" : "0";
  p[4] = Format("%d", state.month);
  p[5] = Format("%d", state.filter);
  p[6] = state.office;
  m_sBook = m_Books.front();
  // Two digits are needed: the status row is looked up with this text, and CompareLastMonth
  // compares it as a string.
  m_sMonth = Format("%02d", state.month);
  m_nIndex = 0;
  m_bSeveral = m_Books.size() > 1;

  CKBookRec kb;
  if (!kb.Load(m_sBook)) {
    bill::Error("所选择卡本不存在！");
    return false;
  }
  m_sBookName = kb.NA;
  CCBBookRec st;
  const bool had = CCBBookRec::Load(m_sMonth, m_sBook, st);
  // A read-only book still opens, so this is a success; it merely skips the entry dialog and the
  // status write.
  if (had && IsReadOnly()) return true;
  if (!HasPermission("1007")) return true;

  BookEntryValues entry;
  entry.month = MonthText();
  entry.book = m_sBook;
  const std::string day = Format("%02d", Today().tm_mday);
  // A book opened for the first time is offered with the current operator as reader and today as
  // both days; otherwise the stored values are offered.
  entry.reader = had ? st.CB : DlOperatorNo();
  entry.readingDay = had ? st.CDT : day;
  entry.entryDay = had ? st.LDT : day;
  if (!enterBook || !enterBook(entry)) return false;

  // The status row and the restamping of the book's records are written
  // together, after the row has been read again under the lock.
  CVyDatabase* db = DlSessionDb();
  CDlTrans trans(db);
  if (!trans.IsOpen()) {
    ShowDlWriteFailed();
    return false;
  }
  CCBBookRec now;
  const bool exists = CCBBookRec::Load(m_sMonth, m_sBook, now);
  // The dialog may have stood open for long. If the book was audited or taken over meanwhile, the
  // sheet still opens but nothing is written.
  if (exists && (!now.SH.empty() || now.LR != DlOperatorNo())) return true;
  CCBBookRec next = now;
  next.MT = m_sMonth, next.BKO = m_sBook, next.CB = entry.reader, next.CDT = entry.readingDay;
  next.LR = DlOperatorNo(), next.LDT = entry.entryDay;
  if (exists && next.IsEqual(now)) return true;
  if (!next.Save(db)) return false;
  // The book's DLDF records carry the reader and reading day in OPNO0 and T0, so a change in the
  // status row must reach them too. Like matches every KO that starts with the book number.
  if (exists && (now.CB != next.CB || now.CDT != next.CDT) &&
      !db->ExecSQL(Format("Update DLDF Set OPNO0='%s',T0='%s' Where MT='%s' And KO Like '%s%%'", Q(next.CB).c_str(),
                          Q(next.CDT).c_str(), Q(MonthText()).c_str(), Q(m_sBook).c_str())))
    return false;
  if (!trans.Commit()) {
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

void CReadingSheet::LoadHeader() {
  // Cleared before loading, so a book without a status row does not show the names of the previous
  // one.
  m_sCb.clear(), m_sCbName.clear(), m_sLr.clear(), m_sLrName.clear(), m_sSh.clear(), m_sShName.clear();
  m_sAuditText.clear();
  CCBBookRec st;
  if (!CCBBookRec::Load(m_sMonth, m_sBook, st)) return;
  m_sCb = st.CB, m_sLr = st.LR, m_sSh = st.SH, m_sReadDay = st.CDT;
  m_sCbName = OperatorName(st.CB);
  m_sLrName = OperatorName(st.LR);
  if (!st.SH.empty()) m_sShName = OperatorName(st.SH);
  CKBookRec kb;
  if (kb.Load(m_sBook)) m_sBookName = kb.NA;
  m_sAuditText = "审核时间：";
  if (!st.SDT.empty())
    m_sAuditText = Format("审核时间：%4d年%s月%s日", StrToInt(m_sYear), st.MT.c_str(), st.SDT.c_str());
}

std::string CReadingSheet::Cell(int row, int code) const {
  const int p = m_doc.FindColumn(code);
  // A missing column, a bad row and a blank cell all give an empty text. RowToRecord therefore
  // checks FindColumn itself before it trusts an empty reading.
  if (p < 0 || row < 0 || row >= m_doc.GetRowCount() || p >= int(m_doc.m_Rows[size_t(row)].size())) return {};
  return m_doc.m_Rows[size_t(row)][size_t(p)];
}

void CReadingSheet::LoadRows() {
  bill::BusyScope busy(m_onBusy);
  m_doc.m_Rows.clear();
  m_doc.m_RowMarks.clear();
  m_MeterCounts.clear();
  // The name stays in the row's extra cell for a sheet without its column.
  m_doc.m_nExtraCells = 1;
  std::vector<CUserInfoRec> users;
  std::vector<CDlDfRec> records;
  std::vector<int> has;
  // The three lists run in parallel by index; has[i] tells whether customer i has a stored record
  // for the month.
  CDlDfRec::LoadBookSheet(MonthText(), m_sBook, m_bReactive, users, records, has);
  const int kind = Kind();
  for (size_t i = 0; i < users.size(); ++i) {
    const CUserInfoRec& u = users[i];
    const CDlDfRec& r = records[i];
    const int count = u.BNUM[kind];
    m_doc.AddBlankRow();
    std::vector<std::string>& row = m_doc.m_Rows.back();
    auto put = [&](int code, const std::string& text) {
      // A column absent from the form is skipped, so a changed layout loses the value from view
      // without failing.
      const int p = m_doc.FindColumn(code);
      if (p >= 0) row[size_t(p)] = text;
    };
    put(cbd::kHo, r.HO);
    put(cbd::kName, u.HA);
    row.back() = u.HA;
    put(cbd::kAddress, u.ADR);
    for (int k = 0; k < 3; ++k) {
      put(cbd::MeterNoCode(k), u.BH[kind][k][1]);
      for (int e = 0; e < 2; ++e) {
        const double v = r.DL[kind][k][e];
        std::string text;
        // A reading stored empty stays empty, to be read, never a 0.
        const bool empty = r.NullReadings >> (kind * 6 + k * 2 + e) & 1u;
        // A nonzero reading is always shown. A zero shows as "0" only for a stored record, an
        // existing meter and a reading not marked in NullReadings, whose bit for the reactive
        // second meter's end is 6 + 2 + 1 = 9.
        if (!Zero(v))
          text = ReadingText(v);
        else if (has[i] && k < count && !empty)
          text = "0";
        put(e ? cbd::EndCode(k) : cbd::StartCode(k), text);
      }
    }
    m_MeterCounts.push_back(count);
  }
  // An empty book still gets one blank row, and its count is added too, because m_MeterCounts must
  // stay in step with the grid rows.
  if (users.empty()) {
    m_doc.AddBlankRow();
    m_MeterCounts.push_back(1);
  }
}

bool CReadingSheet::MoveToBook(int direction) {
  const int n = int(m_Books.size());
  int at = m_nIndex;
  // Tries each other book once, wrapping at both ends: from 0 of 3, going back gives (-1 + 3) % 3
  // = 2. Books without a status row for the month are passed over; if none is found, the current
  // book stays.
  for (int step = 0; step < n - 1; ++step) {
    at = ((at + (direction == 0 ? 1 : -1)) % n + n) % n;
    CCBBookRec st;
    if (CCBBookRec::Load(m_sMonth, m_Books[size_t(at)], st)) {
      m_nIndex = at;
      m_sBook = m_Books[size_t(at)];
      return true;
    }
  }
  return false;
}

bool CReadingSheet::ReloadBook(int direction) {
  // The sheet is queried again only after a successful move, so edits on screen are not thrown
  // away when there is nowhere to go.
  if (!MoveToBook(direction)) return false;
  Requery();
  return true;
}

// --- Rows and checks -------------------------------------------------------------------

int CReadingSheet::MeterCount(int row) const {
  // A row out of range counts 0 meters, so loops over its meters simply do not run.
  return row >= 0 && row < int(m_MeterCounts.size()) ? m_MeterCounts[size_t(row)] : 0;
}

bool CReadingSheet::IsReadingCell(int row, int position) const {
  const int count = MeterCount(row);
  if (count <= 0 || position < 0 || position >= m_doc.m_nShowCount) return false;
  // position counts shown columns, so it goes through m_ShowIndex to find the form column. Each
  // meter's two codes are then open only if the customer has that meter: 14 and 15 need two, 17
  // and 18 need three.
  const int code = m_doc.m_FormDef.m_Formulas[size_t(m_doc.m_ShowIndex[size_t(position)])].nType % 100;
  if (code == 11 || code == 12) return true;
  if (code == 14 || code == 15) return count != 1;
  if (code == 17 || code == 18) return count != 1 && count != 2;
  return false;
}

// Returns true only if every meter has both readings. On false the record may still be partly
// filled, and SaveData goes on to use it.
bool CReadingSheet::RowToRecord(int row, CDlDfRec& rec) const {
  rec.Clear();
  rec.MT = MonthText();
  if (m_doc.FindColumn(cbd::kHo) < 0) return false;
  rec.HO = Cell(row, cbd::kHo);
  bool complete = true;
  const int kind = Kind();
  for (int k = 0; k < MeterCount(row) && k < 3; ++k) {
    if (m_doc.FindColumn(cbd::StartCode(k)) < 0 || m_doc.FindColumn(cbd::EndCode(k)) < 0) return false;
    const std::string start = Cell(row, cbd::StartCode(k)), end = Cell(row, cbd::EndCode(k));
    rec.DL[kind][k][0] = StrToDouble(start);
    // A missing end takes the start, so an unread meter shows no consumption instead of a large
    // negative one.
    rec.DL[kind][k][1] = end.empty() ? rec.DL[kind][k][0] : StrToDouble(end);
    if (start.empty() || end.empty()) complete = false;
  }
  return complete;
}

bool CReadingSheet::CheckEndReadings(std::string& text) const {
  text = "下列用户的表计数止数小于起数：";
  int listed = 0;
  const int kind = Kind();
  for (int row = 0; row < m_doc.GetRowCount(); ++row) {
    CDlDfRec r;
    // Rows with a missing reading are left out, as their ends cannot be judged. The text gets its
    // heading even if nothing is listed, so callers go by the return value.
    if (!RowToRecord(row, r)) continue;
    bool below = false;
    for (int k = 0; k < MeterCount(row) && k < 3; ++k) below = below || r.DL[kind][k][1] < r.DL[kind][k][0];
    if (!below) continue;
    text += (listed % 8 == 0 ? "\n" : "\t") + r.HO;
    ++listed;
  }
  return listed == 0;
}

// Decides where the cursor goes so that end readings can be typed one after another: through the
// customer's meters, then to the first end reading of the next row.
CReadingSheet::KeyMove CReadingSheet::EndReadingMove(int code, int count, bool lastRow, int& target,
                                                    bool& nextRow) {
  nextRow = false;
  target = code;
  auto down = [&] {
    // Below the last row there is nowhere to go, so the cursor stays.
    if (lastRow) return KeyMove::Stay;
    nextRow = true;
    target = cbd::EndCode(0);
    return KeyMove::Move;
  };
  switch (code) {
    case 11: case 14: case 17: return KeyMove::Framework;
    case 12:
      if (count > 1) return target = cbd::EndCode(1), KeyMove::Move;
      return down();
    case 15:
      // With two meters the second is the last one, so the cursor leaves the row; otherwise it
      // goes on to the third.
      if (count == 2) return down();
      return target = cbd::EndCode(2), KeyMove::Move;
    case 18: return down();
    default: break;
  }
  // From the columns before an end reading the cursor jumps to the end reading of the same meter;
  // start readings, handled above, are left to the framework.
  if (code >= 2 && code <= 10) return target = cbd::EndCode(0), KeyMove::Move;
  if (code == 13) return target = cbd::EndCode(1), KeyMove::Move;
  if (code == 16) return target = cbd::EndCode(2), KeyMove::Move;
  return KeyMove::Framework;
}

std::string CReadingSheet::NoteValue(const std::string& prompt) const {
  if (prompt == "表类型") return m_bReactive ? "类型：无功表" : "类型：有功表";
  if (prompt == "卡本") return "卡本：(" + m_sBook + ")" + m_sBookName;
  if (prompt == "所属月份") return m_sYear + "年" + m_sMonth + "月";
  if (prompt == "录入员") return Format("录入员：(%s)%s", m_sLr.c_str(), m_sLrName.c_str());
  if (prompt == "审核员")
    return m_sSh.empty() ? "审核员：" : Format("审核员：(%s)%s", m_sSh.c_str(), m_sShName.c_str());
  if (prompt == "审核时间") return m_sAuditText;
  if (prompt == "抄表员") return "抄表员：(" + m_sCb + ")" + m_sCbName;
  if (prompt == "抄表日期")
    return Format("抄表日期：%s年%s月%s日", m_sYear.c_str(), m_sMonth.c_str(), m_sReadDay.c_str());
  return {};
}

std::string CReadingSheet::CompareLastMonth(bool& error) const {
  error = false;
  // A text comparison, right only for two-digit months. January has its predecessor in another
  // year's database: for 2024 the month asked for is "202312".
  if (m_sMonth <= "01") {
    // December of the year file before, when there is one.
    CVyApp* app = GetApp();
    const std::string name = app ? app->m_session.GetAdjacentYearDb(true) : std::string();
    CVyDatabase prev;
    if (name.empty() || !OpenDatabase(name, prev)) {
      error = true;
      return "无上年度数据！";
    }
    return CompareWith(Format("%d12", StrToInt(m_sYear) - 1), &prev);
  }
  return CompareWith(m_sYear + Format("%02d", StrToInt(m_sMonth) - 1), DlSessionDb());
}

std::string CReadingSheet::CompareWith(const std::string& month, vy::sql::Connection* db) const {
  std::vector<CUserInfoRec> users;
  std::vector<CDlDfRec> last;
  std::vector<int> has;
  // Last month is read with the same book and kind, but from db, which for January is the previous
  // year's file.
  CDlDfRec::LoadBookSheet(month, m_sBook, m_bReactive, users, last, has, db);
  const int p = DlIntParam(15), kind = Kind();
  std::string text = "下列用户本月的表计数与上月相比变化幅度过大：";
  int flagged = 0;
  for (int row = 0; row < m_doc.GetRowCount(); ++row) {
    CDlDfRec r;
    if (!RowToRecord(row, r)) continue;
    const CDlDfRec* before = nullptr;
    for (const CDlDfRec& l : last)
      if (l.HO == r.HO) {
        before = &l;
        break;
      }
    if (!before) continue;
    for (int j = 0; j < MeterCount(row) && j < 3; ++j) {
      const double d = r.DL[kind][j][1] - r.DL[kind][j][0];
      const double e = before->DL[kind][j][1] - before->DL[kind][j][0];
      // The change is measured against last month: with p 30 and 200 before, 270 now is 35 percent
      // and is flagged, 260 is exactly 30 and is not. Testing e first also avoids a division by
      // zero.
      if (d < 0 || e <= 0 || std::fabs(d - e) * 100 / e <= p) continue;
      // The number after the underscore is the meter index, counted from 0. The break below lists
      // a customer once, at the first meter that stands out.
      text += (flagged % 4 == 0 ? "\n" : "\t") + Format("%s_%d", r.HO.c_str(), j);
      ++flagged;
      break;
    }
  }
  if (flagged == 0) return Format("本月和上月用户的表计数相比变化幅度都在%d％内", p);
  return text;
}

// --- Saving -------------------------------------------------------------------------

bool CReadingSheet::SaveRow(const CDlDfRec& row, const CUserInfoRec& user, std::vector<std::string> lists[5]) {
  CVyDatabase* db = DlSessionDb();
  CDlTrans trans(db);
  if (!trans.IsOpen()) {
    ShowDlWriteFailed();
    return true;
  }
  // Another workstation may have audited the book, or taken it, since the
  // sheet was opened: then nothing more is written.
  CCBBookRec st;
  if (!CCBBookRec::Load(m_sMonth, m_sBook, st) || st.LR != DlOperatorNo() || !st.SH.empty() || !st.JF.empty())
    return false;
  CDlDfRec stored;
  stored.HO = row.HO, stored.MT = row.MT;
  const bool has = stored.Load();
  // A record with OPNO[2] set is settled: it is reported in lists[2] and left alone.
  if (has && !stored.OPNO[2].empty()) {
    lists[2].push_back(row.HO);
    return true;
  }
  CDlDfRec rec;
  if (has) {
    // Starting from the stored record keeps the readings of the other kind and the remaining
    // fields; a new record takes its codes from the customer.
    rec = stored;
  } else {
    rec.HO = user.HO, rec.KO = user.KO, rec.JO = user.JO, rec.WO = user.WO, rec.UO = user.UO, rec.CCI = user.CCI;
    rec.MT = row.MT;
  }
  rec.OPNO[0] = m_sCb;
  rec.T[0] = m_sReadDay;
  const int kind = Kind(), count = user.BNUM[kind];
  // Only the kind on the sheet is replaced. Meters beyond the customer's count are set to 0, so
  // old readings of a removed meter do not linger.
  for (int k = 0; k < 3; ++k)
    for (int e = 0; e < 2; ++e) rec.DL[kind][k][e] = k < count ? row.DL[kind][k][e] : 0;
  bool insert = true;
  if (HasConsumption(rec)) {
    // An unchanged record is not rewritten. The comparison comes after the reader and day are set,
    // so a change in those alone still saves.
    if (has && rec.IsEqual(stored)) return true;
  } else {
    lists[4].push_back(row.HO);
    // A record without consumption is dropped only if ZB is below parameter 14 and one of the
    // customer conditions holds. In other cases it is kept; ComputeBasicCharge uses the same
    // limit, so a charge may be due without any energy.
    insert = !(user.ZB < DlIntParam(14) &&
               (user.HGBZ == 0 || user.DNFS == 2 || user.DNFS == 3 || user.CCI == 1 || user.CCI > 2));
  }
  // New readings withdraw the computation with its parts; a record whose
  // readings stay keeps both.
  const bool newReadings = has && !SameReadings(rec, stored);
  if (newReadings) WithdrawComputation(rec);
  if (!has && !insert) return true;
  const std::string h = Q(row.HO), m = Q(row.MT);
  bool ok = true;
  // The record is replaced by delete and insert in one transaction. The empty OPNO2 condition
  // spares a settled record, and the DLDFPer parts go only when the readings changed or the record
  // is dropped.
  if (has)
    ok = db->ExecSQL(Format("Delete From DLDF Where HO='%s' And MT='%s' And OPNO2=''", h.c_str(), m.c_str())) &&
         (!(newReadings || !insert) ||
          db->ExecSQL(Format("Delete From DLDFPer Where HO='%s' And MT='%s' And T2=''", h.c_str(), m.c_str())));
  if (ok && insert) ok = db->ExecSQL(rec.GetInsertSql());
  // A refused statement keeps the old row; the save goes on.
  if (ok && !trans.Commit()) ShowDlWriteFailed();
  return true;
}

// The return value and m_bStored tell different things: answering No returns true with nothing
// stored, while Cancel and saveAs return false.
bool CReadingSheet::SaveData(bool saveAs) {
  m_bStored = false;
  if (IsReadOnly()) {
    bill::Error("该文档是只读的，不能存盘！");
    return true;
  }
  if (saveAs) return false;
  bill::BusyScope busy(m_onBusy);
  std::string below;
  if (!CheckEndReadings(below)) {
    const vy::ui::Answer a = bill::Show(below + "\n\n存盘吗？", vy::ui::Buttons::YesNoCancel, vy::ui::Icon::Question);
    if (a == vy::ui::Answer::No) return true;
    if (a == vy::ui::Answer::Cancel) return false;
  }
  CVyDatabase* db = DlSessionDb();
  const std::string month = MonthText(), m = Q(month), b = Q(m_sBook);
  {
    // The unsettled records of customers closed or cut off in the month.
    const std::string closed = Format(
        "HO In (Select HO From UserInfo Where KO Like '%s%%' And T0<='%s' And (T1>='%s' Or T1='') And "
        "(BState='7' Or BState='8'))",
        b.c_str(), m.c_str(), m.c_str());
    // Both deletes commit together. The second spares the parts of customers who have a settled
    // record this month. A failure here is not reported, and the save goes on.
    CDlTrans trans(db);
    if (trans.IsOpen() &&
        db->ExecSQL(Format("Delete From DLDF Where MT='%s' And KO Like '%s%%' And OPNO2='' And %s", m.c_str(),
                           b.c_str(), closed.c_str())) &&
        db->ExecSQL(Format("Delete From DLDFPer Where MT='%s' And T2='' And %s And HO Not In (Select HO From DLDF "
                           "Where MT='%s' And OPNO2<>'')",
                           m.c_str(), closed.c_str(), m.c_str())))
      trans.Commit();
  }
  std::vector<std::string> lists[5];
  m_bStored = true;
  for (int row = 0; row < m_doc.GetRowCount(); ++row) {
    CDlDfRec r;
    const bool complete = RowToRecord(row, r);
    // Without a customer number there is nothing to look up, so the row is listed by its number
    // instead.
    if (r.HO.empty()) {
      lists[0].push_back(Format("%d", row));
      continue;
    }
    CUserInfoRec user;
    user.Reset();
    // The customer data is taken as valid for this month, since its meter count and conditions
    // steer SaveRow.
    if (!user.LoadForMonth(month, r.HO)) {
      lists[3].push_back(r.HO);
      continue;
    }
    // An incomplete row is listed but still passed to SaveRow, with each missing end equal to its
    // start.
    if (!complete) lists[1].push_back(r.HO);
    // Each row has its own transaction, so rows stored before the book was lost stay stored; only
    // the rest is given up.
    if (!SaveRow(r, user, lists)) {
      bill::Error("该文档是只读的，不能存盘！");
      m_bStored = false;
      break;
    }
  }
  const char* const headings[] = {"下列行数的抄表记录无户号：", "下列户号的抄表记录未录起数：",
                                  "下列户号的用户的电费已结算：", "下列户号的用户信息不存在：",
                                  "下列户号的用户未录抄表数："};
  // The headings follow the list indexes used above: 0 no customer number, 1 missing readings, 2
  // settled, 3 unknown customer, 4 no consumption.
  for (int i = 0; i < 5; ++i) {
    if (lists[i].empty()) continue;
    std::string list;
    for (size_t k = 0; k < lists[i].size(); ++k) {
      // Row numbers are joined by commas; customer numbers are set six to a line.
      if (i == 0)
        list += (k ? "," : "") + lists[i][k];
      else
        list += lists[i][k] + ((k + 1) % 6 == 0 ? "\n" : "\t");
    }
    bill::Info(Format("%s\n%s\n\t这些记录行不能存盘！", headings[i], list.c_str()));
  }
  return true;
}
