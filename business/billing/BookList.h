// The monthly workflow of whole meter-reading books from the book list:
// which command the list offers, and audit, cancelled audit and deleted
// month. Each book is one transaction whose checks are read again inside
// it, and a settled record is never touched.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "business/billing/CBBookRec.h"

namespace bookcmd {
constexpr int kOpen = 43005, kDelete = 43007, kOpenEach = 44311, kAudit = 44312, kCancelAudit = 44313,
              kCompute = 44324, kCancelCompute = 44326;
// The collection commands: confirm month/year, cancel month/year, review
// month/year, cancel the review month/year.
constexpr int kConfirmMonth = 44346, kCancelMonth = 44347, kConfirmYear = 44348, kCancelYear = 44349,
              kReviewMonth = 44350, kCancelReviewMonth = 44351, kReviewYear = 44352, kCancelReviewYear = 44353;
}  // namespace bookcmd

// What the list shows when a command is asked about.
struct BookListView {
  int filter = 0;       // 0 all, 1 entered, 2 audited, 3 computed
  int items = 0;        // rows listed
  int selected = 0;     // rows selected
  bool month = false;   // a month is chosen
};

// Whether the list offers the command; rights are asked by function code.
bool AllowBookCommand(int command, const BookListView& list, const std::function<bool(const std::string&)>& hasRight);
// The same with the signed-in operator's rights (module 10).
bool AllowBookCommand(int command, const BookListView& list);

// The collection commands run by the settlement ledger (books, the
// two-digit month or empty for the whole year). Until it is installed they
// stay greyed.
using BookCollectionHook = std::function<void(int command, const std::vector<std::string>& books,
                                              const std::string& month)>;
void SetBookCollectionHook(BookCollectionHook hook);
const BookCollectionHook& GetBookCollectionHook();

// The day an audit is stamped with: today in the current month, else the
// month's last day.
std::string AuditDay(int year, int month);

// The commands on the rows of the books given (as listed), month 1..12 of
// the data year. Each returns how many books it changed; a book it may not
// change is passed over without a message.
int AuditBooks(int month, const std::vector<std::string>& books);
int CancelBookAudits(int month, const std::vector<std::string>& books);
// Asks for each book first (No is the default).
int DeleteBookMonths(int month, const std::vector<std::string>& books);
// The charge computation of the books and its cancellation (right "1009").
void ComputeListedBooks(int month, const std::vector<std::string>& books,
                        const std::function<void(bool show)>& onBusy = {});
void CancelListedBooks(int month, const std::vector<std::string>& books);

// The checks of the book entry dialog in their order: the message of the
// first that fails with the control to focus (0 reading day, 1 entry day,
// 2 reader), or an empty text; month YYYYMM.
std::string CheckBookEntry(const std::string& month, const std::string& readingDay, const std::string& entryDay,
                           const std::string& reader, int& focus);
