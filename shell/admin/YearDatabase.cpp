#include "shell/admin/YearDatabase.h"

#include <memory>

#include "common/VyDatabase.h"
#include "platform/sqlserver/Server.h"
#include "platform/ui/Message.h"

bool ReplaceYearDatabase(CVyDatabase* db, const std::function<bool()>& fill) {
  if (!db || !db->IsOpen()) return false;
  const std::string name = db->GetDatabaseName();
  const std::string connect = db->GetConnect();
  auto reopen = [&]() {
    db->Close();
    return db->OpenEx(connect);
  };
  db->Close();
  std::unique_ptr<vy::sql::DatabaseReplacement> next;
  try {
    next = vy::sql::Connection::BeginReplaceDatabase(connect);
  } catch (const vy::sql::SqlError&) {
    // As when the year file could not be dropped: another connection holds it.
    ShowSqlError("Drop Database " + name);
    if (!reopen()) vy::ui::Stop("打开当前数据库失败！");
    return false;
  }
  bool ok = false;
  try {
    db->OpenReplacement(connect, *next);
    ok = true;
  } catch (const vy::sql::SqlError&) {
    vy::ui::Stop("打开当前数据库失败！");
  }
  ok = ok && fill();
  if (db->InTransaction()) {
    db->Rollback();  // a fill must commit what it wrote
    ok = false;
  }
  db->Close();
  if (ok) {
    try {
      next->Commit();
    } catch (const vy::sql::SqlError&) {
      // As when the year file could not be dropped: another connection holds it.
      ShowSqlError("Drop Database " + name);
      ok = false;
    }
  }
  next.reset();  // removes the new database unless it took the old one's place
  if (!reopen()) vy::ui::Stop("打开当前数据库失败！");
  return ok;
}
