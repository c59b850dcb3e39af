/*
 * Carries SQL text between disk and memory and runs it on a database under a transaction.
 * ExecuteSqlBatch executes first and asks afterwards, through a callback whose signature AskCommit
 * matches. No state is kept here between calls.
 */
#include "shell/admin/SqlExec.h"

#include <cstdio>

#include "common/VyDatabase.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"

bool MaySqlMaintain() {
  const CVyApp* app = GetApp();
  return app && (app->IsAdministrator() || app->HasPermission("0007"));
}

bool ReadSqlFile(const std::string& path, std::string& text) {
  FILE* f = fopen(vy::NativePath(path).c_str(), "rb");
  if (!f) return false;
  // Cleared only after the open succeeds, so a failed open leaves the caller's text untouched.
  text.clear();
  char buf[8192];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  fclose(f);
  return true;
}

bool WriteSqlFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(vy::NativePath(path).c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  // fwrite may only fill the stdio buffer; a full disk can first show when fclose flushes it.
  if (fclose(f) != 0) ok = false;
  return ok;
}

bool AskCommit(int count) {
  return vy::ui::MessageBox(vy::Format("共处理了 %d 条记录！提交吗？", count), vy::ui::Buttons::YesNo,
                            vy::ui::Icon::Question) == vy::ui::Answer::Yes;
}

VySqlResult ExecuteSqlBatch(CVyDatabase* db, const std::string& text, const std::function<bool(int count)>& confirm) {
  if (!db || !db->IsOpen() || !db->BeginTrans()) return VySqlResult::Failed;
  int count = 0;
  if (!db->ExecSQLCount(text, count)) {
    // The error may already have ended the transaction, hence the test before rolling back.
    if (db->InTransaction()) db->Rollback();
    return VySqlResult::Failed;
  }
  // The batch may have ended the transaction itself (COMMIT or ROLLBACK in
  // the text); there is then nothing left to decide.
  if (!db->InTransaction()) return VySqlResult::Committed;
  // An empty confirm counts as a no: the batch is rolled back.
  if (confirm && confirm(count)) {
    if (db->CommitTrans()) return VySqlResult::Committed;
    if (db->InTransaction()) db->Rollback();
    return VySqlResult::Failed;
  }
  db->Rollback();
  return VySqlResult::RolledBack;
}
