// The server engine: year databases on a PostgreSQL server reached through
// libpq, one server database per year file, texts as GBK on the wire.
#pragma once
#include <memory>
#include <string>

#include "platform/sqlserver/Engine.h"

namespace vy::sql {

// True when a data source's value names a server (a libpq URI or a
// keyword string) rather than a folder.
bool IsServerAddress(const std::string& value);

std::unique_ptr<EngineConnection> OpenPgEngine(const ServerInfo& server, const std::string& database,
                                               Dialect dialect);

class DatabaseReplacement;
// Starts replacing a year database of the server as a whole (see
// Connection::BeginReplaceDatabase): a new database under a temporary name,
// put in place by one transaction that renames both. Throws SqlError with
// the embedded engine's messages, also while another connection uses it.
std::unique_ptr<DatabaseReplacement> BeginPgReplace(const ServerInfo& server, const std::string& database);

}  // namespace vy::sql
