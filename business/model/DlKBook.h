// Card books: the rules of the card-book list and its item dialog, and the
// paste that moves whole card books, with their customers and every row of
// them, from another account set of this server into a business office of
// the signed-in one. A book moves in one transaction on the session's year
// file with the source year file attached: its copy here and its removal
// there commit together or not at all.
#pragma once
#include <string>
#include <vector>

#include "business/model/DlCodeTables.h"

// mode 0 maintains, 1 picks one book, 2 picks one or more. bookRight is
// "0054", moveRight "0065".
bool KBookListAllows(int mode, int command, int selected, bool bookRight, bool moveRight);

// The business-office code of an office picker's item: its first
// integer-parameter-4 bytes; empty for an empty text.
std::string KBookDepartCode(const std::string& itemText);
// The number a book gets under another office: the office code followed by
// the number's bytes after its own office code.
std::string KBookMovedNumber(const std::string& number, const std::string& office);
// A card-book number as a clipboard may name one: digits only, longer than
// an office code.
bool IsKBookNumber(const std::string& number);

// The item dialog's OK: the ledger number is normalised in place (box 0),
// the name must not be empty (box 1); then the book is inserted (add) or
// updated under oldNumber. number receives office + ledger.
DlCodeRefusal StoreKBookItem(bool add, const std::string& office, std::string& ledger, const std::string& name,
                             const std::string& oldNumber, std::string& number);
// The ledger part of a book's number (after the office code).
std::string KBookLedger(const std::string& number);

// The paste of card books cut in another account set's list. source is the
// database named on the clipboard, numbers the cut numbers in clipboard
// order, office the business office chosen here. Shows every refusal.
// numbers then holds the moved books' new numbers in place of the old ones;
// true when the list is to be filled again and those numbers selected.
bool PasteKBooks(const std::string& source, bool cut, std::vector<std::string>& numbers, const std::string& office);
