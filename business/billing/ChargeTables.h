// The tables one charge run reads, loaded once for the month of the run
// and passed to every customer-month computed in it.
#pragma once
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "business/model/DlCodes.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlParamTables.h"
#include "business/model/UserInfoRec.h"

namespace vy::sql {
class BulkInsert;
class Connection;
class TableFit;
}  // namespace vy::sql

// Rows a book reads, kept from book to book: the next book's rows are read
// into the same objects, whose texts and arrays keep their room. The rows
// in use stay where they are until Clear; growing adds at the end.
template <class T>
class CBookRows {
 public:
  using iterator = typename std::deque<T>::iterator;
  using const_iterator = typename std::deque<T>::const_iterator;
  // The next row, as the last book left it (a new one the first time).
  T& Add() {
    if (used_ == rows_.size()) rows_.emplace_back();
    return rows_[used_++];
  }
  void Clear() { used_ = 0; }
  iterator begin() { return rows_.begin(); }
  iterator end() { return rows_.begin() + static_cast<std::ptrdiff_t>(used_); }
  const_iterator begin() const { return rows_.begin(); }
  const_iterator end() const { return rows_.begin() + static_cast<std::ptrdiff_t>(used_); }

 private:
  std::deque<T> rows_;
  size_t used_ = 0;
};

struct CDlChargeTables {
  std::string month;
  std::vector<CBh1Rec> byRating;    // Bh1 kind 0: instrument transformers
  std::vector<CBh1Rec> byCapacity;  // Bh1 kind 1, or kind 2 (no-load) under parameter 21 = 2
  std::vector<CBh2Rec> byEnergy;    // Bh2
  std::vector<CDnbDlRec> meterLoss; // DnbDl
  std::vector<CElPriceRec> prices;  // ElPrice
  std::vector<CDnbRec> models;      // Dnb, all

  // The version valid in the month per customer number, as a look-up by
  // number finds it, when a book computation has read them (else empty);
  // they point into the two stores, which hold the versions the book read.
  std::unordered_map<std::string, const CUserInfoRec*> validVersions;
  CBookRows<CUserInfoRec> versionStore, validStore;
  // The records a book computes, while it runs.
  std::vector<CDlDfRec> bookRecords;
  // Per office-and-ledger prefix, the sub-meter versions valid in the month
  // in the order the select gives them (read once while a book runs): the
  // book's own in versionStore, those of another prefix in subMeterStore.
  bool keepSubMeters = false;
  std::map<std::string, std::vector<const CUserInfoRec*>> subMeters;
  std::deque<CUserInfoRec> subMeterStore;
  // Per prefix and length of a main meter's number: for each text of that
  // length, the places in subMeters[prefix] of the sub-meters whose MBO
  // holds it, in their order (made when first asked).
  std::map<std::pair<std::string, size_t>, std::unordered_map<std::string, std::vector<size_t>>> subMeterHolders;

  // While a book runs: the month's stored rows of sub-meters and of the
  // main meters whose power factor others take (the customer number as
  // read, the two billed energies and the power factor), by PartKey, read
  // for a prefix's sub-meters (or the book's main meters) at once (a row
  // the book holds as its record's stored image is taken from there) and
  // kept up with each write of the book. Only numbers of plain ASCII are kept,
  // whose PartKey is exactly the year file's equality; a number absent is
  // read when asked.
  struct SubMeterRow {
    std::string HO;
    int BJDL[2] = {0, 0};
    double LL = 0;
  };
  mutable std::unordered_map<std::string, std::vector<SubMeterRow>> subMeterRows;
  std::unordered_set<std::string> subMeterRowsRead;  // prefixes read whole
  bool mainRowsRead = false;

  // The power-factor adjustment rows of the month, per band, read once.
  bool llSheetLooked = false;
  std::string llSheet;
  std::map<long long, std::vector<CLLiPercentRec>> llRows;
  const std::vector<CLLiPercentRec>& AdjustmentRows(double band);

  // While a book runs: the customers that may have parts of the month
  // stored, by PartKey (numbers the year file takes as equal share a key):
  // those found when the book began and those whose parts were written
  // since. Others have none for the save to delete.
  bool partsKnown = false;
  std::string partsMonth;
  std::unordered_set<std::string> mayHaveParts;

  // While a book runs: the stored records of the book, by StoredKey, from
  // the book's read and kept up with each write (as the record written,
  // whose texts are what the row holds). A save rewrites only the columns
  // whose value differs. A record with NULLs, or a number whose text does
  // not give it back, has none (it is rewritten whole).
  mutable std::unordered_map<std::string, CDlDfRec> storedImages;
  // While a book runs: the customers (by PartKey) whose month, tables.month,
  // has exactly one stored row, the unsettled one the book read. Their
  // record is rewritten without asking again whether a row is settled.
  std::unordered_set<std::string> singleRows;

