// A transaction of the report code's own unless the caller already holds
// one: Finish commits on success and rolls back on failure (only its own; a
// caller's transaction is the caller's to end). Left unfinished, it rolls
// back.
#pragma once
#include "platform/sqlserver/Connection.h"

class CVyOwnTransaction {
 public:
  explicit CVyOwnTransaction(vy::sql::Connection* db) : db_(db), own_(db && !db->InTransaction()) {
    began_ = db_ && (!own_ || db_->BeginTrans());
  }
  ~CVyOwnTransaction() {
    if (own_ && began_ && !done_) db_->Rollback();
  }
  CVyOwnTransaction(const CVyOwnTransaction&) = delete;
  CVyOwnTransaction& operator=(const CVyOwnTransaction&) = delete;

  bool ok() const { return began_; }
  bool Finish(bool ok) {
    done_ = true;
    if (!own_) return ok;
    if (ok) return db_->CommitTrans();
    db_->Rollback();
    return false;
  }

 private:
  vy::sql::Connection* db_;
  bool own_;
  bool began_ = false;
  bool done_ = false;
};
