/*
 * Turns one customer's data into the texts of a two-year card. Load resets everything, reads the
 * newest version of the customer, then fills the grid, the network texts and the tariff note.
 * ReplaceHeader and GetNoteValue afterwards render from what Load left behind. The kind of meter,
 * the model lists and the tariff classes must be set before Load. ReplaceHeader reads the kind and
 * models again, so changing them without a new Load makes headers and readings disagree.
 */
#include "business/billing/CBBookCard.h"

#include <cmath>
#include <cstdlib>

#include "business/billing/CBBookRec.h"
#include "business/model/DirSheet.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/Elnet.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"

// The second eight codes are the first eight plus ten. The grid is indexed by position and not by
// code: position 9 holds code 18, the day of year 2.
const int CCBBookCard::kCodes[kColumns] = {1, 8, 2, 3, 4, 5, 6, 7, 11, 18, 12, 13, 14, 15, 16, 17};

namespace {
const CDnbRec* FindModel(const std::string& code, const std::vector<CDnbRec>& models) {
  for (const CDnbRec& m : models)
    if (m.KNO == code) return &m;
  return nullptr;
}
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the pattern is not
  // replaced again. The pattern must not be empty.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}
}  // namespace

void CCBBookCard::Clear() {
  m_bHasUser = false;
  m_User.Reset();
  // All twelve rows get their full width here, which lets Load write cells by index without
  // checking.
  m_Rows.assign(12, std::vector<std::string>(kColumns));
  for (std::string& s : m_sNetwork) s.clear();
  m_sTariffSplit.clear();
}

std::string CCBBookCard::FormatReading(double value, const CDnbRec* model) {
  if (std::fabs(value) < 0.00001) return {};
  // With ZL 4 and XL 0 a reading of 57 is padded to width 4 and becomes "0057"; 12345 exceeds that
  // dial and is written as a plain number below.
  if (model && model->ZL > 0 && value <= std::pow(10.0, model->ZL) - 0.00001) {
    std::string s = vy::Format("%*.*lf", model->ZL, model->XL, value);
    for (char& c : s)
      if (c == ' ') c = '0';
    return s;
  }
  std::string s = NumToStr(value, 0, 0, 6);
  std::string out;
  for (char c : s)
    if (c != ',') out += c;
  return out;
}

void CCBBookCard::Load(const std::string& ho, vy::sql::Connection* db1, vy::sql::Connection* db2) {
  Clear();
  // Done before the customer is looked up, so an unknown customer still gets a grid with its month
  // numbers.
  for (int m = 1; m <= 12; ++m) m_Rows[m - 1][0] = m_Rows[m - 1][8] = vy::Format("%d", m);
  if (ho.empty() || !m_User.LoadLatest(ho)) return;
  m_User.ZeroMissingNumbers();  // an empty number column shows as 0
  m_bHasUser = true;
  const int kind = m_bReactive ? 1 : 0;
  CDlDfRec rec;
  std::vector<CDlDfRec> months;
  rec.LoadYearRecords(ho, months, db1, db2);
  // The book is the leading part of KO, as long as the two parameters together: with 2 and 3,
  // "0100123" belongs to book "01001". Negative sums count as 0 and a short KO is taken whole.
  const size_t book = static_cast<size_t>(std::max(0, DlIntParam(4) + DlIntParam(7)));
  std::vector<std::string> days;
  CCBBookRec::LoadReadingDays(m_User.KO.substr(0, std::min(book, m_User.KO.size())), days, db1, db2);
  for (int y = 0; y < 2; ++y)
    for (int k = 0; k < 12; ++k) {
      std::vector<std::string>& row = m_Rows[k];
      // Both years lie one after another in days and months: March of year 2 is at 14. Its cells
      // start at column 8, so the end reading of meter 2 goes to column 13.
      const size_t at = static_cast<size_t>(y * 12 + k);
      const int base = y * 8;
      // The conversion drops the leading zero, so "05" is shown as 5.
      if (at < days.size() && !days[at].empty()) row[base + 1] = vy::Format("%d", std::atoi(days[at].c_str()));
      // Tested after the day is written, so a month without a record still shows its reading day.
      if (at >= months.size()) continue;
      // Only the meters the customer has, with a number, are read.
      for (int m = 0; m < 3 && m < m_User.BNUM[kind]; ++m) {
        if (m_User.BH[kind][m][1].empty()) continue;
        // Each year has its own model list, so a reading is padded to the dial its model has in
        // that year's list.
        const CDnbRec* model = FindModel(m_User.BH[kind][m][0], m_Models[y]);
        row[base + 2 + 2 * m] = FormatReading(months[at].DL[kind][m][0], model);
        row[base + 3 + 2 * m] = FormatReading(months[at].DL[kind][m][1], model);
      }
    }
  // Network texts from the sheet valid in the version's start month.
  CDirSheetRec sheet;
  if (!m_User.WO.empty() && sheet.FindForMonth(0, m_User.T0)) {
    CElnet node;
    node.T = sheet.T;
    node.KNO = m_User.WO;
    std::string path;
    std::vector<std::string> codes, names;
    // The path's first three nodes are kept in order, which GetNoteValue relies on for 变电站, 线路 and
    // 变压器. Without a path the texts stay empty.
    if (node.GetPath(DlSessionDb(), path, codes, names) > 0)
      for (size_t i = 0; i < 3 && i < codes.size(); ++i)
        m_sNetwork[i] = "(" + codes[i] + ")" + (i < names.size() ? names[i] : std::string());
  }
  std::string split;
  // Empty classes are skipped, an unknown one appears without a name, and a missing share counts
  // as 0. Classes 居民 with 60 and 商业 with 40 give "注：居民:60％，商业:40％。".
  for (size_t i = 0; i < m_User.DJCL.size(); ++i) {
    if (m_User.DJCL[i].empty()) continue;
    std::string name;
    for (const CElPriceClRec& c : m_Classes)
      if (c.KNO == m_User.DJCL[i]) name = c.NA;
    split += (split.empty() ? "" : "，") +
             vy::Format("%s:%d％", name.c_str(), i < m_User.DLPer.size() ? m_User.DLPer[i] : 0);
  }
  if (!split.empty()) m_sTariffSplit = "注：" + split + "。";
}

