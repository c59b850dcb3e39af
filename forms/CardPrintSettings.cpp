/*
 * Converts a card's print settings between a record in memory and numbered text rows of SysCsTab,
 * and checks what the setup dialog entered. Load passes the stored rows one by one to ApplyRow and
 * Save writes what Rows returns, so both must use the same codes. Apart from the title and the
 * screen size, values equal to the constructor's defaults get no row, so loading onto a freshly
 * built record brings them back. Paper is stored as for portrait; a record whose landscape flag is
 * 1 holds it swapped.
 */
#include "forms/CardPrintSettings.h"

#include <utility>

#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyCsTab.h"
#include "controls/VyListPrint.h"
#include "platform/localdb/LocalDb.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

namespace {
// A face name is cut to this length both when read and when written; a Windows LOGFONT likewise
// has 32 places, one of them for the terminating null.
constexpr size_t kFaceMax = 31;
}

// Rows compares against a record built here, so changing a default also changes what stored
// records without that row mean.
CVyCardPrintSettings::CVyCardPrintSettings() {
  const VyLogFont base = CVyUtil().GetDefaultFont();
  m_TitleFont = base;
  m_TitleFont.height = 24;
  m_TitleFont.faceName = "黑体";
  m_BodyFont = base;
  m_BodyFont.height = 12;
}

void CVyCardPrintSettings::ApplyRow(int code, const std::string& v) {
  switch (code) {
    case 10: m_sTitle = v; return;
    case 20: m_nLeft = StrToInt(v); return;
    case 21: m_nTop = StrToInt(v); return;
    case 22: m_nRight = StrToInt(v); return;
    case 23: m_nBottom = StrToInt(v); return;
    case 30: m_nPaperWidth = StrToInt(v); return;
    case 31: m_nPaperLength = StrToInt(v); return;
    case 40: m_nTitleColor = uint32_t(StrToLong(v)); return;
    case 41: m_nBodyColor = uint32_t(StrToLong(v)); return;
    case 50: m_nLandscape = StrToInt(v); return;
    case 60: m_nScreenWidth = StrToInt(v); return;
    case 61: m_nScreenHeight = StrToInt(v); return;
    default: break;
  }
  // The hundreds pick the font and the rest its member: 113 is the title font's face name, 205 is
  // number 5 of the body font.
  if ((code >= 100 && code <= 113) || (code >= 200 && code <= 213)) {
    VyLogFont& f = code < 200 ? m_TitleFont : m_BodyFont;
    const int member = code % 100;
    if (member == 13)
      f.faceName = vy::GbkLeft(v, kFaceMax);
    else
      SetLogFontNumber(f, member, StrToInt(v));
  }
}

std::vector<std::pair<int, std::string>> CVyCardPrintSettings::Rows() const {
  const CVyCardPrintSettings d;
  std::vector<std::pair<int, std::string>> rows;
  // Save deletes the old rows first, so a field set back to its default loses its row instead of
  // keeping a stale one.
  auto num = [&rows](int code, long long value, long long def) {
    if (value != def) rows.emplace_back(code, vy::Format("%lld", value));
  };
  // Undoes the swap made by Load: a landscape sheet of 2970 x 2100 goes out as 2100 x 2970, which
  // equals the defaults and so needs no paper rows.
  const bool landscape = m_nLandscape == 1;
  rows.emplace_back(10, m_sTitle);
  num(20, m_nLeft, d.m_nLeft);
  num(21, m_nTop, d.m_nTop);
  num(22, m_nRight, d.m_nRight);
  num(23, m_nBottom, d.m_nBottom);
  num(30, landscape ? m_nPaperLength : m_nPaperWidth, d.m_nPaperWidth);
  num(31, landscape ? m_nPaperWidth : m_nPaperLength, d.m_nPaperLength);
  // A colour is an RGB value written as a decimal integer.
  num(40, int32_t(m_nTitleColor), int32_t(d.m_nTitleColor));
  num(41, int32_t(m_nBodyColor), int32_t(d.m_nBodyColor));
  num(50, m_nLandscape, d.m_nLandscape);
  rows.emplace_back(60, vy::Format("%d", m_nScreenWidth));
  rows.emplace_back(61, vy::Format("%d", m_nScreenHeight));
  const VyLogFont* fonts[2] = {&m_TitleFont, &m_BodyFont};
  const VyLogFont* defaults[2] = {&d.m_TitleFont, &d.m_BodyFont};
  for (int k = 0; k < 2; ++k) {
    const int base = 100 * (k + 1);
    for (int f = 0; f < 13; ++f) num(base + f, LogFontNumber(*fonts[k], f), LogFontNumber(*defaults[k], f));
    if (fonts[k]->faceName != defaults[k]->faceName)
      rows.emplace_back(base + 13, vy::GbkLeft(fonts[k]->faceName, kFaceMax));
  }
  return rows;
}

