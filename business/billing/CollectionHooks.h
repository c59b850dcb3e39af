// The book list's collection commands (confirm, cancel, review and cancel
// the review, each for the month or the year) are run by the settlement
// ledger, a later folder, which installs the hook at start-up. Until then
// the commands stay greyed.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace collectioncmd {
constexpr int kConfirmMonth = 44346, kCancelMonth = 44347, kConfirmYear = 44348, kCancelYear = 44349,
              kReviewMonth = 44350, kCancelReviewMonth = 44351, kReviewYear = 44352, kCancelReviewYear = 44353;
}  // namespace collectioncmd

// command: one of the ids above; books: the selected card books; month:
// "01" to "12", or empty for the whole year.
using BookCollectionHook =
    std::function<void(int command, const std::vector<std::string>& books, const std::string& month)>;
void SetBookCollectionHook(BookCollectionHook hook);
const BookCollectionHook& GetBookCollectionHook();
