/*
 * Copies, deletes, pastes, exports and imports stored forms. A list row is resolved by GetFormAt
 * to a kind and an entry; VyStoredForm then loads the definition with its print settings, the
 * caller changes title, open flag or number in memory, and Store writes the result under the
 * target key. Structure files take the same path through a temporary database: export fills it and
 * backs it up, import restores it and copies the forms out. New numbers come from the last entry
 * of the template's shared list, so RefreshFormCopies has to bring that list up to date after a
 * change in the form table.
 */
#include "forms/TemplateForms.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "common/AppAccess.h"
#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "common/VyUtil.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "shell/VyApp.h"
#include "shell/admin/VyMDBBak.h"

namespace {

using vy::ui::Answer;
using vy::ui::Buttons;
using vy::ui::Icon;

constexpr const char* kCopyPrefix = "复件_";

// Commands of the list that are not in res/CommandIds.h.
constexpr int kCopyFormCommand = 43407;
constexpr int kDesignCommand = 43405;
constexpr int kExportCommand = 43410;

bool SameName(const std::string& a, const std::string& b) { return vy::GbkUpper(a) == vy::GbkUpper(b); }

// Runs body in a transaction of db: all of it or nothing.
template <class F>
bool InTransaction(CVyDatabase* db, F&& body) {
  // Inside a transaction that is already open, body merely joins it, and commit or rollback stay
  // with whoever began it.
  const bool own = !db->InTransaction();
  if (own && !db->BeginTrans()) return false;
  bool ok = body();
  if (!own) return ok;
  if (ok) ok = db->CommitTrans();
  // Reached by a failed body and by a failed commit; the second test avoids rolling back a
  // transaction that the commit has already ended.
  if (!ok && db->InTransaction()) db->Rollback();
  return ok;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return vy::FromNativePath(home && *home ? home : "/");
}

std::string UnitName() {
  CVyApp* app = GetApp();
  return app ? app->m_session.GetUnitName() : std::string();
}

}  // namespace

// --- VyStoredForm ------------------------------------------------------------------

bool VyStoredForm::Load(CVyDatabase* db, int kind, int form) {
  // A fresh definition keeps fields of an earlier Load from leaking into this one. The print
  // settings are read only after the definition is found, so on false they are unchanged.
  def = CVyFormDef();
  def.SetKey(db, kind, form);
  if (!def.Load()) return false;
  print.Load(db, kind, vy::Format("%d", form));
  return true;
}

bool VyStoredForm::Store(CVyDatabase* db, int kind, int form, bool replace) {
  // Setting the key again is what turns a loaded form into a copy: the target database, kind and
  // number may all differ from those it was loaded from.
  def.SetKey(db, kind, form);
  return def.Store(&print, replace);
}

// --- Rows and rules ------------------------------------------------------------------

void RefreshFormCopies(int moduleIndex, CVyDatabase* db) {
  for (CVyFormTemplate* t : ModuleTemplates(moduleIndex)) {
    if (!t->m_bExtendable) continue;
    // Runs from the end because erase shifts the entries behind it; going down, the indexes still
    // to be visited stay valid.
    for (size_t i = t->m_Entries.size(); i-- > 0;)
      if (t->m_Entries[i].m_bAdded) t->m_Entries.erase(t->m_Entries.begin() + long(i));
    if (t->m_Entries.empty() || !db || !db->IsOpen()) continue;
    // Taken by value, since push_back below may reallocate m_Entries. It is the pattern for the
    // copies, so a template without a registered entry lists none.
    const CVyFormEntry last = t->m_Entries.back();
    CVyDbRd rd(1, 0, 1, db);
    if (!rd.OpenSql(vy::Format("SELECT nForm,RTrim(sFna) FROM VyFormList WHERE nFlag=%d And nOpen<>0 ORDER BY nForm",
                               t->m_nDocKind)))
      continue;
    for (; !rd.IsEOF(); rd.MoveNext()) {
      const int form = rd.m_nValues[0];
      // A registered entry of the number is already listed.
      bool listed = false;
      // The search also covers entries appended in this loop, so a number is listed once.
      for (const CVyFormEntry& e : t->m_Entries) listed = listed || e.nForm == form;
      if (listed) continue;
      // A copy inherits everything it does not set itself, such as the access code and icon, from
      // the last registered entry.
      CVyFormEntry e = last;
      e.nForm = form;
      std::string title = rd.m_sValues[0];
      // The stored page-sum mark is a leading tab.
      e.m_bPageSum = !title.empty() && title[0] == '\t';
      // The mark is not part of the visible name: "\tSales" gives m_bPageSum true and the name
      // "Sales".
      if (e.m_bPageSum) title.erase(0, 1);
      e.m_sName = e.m_sDescription = title;
      e.m_bAdded = 1;
      t->m_Entries.push_back(e);
    }
  }
}

