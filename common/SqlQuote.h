// The one way a text value goes into a statement: its single quotes doubled,
// so that no value can end the literal it stands in.
#pragma once
#include <string>
#include <string_view>

// The text with every ' doubled, for use between the statement's own quotes
// ("Where name='%s'"). The quote byte is never the second byte of a GBK
// character, so doubling byte by byte is safe.
std::string SqlQuote(std::string_view text);
// The text as a complete SQL string literal: SqlQuote between single quotes.
std::string SqlLiteral(std::string_view text);
