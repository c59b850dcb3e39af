// The customer card of the register window: one version of a customer as
// ruled label and value cells (17 rows plus one per pair of price parts),
// and the values written into it each time another version is shown.
#pragma once
#include <vector>

#include "business/model/UserInfoRec.h"
#include "forms/CardLayout.h"

// The cells per row in row order; their sum. parts: the price-part count
// (-1: system parameter 0).
int GetCardRowItemCounts(std::vector<int>& counts, int parts = -1);
// Lays the cells into the items (resized to the total).
void BuildCardLayout(std::vector<CVyCardItem>& items, int parts = -1);
// Writes the value cells from the version; label cells keep their texts.
void FillCardValues(const CUserInfoRec& rec, std::vector<CVyCardItem>& items, int parts = -1);
// The index of cell n of row r.
int CardCellIndex(const std::vector<int>& counts, int row, int n);
