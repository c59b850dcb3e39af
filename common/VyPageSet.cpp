/*
 * Moves a set of print settings between memory and the database rows keyed by nFlag and
 * sFieldMode, with built-in defaults to fall back on. Two column lists drive the table creation,
 * the SELECTs of Load and the INSERTs of Save, so the order of names, values and targets must
 * agree in all of them. When Load finds no page row it takes the defaults through SetDefaults,
 * then lays the font rows it finds over them. The adjustment hook is shared by the whole process
 * and must be installed before the first SetDefaults that is to use it.
 */
#include "common/VyPageSet.h"

#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

namespace {

// nFlag and sFieldMode must stay the first two names: Tail cuts them off by count, and the 19 left
// are read by position, 13 plain ints and then 6 colours. A new column also needs a target and a
// higher count in Load, and a format field and argument in Save.
const char* const kPageCols =
    "nFlag,sFieldMode,AllPage,SelectPage,MaxPage,FromPage,ToPage,PageRow,PageWidth,PageLength,PageLeft,PageTop,"
    "PageRight,PageBottom,PageCopies,TopicColor,HeadColor,TextColor,TailColor,OutBox,FormLine";
// The first three names are cut off by count here. lfFaceName must stay last, as Load replaces the
// last name by a trimmed read and CreateFontTable gives it the type CHAR(60).
const char* const kFontCols =
    "nFlag,sFieldMode,nOrd,lfHeight,lfWidth,lfEscapement,lfOrientation,lfWeight,lfItalic,lfUnderline,lfStrikeOut,"
    "lfCharSet,lfOutPrecision,lfClipPrecision,lfQuality,lfPitchAndFamily,lfFaceName";
constexpr uint32_t kWindowTextColor = 0;  // black, the window-text colour
constexpr size_t kFaceMax = 31;           // the face field holds 31 bytes and its zero

VyPrintDefaultsHook& Hook() {
  // Built on first use, so the hook can be installed even from a static initialiser of another
  // file.
  static VyPrintDefaultsHook h;
  return h;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text: turning "," into " INT," would otherwise find its
  // own comma again and never end. For the same reason from must not be empty.
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

// The column list without nFlag and sFieldMode (and nOrd).
std::string Tail(const char* cols, int skip) {
  std::string s = cols;
  // Each round drops one name with its comma, so skip 2 makes "nFlag,sFieldMode,AllPage,..." start
  // at AllPage.
  for (int i = 0; i < skip; ++i) s.erase(0, s.find(',') + 1);
  return s;
}

// Compares field by field; a field added to VyLogFont has to be added here too, or operator!= will
// not notice its changes.
bool SameFont(const VyLogFont& a, const VyLogFont& b) {
  return a.height == b.height && a.width == b.width && a.escapement == b.escapement &&
         a.orientation == b.orientation && a.weight == b.weight && a.italic == b.italic &&
         a.underline == b.underline && a.strikeOut == b.strikeOut && a.charSet == b.charSet &&
         a.outPrecision == b.outPrecision && a.clipPrecision == b.clipPrecision && a.quality == b.quality &&
         a.pitchAndFamily == b.pitchAndFamily && a.faceName == b.faceName;
}

// Keeps the low byte, the range these fields have in a Windows LOGFONT: 134 stays 134, and -122,
// the same byte read as signed, becomes 134 as well.
int Byte(int v) { return v & 0xFF; }

// Load and Save call this before they touch FIELDWIDTH, so a database without that table gains it
// on first use. The other two tables are not created this way.
void EnsureFieldWidth(vy::sql::Connection* db) {
  if (!TableExists(db, "FIELDWIDTH"))
    ExecSqlOn(db, "CREATE TABLE FIELDWIDTH(NFLAG INT,SFIELDMODE CHAR(20),NFIELD INT,NWIDTH INT)");
}

}  // namespace

void SetPrintDefaultsHook(VyPrintDefaultsHook hook) { Hook() = std::move(hook); }

CVyPageSet::CVyPageSet() { Reset(); }

CVyPageSet::CVyPageSet(const CVyPageSet& other) { *this = other; }

// The copy constructor relies on this for its values, so a number left out here would stay
// uninitialised in a copied set.
CVyPageSet& CVyPageSet::operator=(const CVyPageSet& o) {
  if (this == &o) return *this;
  AllPage = o.AllPage;
  SelectPage = o.SelectPage;
  MaxPage = o.MaxPage;
  FromPage = o.FromPage;
  ToPage = o.ToPage;
  PageRow = o.PageRow;
  PageWidth = o.PageWidth;
  PageLength = o.PageLength;
  PageLeft = o.PageLeft;
  PageTop = o.PageTop;
  PageRight = o.PageRight;
  PageBottom = o.PageBottom;
  PageCopies = o.PageCopies;
  TopicColor = o.TopicColor;
  HeadColor = o.HeadColor;
  TextColor = o.TextColor;
  TailColor = o.TailColor;
  OutBox = o.OutBox;
  FormLine = o.FormLine;
  for (int i = 0; i < 4; ++i) m_Fonts[i] = o.m_Fonts[i];
  m_sFieldMode = o.m_sFieldMode;
  m_Widths = o.m_Widths;
  return *this;
}

bool CVyPageSet::operator!=(const CVyPageSet& o) const {
  if (AllPage != o.AllPage || SelectPage != o.SelectPage || MaxPage != o.MaxPage || FromPage != o.FromPage ||
      ToPage != o.ToPage || PageRow != o.PageRow || PageWidth != o.PageWidth || PageLength != o.PageLength ||
      PageLeft != o.PageLeft || PageTop != o.PageTop || PageRight != o.PageRight || PageBottom != o.PageBottom ||
      PageCopies != o.PageCopies || TopicColor != o.TopicColor || HeadColor != o.HeadColor ||
      TextColor != o.TextColor || TailColor != o.TailColor || OutBox != o.OutBox || FormLine != o.FormLine)
    return true;
  for (int i = 0; i < 4; ++i)
    if (!SameFont(m_Fonts[i], o.m_Fonts[i])) return true;
  // Widths compare by count and order: {10,20} differs from {20,10}.
  return m_Widths != o.m_Widths;
}

void CVyPageSet::Reset() {
  AllPage = 1;
  SelectPage = 0;
  MaxPage = 5;
  FromPage = 1;
  ToPage = 1;
  PageRow = 25;
  // A4 upright, 210 by 297 mm; the margins of 200 below are 20 mm each.
  PageWidth = 2100;
  PageLength = 2970;
  PageLeft = PageTop = PageRight = PageBottom = 200;
  PageCopies = 1;
  TopicColor = HeadColor = TextColor = TailColor = OutBox = FormLine = kWindowTextColor;
  const VyLogFont base = CVyUtil().GetDefaultFont();
  for (auto& f : m_Fonts) f = base;
  // A negative height gives, as in a Windows LOGFONT, the height of the characters and not of the
  // line cell. The body font, index 2, keeps the default face.
  m_Fonts[0].height = -29;
  m_Fonts[0].faceName = "黑体";
  m_Fonts[1].height = -14;
  m_Fonts[1].faceName = "楷体_GB2312";
  m_Fonts[2].height = -14;
  m_Fonts[3].height = -14;
  m_Fonts[3].faceName = "楷体_GB2312";
}

void CVyPageSet::SetDefaults(int nFlag, const std::string& sFieldMode) {
  Reset();
  // The hook runs after Reset, which would otherwise overwrite its changes. An empty std::function
  // tests false, so without a hook the plain defaults stand.
  if (Hook()) Hook()(*this, nFlag, sFieldMode);
}

bool CVyPageSet::CreateFontTable(vy::sql::Connection* db) {
  // Each name but the last is followed by a comma and so gets its type here; the last gets its own
  // when the statement is put together. sFieldMode becomes INT at first and is corrected in the
  // next step.
  std::string cols = Replace(kFontCols, ",", " INT,");
  cols = Replace(cols, "sFieldMode INT", "sFieldMode CHAR(20)");
  return ExecSqlOn(db, "CREATE TABLE VYFONT(" + cols + " CHAR(60))");
}

bool CVyPageSet::CreatePageSetTables(vy::sql::Connection* db) {
  std::string cols = Replace(kPageCols, ",", " INT,");
  cols = Replace(cols, "sFieldMode INT", "sFieldMode CHAR(20)");
  const bool a = ExecSqlOn(db, "CREATE TABLE VYPAGESET(" + cols + " INT)");
  // Tried even when the first statement failed; the result is true only if both worked. VYFONT is
  // left to CreateFontTable.
  const bool b = ExecSqlOn(db, "CREATE TABLE FIELDWIDTH(NFLAG INT,SFIELDMODE CHAR(20),NFIELD INT,NWIDTH INT)");
  return a && b;
}

void CVyPageSet::Load(vy::sql::Connection* db, int nFlag, const std::string& sFieldMode) {
  EnsureFieldWidth(db);
  const std::string mode = SqlQuote(sFieldMode);
  {
    CVyDbRd rd(19, 0, 0, db);
    const bool ok = rd.OpenSql("SELECT " + Tail(kPageCols, 2) +
                               vy::Format(" FROM VYPAGESET WHERE nFlag=%d And sFieldMode='%s'", nFlag, mode.c_str()));
    // A failed query is treated like a missing row, so the page values are set either way.
    if (!ok || rd.IsEOF()) {
      SetDefaults(nFlag, sFieldMode);
    } else {
      // Targets in the order of kPageCols: value 0 goes to AllPage, value 12 to PageCopies, and
      // the colours take values 13 to 18.
      int* fields[] = {&AllPage,  &SelectPage, &MaxPage,   &FromPage,    &ToPage,     &PageRow,   &PageWidth,
                       &PageLength, &PageLeft, &PageTop,   &PageRight,   &PageBottom, &PageCopies};
      for (size_t i = 0; i < 13; ++i) *fields[i] = rd.m_nValues[i];
      uint32_t* colors[] = {&TopicColor, &HeadColor, &TextColor, &TailColor, &OutBox, &FormLine};
      for (size_t i = 0; i < 6; ++i) *colors[i] = static_cast<uint32_t>(rd.m_nValues[13 + i]);
      // The row holds the sizes as for portrait, while the members hold them as oriented. A
      // landscape row of 2100 by 2970 becomes PageWidth 2970 and PageLength 2100; Save swaps them
      // back.
      if (PageCopies == 0) std::swap(PageWidth, PageLength);
    }
  }
  std::string fontCols = Tail(kFontCols, 3);
  // Cuts behind the last comma and keeps it, so that the rtrim expression can follow directly.
  // Trimming matters because a CHAR column pads its text with blanks.
  fontCols.erase(fontCols.rfind(',') + 1);  // lfFaceName is read trimmed
  for (int ord = 0; ord < 4; ++ord) {
    // One query per font: where it fails or finds no row, that font keeps the value it had and the
    // next one is still read.
    CVyDbRd rd(13, 0, 1, db);
    if (!rd.OpenSql("SELECT " + fontCols + "rtrim(lfFaceName)" +
                    vy::Format(" FROM VYFONT WHERE nFlag=%d AND sFieldMode='%s' AND nOrd=%d", nFlag, mode.c_str(),
                               ord)) ||
        rd.IsEOF())
      continue;
    const auto& v = rd.m_nValues;
    VyLogFont& f = m_Fonts[ord];
    f.height = v[0];
    f.width = v[1];
    f.escapement = v[2];
    f.orientation = v[3];
    f.weight = v[4];
    f.italic = Byte(v[5]) != 0;
    f.underline = Byte(v[6]) != 0;
    f.strikeOut = Byte(v[7]) != 0;
    f.charSet = Byte(v[8]);
    f.outPrecision = Byte(v[9]);
    f.clipPrecision = Byte(v[10]);
    f.quality = Byte(v[11]);
    f.pitchAndFamily = Byte(v[12]);
    f.faceName = vy::GbkLeft(rd.m_sValues[0], kFaceMax);
  }
  m_sFieldMode = sFieldMode;
  m_Widths.clear();
  CVyDbRd rd(1, 0, 0, db);
  if (rd.OpenSql(vy::Format("SELECT NWIDTH FROM FIELDWIDTH WHERE NFLAG=%d AND SFIELDMODE='%s' ORDER BY NFIELD", nFlag,
                            mode.c_str()))) {
    // NFIELD only sorts the rows and is not read; a width's place in the list is its field index.
    while (!rd.IsEOF()) {
      m_Widths.push_back(rd.m_nValues[0]);
      rd.MoveNext();
    }
  }
}

bool CVyPageSet::Save(vy::sql::Connection* db, int nFlag, const std::string& sFieldMode) {
  if (!db) return false;
  // Outside the transaction: creating a table is no part of replacing rows.
  EnsureFieldWidth(db);
  const std::string mode = SqlQuote(sFieldMode);
  const char* m = mode.c_str();
  // The statements are built before the transaction begins, so it stays open just while they run.
  // The deletes come first, since they would otherwise remove the new rows, which carry the same
  // key.
  std::vector<std::string> sql;
  sql.push_back(vy::Format("DELETE FROM VYPAGESET WHERE nFlag=%d AND SFIELDMODE = '%s'", nFlag, m));
  sql.push_back(vy::Format("DELETE FROM VYFONT WHERE nFlag=%d AND SFIELDMODE = '%s'", nFlag, m));
  sql.push_back(vy::Format("DELETE FROM FIELDWIDTH WHERE nFlag=%d AND SFIELDMODE = '%s'", nFlag, m));
  // Undoes the swap made by Load, so 2970 by 2100 in landscape is stored as 2100 by 2970. Without
  // it, the sizes would change places at each load and save.
  const bool landscape = PageCopies == 0;
  sql.push_back(std::string("INSERT INTO VYPAGESET(") + kPageCols + ") VALUES" +
                vy::Format("(%d,'%s',%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)", nFlag, m, AllPage,
                           SelectPage, MaxPage, FromPage, ToPage, PageRow, landscape ? PageLength : PageWidth,
                           landscape ? PageWidth : PageLength, PageLeft, PageTop, PageRight, PageBottom, PageCopies,
                           static_cast<int>(TopicColor), static_cast<int>(HeadColor), static_cast<int>(TextColor),
                           static_cast<int>(TailColor), static_cast<int>(OutBox), static_cast<int>(FormLine)));
  for (int ord = 0; ord < 4; ++ord) {
    const VyLogFont& f = m_Fonts[ord];
    sql.push_back(std::string("INSERT INTO VYFONT(") + kFontCols + ") VALUES" +
                  vy::Format("(%d,'%s',%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,'%s')", nFlag, m, ord, f.height,
                             f.width, f.escapement, f.orientation, f.weight, f.italic ? 1 : 0, f.underline ? 1 : 0,
                             f.strikeOut ? 1 : 0, Byte(f.charSet), Byte(f.outPrecision), Byte(f.clipPrecision),
                             Byte(f.quality), Byte(f.pitchAndFamily), SqlQuote(f.faceName).c_str()));
  }
  // Numbers the widths from 0 in list order, which is the order Load sorts by. An empty list
  // leaves no rows, and so loads as empty again.
  for (size_t i = 0; i < m_Widths.size(); ++i)
    sql.push_back(vy::Format("INSERT INTO FIELDWIDTH(NFLAG,SFIELDMODE,NFIELD,NWIDTH) VALUES(%d,'%s',%d,%d)", nFlag,
                             m, static_cast<int>(i), m_Widths[i]));

  // The delete and the inserts stand or fall together, so a refused insert
  // never leaves the kind without its setting.
  const bool own = !db->InTransaction();
  // A transaction already running on the connection is joined, not nested: this method then
  // neither commits nor rolls back, and after false the caller has to roll back.
  if (own && !db->BeginTrans()) return false;
  for (const std::string& s : sql) {
    if (!ExecSqlOn(db, s)) {
      if (own) db->Rollback();
      return false;
    }
  }
  return own ? db->CommitTrans() : true;
}

void WriteDefaultPrintSettings(vy::sql::Connection* db, const std::vector<int>& kinds) {
  CVyPageSet set;
  for (int kind : kinds) {
    set.SetDefaults(kind, "0");
    // The result is not looked at, so a kind that cannot be saved does not keep the following ones
    // from being tried.
    set.Save(db, kind, "0");
  }
}
