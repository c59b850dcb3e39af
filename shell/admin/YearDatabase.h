// Replacing a whole year database by an empty one of the same name, through
// the server's master database (restore and standard-interface import).
#pragma once

class CVyDatabase;

// Closes db, drops and recreates its database from master and opens db on
// it again. dropped tells whether the old database is gone. When master
// cannot be opened or the drop is refused nothing has changed and db is
// open on its database again; every failure has been shown.
bool ReplaceYearDatabase(CVyDatabase* db, bool& dropped);
