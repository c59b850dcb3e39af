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

}  // namespace vy::sql
