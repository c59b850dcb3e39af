// libFuzzer target: any bytes as a clipboard text in the system's private
// formats, through every paste that reads one: items of a list, a list view
// or a tree ("复制"/"剪切", the source name, one item a line), codes pasted
// under a code (with the source database check), formula variables (format
// 523) and the topics of the data relation check (format 537), which are
// inserted into a real database and rolled back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "controls/VyCodeList.h"
#include "controls/VyListCtrl.h"
#include "controls/VyTreeCtrl.h"
#include "fuzz/support/FuzzSupport.h"
#include "shell/formulas/RelCheck.h"
#include "shell/formulas/VarList.h"

namespace {

// Texts as the copy commands put them on the clipboard.
void WriteSeeds(const std::string& folder) {
  auto put = [&](const char* name, const std::string& text) {
    if (!vy::fuzz::WriteBytes(folder + "/" + name, text)) std::abort();
  };
  put("list.txt", MakeListClipboardText(false, "dld00012026", {"01-01", "01-02", "02"}));
  put("cut.txt", MakeListClipboardText(true, "客户列表", {"张三", ""}));
  put("tree.txt", MakeTreeClipboardText(false, "分类", {"01", "01-03", "01-03-07"}));
  put("vars.txt", MakeVarClipboardText({CVyVarItem("#a", "1+2", CVyVarItem::kNumber, "说明"),
                                        CVyVarItem("#名称", "\"x\"", CVyVarItem::kString, ""),
                                        CVyVarItem("#b", "", CVyVarItem::kAuto, "n")}));
  put("check.txt", MakeCheckClipboardText({{0, "电量平衡", "#a=#b"}, {0, "it's", "sum(1,2)>0"}}));
}

CVyDatabase& Db() {
  static CVyDatabase* db = [] {
    vy::fuzz::UseScratchFolders();
    auto* d = new CVyDatabase;
    if (!d->OpenEx("DSN=MQIS;DATABASE=master") ||
        !d->ExecSQL("CREATE TABLE SYSCSTAB(CS INT,CSN INT,CSNA CHAR(200),CSVAL CHAR(200))") ||
        !d->ExecSQL("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9005,3,'t','f')") ||
        !d->ExecSQL("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(1,1,'keep','keep')"))
      std::abort();
    return d;
  }();
  return *db;
}

void PasteCodesOf(const std::vector<std::string>& codes, bool cut) {
  VyCodePaste p;
  p.current = codes.size() > 1 ? codes[1] : "01";
  size_t moved = 0;
  p.move = [&moved](const std::string&, std::string& target, bool) {
    ++moved;
    return !target.empty();
  };
  const std::vector<std::string> pasted = PasteCodes(p, codes, cut);
  if (pasted.size() > codes.size() || moved > codes.size()) __builtin_trap();
}

}  // namespace

VY_FUZZ_SEED_MODE(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> items;
  std::string source;
  bool cut = false;
  const int n = ParseListClipboardText(text, &items, &source, &cut);
  if (n < 0 || static_cast<size_t>(n) != items.size()) __builtin_trap();
  if (n > 0) {
    PasteCodesOf(items, cut);
    AcceptPasteSource(source, [](const std::string& name) { return IsYearDatabaseName(name); });
  }
  std::vector<std::string> lines;
  if (ParseTreeClipboardText(text, &lines, &source, &cut) && source.size() < 2) __builtin_trap();

  CVyVarTable table;
  for (const CVyVarItem& v : ParseVarClipboardText(text)) {
    VarTooLongText(v);
    ValidateVarEdit(v, std::string(), table);
    table.Add(v);
  }

  CVyDatabase& db = Db();
  if (!db.BeginTrans()) std::abort();
  const std::vector<int> numbers = PasteCheckTopics(&db, text);
  // Only topic rows may have been added, at most one a topic read.
  if (GetSqlInt(&db, "Select Count(*) From SysCsTab Where Cs<>9005") != 1 ||
      GetSqlInt(&db, "Select Count(*) From SysCsTab Where Cs=9005") > 1 + static_cast<int>(numbers.size()))
    __builtin_trap();
  db.Rollback();
  return 0;
}
