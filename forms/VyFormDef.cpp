/*
 * Reads, writes and compares form definitions, and packs the properties of a column into one
 * descriptor text. SetKey supplies the connection and the key that the loading and saving methods
 * put into their SQL. The load methods refill the lists from the tables, and the save methods
 * replace the stored rows with the lists. Store joins deleting, saving and print settings into one
 * transaction, or takes part in one that is already running. LoadOpenForm first repairs the open
 * flags, because that step decides which form number is read.
 */
#include "forms/VyFormDef.h"

#include <cstdlib>

#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "common/VyPageSet.h"
#include "platform/text/Gbk.h"

namespace {

// The decimal integer at the start of the text (0 when there is none).
int LeadingInt(const std::string& s) { return std::atoi(s.c_str()); }

// Runs the statements of a save one by one; false when any failed.
bool RunAll(CVyDatabase* db, const std::vector<std::string>& sqls, bool stopAtFailure) {
  bool ok = true;
  for (const std::string& sql : sqls) {
    if (!db->ExecSQL(sql)) {
      ok = false;
      // Callers pass true inside a transaction, where one failure is enough for the whole to be
      // rolled back. Outside one, the remaining statements still run and each takes effect by
      // itself.
      if (stopAtFailure) break;
    }
  }
  return ok;
}

}  // namespace

// --- CVyFormFormula --------------------------------------------------------------

void CVyFormFormula::Set(int type, int fact, int less, int more, const std::string& formula) {
  nType = type, nFact = fact, nLess = less, nMore = more, sFormula = formula;
}

// Cuts at the first five slashes and takes all the rest as the formula, which may therefore
// contain divisions. "Qty/NUMBER/RIGHT/12/0/#c1/#c2" gives total 1, kind 2, scale 0 and formula
// "#c1/#c2".
void CVyFormFormula::ParseDescriptor(std::string* title, std::string* type, std::string* align, int* kind,
                                     std::string* formula, int* scale, int* total) const {
  *title = std::string();
  *formula = std::string();
  *type = "MDBSTRING";
  *align = "LEFT";
  *kind = 0;
  *scale = 0;
  *total = 1;
  std::string rest = sFormula;
  for (int part = 0; part < 6; ++part) {
    std::string text;
    const size_t slash = rest.find('/');
    if (part == 5 || slash == std::string::npos) {
      text = rest;
      rest.clear();
    } else {
      text = rest.substr(0, slash);
      rest.erase(0, slash + 1);
    }
    // An empty part keeps its default, so "Qty//RIGHT" still has the type "MDBSTRING".
    if (!text.empty()) {
      switch (part) {
        case 0: *title = text; break;
        case 1: *type = text; break;
        case 2: *align = text; break;
        case 3:
          // Two characters are total and kind, as FormatDescriptor writes them. With any other
          // length only the last character counts, as the kind, and total stays at its default 1.
          if (text.size() == 2) {
            *total = text[0] - '0';
            *kind = text[1] - '0';
          } else {
            *kind = text.back() - '0';
          }
          // A character that is not a digit falls outside 0 to 9 after the subtraction and counts
          // as 0.
          if (*total < 0 || *total > 9) *total = 0;
          if (*kind < 0 || *kind > 9) *kind = 0;
          break;
        case 4: *scale = LeadingInt(text); break;
        case 5: *formula = text; break;
      }
    }
    if (rest.empty() && (part == 5 || slash == std::string::npos)) break;
  }
  if (*type != "NUMBER") *total = 0;
}

// An empty type is written as "STRING", which differs from the default that ParseDescriptor uses
// for a missing one. Only the kind is limited here, so total must be a single digit for the pair
// to be read back correctly.
void CVyFormFormula::FormatDescriptor(const std::string& title, const std::string& type, const std::string& align,
                                      int kind, const std::string& formula, int scale, int total) {
  const std::string t = type.empty() ? "STRING" : type;
  const std::string a = align.empty() ? "LEFT" : align;
  if (kind < 0 || kind > 2) kind = 0;
  // Integer division drops the last two digits and keeps the shown mark: 105 becomes 100, and 5
  // becomes 0.
  if (kind != 0) nType = nType / 100 * 100;
  // Title "Qty", type "NUMBER", align "RIGHT", total 1, kind 2, scale 0 and formula "#c1*#c2" give
  // "Qty/NUMBER/RIGHT/12/0/#c1*#c2".
  sFormula = vy::Format("%s/%s/%s/%d%d/%d/%s", title.c_str(), t.c_str(), a.c_str(), t == "NUMBER" ? total : 0, kind,
                        scale, formula.c_str());
}

