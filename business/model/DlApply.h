// Applying a changed code length to the stored data. Each applier asks the
// confirmation question, then rewrites every stored code of its kind and
// stores the parameter row in one transaction: all or nothing.
#pragma once
#include <cstdint>
#include <string>

namespace vy::sql {
class Connection;
}

// head + " KO Like '<book>%'" + tail once per card book; false at the first
// failure.
bool ExecSplitByCardBook(vy::sql::Connection* db, const std::string& head, const std::string& tail);
// text + " HO Like '<segment>%'" once per customer-number segment.
bool ExecSplitByNumberSegment(vy::sql::Connection* db, const std::string& text);

bool ApplyCustomerNumberLength(int32_t oldLen, int32_t newLen);
// Adds or drops the UserInfo columns of the price shares.
bool ApplyPriceShareCount(int32_t oldCount, int32_t newCount);
bool ApplySubstationCodeLength(int32_t oldLen, int32_t newLen);
bool ApplyLineCodeLength(int32_t oldLen, int32_t newLen);
bool ApplyTransformerCodeLength(int32_t oldLen, int32_t newLen);
bool ApplyBranchCodeLength(int32_t oldLen, int32_t newLen);
bool ApplyOfficeCodeLength(int32_t oldLen, int32_t newLen);
bool ApplyAccountBookLength(int32_t oldLen, int32_t newLen);
bool ApplyPageNumberLength(int32_t oldLen, int32_t newLen);
bool ApplyBankCodeLength(int32_t oldLen, int32_t newLen);
bool ApplyTradeCodeLength(int32_t oldLen, int32_t newLen);
bool ApplyTransformerModelCodeLength(int32_t oldLen, int32_t newLen);
bool ApplyMeterModelCodeLength(int32_t oldLen, int32_t newLen);
bool ApplyInvoiceNumberLength(int32_t oldLen, int32_t newLen);

// The applier of parameter pos (an integer parameter), installed by
// InstallDlParamAppliers; parameters without a finished applier keep the
// refusal.
bool ApplyDlParam(int pos, int32_t oldValue, int32_t newValue);
void InstallDlParamAppliers();
