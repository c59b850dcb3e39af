// Access SQL as the system writes it for the local settings file, turned into
// SQLite SQL. Only what differs is rewritten: Access column types, index names
// (per table in Access, per database in SQLite) and double-quoted strings.
#pragma once
#include <string>
#include <string_view>

namespace vy::localdb {

// The statement in SQLite's dialect. Texts inside literals are kept byte for
// byte (GBK).
std::string TranslateAccessSql(std::string_view sql);

// SQLite's name of the index an Access statement calls `index` on `table`.
std::string IndexName(std::string_view table, std::string_view index);

// Access's Val(): the number at the start of a text. Blanks, tabs and line
// feeds are skipped anywhere; reading stops at the first character that
// cannot continue the number. Sets isInteger when the text had no fraction
// or exponent.
double AccessVal(std::string_view text, bool* isInteger = nullptr);

}  // namespace vy::localdb
