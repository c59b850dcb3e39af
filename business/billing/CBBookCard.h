// The meter-reading card of one customer: for two consecutive years the
// twelve months with their reading days and the start and end readings of
// up to three meters of one kind, the header texts of the years and meters,
// and the customer's particulars shown around the grid.
#pragma once
#include <string>
#include <vector>

#include "business/model/DlCodes.h"
#include "business/model/UserInfoRec.h"
#include "platform/sqlserver/Connection.h"

class CCBBookCard {
 public:
  static constexpr int kColumns = 16;
  // Column codes in their shown order: month, day, then start and end of
  // meters 1 to 3, for year 1 and year 2.
  static const int kCodes[kColumns];

  // The customer's newest version and its card; without a customer (or
  // when it is not found) every value is empty. db1, db2: the years (either
  // may be null); first: the first year.
  void Load(const std::string& ho, vy::sql::Connection* db1, vy::sql::Connection* db2);
  void Clear();
  // A reading to the dial of the model: digits filled with "0"; a plain
  // number without a model or above its dial; empty within 0.00001 of 0.
  static std::string FormatReading(double value, const CDnbRec* model);
  // "#cbyear1", "#cbyear2" and "#cbbh<y><m>" replaced.
  std::string ReplaceHeader(const std::string& words) const;
  // The text of a system note by its prompt; false for other prompts.
  bool GetNoteValue(const std::string& prompt, std::string& text) const;

  // Settings of the card.
  bool m_bReactive = false;
  int m_nYearChoice = 0;
  int m_nDataYear = 0;
  std::vector<CDnbRec> m_Models[2];
  std::vector<CElPriceClRec> m_Classes;

  // The card shown.
  bool m_bHasUser = false;
  CUserInfoRec m_User;
  std::vector<std::vector<std::string>> m_Rows;  // 12 rows of kColumns
  std::string m_sNetwork[3];
  std::string m_sTariffSplit;
};