std::vector<VyTemplateRow> ListTemplateRows(int moduleIndex) {
  std::vector<VyTemplateRow> rows;
  for (CVyFormTemplate* t : ModuleTemplates(moduleIndex))
    for (CVyFormEntry& e : t->m_Entries) {
      // Written to the template's own entry through the reference. Entries without permission
      // still get a row, so row positions keep counting all entries.
      e.m_bAllowed = HasPermission(e.m_sAccessCode) ? 1 : 0;
      VyTemplateRow r;
      r.texts = {e.m_sName, vy::Format("%d", t->m_nDocKind), vy::Format("%d", e.nForm), e.m_sDescription};
      r.icon = e.m_nIcon;
      r.allowed = e.m_bAllowed != 0;
      rows.push_back(std::move(r));
    }
  return rows;
}

bool TemplateCommandAllowed(int moduleIndex, int command, const std::vector<long>& selected) {
  CVyFormEntry e;
  int kind = 0;
  // Only the first selected row is resolved; t stays null for an empty selection, and the
  // single-row cases below test it.
  CVyFormTemplate* t = selected.empty() ? nullptr : GetFormAt(moduleIndex, int(selected[0]), &kind, &e);
  const bool one = selected.size() == 1;
  switch (command) {
    case ID_ITEM_ADD: return one && t && e.m_bAllowed && !e.m_bFetchOnly;
    case ID_ITEM_OPEN:
    case kDesignCommand: return one && t && e.m_bAllowed;
    // Several rows enable the command unseen, because DeleteCopies passes over registered forms
    // itself. A single row must be an added copy.
    case ID_ITEM_DELETE: return selected.size() > 1 || (one && t && e.m_bAdded);
    case kCopyFormCommand: return one && t && t->m_bExtendable;
    case kExportCommand: return !selected.empty();
    default: return true;
  }
}

std::string CopyTitle(const std::string& title, bool pageSum) {
  std::string t = title.compare(0, std::char_traits<char>::length(kCopyPrefix), kCopyPrefix) == 0
                      ? title
                      : kCopyPrefix + title;
  // The page-sum mark takes one byte of the title column, so a form that has it gets one byte less
  // for its title.
  const size_t room = kFormTitleMax - (pageSum ? 1 : 0);
  // GbkSafeCut moves the cut back where it would split a two-byte character.
  return t.substr(0, vy::GbkSafeCut(t, room));
}

// --- Copy, delete, paste -------------------------------------------------------------

bool CopyForm(int moduleIndex, long row, CVyDatabase* db, int* kind, int* form) {
  CVyFormTemplate* t = GetFormAt(moduleIndex, int(row), kind, nullptr);
  if (!t || t->m_Entries.empty() || !db) return false;
  // The source is the template's last entry, not the selected row, which only picks the template.
  // With entries 1, 2 and 5, form 5 is copied as 6.
  const int source = t->m_Entries.back().nForm;
  VyStoredForm f;
  if (!f.Load(db, t->m_nDocKind, source)) return false;
  *form = source + 1;
  // RefreshFormCopies lists only forms whose nOpen is not 0, so without this the copy would be
  // stored but not shown.
  f.def.nOpen = 1;
  f.def.m_sTitle = CopyTitle(f.def.m_sTitle, f.def.bPageSum);
  return f.Store(db, t->m_nDocKind, *form, false);
}

