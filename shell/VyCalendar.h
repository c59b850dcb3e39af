// The business calendar of a year file: SysCsTab rows Cs=4, CsN 1 to 12 the
// start day of each business month, 13 the year's last day.
#pragma once

class CVyDatabase;

// Replaces the calendar by the default one of the year: every month starts
// on the 1st, the year ends on 31 December. A refused statement is shown
// and the next one still runs.
void WriteDefaultCalendar(CVyDatabase* db, int year);
