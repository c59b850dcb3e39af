// The rules of changing one date of the business calendar: the start day of
// a business month or the year end, checked against the data year, the
// month's days and the neighbouring months, offered to the modules and
// written at once.
#pragma once
#include <string>

#include "shell/admin/BusinessCalendar.h"

class CVyDatabase;

class CBusinessMonthRules {
 public:
  CBusinessMonthRules(CVyDatabase* db, int year) : m_pDb(db), m_nYear(year) {}
  virtual ~CBusinessMonthRules() = default;

  // Reads the calendar rows of the database.
  void Load() { LoadMonthRows(m_rows, m_pDb); }
  // Checks date for the row at index (showing why it is refused) and saves
  // it; true when the row now holds it. The same date again: false, silently.
  bool CheckAndSave(int index, const std::string& date);
  // Offers the change to the modules, then writes it; false when a module
  // refuses (it shows its own reason).
  virtual bool SaveMonthDate(int csn, const std::string& newDate, const std::string& oldDate);

  CVyDatabase* m_pDb;
  int m_nYear;
  CMonthRowArray m_rows;

 private:
  const CMonthRow* FindRow(int csn) const;
};
