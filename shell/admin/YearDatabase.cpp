#include "shell/admin/YearDatabase.h"

#include "common/VyDatabase.h"
#include "platform/ui/Message.h"

bool ReplaceYearDatabase(CVyDatabase* db, bool& dropped) {
  dropped = false;
  if (!db || !db->IsOpen()) return false;
  const std::string name = db->GetDatabaseName();
  vy::sql::ConnectParts parts;
  try {
    parts = vy::sql::ParseConnect(db->GetConnect());
  } catch (const vy::sql::SqlError&) {
    return false;
  }
  // The same server and login as the database being replaced.
  auto reopen = [&](const std::string& database) {
    db->Close();
    vy::sql::ConnectParts p = parts;
    p.database = database;
    return db->OpenEx(vy::sql::FormatConnect(p));
  };
  if (!reopen("master")) {
    vy::ui::Stop("master数据库不存在！");
    reopen(name);
    return false;
  }
  if (!db->ExecSQL("Drop Database " + name)) {
    reopen(name);
    return false;
  }
  dropped = true;
  if (!db->ExecSQL("Create Database " + name)) return false;
  if (!reopen(name)) {
    vy::ui::Stop("打开当前数据库失败！");
    return false;
  }
  return true;
}
