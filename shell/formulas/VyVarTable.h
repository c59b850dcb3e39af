// Formula variables: named expressions that formulas refer to by a word
// beginning with "#". A table is identified by its owner (0 the system
// variables, else a module's index) and its number within the owner, and is
// stored as the rows of VYVAR in the year database.
#pragma once
#include <string>
#include <vector>

namespace vy::sql {
class Connection;
}

class CVyVarItem {
 public:
  static constexpr int kNumber = 4;
  static constexpr int kString = 5;
  static constexpr int kAuto = 100;

  // Stored column widths of VYVAR (SVAR, SEXP, SNOTE), in bytes.
  static constexpr size_t kMaxName = 10;
  static constexpr size_t kMaxExpression = 200;
  static constexpr size_t kMaxNote = 60;

  CVyVarItem() = default;
  CVyVarItem(std::string var, std::string exp, int type, std::string note)
      : m_strVar(std::move(var)), m_strExp(std::move(exp)), m_nType(type), m_strNote(std::move(note)) {}
  virtual ~CVyVarItem() = default;
  CVyVarItem(const CVyVarItem&) = default;
  CVyVarItem& operator=(const CVyVarItem&) = default;

  bool operator==(const CVyVarItem& o) const {
    return m_strVar == o.m_strVar && m_strExp == o.m_strExp && m_nType == o.m_nType && m_strNote == o.m_strNote;
  }
  bool operator!=(const CVyVarItem& o) const { return !(*this == o); }

  std::string m_strVar;  // name, "#" included
  std::string m_strExp;  // expression
  int m_nType = 0;       // 4 number, 5 string, 100 either
  std::string m_strNote;
};

// "数值" (4), "字符" (5), "自动" (any other).
const char* VarTypeText(int type);

class CVyVarTable {
 public:
  CVyVarTable() = default;
  virtual ~CVyVarTable() = default;
  CVyVarTable(const CVyVarTable&) = default;
  CVyVarTable& operator=(const CVyVarTable&) = default;

  // Owner and number back to 0, every item gone.
  void RemoveAll();
  int GetSize() const { return static_cast<int>(m_items.size()); }
  CVyVarItem GetAt(int i) const { return m_items[static_cast<size_t>(i)]; }
  int Add(const CVyVarItem& item);
  // Grows the table with empty items when i lies at or behind the end.
  void SetAt(int i, const CVyVarItem& item);
  // The first item of that name (byte comparison); false, item untouched,
  // when there is none.
  bool Find(const std::string& name, CVyVarItem* item) const;
  // Same items in the same order; owner and number are not compared.
  bool IsEqual(const CVyVarTable& other) const { return m_items == other.m_items; }
  // Appends the owner's default variables (the module's, or the system's).
  void SetDefaults();
  // Appends the stored rows of (owner, number), ordered by name. prefix is
  // "" for db's own database or a prefix made by MakeDbPrefix.
  void Load(const std::string& prefix, vy::sql::Connection* db);
  // Replaces the stored rows of (owner, number) by the items; false, rows
  // as they were, when a statement was refused (shown).
  bool Save(const std::string& prefix, vy::sql::Connection* db) const;

  int m_nSoft = 0;
  int m_nNo = 0;
  std::vector<CVyVarItem> m_items;
};
