// The frame of every statistics report: what each report decides without a
// window (its parameters and their defaults, its default form, its header
// blocks and its rows), the helpers they share (dates, the time line,
// amounts, column and note tables, header blocks), and the adapter that
// lets a document class of the form framework run a report.
#pragma once
#include <string>
#include <vector>

#include "forms/VyDocData.h"
#include "forms/VyFormDef.h"

// --- Dates and texts ---

// Today's month and day in the data year, "YYYYMMDD".
std::string StatDefaultDate(int year);
// The data year followed by a dialog's four-digit month and day ("%d%s").
std::string StatDate(int year, const std::string& monthDay);
// What a period dialog gets of a date: its last four characters.
std::string StatMonthDay(const std::string& date);
// "%s年%s月%s日", or "%s年%s月%s日 至 %s月%s日" when the dates differ.
std::string StatPeriodLine(const std::string& first, const std::string& last);
// "%d年%s月" of the data year and a two-digit month.
std::string StatMonthLine(int year, const std::string& month);
// An amount as a cell holds it: two decimals, no separators ("" for 0).
std::string StatAmount(double value);
std::string StatCount(int value);

// --- Default form ---

struct StatColumn {
  int code;  // code % 100 finds the column; + 100 shown in the default form
  int width;  // display width x 100 + input width
  int less, more;
  const char* descriptor;  // "caption/TYPE/ALIGN"
};
void StatSetColumns(CVyFormDef& def, const std::vector<StatColumn>& columns);

struct StatNote {
  int tail;  // 0 head, 1 foot
  int position;
  int overlay;
  const char* prompt;
  const char* words;
};
void StatSetNotes(CVyFormDef& def, const std::vector<StatNote>& notes);
// The notes of every collection report: 报表时间, reviewer and collector
// with their labels, the page numbers.
std::vector<StatNote> StatCollectionNotes();

// --- Header blocks ---

// One block over columns c1..c2 (shown positions from 1), rows r1..r2.
void StatAddBlock(CVyFormDef& def, int c1, int r1, int c2, int r2, const std::string& text);
// The shown positions (0-based) of the codes that are shown, in the order
// of the codes; *run: whether the shown ones form one unbroken run (false
// when none is shown).
std::vector<int> StatShownPositions(const CVyDocData& doc, const CVyFormDef& def, const std::vector<int>& codes,
                                    bool* run = nullptr);
// The first and last of the positions that are not -1 (false when none).
bool StatSpan(const std::vector<int>& positions, int* first, int* last);
// Rows k*R/3 (integer division) of R header rows, k 0..3.
inline int StatThird(const CVyFormDef& def, int k) { return k * def.nTopNum / 3; }

// --- The report ---

// The query of a period dialog (dialog 988): month-and-day texts, operator
// numbers (empty: all), payment-mode index (0 all, k+1 mode k) and bank.
struct StatPeriodQuery {
  std::string first, last;
  std::string collector, reviewer;
  int modeIndex = 0;
  std::string bank;
};

class CStatReport {
 public:
  explicit CStatReport(CVyDocData& doc) : m_doc(doc) {}
  virtual ~CStatReport() = default;
  CStatReport(const CStatReport&) = delete;
  CStatReport& operator=(const CStatReport&) = delete;

  // The defaults; their number is the report's number of entries.
  virtual std::vector<std::string> DefaultParams() const = 0;
  virtual void DefineForm(CVyFormDef& def) = 0;
  // The column records; the adapter applies the visibility afterwards.
  virtual void DefineColumns(CVyFormDef& def) = 0;
  // The codes (% 100) whose values the report's code needs.
  virtual std::vector<int> MandatoryCodes() const { return {}; }
  virtual void DefineNotes(CVyFormDef& def) = 0;
  // False keeps the framework's one block per column.
  virtual bool DefineTopWords(CVyFormDef& def) {
    (void)def;
    return false;
  }
  virtual void Requery() = 0;
  // Fills the words of the report's own notes; false for other prompts.
  virtual bool GetNoteValue(CVyFormHeadNote& note) const {
    (void)note;
    return false;
  }

  // Defaults written when the array has another number of entries.
  void InitQueryParams();
  // 1 for the mandatory columns, 2 for the others.
  int GetColumnVisibility(const CVyFormDef& def, int column) const;
  std::string& Param(size_t i);
  const std::string& Param(size_t i) const;
  int IntParam(size_t i) const;
  // The entries of a period report: first and last date, collector,
  // reviewer, payment mode and bank.
  struct PeriodEntries {
    size_t first, last, collector, reviewer, mode, bank;
  };
  // The dialog's values of the entries (dates as month and day, the mode
  // as its index), and back (dates with the data year).
  StatPeriodQuery GetPeriodQuery(const PeriodEntries& e) const;
  void SetPeriodQuery(const PeriodEntries& e, const StatPeriodQuery& q, int year);
  // 报表时间, 复核员 and 录入员 of a period report; false for other prompts.
  bool GetPeriodNote(const PeriodEntries& e, CVyFormHeadNote& note) const;
  CVyDocData& Doc() { return m_doc; }
  const CVyDocData& Doc() const { return m_doc; }

 protected:
  // Rows: emptied, then one per result through NewRow/AppendRow.
  void ClearRows();
  std::vector<std::string> NewRow(std::string& mark);
  void AppendRow(std::vector<std::string> row, std::string mark);
  // Writes a cell at a shown position; -1 (hidden) writes nothing.
  static void SetCell(std::vector<std::string>& row, int position, const std::string& text);

  CVyDocData& m_doc;
};

// What a document gives its views of its report.
class CStatReportHost {
 public:
  virtual ~CStatReportHost() = default;
  virtual CStatReport& GetStatReport() = 0;
};

// A document class (CVyDocData, or the window side's CVyDoc) running a
// report: the framework's operations go to the report.
template <class Doc, class Report>
class TStatDoc : public Doc, public CStatReportHost {
 public:
  CStatReport& GetStatReport() override { return m_report; }
  Report& GetReport() { return m_report; }

  void InitQueryParams() override { m_report.InitQueryParams(); }
  void DefineForm(CVyFormDef& def) override { m_report.DefineForm(def); }
  void DefineColumns(CVyFormDef& def) override {
    m_report.DefineColumns(def);
    this->ApplyColumnVisibility(def);
  }
  int GetColumnVisibility(const CVyFormDef& def, int column) override {
    return m_report.GetColumnVisibility(def, column);
  }
  void DefineNotes(CVyFormDef& def) override { m_report.DefineNotes(def); }
  void DefineTopWords(CVyFormDef& def) override {
    def.m_TopWords.clear();
    if (!m_report.DefineTopWords(def)) Doc::DefineTopWords(def);
  }
  void Requery() override { m_report.Requery(); }

 protected:
  Report m_report{*this};
};