int DeleteCopies(int moduleIndex, const std::vector<long>& selected, CVyDatabase* db, std::vector<long>* keep) {
  // -1 means the operator declined, as distinct from 0, where nothing could be deleted.
  if (vy::ui::MessageBox("真的要删除文档模扳吗？", Buttons::YesNo) != Answer::Yes) return -1;
  int deleted = 0;
  for (long row : selected) {
    int kind = 0;
    CVyFormEntry e;
    // m_Entries is not changed in this loop, so the original row numbers stay valid for GetFormAt
    // until the caller refills the list.
    if (GetFormAt(moduleIndex, int(row), &kind, &e) && e.m_bAdded) {
      if (InTransaction(db, [&] { return CVyFormDef::DeleteForm(kind, e.nForm, db); })) {
        ++deleted;
        continue;
      }
    }
    // Each deletion above a row moves it up by one. With 3, 4 and 6 selected and only 4
    // registered, 3 is deleted, 4 is kept as 3, and 6 is deleted. This needs the selection in
    // ascending order.
    if (keep) keep->push_back(row - deleted);
  }
  return deleted;
}

bool PasteForm(int moduleIndex, const std::string& text, CVyDatabase* source, CVyDatabase* db, int* kind,
               int* form) {
  int srcKind = 0, srcForm = 0;
  if (std::sscanf(text.c_str(), "%d%d", &srcKind, &srcForm) != 2 || !source || !db) return false;
  VyStoredForm f;
  if (!f.Load(source, srcKind, srcForm)) {
    vy::ui::Stop("源文档模板尚未存盘，无法粘帖！");
    return false;
  }
  const std::string from = source->GetDatabaseName(), to = db->GetDatabaseName();
  int number = srcForm;
  bool replace = false;
  // Overwriting is offered only across databases. Within one database a paste makes a new form,
  // since the listed number would be the source itself.
  if (!SameName(from, to) && FindForm(moduleIndex, nullptr, srcKind, srcForm)) {
    if (vy::ui::MessageBox("该文档模扳已存在，覆盖吗？", Buttons::YesNo, Icon::Question) != Answer::Yes) return false;
    replace = true;
  } else {
    CVyFormTemplate* t = FindForm(moduleIndex, nullptr, srcKind, 0);
    if (!t) {
      vy::ui::Stop("系统不能接受该种文档模扳！");
      return false;
    }
    if (!t->m_bExtendable) {
      vy::ui::Stop("系统不能产生该种文档模扳的复件！");
      return false;
    }
    if (SameName(from, to)) {
      if (t->m_Entries.empty()) {
        vy::ui::Stop("文档模扳异常！");
        return false;
      }
      // Within one database the number must be new, so 5 as last entry gives 6. From another
      // database the source number is kept, as it is not listed here.
      number = t->m_Entries.back().nForm + 1;
    }
  }
  if (from == to) f.def.m_sTitle = CopyTitle(f.def.m_sTitle, f.def.bPageSum);
  f.def.nOpen = 1;
  if (!f.Store(db, srcKind, number, replace)) return false;
  *kind = srcKind;
  *form = number;
  return true;
}

// --- Structure files -------------------------------------------------------------------

std::string StructureExtension() {
  CVyApp* app = GetApp();
  return (app ? app->m_sDbPrefix : std::string()) + "templ";
}