bool CVyCardPrintSettings::Load(vy::localdb::Database* local) {
  if (!local) return false;
  try {
    vy::localdb::Recordset rs(local);
    // The columns have no alias, so the engine names them Expr1000 and Expr1001 in the order
    // selected; reordering them breaks the lookups below.
    rs.Open(vy::Format("Select Val(CsNA),RTrim(CsVal) From SysCsTab Where Cs=%d And CsN=%d",
                       VyCs::kCardPrintSettings, m_nCardKey));
    for (; !rs.IsEOF(); rs.MoveNext())
      ApplyRow(int(rs.GetLong("Expr1000")), rs.IsNull("Expr1001") ? std::string() : rs.GetText("Expr1001"));
    rs.Close();
  } catch (const vy::localdb::DaoError&) {
    return false;
  }
  // This waits until the loop is done because the query sets no order, and the landscape flag may
  // arrive after the paper sizes.
  if (m_nLandscape == 1) std::swap(m_nPaperWidth, m_nPaperLength);
  return true;
}

bool CVyCardPrintSettings::Save(vy::localdb::Database* local) const {
  if (!local) return false;
  // Inside a transaction the caller has begun, commit and rollback stay with the caller, who
  // learns of a failure from the result.
  const bool own = !local->InTransaction();
  try {
    if (own) local->BeginTrans();
    local->Execute(vy::Format("Delete From SysCsTab Where Cs=%d And CsN=%d", VyCs::kCardPrintSettings, m_nCardKey),
                   128);
    for (const auto& [code, value] : Rows())
      local->Execute(vy::Format("Insert Into SysCsTab(Cs,CsN,CsNA,CsVal) Values(%d,%d,'%d',%s)",
                                VyCs::kCardPrintSettings, m_nCardKey, code, SqlLiteral(value).c_str()),
                     128);
    if (own) local->CommitTrans();
  } catch (const vy::localdb::DaoError& e) {
    if (own) local->Rollback();
    vy::ui::MessageBox(e.what(), vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  return true;
}

const std::vector<std::string>& CardPaperTexts() { return ListPaperTexts(); }

std::string CardPaperText(int width, int length) {
  const std::string t = vy::Format("%d x %d", width, length);
  for (const std::string& p : CardPaperTexts())
    if (p.compare(0, t.size(), t) == 0) return p;
  return t + " 自定义";
}

// The paper size is written into the record even when a later check refuses it. Margins may use up
// the whole sheet: a width of 500 with 300 left and 200 right passes, 201 right does not.
VyCardPrintCheck CheckCardPrintSetup(const std::string& paperText, CVyCardPrintSettings& s) {
  using namespace cardprintid;
  if (!ParseListPaperText(paperText, &s.m_nPaperWidth, &s.m_nPaperLength)) return {"未录入有效的纸张宽度！", IDC_PAPER};
  if (s.m_nPaperWidth < 500 || s.m_nPaperLength < 500) return {"纸张太小！", IDC_PAPER};
  if (s.m_nPaperWidth < s.m_nLeft + s.m_nRight) return {"纸张宽度无法与纸边距匹配！", IDC_LEFT};
  if (s.m_nPaperLength < s.m_nTop + s.m_nBottom) return {"纸张长度无法与纸边距匹配！", IDC_TOP};
  if (s.m_nScreenWidth < 50 || s.m_nScreenHeight < 50) return {"屏幕尺寸太小！", IDC_SCREEN_WIDTH};
  return {};
}