std::string CCBBookCard::ReplaceHeader(const std::string& words) const {
  // With data year 2024 and choice 0 the two headers read 2023 and 2024.
  std::string s = Replace(words, "#cbyear1", vy::Format("%d 年度", m_nDataYear + m_nYearChoice - 1));
  s = Replace(s, "#cbyear2", vy::Format("%d 年度", m_nDataYear + m_nYearChoice));
  const int kind = m_bReactive ? 1 : 0;
  for (int y = 0; y < 2; ++y)
    for (int m = 0; m < 3; ++m) {
      // Without a customer the placeholders are still replaced, by nothing, so none of them shows
      // on the card. With a known model the dial follows the number, as in "123(5.1)" for ZL 5 and
      // XL 1.
      std::string text = m_bHasUser ? m_User.BH[kind][m][1] : std::string();
      if (const CDnbRec* model = m_bHasUser ? FindModel(m_User.BH[kind][m][0], m_Models[y]) : nullptr;
          model && model->ZL > 0)
        text = vy::Format("%s(%d.%d)", text.c_str(), model->ZL, model->XL);
      s = Replace(s, vy::Format("#cbbh%d%d", y + 1, m + 1), text);
    }
  return s;
}

bool CCBBookCard::GetNoteValue(const std::string& prompt, std::string& text) const {
  const CUserInfoRec& u = m_User;
  const bool has = m_bHasUser;
  if (prompt == "户号") {
    text = has ? u.HO + (u.BState == 7 ? "(状态：销户)" : u.BState == 8 ? "(状态：停电)" : "") : "";
  } else if (prompt == "卡本号") {
    text = has ? u.KO : "";
  } else if (prompt == "户名") {
    text = has ? u.HA : "";
  } else if (prompt == "地址") {
    text = has ? u.ADR : "";
  } else if (prompt == "电话") {
    text = has ? u.TELNO : "";
  } else if (prompt == "变电站" || prompt == "线路" || prompt == "变压器") {
    // Needs no customer test, because Clear empties these texts and Load fills them after a
    // customer is found.
    text = m_sNetwork[prompt == "变电站" ? 0 : prompt == "线路" ? 1 : 2];
  } else if (prompt == "表计") {
    text = has ? vy::Format("%s功表%d只", m_bReactive ? "无" : "有", u.BNUM[m_bReactive ? 1 : 0]) : "";
  } else if (prompt == "容量") {
    text = has ? NumToStr(u.DLRon, 0, 0, 6) + " KVA" : "";
  } else if (prompt == "电流互感器") {
    // HGBZ is read as two flags: 1 means current transformers, 2 voltage transformers and 3 both.
    // The ratio is shown for a flag that is set, 无 otherwise.
    text = !has ? "" : (u.HGBZ & 1) ? vy::Format("%d／%d", u.DLY[0][0], u.DLY[0][1]) : "无";
  } else if (prompt == "电压互感器") {
    text = !has ? "" : (u.HGBZ / 2) ? vy::Format("%d／%d", u.DLY[1][0], u.DLY[1][1]) : "无";
  } else if (prompt == "用电性质划分") {
    text = m_sTariffSplit;
  } else {
    // The text is left as the caller passed it.
    return false;
  }
  return true;
}
