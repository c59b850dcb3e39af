// Replacing a whole year database by new content in one step (restore and
// standard-interface import): the content is built in a database of its
// own and then put in place of the old file, so the year file is at every
// moment either the old one or the complete new one.
#pragma once
#include <functional>

class CVyDatabase;

// Reopens db on a new empty database of its server, lets fill build the
// content there (fill shows what fails and returns false), checks it and
// puts it in place of db's database; db is open on its database again
// afterwards. False when anything failed or was refused (another
// workstation or window still using the year file): the old content is then
// untouched and the new one removed, and every failure has been shown.
// True once the year file holds the new content, even when reopening it
// failed afterwards (shown; the next sign-in opens it).
bool ReplaceYearDatabase(CVyDatabase* db, const std::function<bool()>& fill);
