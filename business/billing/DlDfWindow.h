// The energy-and-charge window (电量电费单, entry 1010) without its windows:
// which command is open for the records shown and selected, the checks of
// its four dialogs, one invoice of an overprint run, the message of a
// collection confirmation and the record an operator adds. Settling and
// cancelling a settlement belong to the collection, which installs them.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "business/model/DlDfRec.h"
#include "common/VyDatabase.h"

class CDnbRec;
class CUserInfoRec;

namespace dldfcmd {
// 显示电量电费单(格式1) ... (格式9): layouts 0, 2, 3, ... 9.
constexpr int kFirstLayout = 44359, kLastLayout = 44367;
constexpr int kReceipt = 44328, kAddRecord = 44341, kCalculatorAdjust = 44325, kAdjust = 44323, kCompute = 44324,
              kOverprint = 44335, kConfirmCollection = 44336, kCancelSettlement = 44331, kCheckConsistency = 44357,
              kCalculator = 43002, kSelectAll = 57642, kInvertSelection = 43025;
}  // namespace dldfcmd

// The layout a format command shows (-1 for other commands) and back.
int DlDfLayoutOfCommand(int command);
int DlDfCommandOfLayout(int layout);
// The menu text of a command of the window.
std::string DlDfCommandText(int command);
// The context menu in its order; 0 stands for a separator.
std::vector<int> DlDfMenuCommands(int layoutCount);

// What the window shows when a command is asked about.
struct DlDfWindowState {
  int items = 0;
  int selected = 0;
  bool multiSelect = true;
  bool month = false;        // the search had a month
  std::string opno2, opno4;  // of the record shown
};

// Whether the command is open; rights are asked by function code, the
// settlement commands also need the collection installed.
bool IsDlDfCommandEnabled(int command, const DlDfWindowState& s, const std::string& operatorNo,
                          const std::function<bool(const std::string&)>& hasRight, bool settlementInstalled);
// The same for the signed-in operator.
bool IsDlDfCommandEnabled(int command, const DlDfWindowState& s);

// Settling a record in full (date YYYYMMDD; true when settled) and
// cancelling a record's settlement; set by the collection at start-up.
struct DlDfSettlementHooks {
  std::function<bool(CDlDfRec& rec, const std::string& date)> settleInFull;
  std::function<void(CDlDfRec& rec)> cancelSettlement;
};
void SetDlDfSettlementHooks(DlDfSettlementHooks hooks);
const DlDfSettlementHooks& GetDlDfSettlementHooks();

// --- Dialog 975 检索用户户号 ---------------------------------------------------
// The month entries: an empty one, then "mm 月" from the least to the
// greatest month of CBBook.
std::vector<std::string> FindUserMonthEntries(vy::sql::Connection* db = nullptr);
// The browse button is open for 卡本, 供电网络, 用电行业, 电能表型号, 收费方式.
bool FindUserKindBrowses(int kind);
// The message of the first check that fails, or empty; month is the two
// digits of the chosen entry (empty: none).
std::string CheckFindUser(int kind, const std::string& value, const std::string& month,
                          vy::sql::Connection* db = nullptr);

// --- Dialog 976 电量电费调整 ---------------------------------------------------
// Whether the readings of meter (0-2) of kind (0 active, 1 reactive) can
// be edited, and the adjustment energy of a kind.
bool IsAdjustReadingOpen(const CUserInfoRec& user, int kind, int meter);
bool IsAdjustEnergyOpen(const CUserInfoRec& user, int kind);
// The message for one open meter's readings (model null when not listed).
std::string CheckMeterReadings(double start, double end, const CDnbRec* model);
// The dialog's validation on the record copy: closed meters get readings 0,
// a closed adjustment energy 0. On a fault the message with the kind and
// meter whose end reading takes the focus.
std::string CheckAdjustment(CDlDfRec& rec, const CUserInfoRec& user, const std::vector<CDnbRec>& models, int& kind,
                            int& meter);

// --- Dialog 991 套打发票起始号 and 860 电费收取时间 ------------------------------
// The characters an invoice number may hold.
std::string InvoiceNoInputClass();
std::string CheckInvoiceNo(const std::string& number, int length);
// focus 0 year, 1 month, 2 day; date the YYYYMMDD on success.
std::string CheckCollectDate(const std::string& year, const std::string& month, const std::string& day, int dataYear,
                             int& focus, std::string& date);

// --- Commands ---------------------------------------------------------------------
// Whether a customer's invoice is printed in a run of several records:
// its GDFNote's "&3:" section, when there is one, must list the layout.
bool InvoicePrintsInLayout(const std::string& gdfNote, int layout);

// One invoice of an overprint run. The record's FPO is written first (one
// transaction, exactly one row), the number stepped once per form and
// stored; then it prints. A failed print puts FPO and the number back.
// False ends the run (a failed write prints nothing).
bool OverprintInvoice(CDlDfRec& rec, std::string& number, int forms, const std::function<void()>& storeNumber,
                      const std::function<bool()>& print, CVyDatabase* db = nullptr);

// The one message after a collection confirmation; empty when nothing was
// refused.
std::string CollectionRefusedMessage(const std::vector<std::string>& unaudited,
                                     const std::vector<std::string>& settled);

// The saved readings of the adjustment; a record settled meanwhile is
// reported. True when saved.
bool SaveAdjustedReadings(const CDlDfRec& rec);

// Adds the record of the typed customer number in the month (YYYYMM),
// not computed: the checks and the insert in one transaction. The message
// of the first check that fails (empty when added); ho the padded number.
std::string AddDlDfRecord(const std::string& text, const std::string& month, std::string& ho);
