// The print settings of one document kind and template: page layout, four
// fonts and the column widths, kept in the year database's tables VYPAGESET,
// VYFONT and FIELDWIDTH.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/VyUtil.h"
#include "platform/sqlserver/Connection.h"

class CVyPageSet {
 public:
  CVyPageSet();
  CVyPageSet(const CVyPageSet& other);
  virtual ~CVyPageSet() = default;
  CVyPageSet& operator=(const CVyPageSet& other);
  // Any member, font field or width differs; the template is not compared.
  bool operator!=(const CVyPageSet& other) const;
  bool operator==(const CVyPageSet& other) const { return !(*this != other); }

  // The built-in defaults; template and widths untouched.
  void Reset();
  // Reset, then the application's adjustments for the kind and template.
  void SetDefaults(int nFlag, const std::string& sFieldMode);

  static bool CreateFontTable(vy::sql::Connection* db);
  static bool CreatePageSetTables(vy::sql::Connection* db);
  void Load(vy::sql::Connection* db, int nFlag, const std::string& sFieldMode);
  // Replaces the stored setting by this one, in one transaction: a refused
  // statement is shown and the stored setting stays as it was.
  bool Save(vy::sql::Connection* db, int nFlag, const std::string& sFieldMode);

  int AllPage, SelectPage, MaxPage, FromPage, ToPage, PageRow;
  int PageWidth, PageLength;  // tenths of a millimetre, as oriented
  int PageLeft, PageTop, PageRight, PageBottom;
  int PageCopies;  // orientation: 1 portrait, 0 landscape
  uint32_t TopicColor, HeadColor, TextColor, TailColor, OutBox, FormLine;
  VyLogFont m_Fonts[4];  // title, page head, body, page foot
  std::string m_sFieldMode;
  std::vector<int> m_Widths;
};

// The application's adjustment of the defaults of a kind and template (each
// module in turn); installed by the application, none before.
using VyPrintDefaultsHook = std::function<void(CVyPageSet& set, int nFlag, const std::string& sFieldMode)>;
void SetPrintDefaultsHook(VyPrintDefaultsHook hook);

// For each kind: the defaults of the kind and template "0", saved for that
// kind and template "0" (the application's WriteDefaultPrintSettings).
void WriteDefaultPrintSettings(vy::sql::Connection* db, const std::vector<int>& kinds);
