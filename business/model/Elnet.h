// The supply network: substations, the lines leaving them and the
// transformers on the lines, one row of Elnet per node and network sheet.
// A node's code is its parent's code followed by its own segment (widths
// from integer parameters 1 to 3). Customers (UserInfo.WO), the charge
// records (DLDF.WO, DLDFPer.WO) and the network statistics (Dlrpt2.KNO)
// carry node codes, so every change of a code is carried into them.
#pragma once
#include <string>
#include <vector>

#include "common/VyData.h"
#include "platform/sqlserver/Connection.h"

class CElnet {
 public:
  std::string T;    // start month of the sheet
  std::string KNO;  // node code
  std::string NA, ADR, SPE, SCC, T0;
  int RONL = 0;

  void ClearValues() { *this = CElnet(); }
  void CopyFrom(const CElnet& o) { *this = o; }
  // keys: T and KNO; otherwise every other field.
  void CopyFields(const CElnet& o, bool keys);

  // Tails after "Select Count(*) From ", %s being the code.
  static void GetReferenceList(std::vector<std::string>& tails);
  bool IsReferenced(vy::sql::Connection* db) const;
  void DefineFields(std::vector<CVyFieldDef>& defs) const;
  bool IsSameKey(const CElnet& o) const { return T == o.T && KNO == o.KNO; }
  // 0 the node, 1 the node and its subtree, 2 its direct children.
  std::string BuildWhere(int mode) const;
  static std::string GetOrderBy() { return "Order By KNO"; }
  static std::string GetColumnList() { return "RONL,T,KNO,NA,ADR,SPE,SCC,T0"; }
  std::string GetValueList() const;

  // The rows of the mode; the first is copied into the record.
  int Select(vy::sql::Connection* db, int mode);
  // Appends the rows; where and order replace the mode's clauses when given.
  int SelectAll(vy::sql::Connection* db, std::vector<CElnet>& rows, int mode, const std::string& where = "",
                const std::string& order = "") const;

  // The level widths and the code length of the deepest level.
  static int Width(int level);
  static int MaxCodeLength() { return Width(0) + Width(1) + Width(2); }
  // 0 substation, 1 line, 2 transformer (by length alone).
  static int LevelOf(const std::string& code);
  static std::string GetParentCode(const std::string& code);
  static int SplitLevels(std::vector<std::string>& codes, const std::string& code);
  // The width of the segment of a child of code; 0 under a transformer.
  static int ChildWidth(const std::string& code);
  // KNO followed by the next free segment of a child of KNO.
  std::string GetNextChildCode(vy::sql::Connection* db) const;
  int GetMaxCodeLength(vy::sql::Connection* db) const;

  bool Validate(bool showMessages) const;
  // The rows that now carry the key (1 on success).
  int InsertRow(vy::sql::Connection* db);
  // Every write below runs in one transaction (or joins the caller's): a
  // refused statement leaves the network and every reference as they were.
  bool Insert(vy::sql::Connection* db, bool showMessages);
  bool Modify(vy::sql::Connection* db, const CElnet& old, bool showMessages);
  bool DeleteRows(vy::sql::Connection* db, int mode) const;
  // 0 refused (message set), 1 the node with its subtree, 2 the node alone,
  // its subtree moving up one level.
  int CanDelete(vy::sql::Connection* db, std::string& message) const;
  bool Delete(vy::sql::Connection* db, bool showMessages);
  // Gives the old subtree this record's code; no transaction of its own.
  bool RecodeSubtree(vy::sql::Connection* db, const CElnet& old, int mode) const;
  // Carries the code change into the referring tables, card book by card
  // book; no transaction of its own.
  bool RenameReferences(vy::sql::Connection* db, const CElnet& old) const;
  // Copies the subtree of source (read from sourceDb) to this record's key
  // in targetDb, all rows or none.
  bool PasteCopy(vy::sql::Connection* targetDb, vy::sql::Connection* sourceDb, const CElnet& source,
                 bool showMessages);
  // The names of the node's levels joined by "/"; the rows of the node.
  int GetPath(vy::sql::Connection* db, std::string& pathText, std::vector<std::string>& codes,
              std::vector<std::string>& names);
};

// The network codes on the clipboard: "剪切"/"复制" + database name, the
// codes, the sheet month, one a line. False (nothing taken) when a code is
// not digits of a network length or the month not six digits.
bool ParseElnetClipboard(const std::vector<std::string>& lines, std::vector<std::string>& codes,
                         std::string& month);