// Without a slash the whole text is the title.
std::string CVyFormFormula::GetTitle() const { return sFormula.substr(0, sFormula.find('/')); }

// --- CVyFormTopWord, CVyFormHeadNote ---------------------------------------------

void CVyFormTopWord::Set(int c1, int r1, int c2, int r2, const std::string& words) {
  nCol1 = c1, nRow1 = r1, nCol2 = c2, nRow2 = r2, sWords = words;
}

void CVyFormHeadNote::Set(int tail, int row, int colPecent, int use, int system, const std::string& note,
                          const std::string& words) {
  bIsTail = tail, nRow = row, nColPecent = colPecent, bIsUse = use, bIsSystem = system, sNote = note, sWords = words;
}

// --- CVyFormDef ------------------------------------------------------------------

void CVyFormDef::SetKey(CVyDatabase* db, int flag, int form) {
  // Only sets the key; lists and title stay as they are until a load. The connection is not owned
  // and must outlive its use here.
  m_pDb = db;
  nFlag = flag;
  nForm = form;
}

std::string CVyFormDef::GetStoredTitle() const { return bPageSum ? "\t" + m_sTitle : m_sTitle; }

void CVyFormDef::SetStoredTitle(const std::string& stored) {
  // Takes off just the one tab that GetStoredTitle puts in front, so flag and title survive saving
  // and loading.
  bPageSum = !stored.empty() && stored[0] == '\t';
  m_sTitle = bPageSum ? stored.substr(1) : stored;
}

// Clears the old values before anything can fail, so a failed load leaves no title or flags of the
// form loaded before. The key is kept.
bool CVyFormDef::LoadList() {
  nOpen = 0;
  nTopNum = 0;
  m_sTitle.clear();
  bPageSum = false;
  if (!m_pDb) return false;
  // The first and third numbers match the integer and text columns of the select. Each sort is
  // read from its own array, counted from 0, so a change to the select needs a change here too.
  CVyDbRd rd(2, 0, 1, m_pDb);
  if (!rd.OpenSql(vy::Format("SELECT nOpen,nTopNum,RTrim(sFna) FROM VyFormList \t\tWHERE nFlag=%d AND nForm=%d",
                             nFlag, nForm)) ||
      rd.IsEOF())
    return false;
  nOpen = rd.m_nValues[0];
  nTopNum = rd.m_nValues[1];
  SetStoredTitle(rd.m_sValues[0]);
  return true;
}

// The order by nCol restores the list order, since SaveFormulas writes the list index there. A
// result of 0 can mean no columns, no connection or a failed query.
int CVyFormDef::LoadFormulas() {
  m_Formulas.clear();
  if (!m_pDb) return 0;
  CVyDbRd rd(4, 0, 1, m_pDb);
  if (!rd.OpenSql(vy::Format("Select nType,nFact,nLess,nMore,RTrim(sFormula) From VyFormFormula \t\tWhere "
                             "nFlag=%d And nForm=%d Order By nCol",
                             nFlag, nForm)))
    return 0;
  for (; !rd.IsEOF(); rd.MoveNext())
    m_Formulas.emplace_back(rd.m_nValues[0], rd.m_nValues[1], rd.m_nValues[2], rd.m_nValues[3], rd.m_sValues[0]);
  return int(m_Formulas.size());
}

int CVyFormDef::LoadTopWords() {
  m_TopWords.clear();
  if (!m_pDb) return 0;
  CVyDbRd rd(4, 0, 1, m_pDb);
  if (!rd.OpenSql(vy::Format("Select nCol1,nRow1,nCol2,nRow2,RTrim(sWords) From VyFormTopWord \t\tWhere nFlag=%d "
                             "And nForm=%d Order By nCol1,nRow1",
                             nFlag, nForm)))
    return 0;
  for (; !rd.IsEOF(); rd.MoveNext())
    m_TopWords.emplace_back(rd.m_nValues[0], rd.m_nValues[1], rd.m_nValues[2], rd.m_nValues[3], rd.m_sValues[0]);
  return int(m_TopWords.size());
}

// The last sort key is the position in percent without the edit length. Adding 100 gives small
// values two digits: 5 becomes 105 and sorts as "05" before "30", while 1530 becomes 1630 and
// sorts as "30".
int CVyFormDef::LoadHeadNotes() {
  m_HeadNotes.clear();
  if (!m_pDb) return 0;
  CVyDbRd rd(5, 0, 2, m_pDb);
  if (!rd.OpenSql(vy::Format("Select bIsTail,nRow,nColPecent,bIsUse,bIsSystem,RTrim(sNote),\t\tRTrim(sWords) From "
                             "VyFormHeadNote Where nFlag=%d And nForm=%d Order By \t\tbIsTail,nRow,"
                             "Right(100+nColPecent,2)",
                             nFlag, nForm)))
    return 0;
  for (; !rd.IsEOF(); rd.MoveNext())
    m_HeadNotes.emplace_back(rd.m_nValues[0], rd.m_nValues[1], rd.m_nValues[2], rd.m_nValues[3], rd.m_nValues[4],
                             rd.m_sValues[0], rd.m_sValues[1]);
  return int(m_HeadNotes.size());
}

