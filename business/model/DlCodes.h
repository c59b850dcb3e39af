// The code tables of a year database: branch companies, business offices,
// consumer trades, card books, banks, tariff classes, power-factor bands,
// transformer and meter models. The tables have no keys: every insert and
// code change checks in its transaction that the code is then once in its
// table, and a changed code is carried into the tables that refer to it in
// the same transaction. Everything runs on the session's year database.
#pragma once
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"

// The item texts of a picker: code, one blank, name.
using DlComboItems = std::vector<std::string>;

class CDlcoRec {
 public:
  std::string KNO, NA;
  bool Load(const std::string& code);
  static int LoadAll(std::vector<CDlcoRec>& list);
  static std::string GetNextCode();
  bool Insert() const;
  bool Update(const std::string& oldCode) const;
  static bool Delete(std::string code);
};

class CDepartRec {
 public:
  std::string KNO, NA, ADR;
  bool Load(const std::string& code);
  static int LoadAll(std::vector<CDepartRec>& list);
  static int FillComboBox(DlComboItems& items);
  static std::string GetNextCode();
  bool Insert() const;
  bool Update(const std::string& oldCode) const;
  static bool Delete(std::string code);
};

class CUserClassRec {
 public:
  std::string KNO, NA;
  bool Load(const std::string& code);
  static int LoadAll(std::vector<CUserClassRec>& list);
  static int FillComboBox(DlComboItems& items);
  static std::string GetNextCode();
  bool Insert() const;
  bool Update(const std::string& oldCode) const;
  static bool Delete(std::string code);
};

class CKBookRec {
 public:
  std::string KNO, NA;
  bool Load(const std::string& code);
  // The card books of one business office (number beginning with prefix).
  static int LoadByPrefix(const std::string& prefix, std::vector<CKBookRec>& list);
  static int LoadCodes(std::vector<std::string>& codes, vy::sql::Connection* db = nullptr);
  // The next free ledger number under the office, appended to its code.
  static std::string GetNextCode(const std::string& office);
  bool Insert() const;
  bool Update(const std::string& oldCode) const;
  static bool Delete(std::string code);

  // The move of a card book from another account set of this server
  // (DlKBook.cpp). source is a connection to that account set's year file.
  static bool MoveBook(const std::string& number, const std::string& office, vy::sql::Connection* source,
                       vy::sql::Connection* target);
  static bool CopyBookRows(vy::sql::Connection* target, const std::string& source, const std::string& number,
                           const std::string& newNumber, const std::string& table, const std::string& title,
                           const std::string& column);
  static bool CopyCustomerRows(vy::sql::Connection* target, const std::string& source, const std::string& number,
                               const std::string& newNumber, const std::string& table, const std::string& title);
  static bool CheckMovedCodes(const std::string& newNumber, vy::sql::Connection* target);
  static bool RemoveBookData(const std::string& a, const std::string& b, vy::sql::Connection* db);
  static bool DeleteIn(const std::string& number, vy::sql::Connection* db);
};

class CGlBankRec {
 public:
  std::string KNO, NA, ADR, TELNO;
  bool Load(const std::string& code);
  static int LoadAll(std::vector<CGlBankRec>& list);
  static int FillComboBox(DlComboItems& items);
  static std::string FindName(const std::string& code, const std::vector<CGlBankRec>& banks);
  static std::string GetNextCode();
  bool Insert() const;
  bool Update(const std::string& oldCode) const;
  static bool Delete(std::string code);
};

class CElPriceClRec {
 public:
  std::string KNO, NA;
  bool Load(const std::string& code);
  static int LoadAll(std::vector<CElPriceClRec>& list);
  // The same items for each of the boxes.
  static int FillComboBoxes(std::vector<DlComboItems*>& boxes);
  static std::string GetNextCode();
  bool Insert() const;
  bool Update(const std::string& oldCode) const;
  static bool Delete(std::string code);
};

class CLLiDirRec {
 public:
  double Dci = 0;
  int Load(double value);
  static int LoadAll(std::vector<double>& list);
  // Each band as its shortest text (0.900 as 0.9).
  static int FillComboBox(DlComboItems& items);
  bool Insert() const;
  bool Update(double oldValue) const;
  static bool Delete(double value);
};

class CByqRec {
 public:
  std::string KNO, NA;
  bool Load(const std::string& code);
  static int LoadAll(std::vector<CByqRec>& list);
  static int FillComboBox(DlComboItems& items);
  static std::string GetNextCode();
  bool Insert() const;
  bool Update(const std::string& oldCode) const;
  static bool Delete(std::string code);
};

class CDnbRec {
 public:
  std::string KNO, NA;
  int ZL = 0, XL = 0, L0 = 0, L1 = 0;
  bool Load(const std::string& code);
  // Empties the list first; reads from db (the session's when null).
  static int LoadAll(std::vector<CDnbRec>& list, vy::sql::Connection* db = nullptr);
  // Leaves the boxes untouched when there is no model.
  static int FillComboBoxes(std::vector<DlComboItems*>& boxes);
  // Copies the model of that code from a loaded list; false (unchanged)
  // when absent.
  bool Find(const std::string& code, const std::vector<CDnbRec>& models);
  static std::string GetNextCode();
  bool Insert() const;
  bool Update(const std::string& oldCode) const;
  static bool Delete(std::string code);
};