  // The parts' insert, prepared once for the run's connection. Parts are
  // kept here until FlushParts writes them together (and shows the message
  // of a refused one). While a book runs (deferParts) they are written when
  // the book ends or before anything reads parts or deletes stored ones; a
  // save of a customer-month with none stored drops its pending ones; else
  // they are written before a computation commits.
  // A record's parts are kept as one PendingMonth (the record's texts once)
  // and its parts, one after another in pendingParts.
  struct PendingPart {
    std::string ClassName;  // written into DJCL
    int DL = 0, DJDL = 0, BhDL = 0;
    double amounts[12] = {};  // JBDF,DF,LLDF,DJDF,DYDL,QTDF,BhDF,ZN,SZN,YE,BC1,BC2
  };
  struct PendingMonth {
    std::string HO, KO, JO, WO, UO, MT, T2;
    int CCI = 0;
    std::string key;      // StoredKey
    size_t hoKey = 0;     // the length of PartKey(HO), with which key begins
    size_t first = 0, count = 0;  // its parts in pendingParts
    bool dropped = false;  // replaced before it was written
  };
  std::shared_ptr<vy::sql::BulkInsert> partInsert;
  // The conversions of partInsert's table: a record's texts are fitted to
  // their columns once for all its parts, an amount once for the equal
  // ones that follow it.
  std::shared_ptr<vy::sql::TableFit> partFit;
  std::vector<int> partFitColumns;  // per column of partInsert: its place in partFit, or -1
  // Per amount of a part (in the insert's order): its column is
  // Numeric(p,2) with room for nine integer digits, so that an amount on
  // the cent is stored from the number as from its six-decimal text.
  std::vector<bool> partCents;
  vy::sql::Connection* partDb = nullptr;
  bool deferParts = false;
  // While a book runs, its records' rewrites are queued on the connection
  // and taken as found once each (queuedWrites of them); the book checks
  // their counts before it commits and is done again without the queue
  // when one found none or more than one, or was refused.
  bool queueWrites = false;
  size_t queuedWrites = 0;
  std::vector<PendingMonth> pendingMonths;
  std::vector<PendingPart> pendingParts;
  // The customer-months with parts pending, by StoredKey: the first of
  // their PendingMonths (one after another).
  std::unordered_map<std::string, size_t> pendingKeys;
  // The record texts as fitted while FlushParts writes (kept for their
  // room from one flush to the next).
  std::vector<std::string> partTexts;
  long long partsAdded = 0;  // rows ever added to partInsert
  // A computation's parts, kept for their room until the next one.
  std::vector<CDlDfPerRec> partsRoom;
};

// The key of a customer-month as the year file compares HO and MT.
std::string StoredKey(const std::string& ho, const std::string& mt);
// The record just read from rd kept as its stored image (none when the
// row holds a NULL or a number its text does not give back).
void KeepStoredImage(const CVyDbRd& rd, const CDlDfRec& r, CDlChargeTables& tables);
// After a write of the customer-month's stored rows (n of them matched):
// the sub-meter rows kept follow it; written: the record now stored, or
// null when they were deleted.
void NoteRowsWritten(const CDlChargeTables& tables, const std::string& ho, const std::string& mt, long n,
                     const CDlDfRec* written);
// The main meter whose power factor a customer of LLQH 3 takes: the first
// number of its MBO.
std::string MainMeterOf(const CUserInfoRec& user);
// While a book runs: 1 and the main meter's stored power factor of the
// month when it has one row, 0 when none, -1 when the caller must read it.
int KeptMainRow(CDlChargeTables& tables, const std::string& main, double* ll);
// Writes the parts added and not yet written; false (the message shown)
// when one is refused.
bool FlushParts(CDlChargeTables& tables);
// Forgets the pending parts of a customer-month (by StoredKey), which the
// save of its new parts replaces before they were written.
void DropPendingParts(CDlChargeTables& tables, const std::string& key);
// Forgets the parts not yet written (their transaction is undone).
void DropParts(CDlChargeTables& tables);

// A customer number without trailing blanks and with ASCII letters folded:
// numbers the year file compares as equal have the same key.
std::string PartKey(const std::string& ho);
// A number of plain ASCII bytes: the year file's equality of two such
// numbers is that of their PartKey.
bool PlainNumber(const std::string& ho);
