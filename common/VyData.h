// Rows of code tables keyed by hierarchical codes (01, 01-02, 01-02-07):
// a generic row object that learns its table and columns from its subclass,
// builds the clauses that select a code, its lower levels or its direct
// children, reads rows, compares keys and decides whether a code may be
// deleted. CZwSubt is the ledger account list (tables Subt or XM).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"

// One editable field of a row for an entry form.
class CVyFieldDef {
 public:
  void Set(const std::string& caption, const std::string& inputType, int length, int checkParam, int mayBeEmpty);

  std::string m_sName;
  std::string m_sCaption;
  std::string m_sValue;
  std::string m_sInputType;  // "NUMBER 1 13", "CLASSNOSTRING", "MDBSTRING", ...
  int m_bMayBeEmpty = 1;     // 0: an empty value is refused
  int m_nLength = 0;
  int m_nCheckParam = 0;
};

// Modes of the key filters.
enum VyDataMode {
  kVyExactKey = 0,    // the row with this key
  kVyCodeAndBelow = 1,  // this code and all its lower levels
  kVyChildren = 2,    // the direct children (empty code: the top level)
};

class CVyData {
 public:
  struct Layout {
    int nInt = 0, nDouble = 0, nStr = 0;
    int nCodeCol = -1;   // among the text columns
    int nNameCol = -1;   // among the text columns
    int nLevelCol = -1;  // among the integer columns
  };

  CVyData() = default;
  virtual ~CVyData() = default;
  // A new empty row of the same class.
  virtual std::unique_ptr<CVyData> CreateObject() const { return std::make_unique<CVyData>(); }

  virtual void ClearValues();
  void CopyFrom(const CVyData& other);
  // The subclass names its table and columns; markers: "#" key, "#sep#" key
  // and hierarchical code column, "?" name column, "|" level column.
  virtual void GetTableInfo(std::string& table, std::vector<std::string>& names) const;
  // The subclass sizes the value arrays.
  virtual void InitFields() {}
  // Tails that follow "Select Count(*) From ", one per referring table.
  virtual void GetReferenceList(std::vector<std::string>& tails) const;
  virtual void RenameReferences(vy::sql::Connection* db, const CVyData& before);
  virtual void DefineFields(std::vector<CVyFieldDef>& defs) const;
  virtual int CheckRow(vy::sql::Connection* db, CVyData& newRow, const CVyData& oldRow);
  // 1 may be deleted; 0 not (message set, except when only a child count
  // refused it); 2 the code is its parent's only child but has lower levels.
  virtual int CanDelete(vy::sql::Connection* db, std::string& message);
  virtual bool IsSameKey(const CVyData& other);
  virtual bool CanEdit() { return true; }
  virtual std::string BuildWhere(const Layout& layout, const std::string& sep, const std::vector<std::string>& names,
                                 const std::vector<bool>& keys, int mode) const;
  virtual std::string BuildOrderBy(const Layout& layout, const std::string& sep,
                                   const std::vector<std::string>& names, int mode) const;

  void GetColumnLayout(std::string& table, Layout& layout, std::string& sep, std::vector<std::string>& names,
                       std::vector<bool>& keys);
  static std::string JoinColumnNames(const std::vector<std::string>& names);
  // Reads the first matching row; the number of matching rows (0 when none
  // or on failure, the object then unchanged).
  int FindRows(vy::sql::Connection* db, int mode, bool order);
  bool IsReferenced(vy::sql::Connection* db);

  std::vector<int32_t> m_nValues;
  std::vector<double> m_dValues;
  std::vector<std::string> m_sValues;
  std::vector<int32_t> m_nExtra;  // what a subclass keeps beside the columns
};

// The tables and columns that the registered modules declare for a key kind
// ("SUBT", "OPR"); the application installs it, nothing is declared before.
using VyKeyColumnsProvider =
    std::function<void(const std::string& kind, std::vector<std::string>& tables, std::vector<std::string>& columns)>;
void SetKeyColumnsProvider(VyKeyColumnsProvider provider);
void GetKeyColumns(const std::string& kind, std::vector<std::string>& tables, std::vector<std::string>& columns);

class CZwSubt : public CVyData {
 public:
  // table: 1 Subt, 0 XM.
  explicit CZwSubt(int table = 1);
  std::unique_ptr<CVyData> CreateObject() const override;

  void GetTableInfo(std::string& table, std::vector<std::string>& names) const override;
  void InitFields() override;
  void GetReferenceList(std::vector<std::string>& tails) const override;
  void RenameReferences(vy::sql::Connection* db, const CVyData& before) override;
  void DefineFields(std::vector<CVyFieldDef>& defs) const override;
  int CheckRow(vy::sql::Connection* db, CVyData& newRow, const CVyData& oldRow) override;

  int32_t& CLAS() { return m_nValues[0]; }
  int32_t& DLF() { return m_nValues[1]; }
  int32_t& DLW() { return m_nValues[2]; }
  std::string& KNO() { return m_sValues[0]; }
  std::string& NA() { return m_sValues[1]; }
  std::string& OP() { return m_sValues[2]; }
  std::string& FZ() { return m_sValues[3]; }
  std::string& FZN() { return m_sValues[4]; }
  std::string& DL() { return m_sValues[5]; }
  std::string& K0() { return m_sValues[6]; }
  std::string& K1() { return m_sValues[7]; }
  std::string& DW() { return m_sValues[8]; }
  int32_t& TableChoice() { return m_nExtra[0]; }
  bool IsSubt() const { return m_nExtra[0] != 0; }
};
