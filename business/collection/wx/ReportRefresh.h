// The refresh of the grid reports (command 43112 "刷新"): the rows read
// again, the current row kept within them, the view redrawn.
#pragma once

class CForthView;

void RefreshReportView(CForthView& view);
