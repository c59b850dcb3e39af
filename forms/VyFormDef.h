// Form definitions: the title, the columns with their descriptor texts, the
// multi-row column header and the head and tail notes of one form (document
// kind nFlag, form number nForm), kept in the year database's tables
// VyFormList, VyFormFormula, VyFormTopWord and VyFormHeadNote.
#pragma once
#include <string>
#include <vector>

class CVyDatabase;
class CVyPageSet;

// One column. nType % 100 is the column code (0 for formula and computed
// columns), + 100 while shown; nFact / 100 the display width, nFact % 100
// the edit width; sFormula the descriptor "title/TYPE/ALIGN/tk/scale/formula".
class CVyFormFormula {
 public:
  CVyFormFormula() = default;
  CVyFormFormula(int type, int fact, int less, int more, std::string formula)
      : nType(type), nFact(fact), nLess(less), nMore(more), sFormula(std::move(formula)) {}
  void Set(int type, int fact, int less, int more, const std::string& formula);
  bool operator==(const CVyFormFormula& o) const = default;

  // The seven parts of sFormula; every output is set (defaults for what is
  // missing: type "MDBSTRING", align "LEFT", kind 0, scale 0, total 1, and
  // total 0 for every type other than "NUMBER").
  void ParseDescriptor(std::string* title, std::string* type, std::string* align, int* kind, std::string* formula,
                       int* scale, int* total) const;
  // Builds sFormula; a formula or computed column loses its column code.
  void FormatDescriptor(const std::string& title, const std::string& type, const std::string& align, int kind,
                        const std::string& formula, int scale, int total);
  // The descriptor text before its first "/".
  std::string GetTitle() const;

  int nType = 0;
  int nFact = 0;
  int nLess = 0;
  int nMore = 0;
  std::string sFormula;
};

// One header block: columns nCol1..nCol2 (shown positions from 1) over the
// header rows nRow1..nRow2.
class CVyFormTopWord {
 public:
  CVyFormTopWord() = default;
  CVyFormTopWord(int c1, int r1, int c2, int r2, std::string words)
      : nCol1(c1), nRow1(r1), nCol2(c2), nRow2(r2), sWords(std::move(words)) {}
  void Set(int c1, int r1, int c2, int r2, const std::string& words);
  bool operator==(const CVyFormTopWord& o) const = default;

  int nCol1 = 0, nRow1 = 0, nCol2 = 0, nRow2 = 0;
  std::string sWords;
};

// One note of the head (bIsTail 0) or the tail (1) of the form.
class CVyFormHeadNote {
 public:
  CVyFormHeadNote() = default;
  CVyFormHeadNote(int tail, int row, int colPecent, int use, int system, std::string note, std::string words)
      : bIsTail(tail), nRow(row), nColPecent(colPecent), bIsUse(use), bIsSystem(system), sNote(std::move(note)),
        sWords(std::move(words)) {}
  void Set(int tail, int row, int colPecent, int use, int system, const std::string& note, const std::string& words);
  bool operator==(const CVyFormHeadNote& o) const = default;

  int bIsTail = 0;
  int nRow = 0;
  int nColPecent = 0;  // % 100: position in percent; / 100: value edit length
  int bIsUse = 0;      // printed by overlay printing
  int bIsSystem = 0;   // defined and filled by the document
  std::string sNote;
  std::string sWords;
};

class CVyFormDef {
 public:
  CVyFormDef() = default;

  void SetKey(CVyDatabase* db, int flag, int form);
  CVyDatabase* GetDatabase() const { return m_pDb; }

  // Loading, in the order LoadList, LoadFormulas, LoadTopWords, LoadHeadNotes.
  bool LoadList();
  int LoadFormulas();
  int LoadTopWords();
  int LoadHeadNotes();
  // All four; false (arrays emptied) when the form is not stored.
  bool Load();

  // Saving, in the order InsertList, SaveFormulas, SaveTopWords,
  // SaveHeadNotes. Each statement runs by itself; false when one failed.
  bool InsertList();
  bool SaveFormulas();
  bool SaveTopWords();
  bool SaveHeadNotes();
  // The whole form (and its print settings when given) in one transaction
  // (or the caller's): with replace the stored form of the key is deleted
  // first. A refused statement rolls everything back, so the old form stays.
  bool Store(const CVyPageSet* print, bool replace);

  // Makes the kind have exactly one open form and sets nForm to it; a kind
  // without forms gets this definition as its form 0.
  void FixOpenFlags();
  bool LoadOpenForm();

  // Removes a form and its print settings; false when a statement failed.
  static bool DeleteForm(int flag, int form, CVyDatabase* db);

  int CountNoteRows(int tail, bool all) const;

  // The sFna form of the title: a leading tab marks the page-sum flag.
  std::string GetStoredTitle() const;
  void SetStoredTitle(const std::string& stored);

  bool operator==(const CVyFormDef& o) const;
  bool operator!=(const CVyFormDef& o) const { return !(*this == o); }

  int nFlag = 0;
  int nForm = 0;
  std::string m_sTitle;
  int nOpen = 0;
  int nTopNum = 0;
  bool bPageSum = false;
  std::vector<CVyFormFormula> m_Formulas;
  std::vector<CVyFormTopWord> m_TopWords;
  std::vector<CVyFormHeadNote> m_HeadNotes;

 private:
  bool StoreRows();
  CVyDatabase* m_pDb = nullptr;
};

// Longest texts of the form tables, in bytes.
inline constexpr size_t kFormTitleMax = 200;
inline constexpr size_t kFormFormulaMax = 200;
inline constexpr size_t kFormTopWordMax = 100;