std::string LastStructurePath(int csn) {
  vy::localdb::Database* local = GetLocalDb();
  if (!local) return std::string();
  try {
    CVyCsTab row(local);
    if (row.Select(VyCs::kLastFiles, csn, row, local)) return vy::TrimRight(row.CsVal);
  } catch (const vy::localdb::DaoError&) {
  }
  return std::string();
}

void RememberStructurePath(int csn, const std::string& path) {
  vy::localdb::Database* local = GetLocalDb();
  if (!local) return;
  try {
    CVyCsTab row(local);
    row.SetRow(VyCs::kLastFiles, csn, VyCs::kStructureFileName, path);
    row.Replace(row, local);
  } catch (const vy::localdb::DaoError&) {
  }
}

std::string DefaultStructurePath(bool exporting) {
  const std::string name = UnitName() + "文档结构." + StructureExtension();
  // Reading and writing remember their paths in separate rows. Import offers the last file itself,
  // while export takes only its folder and builds the file name anew.
  const std::string last = LastStructurePath(exporting ? VyCs::kStructureFileWrittenCsN : VyCs::kStructureFileReadCsN);
  if (!exporting && !last.empty()) return last;
  std::string folder = exporting ? CVyUtil().GetFileDir(last) : std::string();
  if (folder.empty()) folder = HomeFolder();
  if (folder.back() != '/') folder += '/';
  return folder + name;
}

std::string NewTempDatabaseName() {
  static int runs = 0;
  // Process id, seconds and a counter: process 4711 at time 1700000123 gives
  // "FormTemplMDB_4711_123_1". The counter separates two calls within the same second.
  return vy::Format("FormTemplMDB_%d_%ld_%d", int(getpid()), long(std::time(nullptr) % 1000000), ++runs);
}

bool CreateTempDatabase(const std::string& name) {
  CVyDatabase master;
  if (!OpenDatabase("master", master)) return false;
  int count = 0;
  if (!master.ExecSQLCount("Create Database " + name, count) || count <= 0) {
    vy::ui::Stop("建立临时数据库失败！");
    return false;
  }
  master.Close();
  CVyDatabase temp;
  if (!OpenDatabase(name, temp)) return false;
  // Store needs the form tables, which a newly created database does not have yet.
  if (CVyApp* app = GetApp()) app->CreateSystemTables(&temp);
  return true;
}

void DropTempDatabase(const std::string& name) {
  CVyDatabase master;
  // The drop runs from master, because a database cannot be dropped while it is in use; callers
  // close their own connection to it first.
  if (!OpenDatabase("master", master)) return;
  if (!master.ExecSQL("Drop Database " + name)) vy::ui::Stop("删除临时数据库失败！");
}

int ExportForms(int moduleIndex, const std::vector<long>& selected, CVyDatabase* db, CVyDatabase* temp) {
  int copied = 0;
  for (long row : selected) {
    int kind = 0;
    CVyFormEntry e;
    if (!GetFormAt(moduleIndex, int(row), &kind, &e)) continue;
    VyStoredForm f;
    // A row whose form is not stored in db is passed over and not counted.
    if (!f.Load(db, kind, e.nForm)) continue;
    if (f.Store(temp, kind, e.nForm, false)) ++copied;
  }
  if (copied == 0) vy::ui::Stop("没有卸出文档结构！");
  return copied;
}