// The row in VyFormList alone decides whether the form exists. The results of the other three
// loads are not checked, so true does not promise that the lists were read.
bool CVyFormDef::Load() {
  if (!LoadList()) {
    m_Formulas.clear();
    m_TopWords.clear();
    m_HeadNotes.clear();
    return false;
  }
  LoadFormulas();
  LoadTopWords();
  LoadHeadNotes();
  return true;
}

// Only adds a row. A stored form with the same key has to be deleted first, as Store does with
// replace.
bool CVyFormDef::InsertList() {
  if (!m_pDb) return false;
  return m_pDb->ExecSQL(vy::Format("Insert Into VyFormList(nFlag,nForm,sFna,nOpen,nTopNum) Values(%d,%d,%s,%d,%d)",
                                   nFlag, nForm, SqlLiteral(GetStoredTitle()).c_str(), nOpen, nTopNum));
}

bool CVyFormDef::SaveFormulas() {
  if (!m_pDb) return false;
  // The delete comes first, so an empty list removes all stored columns. The rest are numbered
  // from 0 by their place in the list.
  std::vector<std::string> sqls{vy::Format("Delete From VyFormFormula WHERE nFlag=%d AND nForm=%d", nFlag, nForm)};
  for (size_t i = 0; i < m_Formulas.size(); ++i) {
    const CVyFormFormula& f = m_Formulas[i];
    sqls.push_back(vy::Format("Insert Into VyFormFormula(nFlag,nForm,nCol,nType,nFact,nLess,nMore,sFormula) "
                              "Values(%d,%d,%d,%d,%d,%d,%d,%s)",
                              nFlag, nForm, int(i), f.nType, f.nFact, f.nLess, f.nMore,
                              SqlLiteral(f.sFormula).c_str()));
  }
  return RunAll(m_pDb, sqls, m_pDb->InTransaction());
}

// The place in the list is not stored. After a reload the blocks come sorted by first column and
// row.
bool CVyFormDef::SaveTopWords() {
  if (!m_pDb) return false;
  std::vector<std::string> sqls{vy::Format("Delete From VyFormTopWord WHERE nFlag=%d AND nForm=%d", nFlag, nForm)};
  for (const CVyFormTopWord& w : m_TopWords)
    sqls.push_back(vy::Format("Insert Into VyFormTopWord(nFlag,nForm,nCol1,nRow1,nCol2,nRow2,sWords) "
                              "Values(%d,%d,%d,%d,%d,%d,%s)",
                              nFlag, nForm, w.nCol1, w.nRow1, w.nCol2, w.nRow2, SqlLiteral(w.sWords).c_str()));
  return RunAll(m_pDb, sqls, m_pDb->InTransaction());
}

bool CVyFormDef::SaveHeadNotes() {
  if (!m_pDb) return false;
  std::vector<std::string> sqls{vy::Format("Delete From VyFormHeadNote WHERE nFlag=%d AND nForm=%d", nFlag, nForm)};
  for (const CVyFormHeadNote& n : m_HeadNotes)
    sqls.push_back(vy::Format("Insert Into VyFormHeadNote(nFlag,nForm,bIsTail,nRow,nColPecent,bIsUse,bIsSystem,"
                              "sNote,sWords) Values(%d,%d,%d,%d,%d,%d,%d,%s,%s)",
                              nFlag, nForm, n.bIsTail, n.nRow, n.nColPecent, n.bIsUse, n.bIsSystem,
                              SqlLiteral(n.sNote).c_str(), SqlLiteral(n.sWords).c_str()));
  return RunAll(m_pDb, sqls, m_pDb->InTransaction());
}

// Stops at the first step that fails and leaves undoing the earlier ones to Store.
bool CVyFormDef::StoreRows() { return InsertList() && SaveFormulas() && SaveTopWords() && SaveHeadNotes(); }

