// What a form document holds and decides, without windows: its form
// definition with the per-column tables built from the column descriptors,
// the rows of the grid as texts with their mark texts, the head and tail
// field values, and the query parameters of its template. Business
// documents override the virtual operations (how the default form looks,
// how the query is asked, how rows are fetched and saved); the window side
// (forms/wx/VyDoc.h) adds the platform document around it.
#pragma once
#include <string>
#include <vector>

#include "forms/VyFormDef.h"
#include "forms/VyFormTemplate.h"

class CCaculateChild;
class CVyDatabase;

// The system notes of the head or the tail, per note row.
struct VyNoteFields {
  std::vector<std::vector<int>> indexes;  // definition indexes of the notes
  std::vector<std::vector<std::string>> values;
  std::vector<std::string> marks;  // one "0" per note at first
  void Clear() {
    indexes.clear();
    values.clear();
    marks.clear();
  }
};

class CVyDocData {
 public:
  CVyDocData() = default;
  virtual ~CVyDocData() = default;
  CVyDocData(const CVyDocData&) = delete;
  CVyDocData& operator=(const CVyDocData&) = delete;

  // --- Virtual operations, in the order the business documents know ---
  virtual void LoadDocument();
  virtual void InitQueryParams() {}
  virtual void BuildForm();
  virtual void DefineForm(CVyFormDef& def) { (void)def; }
  virtual void DefineColumns(CVyFormDef& def) { ApplyColumnVisibility(def); }
  virtual void OnFormDefined(CVyFormDef& def) { (void)def; }
  virtual void ApplyColumnVisibility(CVyFormDef& def);
  // 1 show, 0 hide, 2 keep as stored.
  virtual int GetColumnVisibility(const CVyFormDef& def, int column) {
    (void)def, (void)column;
    return 2;
  }
  virtual void DefineNotes(CVyFormDef& def) { (void)def; }
  virtual bool IsReadOnly() { return true; }
  // False when the operator cancelled the query.
  virtual bool FetchRows(bool fetch) {
    (void)fetch;
    return true;
  }
  virtual void NewRow() { AddBlankRow(); }
  virtual void Requery() {}
  virtual bool PrepareFormulas(CCaculateChild* eval, std::vector<int>& positions, std::vector<std::string>& formulas);
  virtual void CalcRowFormulas(CCaculateChild* eval, const std::vector<int>& positions,
                               const std::vector<std::string>& formulas, int row);
  virtual void CalcFormulas();
  virtual int ScaleNumberColumns();
  virtual int InitBlankRow(std::vector<std::string>& row, std::string& mark);
  virtual void AddBlankRow();
  virtual void DefineTopWords(CVyFormDef& def);
  virtual void OnFormBuilt(CVyFormDef& def) { (void)def; }
  // One header block over all header rows per listed column code that is
  // shown, with the column's title.
  virtual void AddColumnTopWords(CVyFormDef& def, const std::vector<int>& codes);
  virtual bool SaveData(bool saveAs) {
    (void)saveAs;
    return true;
  }
  virtual bool CheckBeforeSave(std::string& prompt) {
    prompt.clear();
    return false;
  }
  // area "TEXT", "HEAD" or any other (the tail).
  virtual void GetCellText(int row, int col, const std::string& area, std::string& text, std::string& type,
                           int& width, int& decimals, int extra = 0);
  virtual void SetCellText(int row, int col, const std::string& area, const std::string& text);
  virtual void ChangeRowCount(int n);
  virtual void InsertRows(int target, int position, int count);
  virtual std::string GetTextFileName();
  virtual bool IsGridDocument() { return true; }
  // SaveData(FALSE); the window side also clears its views' flags.
  virtual bool DoFileSave() { return SaveData(false); }

  // --- Plain operations ---
  bool UpdateReadOnly() { return m_bReadOnly = IsReadOnly(); }
  // Asks before closing: false keeps the document open.
  bool SaveModified();
  // Stores the template's query parameters in the local settings file.
  void StoreQueryParams();
  // The shown position of the shown column with that code; -1 when none.
  int FindColumn(int code, const CVyFormDef* def = nullptr) const;
  bool FindColumnRun(const CVyFormDef* def, int* first, std::vector<int>& found, const std::vector<int>& codes) const;
  int GetRowCount() const { return int(m_Rows.size()); }
  std::vector<std::string>& QueryParams() { return m_pQueryParams ? *m_pQueryParams : m_OwnParams; }

  // "#c1:3" as "(#c1+#c2+#c3)".
  static std::string ExpandColumnRanges(const std::string& formula);
  // A NUMBER cell after a fetch: read without ",", times 10^scale, rounded
  // to maxDec decimals with trailing zeros cut; "0" for zero and for a text
  // that is no number.
  static std::string ScaleCellText(const std::string& cell, int scale, int maxDec);
  // The document title of an entry name: more than 30 bytes are cut to 28
  // on a character boundary, with "...".
  static std::string TitleOf(const std::string& name);

  // --- Members ---
  CVyDatabase* m_pDb = nullptr;
  int m_nModuleIndex = -1;
  int m_nDocKind = 0;
  CVyFormEntry m_Entry;
  bool m_bFetch = false;
  bool m_bReadOnly = true;
  CVyFormDef m_FormDef;
  // Per column of the definition.
  std::vector<std::string> m_ColType, m_ColAlign, m_ColFormula;
  std::vector<int> m_ColKind, m_ColScale, m_ColTotal, m_ColEditWidth, m_ColMaxDec, m_ColMinDec;
  // Per shown position.
  int m_nShowCount = 0;
  std::vector<int> m_ShowIndex, m_ShowWidth;
  int m_nExtraCells = 0;
  std::vector<std::vector<std::string>> m_Rows;
  std::vector<std::string> m_RowMarks;
  VyNoteFields m_Head, m_Tail;
  // The template's array (null: the document's own).
  std::vector<std::string>* m_pQueryParams = nullptr;
  // Whether BuildForm found no stored form and defined it.
  bool m_bNewForm = false;

 private:
  std::vector<std::string> m_OwnParams;
};
