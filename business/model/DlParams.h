// The system parameters of the business modules: 27 integers (0 to 26),
// 3 reals (100 to 102) and 5 texts (200 to 204), stored per year database
// in SysCsTab under Cs 9130 (CsN the parameter number), a parameter without
// a row keeping its default. Every business module holds a copy; business
// code reads the copy of the first business module (GetDlParams).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"

inline constexpr int kDlIntParams = 27;
inline constexpr int kDlRealParams = 3;
inline constexpr int kDlTextParams = 5;

class CDlParams {
 public:
  CDlParams() { SetDefaultParams(); }
  virtual ~CDlParams() = default;

  static void GetParamNames(std::vector<std::string>& ints, std::vector<std::string>& reals,
                            std::vector<std::string>& texts);
  // Exactly 27, 3 and 5 values, every one its default.
  void SetDefaultParams();
  // Assigns every stored row (of the session database when db is null);
  // the values not stored keep what they hold.
  void LoadParams(vy::sql::Connection* db = nullptr);
  // Assigns one stored row; false (nothing changed) for a number that is
  // no parameter or a value that does not read as a number.
  bool AssignParam(int csn, const std::string& value);
  // The statistical items in their order: names, numbers and expressions
  // over a DLDF row (over a DLDFPer row in the per-tariff-class form),
  // without the meter quantities (30 to 39) when noMeter is set; the count.
  static int GetStatItems(bool noMeter, bool perClass, std::vector<std::string>& names, std::vector<int>& numbers,
                          std::vector<std::string>& exprs);

  std::vector<int32_t> m_nParams;
  std::vector<double> m_dParams;
  std::vector<std::string> m_sParams;
};

// The first module of the application that holds parameters; null when
// none does.
CDlParams* GetDlParams();
// Every business module's copy: defaults, then the session's stored rows.
void ReloadBusinessParams();

// --- Changing a parameter ------------------------------------------------

// The range of an integer parameter (position 0 to 26); false for another.
bool GetIntParamRange(int pos, int* min, int* max);
// Whether a change of the integer parameter rewrites stored data (code
// lengths and the tariff-share count) before it is stored.
bool IntParamNeedsApplier(int pos);
// The stored value text: "%d", "%lf" or the text as it stands.
std::string ParamValueText(const CDlParams& p, int kind, int pos);
// The text the parameter list shows: reals without trailing zeros.
std::string ParamListText(const CDlParams& p, int kind, int pos);

enum class ParamEditStep {
  Unchanged,   // nothing to store, the dialog closes
  Refused,     // the message is shown, the dialog stays open
  Confirm,     // ConfirmParamChange, then store
  Apply,       // the applier of the parameter, then store
};
struct ParamEdit {
  ParamEditStep step = ParamEditStep::Unchanged;
  std::string message;  // of a refusal
  std::string value;    // the value text to store
  int32_t oldInt = 0, newInt = 0;
};
// What a typed value of parameter (kind 0 integer, 1 real, 2 text, its
// position in the kind) asks for, measured against the current values.
ParamEdit DecideParamEdit(const CDlParams& current, int kind, int pos, const std::string& typed);

// Rewrites what depends on an integer parameter before its new value is
// stored (code lengths, the tariff-share count); false keeps the old value.
using VyParamApplier = std::function<bool(int pos, int32_t oldValue, int32_t newValue)>;
void SetParamApplier(VyParamApplier applier);
// Runs the applier; without one the change is refused with a message
// (stored codes would no longer fit the new length).
bool ApplyParamChange(int pos, int32_t oldValue, int32_t newValue);

// What OK of the edit dialog does with the typed value, against the
// stored values (reloaded first): refuses it with its message, asks, runs
// the applier, stores. True when the dialog may close (also when nothing
// was stored: unchanged, an integer change declined or not applied);
// false keeps it open (refused, a real or text change declined, a store
// the database refused).
bool ValidateParamEdit(int kind, int pos, const std::string& typed);

// The question asked before a parameter changes; true on Yes.
bool ConfirmParamChange();
// Replaces the parameter's row on the database in one transaction (or in
// the caller's); false after the refused statement has been shown.
bool StoreSystemParam(vy::sql::Connection* db, int kind, int pos, const std::string& value);
