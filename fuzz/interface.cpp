// libFuzzer target: any bytes as the standard-interface index file
// Format.int, through everything the import reads and checks before it asks
// the operator (account-set section, data year, calendar periods). The
// question is answered no, so the year file is never touched; the import
// must refuse, never go on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "shell/VyApp.h"
#include "shell/admin/InterfaceFile.h"

namespace {

constexpr int kYear = 2026;

// A module with a section of its own in the index file.
class SectionModule : public CVyDataType {
 public:
  SectionModule() { m_nModuleIndex = 3; }
  std::string GetInterfaceSection() override { return "[报表]\n报表数=1\n报表名=月报,报表1.txt\n"; }
};

// Index files written by the export of small year files.
void WriteSeeds(const std::string& folder) {
  vy::fuzz::UseScratchFolders();
  for (int i = 0; i < 3; ++i) {
    CVyApp app;
    app.m_sProductTitle = "岱湖用电营业管理系统";
    app.m_sEdition = "2.0版";
    if (i > 0) app.AddModule(new SectionModule, nullptr);
    const std::string name = "dld000" + std::to_string(i + 1) + "2026";
    CVyDatabase master;
    if (!master.OpenEx("DSN=MQIS") || !master.ExecSQL("Create Database " + name)) std::abort();
    master.Close();
    CVySession& s = app.m_session;
    if (!s.m_db.OpenEx("DSN=MQIS;DATABASE=" + name)) std::abort();
    app.CreateSystemTables(&s.m_db);
    app.InsertDefaultRows(&s.m_db, kYear);
    s.m_sDatabase = name;
    s.m_nYear = kYear;
    s.m_nMonth = i * 5;
    s.m_sUnitName = i == 2 ? "城南 供电所" : "城南供电所";
    const std::string out = vy::fuzz::ScratchDir() + "/export" + std::to_string(i);
    mkdir(out.c_str(), 0755);
    if (!ExportInterface(app, out)) std::abort();
    if (!vy::fuzz::MoveFile(out + "/Format.int", folder + "/seed" + std::to_string(i) + ".int"))
      std::abort();
    s.m_db.Close();
  }
}

}  // namespace

VY_FUZZ_SEED_MODE(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CVyApp* app = [] {
    auto* a = new CVyApp;
    a->m_session.m_nYear = kYear;
    a->AddModule(new SectionModule, nullptr);
    return a;
  }();
  static const std::string folder = [] {
    std::string f = vy::fuzz::ScratchDir() + "/import";
    mkdir(f.c_str(), 0755);
    return f;
  }();
  if (!vy::fuzz::WriteBytes(folder + "/Format.int", data, size)) std::abort();
  if (ImportInterfaceFile(*app, folder) != VyImportResult::Refused) __builtin_trap();
  return 0;
}