bool ImportForms(int moduleIndex, CVyDatabase* temp, CVyDatabase* db) {
  std::vector<std::pair<int, int>> keys;
  {
    // The keys are collected first and the reader ends with this block, before Load runs its own
    // queries on temp.
    CVyDbRd rd(2, 0, 0, temp);
    if (!rd.OpenSql("SELECT nFlag,nForm FROM VyFormList Order by nFlag,nForm")) return false;
    for (; !rd.IsEOF(); rd.MoveNext()) keys.emplace_back(rd.m_nValues[0], rd.m_nValues[1]);
  }
  if (keys.empty()) {
    vy::ui::Stop("没有可载入的文档结构！");
    return false;
  }
  for (auto [kind, form] : keys) {
    VyStoredForm f;
    if (!f.Load(temp, kind, form)) continue;
    CVyFormEntry e;
    CVyFormTemplate* t = FindForm(moduleIndex, &e, kind, form);
    int number = form;
    bool replace = false;
    if (t) {
      if (vy::ui::MessageBox(e.m_sName + "\n\n　　已存在，覆盖吗？", Buttons::YesNo, Icon::Question) == Answer::Yes) {
        // The overwritten form keeps its standing: a registered entry stays at 0, an added copy
        // stays open.
        f.def.nOpen = e.m_bAdded;
        replace = true;
      } else if (!t->m_bExtendable) {
        vy::ui::Info(e.m_sName + "\n\n　　系统不能产生该种文档模扳的复件！");
        continue;
      } else if (t->m_Entries.empty()) {
        vy::ui::Info(e.m_sName + "\n\n　　文档模扳异常！");
        continue;
      } else {
        CVyFormEntry added = t->m_Entries.back();
        added.nForm += 1;
        // A copy: the next refill lists it once, from the form table.
        added.m_bAdded = 1;
        // Listing the copy at once gives the next declined form of this template a new number:
        // with 5 as last entry the first becomes 6, the second 7.
        t->m_Entries.push_back(added);
        number = added.nForm;
        f.def.nOpen = 1;
      }
    }
    f.Store(db, kind, number, replace);
  }
  return true;
}

bool ExportStructure(int moduleIndex, const std::vector<long>& selected, const std::string& path) {
  bool done = false;
  const std::string name = NewTempDatabaseName();
  if (CreateTempDatabase(name)) {
    CVyDatabase temp;
    if (OpenDatabase(name, temp)) {
      if (ExportForms(moduleIndex, selected, GetSessionDb(), &temp) > 0) {
        CVyMDBBak bak(&temp);
        if (bak.Backup(path)) {
          vy::ui::Info(vy::Format("已成功地将文档结构卸出到文件：%s！", path.c_str()));
          done = true;
        }
      }
      temp.Close();
    }
  }
  // Also runs when CreateTempDatabase returned false, since it can fail after the database was
  // created. The path is remembered whatever the outcome.
  DropTempDatabase(name);
  RememberStructurePath(VyCs::kStructureFileWrittenCsN, path);
  return done;
}

bool ImportStructure(int moduleIndex, const std::string& path) {
  bool done = false;
  const std::string name = NewTempDatabaseName();
  if (CreateTempDatabase(name)) {
    CVyDatabase temp;
    if (OpenDatabase(name, temp)) {
      CVyMDBBak bak(&temp);
      // The messages below judge the content, so they are given only when the file can be opened.
      // The signature is compared first, because product and year count only in a structure file.
      const bool readable = std::ifstream(vy::NativePath(path)).good();
      if (bak.Restore(path, 2)) {
        if (ImportForms(moduleIndex, &temp, GetSessionDb())) {
          vy::ui::Info(vy::Format("已成功地从文件：%s中载入文档结构！", path.c_str()));
          done = true;
        }
      } else if (readable && bak.m_sSignature != bak.m_sExpectedSignature) {
        vy::ui::Stop(vy::Format("文件：%s不是文档结构文件！", path.c_str()));
      } else if (readable && bak.m_nProductNo != bak.m_nAppProductNo) {
        vy::ui::Stop(vy::Format("文件：%s是其它软件产品的文档结构文件，不能载入！", path.c_str()));
      } else if (readable && bak.m_nYear != bak.m_nAppYear) {
        vy::ui::Stop(vy::Format("文件：%s的数据年度(%d)与当前年度(%d)不同，不能载入！", path.c_str(), bak.m_nYear,
                                bak.m_nAppYear));
      }
      temp.Close();
    }
  }
  DropTempDatabase(name);
  RememberStructurePath(VyCs::kStructureFileReadCsN, path);
  return done;
}
