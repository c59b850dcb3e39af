// The report catalogue (bbInfo7 beside the report header bbInfo): one entry
// per report (empty sub-table number) and per sub table, and the operations
// on whole reports and sub tables. Each operation that writes runs in one
// transaction (unless the caller holds one) and commits whole or not at all.
#pragma once
#include <string>
#include <vector>

namespace vy::sql {
class Connection;
}

// The longest sub-table number (bbInfo6.sSubNo, bbInfo7.sSubNo).
inline constexpr int kMaxSubNoLength = 15;

class CBbInfoRec {
 public:
  CBbInfoRec() = default;
  CBbInfoRec(const CBbInfoRec&) = default;
  CBbInfoRec& operator=(const CBbInfoRec&) = default;
  virtual ~CBbInfoRec() = default;
  void CopyFrom(const CBbInfoRec& other) { *this = other; }
  bool operator==(const CBbInfoRec& o) const {
    return nNo == o.nNo && sSubNo == o.sSubNo && sNa == o.sNa && srptNo == o.srptNo;
  }
  void Clear() { *this = CBbInfoRec(); }

  // The entry; false (record unchanged) when there is none.
  bool Load(int no, const std::string& subNo, vy::sql::Connection* db);
  // Appends the entries of "... From bbInfo7 " + where; the array's size,
  // 0 when the query failed.
  int LoadList(const std::string& where, std::vector<CBbInfoRec>& list, vy::sql::Connection* db);
  // Changes the entry old into this one (a report's number and name, or a
  // sub table's number, name and reporting number, renumbering what hangs
  // below). False after saying why, nothing changed.
  bool Modify(const CBbInfoRec& old, vy::sql::Connection* db);
  // A report with everything of it, or a sub table with its descendants.
  static bool Delete(int no, const std::string& subNo, vy::sql::Connection* db);
  // Copies report no of source into destination under *newNo (no itself,
  // or the next free number and the name prefixed "复件_" when taken).
  static bool CopyReport(int no, int* newNo, vy::sql::Connection* destination, vy::sql::Connection* source);
  // Copies the catalogue entries below srcSub of srcNo (all its sub tables
  // when empty) to below dstSub of dstNo.
  static bool PasteSubTables(int srcNo, const std::string& srcSub, int dstNo, const std::string& dstSub,
                             vy::sql::Connection* destination, vy::sql::Connection* source);

  int nNo = 0;
  std::string sSubNo;
  std::string sNa;
  std::string srptNo;
};

bool ReportHasSubTableData(int no, vy::sql::Connection* db);
// Index of the first record of (no, subNo), copied to *out; -1 when none.
int FindBbInfoRec(int no, const std::string& subNo, const std::vector<CBbInfoRec>& list, CBbInfoRec* out);
// The first backslash-separated part as a number (0 when not numeric) and
// the rest behind that backslash; -1 and "" for an empty chain.
void SplitFirstNumber(const std::string& chain, int* first, std::string* rest);
