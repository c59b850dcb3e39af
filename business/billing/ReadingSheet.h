// The meter-reading sheet of one card book and month, without windows: its
// default form, the opening of a book (status row and restamping), the rows
// with their meters, the read-only rule, the saving of the readings as
// charge records, and the two checks of the readings. The document of the
// window side (business/billing/wx/EditCbdDoc.h) hands it its form data.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "business/billing/CBBookRec.h"
#include "business/model/DlDfRec.h"
#include "forms/VyDocData.h"

namespace cbd {
// Column codes; meter k counted from 0.
constexpr int kHo = 2, kName = 3, kAddress = 4;
constexpr int MeterNoCode(int k) { return 10 + 3 * k; }
constexpr int StartCode(int k) { return 11 + 3 * k; }
constexpr int EndCode(int k) { return 12 + 3 * k; }
// The document kind of the sheet.
constexpr int kDocKind = 191;
}  // namespace cbd

// What the book list dialog is opened with and gives back.
struct BookListState {
  bool reactive = false;
  int month = 1;   // 1..12 of the data year
  int filter = 0;  // 0 all, 1 entered, 2 audited, 3 computed
  std::string office;
  std::vector<std::string> books;
};

// What the book entry dialog is opened with and gives back.
struct BookEntryValues {
  std::string month;  // YYYYMM
  std::string book;
  std::string reader;  // operator number
  std::string readingDay, entryDay;
};

class CReadingSheet {
 public:
  explicit CReadingSheet(CVyDocData& doc) : m_doc(doc) {}

  void InitQueryParams();
  void DefineForm(CVyFormDef& def);
  static int GetColumnVisibility(const CVyFormDef& def, int column);
  void DefineNotes(CVyFormDef& def);
  void DefineTopWords(CVyFormDef& def);
  bool IsReadOnly() const;

  // The opening query; the two dialogs are the callers' (false: cancelled).
  bool FetchRows(const std::function<bool(BookListState&)>& chooseBooks,
                 const std::function<bool(BookEntryValues&)>& enterBook);
  void Requery() {
    LoadHeader();
    LoadRows();
  }
  void LoadHeader();
  void LoadRows();
  bool MoveToBook(int direction);
  bool ReloadBook(int direction);

  bool RowToRecord(int row, CDlDfRec& rec) const;
  bool CheckEndReadings(std::string& text) const;
  // True also when nothing was stored (read-only, or the question
  // answered No); m_bStored tells whether the rows went to the database.
  bool SaveData(bool saveAs);
  bool m_bStored = false;

  // The meter count of a row (0 beyond the rows).
  int MeterCount(int row) const;
  // Whether the cell of the shown position may hold a reading of the row,
  // the read-only flag aside.
  bool IsReadingCell(int row, int position) const;
  // The content of the note with the prompt.
  std::string NoteValue(const std::string& prompt) const;
  // Where Enter or Right arrow goes from a cell of the column code in a row
  // with count meters: Framework leaves the move to the grid, Stay keeps
  // the cursor, Move goes to the target code, in the next row when nextRow.
  enum class KeyMove { Framework, Stay, Move };
  static KeyMove EndReadingMove(int code, int count, bool lastRow, int& target, bool& nextRow);
  // The comparison with the month before; the text and whether it is an
  // error ("无上年度数据！").
  std::string CompareLastMonth(bool& error) const;

  bool m_bSeveral = false;
  bool m_bReactive = false;
  std::string m_sYear, m_sMonth, m_sReadDay;
  std::string m_sBook, m_sBookName;
  std::string m_sLr, m_sLrName, m_sCb, m_sCbName, m_sSh, m_sShName, m_sAuditText;
  std::vector<std::string> m_Books;
  int m_nIndex = -1;
  std::vector<int> m_MeterCounts;
  std::function<void(bool show)> m_onBusy;

 private:
  std::string MonthText() const { return m_sYear + m_sMonth; }
  int Kind() const { return m_bReactive ? 1 : 0; }
  std::string Cell(int row, int code) const;
  // Compares the rows with the sheet of the month before in db.
  std::string CompareWith(const std::string& month, vy::sql::Connection* db) const;
  // Writes one customer-month; false stops the save (the book was taken).
  bool SaveRow(const CDlDfRec& row, const CUserInfoRec& user, std::vector<std::string> lists[5]);

  CVyDocData& m_doc;
};

// A form document that is a meter-reading sheet: the window side's
// document and the tests' own put their document base under it.
template <class Base>
class TReadingSheetDoc : public Base {
 public:
  CReadingSheet m_sheet{*this};

  void InitQueryParams() override { m_sheet.InitQueryParams(); }
  void DefineForm(CVyFormDef& def) override { m_sheet.DefineForm(def); }
  int GetColumnVisibility(const CVyFormDef& def, int column) override {
    return CReadingSheet::GetColumnVisibility(def, column);
  }
  void DefineNotes(CVyFormDef& def) override { m_sheet.DefineNotes(def); }
  bool IsReadOnly() override { return m_sheet.IsReadOnly(); }
  void Requery() override { m_sheet.Requery(); }
  void DefineTopWords(CVyFormDef& def) override { m_sheet.DefineTopWords(def); }
  bool SaveData(bool saveAs) override { return m_sheet.SaveData(saveAs); }
  // The column scaling after a fetch leaves the readings as they are.
  int ScaleNumberColumns() override { return 0; }
};
