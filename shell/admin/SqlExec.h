// SQL maintenance: SQL text typed or loaded by an authorised operator, run
// on the year database in a transaction that the operator commits or rolls
// back after seeing how many rows it touched; and *.sql script files.
#pragma once
#include <functional>
#include <string>

class CVyDatabase;

// Operator 101 or an operator holding 0007.
bool MaySqlMaintain();

// The file's bytes as they are (GBK as typed); false when it cannot be read.
bool ReadSqlFile(const std::string& path, std::string& text);
// Writes the text as it is; false when the file cannot be written.
bool WriteSqlFile(const std::string& path, const std::string& text);

enum class VySqlResult { Failed, Committed, RolledBack };
// Runs the text as one batch inside a transaction; confirm gets the row
// count of the batch's last statement and commits with true. A refused
// statement has been shown and is rolled back. The transaction is always
// ended before the function returns.
VySqlResult ExecuteSqlBatch(CVyDatabase* db, const std::string& text, const std::function<bool(int count)>& confirm);
// The question asked before committing.
bool AskCommit(int count);
