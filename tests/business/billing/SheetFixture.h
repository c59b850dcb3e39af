// A meter-reading sheet on a plain form document, opened on a book of
// March with customers of one, two and three meters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "business/billing/BookList.h"
#include "business/billing/ReadingSheet.h"
#include "platform/paths/Paths.h"
#include "tests/business/billing/BillingFixture.h"
#include "tests/support/YearFileTrigger.h"

using SheetDoc = TReadingSheetDoc<CVyDocData>;

// Opens the sheet of the book in March as operator's window would, with
// the reader and days given; null when the opening was cancelled.
inline std::unique_ptr<SheetDoc> OpenSheet(CVyDatabase* db, const std::vector<std::string>& books,
                                           const std::string& reader = "101", const std::string& day = "05") {
  auto doc = std::make_unique<SheetDoc>();
  doc->m_nDocKind = cbd::kDocKind;
  doc->LoadDocument();
  doc->m_pDb = db;
  doc->BuildForm();
  const bool open = doc->m_sheet.FetchRows(
      [&](BookListState& s) {
        s.month = 3;
        s.books = books;
        return true;
      },
      [&](BookEntryValues& e) {
        e.reader = reader;
        e.readingDay = day;
        e.entryDay = day;
        return true;
      });
  if (!open) return nullptr;
  doc->Requery();
  doc->UpdateReadOnly();
  return doc;
}

class SheetTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    SetRights({"1007", "1008", "1009"});
    Exec("INSERT INTO KBook(KNO,NA) VALUES('1100101','一号本')");
    Exec("INSERT INTO KBook(KNO,NA) VALUES('1100102','二号本')");
    Exec("INSERT INTO OPR(OPNO,NA) VALUES('102','李抄表')");
    Exec("INSERT INTO OPR(OPNO,NA) VALUES('103','王审核')");
  }
  // A customer of the book with n active meters and its capacity.
  void Meters(const std::string& ho, int n, int zb = 250, const std::string& book = kBook) {
    Customer(ho, vy::Format("BNUM0=%d,ZB=%d,HGBZ='1',BH001='B%s'", n, zb, ho.c_str()), book);
  }
  // The cell of the row's column code.
  static std::string& At(SheetDoc& d, int row, int code) {
    return d.m_Rows[size_t(row)][size_t(d.FindColumn(code))];
  }
  static int RowOf(SheetDoc& d, const std::string& ho) {
    for (int r = 0; r < d.GetRowCount(); ++r)
      if (At(d, r, cbd::kHo) == ho) return r;
    return -1;
  }
  static void Type(SheetDoc& d, const std::string& ho, int meter, const std::string& start, const std::string& end) {
    const int r = RowOf(d, ho);
    ASSERT_GE(r, 0) << ho;
    At(d, r, cbd::StartCode(meter)) = start;
    At(d, r, cbd::EndCode(meter)) = end;
  }
  std::string Stored(const std::string& ho) {
    return Rows("DLDF Where HO='" + ho + "'", "DL000,DL001,DL010,DL011,DL020,DL021,OPNO0,T0,OPNO1,JFDL,DLDF");
  }
};
