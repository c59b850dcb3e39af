// A new account set or year file, and renumbering an account set: the
// proposals and checks of the account-set dialog and the steps that build
// the year database. A new year database whose set-up fails is dropped
// again, and a renumbering either renames every database or none.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/VyDatabase.h"
#include "shell/VyConnectInfo.h"

class CVyApp;

class CAccountSet {
 public:
  // key: what the sign-in tree has selected: empty, an account-set number,
  // or number and year (eight characters).
  CAccountSet(CVyApp& app, bool newMode, const std::string& key);

  // Connects to "master" with the record and makes the proposals. False
  // (after "未选择正确的数据库连接！") when master cannot be opened.
  bool Begin(const CVyConnectInfo& record);
  // OK: creates the year database or renames the account set's databases.
  // False keeps the dialog open; focus receives 1074 or 1075.
  bool Validate(int* focus);

  CVyApp& m_app;
  bool m_bNewMode;
  std::string m_sNumber;  // account-set number (edit 1074)
  std::string m_sStart;   // the number the dialog was opened with
  std::string m_sYear;    // year (edit 1075)
  CVyDatabase m_master;
  CVyConnectInfo m_info;  // after a creation its database is the new one
  // The window side's busy window around the creation (show, hide).
  std::function<void(bool show)> m_onBusy;

 private:
  bool Renumber(int* focus);
  bool Create(int year, int* focus);
  // The steps after CREATE DATABASE on the open new database; the names
  // of the steps that failed.
  std::vector<std::string> SetUp(CVyDatabase& db, const std::string& name, int year, int* focus, bool* neighbourFailed);
};

// The current calendar year of the local clock.
int CurrentYear();