bool CVyFormDef::Store(const CVyPageSet* print, bool replace) {
  if (!m_pDb || !m_pDb->IsOpen()) return false;
  // If the caller has already begun a transaction, this one joins it and leaves its end to the
  // caller.
  const bool own = !m_pDb->InTransaction();
  if (own && !m_pDb->BeginTrans()) return false;
  // DeleteForm also removes the stored print settings, fonts and field widths. A replace without
  // print settings therefore leaves the form with none stored.
  bool ok = (!replace || DeleteForm(nFlag, nForm, m_pDb)) && StoreRows();
  if (ok && print) {
    // Saving works on a copy, so the settings of the caller stay unchanged.
    CVyPageSet copy(*print);
    ok = copy.Save(m_pDb, nFlag, vy::Format("%d", nForm));
  }
  // On false the caller must roll back, since earlier statements of this form may already have
  // run.
  if (!own) return ok;
  if (ok) ok = m_pDb->CommitTrans();
  // Covers a refused statement as well as a commit that failed and left the transaction open.
  if (!ok && m_pDb->InTransaction()) m_pDb->Rollback();
  return ok;
}

// Handles three cases: no form at all, forms but none open, and one or more open. It needs nFlag
// to be set and may change nForm, so call it before loading by form number.
void CVyFormDef::FixOpenFlags() {
  if (!m_pDb) return;
  if (GetSqlInt(m_pDb, vy::Format("SELECT Count(*) FROM VyFormList\tWHERE nFlag=%d", nFlag)) == 0) {
    nOpen = 1;
    nForm = 0;
    bPageSum = false;
    Store(nullptr, false);
    return;
  }
  CVyDbRd rd(1, 0, 0, m_pDb);
  if (!rd.OpenSql(vy::Format("SELECT nForm FROM VyFormList WHERE nFlag=%d AND nOpen = 1", nFlag))) return;
  // Forms exist but none is open, so form 0 is chosen and marked.
  if (rd.IsEOF()) {
    nForm = 0;
    m_pDb->ExecSQL(vy::Format("Update VyFormList Set nOpen = 1 WHERE nFlag=%d AND nForm=0", nFlag));
    return;
  }
  // The first open form found is kept. The select has no order, so which of several that is
  // depends on the database.
  nForm = rd.m_nValues[0];
  rd.MoveNext();
  const bool second = !rd.IsEOF();
  rd.Close();
  // With a single open form nothing is written.
  if (second) m_pDb->ExecSQL(vy::Format("Update VyFormList Set nOpen = 0 WHERE nFlag=%d AND nForm!=%d", nFlag, nForm));
}

// The order matters, because LoadList reads the form number that FixOpenFlags has set. Columns,
// header blocks and notes are not loaded here.
bool CVyFormDef::LoadOpenForm() {
  FixOpenFlags();
  return LoadList();
}

// The last three tables keep the form number as text in SFIELDMODE, so it is compared as a quoted
// value. Deleting a form that is not stored matches no rows.
bool CVyFormDef::DeleteForm(int flag, int form, CVyDatabase* db) {
  if (!db) return false;
  const std::vector<std::string> sqls{
      vy::Format("Delete From VyFormList WHERE nFlag=%d And nForm=%d", flag, form),
      vy::Format("Delete From VyFormFormula WHERE nFlag=%d And nForm=%d", flag, form),
      vy::Format("Delete From VyFormTopWord WHERE nFlag=%d And nForm=%d", flag, form),
      vy::Format("Delete From VyFormHeadNote WHERE nFlag=%d And nForm=%d", flag, form),
      vy::Format("DELETE FROM FIELDWIDTH WHERE nFlag=%d AND RTrim(SFIELDMODE) = '%d'", flag, form),
      vy::Format("DELETE FROM VYPAGESET WHERE nFlag=%d AND SFIELDMODE='%d'", flag, form),
      vy::Format("DELETE FROM VYFONT WHERE nFlag=%d AND SFIELDMODE='%d'", flag, form),
  };
  return RunAll(db, sqls, db->InTransaction());
}

// Gives the highest used row plus one, not the number of notes: notes in rows 0 and 3 give 4, two
// notes in row 0 give 1. Unless all is set, only notes with bIsUse count. Without a match it is 0.
int CVyFormDef::CountNoteRows(int tail, bool all) const {
  int rows = 0;
  for (const CVyFormHeadNote& n : m_HeadNotes)
    if (n.bIsTail == tail && (all || n.bIsUse) && n.nRow + 1 > rows) rows = n.nRow + 1;
  return rows;
}

// The lists must agree in order as well as in content. The connection is left out, so equal forms
// from two databases compare equal.
bool CVyFormDef::operator==(const CVyFormDef& o) const {
  return nFlag == o.nFlag && nForm == o.nForm && m_sTitle == o.m_sTitle && nOpen == o.nOpen &&
         nTopNum == o.nTopNum && bPageSum == o.bPageSum && m_Formulas == o.m_Formulas && m_TopWords == o.m_TopWords &&
         m_HeadNotes == o.m_HeadNotes;
}
