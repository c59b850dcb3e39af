// The prepayment day book (预收款收支业务明细表) and the ledger of one
// settlement number (预收款明细账) without windows: their query parameters,
// default forms, rows, the rules of the day book's commands, and the
// stores of its entry dialog and grid commands.
#pragma once
#include <string>
#include <vector>

#include "business/collection/YsBook.h"

class CVyDocData;
class CVyFormDef;
class CUserInfoRec;

namespace prepay {

// --- Day book -----------------------------------------------------------------

// Column codes of the day book (the ledger shares them and adds 1 and 19).
enum Column {
  kDay = 1, kRn = 2, kJo = 4, kFpo = 6, kReceipt = 10, kRefund = 11, kHo = 12, kMt = 13, kPaid = 14,
  kBalance = 19, kOpno0 = 20, kOpno1 = 21,
};

// The six parameters: first day, operator filter, reviewer filter, next
// receipt and refund numbers, last day; written when there are not six.
void InitDayBookParams(std::vector<std::string>& params, const std::string& today, const std::string& opno);

void DefineDayBookForm(CVyFormDef& def);
void DefineDayBookColumns(CVyFormDef& def);
int DayBookColumnVisibility(const CVyFormDef& def, int column);
void DefineDayBookNotes(CVyFormDef& def);
void DefineDayBookTopWords(CVyDocData& doc, CVyFormDef& def);

// The select of the period's entries with the filters.
std::string DayBookSelect(const std::string& first, const std::string& last, const std::string& opno,
                          const std::string& reviewer, class CVyDbRd& rd);
void LoadDayBookRows(CVyDocData& doc, const std::string& first, const std::string& last, const std::string& opno,
                     const std::string& reviewer);
// "2026年01月05日" or "2026年01月05日 至 01月31日".
std::string DayBookPeriodText(int year, const std::string& first, const std::string& last);

// A grid row as an entry of the day; false when a column is not shown.
bool ReadDayBookRow(const CVyDocData& doc, int row, const std::string& day, CYSBookRec& e);

// What the command rules look at: the period, the operator filter, the
// signed-in operator and the current row (-1: none).
struct DayBookState {
  std::string first, last, filter, operatorNo;
  int row = -1;
};
// Whether the day book lets the command run now (the operator's rights
// 1106 and 1107 are read here); commands of other views pass.
bool DayBookAllows(int command, const DayBookState& s, const CVyDocData& doc);

// The grid commands on the rows acted on (read with ReadDayBookRow):
// rows that do not qualify are skipped, a failed statement is shown and the
// rest go on. The count of statements that ran.
int DeleteEntries(const std::vector<CYSBookRec>& rows, const std::string& opno);
int ReviewEntries(const std::vector<CYSBookRec>& rows, const std::string& opno);
int CancelReviews(const std::vector<CYSBookRec>& rows, const std::string& opno);

// --- Entry dialog ---------------------------------------------------------------

enum class Field { None, Jo, Receipt, Fpo };

struct Outcome {
  bool stored = false;   // true also for a modify without changes
  bool changed = false;  // something was written
  std::string message;   // why not, shown with the error icon
  Field focus = Field::None;
};

// Stores what the dialog holds. isNew: a new entry of e.T by e.OPNO0 with
// the serial taken in its transaction (e.Rn set), the next voucher number of
// its kind stepped; else the modify of old, which commits only when old is
// still there unreviewed and unchanged. Every store is one transaction.
Outcome StoreEntry(bool isNew, const CYSBookRec& old, CYSBookRec& e, const std::string& receipt,
                   const std::string& refund, std::string& nextReceipt, std::string& nextRefund);

// The amount as the dialog shows it (at most two decimals, no ",").
std::string AmountText(double my);

// --- Ledger of a settlement number ----------------------------------------------

void InitLedgerParams(std::vector<std::string>& params);
void DefineLedgerForm(CVyFormDef& def);
void DefineLedgerColumns(CVyFormDef& def);
int LedgerColumnVisibility(const CVyFormDef& def, int column);
void DefineLedgerNotes(CVyFormDef& def);
void DefineLedgerTopWords(CVyDocData& doc, CVyFormDef& def);
// The customer whose name the ledger shows: the newest version of the
// customer numbered as the settlement number, else of the lowest customer
// number carrying it; false when none carries it.
bool FindSettlementCustomer(const std::string& jo, CUserInfoRec& out);
// Sets the two notes and the rows with their running balance.
void LoadLedgerRows(CVyDocData& doc, const std::string& jo, const std::string& name);

}  // namespace prepay
