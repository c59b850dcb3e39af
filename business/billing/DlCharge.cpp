// One customer-month: the order of the computation's steps, the deduction
// of sub-meters, the power cut, and the write of the row and its parts as
// one transaction.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "business/billing/Billing.h"
#include "business/billing/BillingUi.h"
#include "business/billing/ChargeTables.h"
#include "business/billing/StoredRow.h"
#include "business/model/DirSheet.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "platform/text/Gbk.h"

using vy::Format;

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }

bool Run(const std::string& sql, bool* failed) {
  CVyDatabase* db = DlSessionDb();
  if (db && db->ExecSQL(sql)) return true;
  if (failed) *failed = true;
  return false;
}

// Today's day when today lies in the data year and the record's month,
// else the month's last day; two digits.
std::string ComputationDay(const std::string& mt) {
  const int year = StrToInt(mt.substr(0, 4)), month = mt.size() >= 6 ? StrToInt(mt.substr(4, 2)) : 0;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const int day = t.tm_year + 1900 == DlSessionYear() && t.tm_mon + 1 == month ? t.tm_mday : DaysInMonth(year, month);
  return Format("%02d", day);
}

// True when the check of the stored parts (CheckSavedParts) must pass, told
// from the parts just written: the customer-month's parts were deleted and
// these inserted in the same transaction, so they are all the check reads.
// That holds when each part has its own class of two plain characters
// (stored and read back as they are) among the customer's first shares,
// the integers agree and the amounts, which lie on the cent, agree with a
// margin far above what storing them at the cent can move. Any doubt
// leaves the decision to the check itself.
bool PartsSurelyAgree(const CDlDfRec& r, const CUserInfoRec& user, const std::vector<CDlDfPerRec>& parts) {
  const size_t n = std::min(user.DJCL.size(), static_cast<size_t>(DlPartCount()));
  auto onCent = [](double v) {
    const double c = v * 100;
    return std::isfinite(c) && std::fabs(c) < 1e12 && std::fabs(c - std::nearbyint(c)) < 1e-6;
  };
  int dl = 0, djdl = 0;
  double df = 0, djdf = 0;
  for (size_t k = 0; k < parts.size(); ++k) {
    const CDlDfPerRec& p = parts[k];
    const std::string& c = p.ClassName;
    if (c.size() != 2 || c[0] <= ' ' || c[1] <= ' ' || c[0] > '~' || c[1] > '~') return false;
    if (std::find(user.DJCL.begin(), user.DJCL.begin() + static_cast<std::ptrdiff_t>(n), c) ==
        user.DJCL.begin() + static_cast<std::ptrdiff_t>(n))
      return false;
    for (size_t j = 0; j < k; ++j)
      if (parts[j].ClassName == c) return false;
    if (!onCent(p.DF) || !onCent(p.DJDF)) return false;
    dl += p.DL, djdl += p.DJDL, df += p.DF, djdf += p.DJDF;
  }
  return dl == r.JFDL && djdl == r.DJDL && std::fabs(df - r.DLDF) < 0.000005 && std::fabs(djdf - r.DJDF) < 0.000005;
}

const char* kWithdraw =
    "Update DLDF Set OPNO1='',T1='',FeDL0=0,CuDL0=0,\t\tZBDL0=0,BJDL0=0,FeDL1=0,CuDL1=0,ZBDL1=0,BJDL1=0,XSDL=0,"
    "\t\tJFDL=0,DJDL=0,DLDF=0,LL=0,LLDF=0,JBDF=0,DJDF=0,DYDL=0,YE=0 \t\tWhere MT='%s' And HO='%s'";

}  // namespace

void CDlDfRec::LoadChargeTables(const std::string& month, CDlChargeTables& tables) {
  tables = CDlChargeTables();
  tables.month = month;
  CDirSheetRec sheet;
  if (sheet.FindForMonth(3, month)) {
    CBh1Rec().LoadAll(sheet.T, 0, tables.byRating);
    CBh1Rec().LoadAll(sheet.T, DlIntParam(21) == 2 ? 2 : 1, tables.byCapacity);
  }
  if (sheet.FindForMonth(4, month)) CBh2Rec().LoadAll(sheet.T, tables.byEnergy);
  if (sheet.FindForMonth(5, month)) CDnbDlRec().LoadAll(tables.meterLoss, sheet.T);
  if (sheet.FindForMonth(2, month)) CElPriceRec().LoadAll(tables.prices, sheet.T);
  CDnbRec::LoadAll(tables.models);
}

double CDlDfRec::GetChargeTotal() const { return JBDF + DLDF + LLDF + DJDF + DYDL + QTDF; }

DlComputeResult CDlDfRec::ComputeCustomerMonth(CUserInfoRec& user, CDlChargeTables& tables, bool ask, bool keepRow,
                                               const CUserInfoRec* version) {
  const auto valid = tables.validVersions.find(HO);
  const CUserInfoRec* split = valid == tables.validVersions.end() ? nullptr : valid->second;
  // Until the split the version is only read. The caller's own serves as
  // it is when the split replaces the working one whole and nothing in it
  // is to be zeroed; otherwise the working one starts as a copy of it.
  const CUserInfoRec* in = &user;
  if (version) {
    if (split && version->CCI >= 0 && version->CCI <= 3 && !version->HasMissingNumbers()) {
      in = version;
    } else {
      // A fresh copy has no part arrays while the year has no parts.
      user.DJCL.clear(), user.DLPer.clear(), user.DJJPer.clear();
      user = *version;
    }
  }
  // A version with empty number columns (an imported row) computes as 0,
  // never with the record set's NULL placeholder.
  if (in == &user) user.ZeroMissingNumbers();
  // A reading left empty would bill from 0 (or as a meter run round).
  const std::string missing = GetMissingReading(*in);
  if (!missing.empty()) {
    vy::billing::Error(
        Format("用户%s、%s月份的电量电费记录中%s为空，不能计算电费！", HO.c_str(), MT.c_str(), missing.c_str()));
    return DlComputeResult::Skipped;
  }
  if (!ComputeMeteredEnergy(*in, tables.models)) {
    // Energy by a ratio that is no whole multiplier would be billed unseen.
    vy::billing::Error(Format("户号为“%s”的用户的互感器变比不是整数倍率，不能计算电费！", in->HO.c_str()));
    return DlComputeResult::Skipped;
  }
  std::vector<CDlDfPerRec> parts = std::move(tables.partsRoom);
  parts.clear();
  struct PartsRoom {
    CDlChargeTables& tables;
    std::vector<CDlDfPerRec>& parts;
    ~PartsRoom() { tables.partsRoom = std::move(parts); }
  } partsRoom{tables, parts};
  // The version the steps after the split read: the working one, or the
  // split's own where the split changes nothing in it (only while the
  // caller's version is computed, the working one being mere room then).
  const CUserInfoRec* used = &user;
  if (in->CCI >= 0 && in->CCI <= 3) {
    ComputeTransformerLoss(*in, tables.byRating, tables.byCapacity, tables.byEnergy);
    DeductSubMeters(*in, &tables);
    ComputeBilledEnergy(0);
    ApplyMeterLoss(*in, tables.meterLoss);
    if (in != &user && SplitByTariffClassInPlace(*split, tables.prices, parts)) {
      used = split;
    } else {
      if (in != &user) user.DJCL.clear(), user.DLPer.clear(), user.DJJPer.clear();
      SplitByTariffClass(user, tables.prices, parts, split);
    }
    ComputeBasicCharge(*used);
    ApplyFixedFee(*used);
    ComputePowerFactorCharge(*used, &tables);
    ApplyPowerCut(*used);
  }
  if (ask && !vy::billing::Ask(Format("“%s”用户 %s 月份的电费计算完毕，要保存吗？", HO.c_str(), MT.c_str())))
    return DlComputeResult::Skipped;
  CVyDatabase* db = DlSessionDb();
  if (!db) return DlComputeResult::Failed;
  vy::billing::HeldMessages held;  // no box while the year file is locked
  CDlTrans trans(db);
  if (!trans.IsOpen()) return DlComputeResult::Failed;
  // Parts of a computation that does not commit are never written later.
  struct PartsGuard {
    CDlChargeTables& tables;
    ~PartsGuard() {
      if (!tables.deferParts) DropParts(tables);
    }
  } partsGuard{tables};
  bool failed = false;
  // A record without energy or charge is not kept.
  const bool writeRow = BJDL[0] != 0 || BJDL[1] != 0 || std::fabs(GetChargeTotal()) >= 0.001;
  const std::string oldDay = T[1], oldOperator = OPNO[1];
  if (!keepRow && T[1].empty()) {
    T[1] = ComputationDay(MT);
    OPNO[1] = DlOperatorNo();
  }
  // The save deletes this customer's parts of the month: none of them may
  // be written after it. Where the year file has none, those pending are
  // dropped instead (PrepareSave).
  if (tables.pendingKeys.count(StoredKey(HO, MT)) && !NoStoredParts(tables) && !FlushParts(tables))
    return DlComputeResult::Failed;
  if (!PrepareSave(keepRow, writeRow, &failed, &tables)) {
    T[1] = oldDay, OPNO[1] = oldOperator;
    return failed ? DlComputeResult::Failed : DlComputeResult::Skipped;
  }
  bool consistent = writeRow;
  if (writeRow) {
    if (!Save(*used, parts, false, nullptr, &tables)) return DlComputeResult::Failed;
    if (!keepRow) {
      // The check sizes the class list to the part count; a copy keeps the
      // caller's version as it was when the list has another size (and the
      // split's version always).
      consistent = PartsSurelyAgree(*this, *used, parts);
      if (!consistent) {
        if (!FlushParts(tables)) return DlComputeResult::Failed;
        std::optional<CUserInfoRec> copy;
        CUserInfoRec* u = &user;
        if (used != &user || static_cast<int>(user.DJCL.size()) != DlPartCount()) u = &copy.emplace(*used);
        consistent = CheckSavedParts(*u, &failed);
        if (!consistent) {  // withdrawn
          tables.storedImages.erase(StoredKey(HO, MT));
          NoteRowsWritten(tables, HO, MT, -1, nullptr);
        }
      }
      if (failed) return DlComputeResult::Failed;
    }
  }
  if (!tables.deferParts && !FlushParts(tables)) return DlComputeResult::Failed;
  if (!trans.Commit()) return DlComputeResult::Failed;
  return consistent ? DlComputeResult::Saved : DlComputeResult::Skipped;
}

bool PlainNumber(const std::string& ho) {
  for (char c : ho)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

namespace {

// Whether text holds part as bytes (std::string::find's answer), a main
// meter's number against each sub-meter's MBO: the first eight bytes of
// the number are compared as one word at each position.
bool Contains(std::string_view text, std::string_view part) {
  if (part.size() < 8) return text.find(part) != std::string_view::npos;
  if (part.size() > text.size()) return false;
  uint64_t head;
  std::memcpy(&head, part.data(), 8);
  const size_t last = text.size() - part.size();
  for (size_t i = 0; i <= last; ++i) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (w == head && std::memcmp(text.data() + i + 8, part.data() + 8, part.size() - 8) == 0) return true;
  }
  return false;
}

enum class RowsRead { Done, Unusable, Failed };

// The customer-month's stored row as the book holds it: its month has one
// row, the book's record, whose image is what the row holds now (as read,
// or as the book wrote it; none once it was deleted or withdrawn).
bool HeldRow(const CDlChargeTables& tables, const std::string& key, const std::string& ho,
             CDlChargeTables::SubMeterRow* row) {
  if (!tables.singleRows.count(key)) return false;
  const auto it = tables.storedImages.find(StoredKey(ho, tables.month));
  if (it == tables.storedImages.end()) return false;
  const CDlDfRec& r = it->second;
  // The power factor is stored at two decimals: taken only when it has no
  // more, so that it is what a read gives.
  if (!PlainNumber(r.HO) || PartKey(r.HO) != key || !DlFixedReadsBack(r.LL, 2)) return false;
  row->HO = r.HO;
  row->BJDL[0] = r.BJDL[0], row->BJDL[1] = r.BJDL[1];
  row->LL = r.LL;
  return true;
}

// The month's stored rows of the numbers given into the kept sub-meter rows,
// each number's (none is a number too): those the book holds from its own
// read, the others read.
RowsRead ReadSubMeterRows(CDlChargeTables& tables, const std::vector<std::string>& numbers) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return RowsRead::Failed;
  // The callers ask for numbers not kept: one found kept here is held (a
  // held row is kept at once; it stays what the row holds, whatever the
  // read of the others gives).
  std::unordered_set<std::string> asked;
  std::unordered_map<std::string, std::vector<CDlChargeTables::SubMeterRow>> read;
  std::vector<std::string> rest;
  for (const std::string& ho : numbers) {
    std::string key = PartKey(ho);
    if (asked.count(key)) {
      rest.push_back(ho);
      continue;
    }
    if (tables.subMeterRows.count(key)) continue;  // held
    CDlChargeTables::SubMeterRow row;
    if (HeldRow(tables, key, ho, &row)) {
      tables.subMeterRows[std::move(key)].assign(1, std::move(row));
      continue;
    }
    asked.insert(std::move(key));
    rest.push_back(ho);
  }
  for (const std::string& in : DlInLists(rest)) {
    CVyDbRd rd(2, 1, 1, db);
    if (!rd.OpenSql(Format("Select BJDL0,BJDL1,LL,HO From DLDF Where HO In (%s) And Rtrim(MT)='%s'", in.c_str(),
                           Q(tables.month).c_str())))
      return RowsRead::Failed;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      CDlChargeTables::SubMeterRow row;
      row.HO = rd.m_sValues[0];
      row.BJDL[0] = DlZeroIfNull(rd.m_nValues[0]), row.BJDL[1] = DlZeroIfNull(rd.m_nValues[1]);
      row.LL = DlZeroIfNull(rd.m_dValues[0]);
      const std::string key = PartKey(row.HO);
      if (!PlainNumber(row.HO) || !asked.count(key)) return RowsRead::Unusable;
      read[key].push_back(std::move(row));
    }
  }
  for (const std::string& key : asked) tables.subMeterRows[key] = std::move(read[key]);
  return RowsRead::Done;
}

}  // namespace

bool CDlDfRec::SumKeptSubMeterRows(CDlChargeTables& tables, const std::string& prefix,
                                   const std::vector<std::pair<std::string, int>>& listed) {
  for (const auto& l : listed)
    if (!PlainNumber(l.first)) return false;
  if (!tables.subMeterRowsRead.count(prefix)) {
    // The first main meter of the prefix reads the rows of all its
    // sub-meters, for the others to find.
    std::vector<std::string> numbers;
    std::unordered_set<std::string> seen;
    for (const CUserInfoRec* s : tables.subMeters[prefix])
      if (PlainNumber(s->HO) && !tables.subMeterRows.count(PartKey(s->HO)) && seen.insert(PartKey(s->HO)).second)
        numbers.push_back(s->HO);
    const RowsRead r = numbers.empty() ? RowsRead::Done : ReadSubMeterRows(tables, numbers);
    if (r == RowsRead::Unusable) return false;
    if (r == RowsRead::Failed) return true;  // as a failed read: nothing deducted
    tables.subMeterRowsRead.insert(prefix);
  }
  // Each listed number's key once, and whether it is the first listed of
  // its key (among a few by a look back, else by a set).
  std::vector<std::string> keys;
  keys.reserve(listed.size());
  for (const auto& l : listed) keys.push_back(PartKey(l.first));
  std::vector<bool> firsts(keys.size());
  if (keys.size() <= 16) {
    for (size_t k = 0; k < keys.size(); ++k)
      firsts[k] = std::find(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(k), keys[k]) ==
                  keys.begin() + static_cast<std::ptrdiff_t>(k);
  } else {
    std::unordered_set<std::string> seen;
    for (size_t k = 0; k < keys.size(); ++k) firsts[k] = seen.insert(keys[k]).second;
  }
  auto first = [&firsts](size_t k) { return firsts[k]; };
  std::vector<std::string> missing;
  for (size_t k = 0; k < listed.size(); ++k)
    if (!tables.subMeterRows.count(keys[k]) && first(k)) missing.push_back(listed[k].first);
  if (!missing.empty()) {
    const RowsRead r = ReadSubMeterRows(tables, missing);
    if (r == RowsRead::Unusable) return false;
    if (r == RowsRead::Failed) return true;
  }
  // Each row once, counted for the first listed number it is.
  for (size_t k = 0; k < listed.size(); ++k) {
    if (!first(k)) continue;
    for (const CDlChargeTables::SubMeterRow& row : tables.subMeterRows[keys[k]])
      for (const auto& [ho, sign] : listed)
        if (ho == row.HO) {
          ZBDL[0] += sign * row.BJDL[0];
          ZBDL[1] += sign * row.BJDL[1];
          break;
        }
  }
  return true;
}

// The main meter's stored row of the month as kept for the book: 1 and its
// power factor when it has one row, 0 when it has none, -1 when the kept
// rows cannot tell (the caller reads it).
int KeptMainRow(CDlChargeTables& tables, const std::string& main, double* ll) {
  if (!PlainNumber(main)) return -1;
  if (!tables.mainRowsRead) {
    // The first asks for the main meters of all the book's customers that
    // take one's power factor.
    tables.mainRowsRead = true;
    std::vector<std::string> numbers;
    std::unordered_set<std::string> seen;
    for (const CUserInfoRec& u : tables.versionStore) {
      if (u.LLQH != 3) continue;
      const std::string m = MainMeterOf(u);
      if (PlainNumber(m) && !tables.subMeterRows.count(PartKey(m)) && seen.insert(PartKey(m)).second)
        numbers.push_back(m);
    }
    const RowsRead r = numbers.empty() ? RowsRead::Done : ReadSubMeterRows(tables, numbers);
    if (r == RowsRead::Unusable) return -1;
    if (r == RowsRead::Failed) return 0;  // as a failed read of the row
  }
  auto it = tables.subMeterRows.find(PartKey(main));
  if (it == tables.subMeterRows.end()) {
    const RowsRead r = ReadSubMeterRows(tables, {main});
    if (r == RowsRead::Unusable) return -1;
    if (r == RowsRead::Failed) return 0;
    it = tables.subMeterRows.find(PartKey(main));
  }
  if (it == tables.subMeterRows.end() || it->second.size() > 1) return -1;  // the first row is the engine's
  if (it->second.empty()) return 0;
  *ll = it->second.front().LL;
  return 1;
}

void NoteRowsWritten(const CDlChargeTables& tables, const std::string& ho, const std::string& mt, long n,
                     const CDlDfRec* written) {
  if (tables.subMeterRows.empty()) return;
  if (!PlainNumber(ho) || !PlainNumber(mt)) {
    tables.subMeterRows.clear();
    return;
  }
  if (PartKey(mt) != PartKey(tables.month)) return;
  auto it = tables.subMeterRows.find(PartKey(ho));
  if (it == tables.subMeterRows.end()) return;
  // The power factor is stored at two decimals: kept only when it has no
  // more, so that it is what a read gives.
  if (written && n == 1 && it->second.size() == 1 && DlFixedReadsBack(written->LL, 2)) {
    it->second[0].BJDL[0] = written->BJDL[0], it->second[0].BJDL[1] = written->BJDL[1];
    it->second[0].LL = written->LL;
  } else if (!written && n >= 0 && static_cast<size_t>(n) == it->second.size()) {
    it->second.clear();
  } else {
    tables.subMeterRows.erase(it);  // read again when asked
  }
}

void CDlDfRec::DeductSubMeters(const CUserInfoRec& user, CDlChargeTables* tables) {
  ZBDL[0] = ZBDL[1] = 0;
  if (user.CCI != 2 && user.CCI != 3) return;
  const std::string prefix = KO.substr(0, std::min(KO.size(), static_cast<size_t>(DlIntParam(4) + DlIntParam(7))));
  const bool kept = tables && tables->keepSubMeters && tables->month == MT;
  // The sub-meters listing this one, as the prefix's kept versions or as read.
  std::vector<CUserInfoRec> loaded;
  std::vector<const CUserInfoRec*> subs;
  CUserInfoRec reader;
  if (kept) {
    // The prefix's sub-meters read once; MBO Like '%HO%' is a plain
    // containment for a customer number.
    auto it = tables->subMeters.find(prefix);
    if (it == tables->subMeters.end()) {
      std::vector<CUserInfoRec> all;
      reader.LoadList(Format("Where KO Like '%s%%' And (CCI='1' Or CCI='3') \t\tAnd T0<='%s' And (T1>='%s' Or T1='') "
                             "And BState<>'0'",
                             Q(prefix).c_str(), Q(MT).c_str(), Q(MT).c_str()),
                      all);
      std::vector<const CUserInfoRec*> list;
      list.reserve(all.size());
      for (CUserInfoRec& s : all) list.push_back(&tables->subMeterStore.emplace_back(std::move(s)));
      it = tables->subMeters.emplace(prefix, std::move(list)).first;
    }
    const std::vector<const CUserInfoRec*>& kept = it->second;
    if (HO.empty()) {
      subs = kept;  // every text holds it
    } else {
      // Each MBO's texts of the number's length, once per prefix: the
      // number's holders are found without scanning every sub-meter.
      auto [at, fresh] = tables->subMeterHolders.try_emplace({prefix, HO.size()});
      auto& holders = at->second;
      if (fresh) {
        for (size_t k = 0; k < kept.size(); ++k) {
          const std::string& mbo = kept[k]->MBO;
          for (size_t i = 0; i + HO.size() <= mbo.size(); ++i) {
            std::vector<size_t>& places = holders[mbo.substr(i, HO.size())];
            if (places.empty() || places.back() != k) places.push_back(k);
          }
        }
      }
      if (const auto h = holders.find(HO); h != holders.end())
        for (size_t k : h->second) subs.push_back(kept[k]);
    }
  } else {
    reader.LoadList(Format("Where KO Like '%s%%' And (CCI='1' Or CCI='3') And MBO Like '%%%s%%' \t\tAnd T0<='%s' And "
                           "(T1>='%s' Or T1='') And BState<>'0'",
                           Q(prefix).c_str(), Q(HO).c_str(), Q(MT).c_str(), Q(MT).c_str()),
                    loaded);
    for (const CUserInfoRec& s : loaded) subs.push_back(&s);
  }
  if (!subs.empty()) {
    // Only the listed sub-meters' rows of the month: the same sums as
    // reading every row of the month.
    std::vector<std::pair<std::string, int>> listed;
    listed.reserve(subs.size());
    const std::string deducted = "-" + HO;
    for (const CUserInfoRec* s : subs) listed.emplace_back(s->HO, Contains(s->MBO, deducted) ? -1 : 1);
    if (kept && SumKeptSubMeterRows(*tables, prefix, listed)) {
      if (!(user.LLQH == 1 && user.BNUM[1] >= 1)) ZBDL[1] = 0;
      if (BJDL[0] < ZBDL[0] || BJDL[1] < ZBDL[1])
        vy::billing::Info(Format("    户号为：%s、卡本号为：%s的用户的分表电量过大！", HO.c_str(), KO.c_str()));
      return;
    }
    std::string in;
    for (const CUserInfoRec* s : subs) in += (in.empty() ? "" : ",") + SqlLiteral(s->HO);
    CVyDatabase* db = DlSessionDb();
    CVyDbRd rd(0, 0, 0, db);
    if (db && rd.OpenSql(GetSelectSql(rd, db) + Format("Where HO In (%s) And Rtrim(MT)='%s'", in.c_str(), Q(MT).c_str())))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
        CDlDfRec r;
        r.ReadRow(rd);
        for (const auto& [ho, sign] : listed)
          if (ho == r.HO) {
            ZBDL[0] += sign * r.BJDL[0];
            ZBDL[1] += sign * r.BJDL[1];
            break;
          }
      }
  }
  if (!(user.LLQH == 1 && user.BNUM[1] >= 1)) ZBDL[1] = 0;
  if (BJDL[0] < ZBDL[0] || BJDL[1] < ZBDL[1])
    vy::billing::Info(Format("    户号为：%s、卡本号为：%s的用户的分表电量过大！", HO.c_str(), KO.c_str()));
}

void CDlDfRec::ApplyPowerCut(const CUserInfoRec& user) {
  if (user.BState == 8 && BJDL[0] == 0) {
    ZBDL[1] = 0;
    JBDF = DLDF = LLDF = DJDF = DYDL = QTDF = 0;
  }
}

bool CDlDfRec::PrepareSave(bool keepRow, bool writeRow, bool* failed, CDlChargeTables* tables) {
  std::string key;  // StoredKey(HO, MT), once there are tables
  if (!keepRow) {
    // The row is written only while none of the customer-month is settled.
    // A single stored row is rewritten in place (no index changes); doubled
    // rows become one; when nothing matched, the reason is looked up.
    CVyDatabase* db = DlSessionDb();
    // A month the book read as one unsettled row needs no second look.
    const bool single = tables && MT == tables->month && tables->singleRows.count(PartKey(HO));
    CDlChargeTables* images = tables;
    if (tables) key = StoredKey(HO, MT);
    auto image = images ? images->storedImages.find(key) : decltype(images->storedImages)::iterator();
    const bool known = images && image != images->storedImages.end();
    const bool queue = db && writeRow && known && tables->queueWrites;
    // The condition's texts, made only for a statement sent as text.
    std::string where, unsettled;
    const auto whereText = [&]() -> const std::string& {
      if (where.empty()) where = StoredRowWhere(HO, MT);
      return where;
    };
    const auto openText = [&]() -> const std::string& {
      if (single) return whereText();
      if (unsettled.empty())
        unsettled = whereText() + " And 0=(Select Count(*) From DLDF Where " + whereText() + " And OPNO2<>'')";
      return unsettled;
    };
    if (queue) {
      try {
        // The rewrite handed over as values: the statement of its text
        // without the text. Its storage is kept from row to row.
        static thread_local vy::sql::ValuesWrite w;
        GetChangedUpdate(image->second, &w);
        const auto ho = vy::sql::WriteValue::OfText(HO), mt = vy::sql::WriteValue::OfText(MT);
        w.form += kStoredRowWhereForm;
        w.values.push_back(ho), w.values.push_back(mt);
        if (!single) {
          w.form += " And 0=(Select Count(*) From DLDF Where ";
          w.form += kStoredRowWhereForm;
          w.form += " And OPNO2<>'')";
          w.values.push_back(ho), w.values.push_back(mt);
        }
        db->QueueValues(w);
      } catch (const vy::sql::SqlError&) {
        if (failed) *failed = true;
        return false;
      }
      ++tables->queuedWrites;
    }
    const bool ok = queue || (db && (writeRow ? db->ExecSQL(known ? GetChangedUpdateSql(image->second, openText())
                                                                  : GetUpdateSql(openText()))
                                              : db->ExecSQL("Delete From DLDF Where " + openText())));
    if (!ok) {
      if (failed) *failed = true;
      return false;
    }
    const long n = queue ? 1 : db->GetRowCount();
    if (tables) NoteRowsWritten(*tables, HO, MT, n, writeRow ? this : nullptr);
    // The row is now the record as written (a doubled one is written anew
    // whole below), or gone.
    if (known && n > 0) {
      if (writeRow)
        image->second = *this;
      else
        images->storedImages.erase(image);
    }
    if (n == 0) {
      if (GetSqlInt(db, "Select Count(*) From DLDF Where " + whereText()) == 0)
        vy::billing::Error(Format("户号为“%s”的用户没有 %s 月份的电量电费记录！", HO.c_str(), MT.c_str()));
      else
        vy::billing::Error(Format("户号为“%s”的用户 %s 月份的电费已结算！", HO.c_str(), MT.c_str()));
      return false;
    }
    if (writeRow && n > 1 &&
        (!Run("Delete From DLDF Where " + whereText(), failed) || !Run(GetInsertSql(), failed)))
      return false;
  }
  // A delete that can match no stored part is left out; the parts not yet
  // written are forgotten in its place.
  if (tables && NoStoredParts(*tables)) {
    DropPendingParts(*tables, key.empty() ? StoredKey(HO, MT) : key);
    return true;
  }
  return Run(Format("Delete From DLDFPer Where HO='%s' And MT='%s'", Q(HO).c_str(), Q(MT).c_str()), failed);
}

bool CDlDfRec::NoStoredParts(const CDlChargeTables& tables) const {
  return tables.partsKnown && MT == tables.partsMonth && !tables.mayHaveParts.count(PartKey(HO));
}

namespace {

// The length of s without its trailing blanks.
size_t KeyLength(const std::string& s) {
  size_t n = s.size();
  while (n && s[n - 1] == ' ') --n;
  return n;
}

// The bytes 'A' to 'Z' of a word of eight folded to small letters: each
// byte below 0x80 whose low seven bits lie in that range gains 0x20.
inline uint64_t FoldWord(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  const uint64_t low = w & ~kHigh;
  const uint64_t fromA = low + (0x80 - 'A') * kOnes, pastZ = low + (0x80 - 'Z' - 1) * kOnes;
  return w | ((fromA & ~pastZ & ~w & kHigh) >> 2);
}

// ASCII capitals of [p, p + n) folded to small letters (any byte 'A' to
// 'Z', as one at a time): a word at a time, the rest byte by byte.
inline void FoldLetters(char* p, size_t n) {
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    w = FoldWord(w);
    std::memcpy(p, &w, 8);
  }
  for (; n; ++p, --n) *p = static_cast<char>(*p | (static_cast<unsigned char>(*p - 'A') < 26) << 5);
}

// PartKey(s) appended to k.
void AppendPartKey(std::string& k, const std::string& s) {
  const size_t at = k.size(), n = KeyLength(s);
  k.append(s.data(), n);
  FoldLetters(k.data() + at, n);
}

}  // namespace

std::string StoredKey(const std::string& ho, const std::string& mt) {
  const size_t a = KeyLength(ho), b = KeyLength(mt);
  std::string k(a + 1 + b, '\n');
  std::memcpy(k.data(), ho.data(), a);
  std::memcpy(k.data() + a + 1, mt.data(), b);
  FoldLetters(k.data(), k.size());
  return k;
}

void KeepStoredImage(const CVyDbRd& rd, const CDlDfRec& r, CDlChargeTables& tables) {
  std::string key = StoredKey(r.HO, r.MT);
  bool whole = !rd.HasNull();
  const int bound = rd.m_nIntCount + rd.m_nDoubleCount + rd.m_nStrCount;
  for (int c = bound, n = rd.GetColumnCount(); c < n && whole; ++c) whole = !rd.IsNull(c);
  if (whole) {
    // The class is read as a number: its text must be that number's.
    std::string cci = rd.m_sValues.size() > 8 ? rd.m_sValues[8] : std::string();
    while (!cci.empty() && cci.back() == ' ') cci.pop_back();
    whole = cci == std::to_string(r.CCI);
  }
  // The reals' texts must read back as the values read, else the stored
  // value holds more than its text.
  if (whole && r.ValueTextsReadBack())
    tables.storedImages.insert_or_assign(std::move(key), r);
  else
    tables.storedImages.erase(key);
}

std::string PartKey(const std::string& ho) {
  std::string k(ho.data(), KeyLength(ho));
  FoldLetters(k.data(), k.size());
  return k;
}

namespace {
const char* const kPartColumns[] = {"HO",   "KO", "JO",   "WO",   "UO", "MT",   "DJCL", "CCI", "T2", "DL",  "DJDL", "BhDL",
                                    "JBDF", "DF", "LLDF", "DJDF", "DYDL", "QTDF", "BhDF", "ZN",  "SZN", "YE", "BC1",  "BC2"};
}  // namespace

std::string CDlDfRec::GetPartInsertSql(const CDlDfPerRec& p) const {
  return Format(
      "Insert Into DLDFPer(HO,KO,JO,WO,UO,MT,DJCL,CCI,T2,DL,DJDL,BhDL,\t\t\tJBDF,DF,LLDF,DJDF,DYDL,QTDF,BhDF,ZN,SZN,YE,"
      "BC1,BC2) Values('%s','%s','%s','%s','%s',\t\t\t'%s','%s','%d','%s',%d,%d,%d,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,"
      "%lf,%lf,%lf,%lf)",
      Q(HO).c_str(), Q(KO).c_str(), Q(JO).c_str(), Q(WO).c_str(), Q(UO).c_str(), Q(MT).c_str(), Q(p.ClassName).c_str(),
      CCI, Q(T[2]).c_str(), p.DL, p.DJDL, p.BhDL, p.JBDF, p.DF, p.LLDF, p.DJDF, p.DYDL, p.QTDF, p.BhDF, p.ZN, p.SZN, p.YE,
      p.BC1, p.BC2);
}

namespace {

// The insert is made again for the next part: nothing pending stays in it.
void ForgetPartInsert(CDlChargeTables& tables) {
  tables.pendingMonths.clear();
  tables.pendingParts.clear();
  tables.pendingKeys.clear();
  tables.partInsert.reset();
  tables.partFit.reset();
  tables.partDb = nullptr;
  tables.partsAdded = 0;
}

}  // namespace

void DropParts(CDlChargeTables& tables) {
  if (!tables.pendingParts.empty()) ForgetPartInsert(tables);
}

namespace {

using PendingMonth = CDlChargeTables::PendingMonth;
using PendingPart = CDlChargeTables::PendingPart;

// The statement the refused part stands for, as the message shows it.
void ShowRefusedPart(const PendingMonth& m, const PendingPart& q) {
  CDlDfRec r;
  r.HO = m.HO, r.KO = m.KO, r.JO = m.JO, r.WO = m.WO, r.UO = m.UO, r.MT = m.MT, r.T[2] = m.T2, r.CCI = m.CCI;
  CDlDfPerRec p;
  p.ClassName = q.ClassName, p.DL = q.DL, p.DJDL = q.DJDL, p.BhDL = q.BhDL;
  int k = 0;
  for (double* d : {&p.JBDF, &p.DF, &p.LLDF, &p.DJDF, &p.DYDL, &p.QTDF, &p.BhDF, &p.ZN, &p.SZN, &p.YE, &p.BC1, &p.BC2})
    *d = q.amounts[k++];
  ShowSqlError(r.GetPartInsertSql(p));
}

// After a refusal by the bulk insert (first: the rows it took before this
// write; given: the parts given to it, the pending ones not dropped in
// order): the refused part's message, and nothing of the pending ones is
// written afterwards.
void RefusePending(CDlChargeTables& tables, long long first, long long given) {
  const long long at = tables.partInsert ? tables.partInsert->FailedRow() - first : -1;
  // The refused one, else the last given, else the last pending.
  const long long want = at >= 0 && at < given ? at : given - 1;
  const PendingMonth* month = nullptr;
  const PendingPart* part = nullptr;
  long long n = 0;
  for (const PendingMonth& m : tables.pendingMonths) {
    if (m.dropped) continue;
    if (want >= n && want < n + static_cast<long long>(m.count)) {
      month = &m, part = &tables.pendingParts[m.first + static_cast<size_t>(want - n)];
      break;
    }
    n += static_cast<long long>(m.count);
  }
  if (!part && !tables.pendingMonths.empty() && !tables.pendingParts.empty())
    month = &tables.pendingMonths.back(), part = &tables.pendingParts.back();
  if (part) ShowRefusedPart(*month, *part);
  ForgetPartInsert(tables);
}

// An amount within a millionth of a cent of a whole cent, below a billion:
// its six-decimal text is that cent exactly, which a Numeric(p,2) column
// stores as the number itself rounded to the cent (the same value).
bool OnTheCent(double d) {
  if (!std::isfinite(d) || std::fabs(d) >= 1e9) return false;
  const double x = d * 100;
  return std::fabs(x - std::round(x)) < 1e-6;
}

// The record's texts in the insert's columns (all but DJCL, the part's).
constexpr int kRecordTextColumns[] = {0, 1, 2, 3, 4, 5, 7, 8};
constexpr size_t kRecordTexts = std::size(kRecordTextColumns);
constexpr int kFirstAmountColumn = 12;

// The texts of a record, as the insert takes them: each fitted to its
// column (fitted) or to be set with the insert's own checks.
struct RecordTexts {
  const std::string* text[kRecordTexts] = {};
  bool fitted[kRecordTexts] = {};
};

// The last amount fitted into each amount column while one flush writes:
// the next equal one (most are zero) is stored as it was.
struct AmountFits {
  bool known[12] = {};
  double in[12] = {}, out[12] = {};
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same values as the statement's text, bound into the insert: amounts
// go in as the same six-decimal texts, so they are rounded into their
// columns exactly as before; an amount on the cent goes in as the number.
void AddPart(vy::sql::BulkInsert& in, const CDlChargeTables& tables, const RecordTexts& r, const PendingPart& p,
             AmountFits& fits, std::string& text) {
  for (size_t k = 0; k < kRecordTexts; ++k) {
    const int c = kRecordTextColumns[k];
    if (c == 7) in.SetText(6, p.ClassName);
    if (r.fitted[k])
      in.SetFittedText(c, *r.text[k]);
    else
      in.SetText(c, *r.text[k]);
  }
  int c = 9;
  for (int i : {p.DL, p.DJDL, p.BhDL}) in.SetInt(c++, i);
  const std::vector<bool>& cents = tables.partCents;
  const vy::sql::TableFit* fit = tables.partFit.get();
  for (size_t k = 0; k < std::size(p.amounts); ++k, ++c) {
    const double d = p.amounts[k];
    // The one fitted before was on the cent: the same bits are too.
    if (fits.known[k] && SameBits(d, fits.in[k])) {
      in.SetFittedDouble(c, fits.out[k]);
      continue;
    }
    if (k < cents.size() && cents[k] && OnTheCent(d)) {
      const int col = fit ? tables.partFitColumns[static_cast<size_t>(c)] : -1;
      double out = 0;
      if (col >= 0 && fit->FitDouble(col, d, &out)) {
        fits.known[k] = true, fits.in[k] = d, fits.out[k] = out;
        in.SetFittedDouble(c, out);
      } else {
        in.SetDouble(c, d);  // refused as the insert refuses it
      }
      continue;
    }
    text.clear();
    DlAppendFixed(text, d, 6);
    in.SetText(c, text);
  }
  in.Add();
}

// Which of the parts' amount columns take an amount on the cent as a
// number; fit and fitColumns: the table's conversions and each insert
// column's place in it (none when they cannot be had).
std::vector<bool> CentColumns(vy::sql::Connection& db, std::shared_ptr<vy::sql::TableFit>* fit,
                              std::vector<int>* fitColumns) {
  std::vector<bool> cents;
  fit->reset();
  fitColumns->assign(std::size(kPartColumns), -1);
  try {
    auto f = std::make_shared<vy::sql::TableFit>(db, "DLDFPer");
    for (size_t c = 0; c < std::size(kPartColumns); ++c) (*fitColumns)[c] = f->Find(kPartColumns[c]);
    for (size_t c = kFirstAmountColumn; c < std::size(kPartColumns); ++c) {
      const int col = (*fitColumns)[c];
      int p = 0, s = 0;
      cents.push_back(col >= 0 && f->NumericType(col, &p, &s) && s == 2 && p - s >= 9);
    }
    *fit = std::move(f);
  } catch (const vy::sql::SqlError&) {
    cents.clear();  // every amount as its text
    fitColumns->assign(std::size(kPartColumns), -1);
  }
  return cents;
}

// The record's texts of m as the insert takes them, fitted into room (its
// slots, kept until the insert's Flush) where the table's conversions take
// them; a text the same as prev's (the record before) is taken as it was.
RecordTexts FitRecordTexts(const CDlChargeTables& tables, const PendingMonth& m, const PendingMonth* prev,
                           const RecordTexts& before, std::string* room) {
  const std::string* own[kRecordTexts] = {&m.HO, &m.KO, &m.JO, &m.WO, &m.UO, &m.MT, nullptr, &m.T2};
  const std::string* was[kRecordTexts] = {};
  if (prev) {
    const std::string* p[kRecordTexts] = {&prev->HO, &prev->KO, &prev->JO, &prev->WO, &prev->UO, &prev->MT, nullptr,
                                          &prev->T2};
    std::copy(std::begin(p), std::end(p), std::begin(was));
  }
  const vy::sql::TableFit* fit = tables.partFit.get();
  RecordTexts r;
  for (size_t k = 0; k < kRecordTexts; ++k) {
    const bool same = prev && (own[k] ? *own[k] == *was[k] : m.CCI == prev->CCI);
    if (same) {
      r.text[k] = before.text[k], r.fitted[k] = before.fitted[k];
      continue;
    }
    const std::string cci = own[k] ? std::string() : std::to_string(m.CCI);
    const std::string& t = own[k] ? *own[k] : cci;
    const int col = fit ? tables.partFitColumns[static_cast<size_t>(kRecordTextColumns[k])] : -1;
    r.fitted[k] = col >= 0 && fit->FitText(col, t, &room[k]);
    if (!r.fitted[k]) room[k].assign(t);
    r.text[k] = &room[k];
  }
  return r;
}

}  // namespace

bool FlushParts(CDlChargeTables& tables) {
  if (tables.pendingParts.empty()) return true;
  CVyDatabase* db = DlSessionDb();
  const long long first = tables.partInsert && tables.partDb == db ? tables.partsAdded : 0;
  // The parts to give the insert: those of the months not dropped.
  long long given = 0;
  size_t months = 0;
  for (const PendingMonth& m : tables.pendingMonths)
    if (!m.dropped) ++months, given += static_cast<long long>(m.count);
  try {
    if (months) {
      if (!db) throw std::runtime_error("no connection");
      if (!tables.partInsert || tables.partDb != db) {
        // Prepared once for the run's connection.
        tables.partInsert.reset();
        tables.partFit.reset();
        tables.partsAdded = 0;
        tables.partInsert = std::make_shared<vy::sql::BulkInsert>(
            *db, "DLDFPer", std::vector<std::string>(std::begin(kPartColumns), std::end(kPartColumns)));
        tables.partCents = CentColumns(*db, &tables.partFit, &tables.partFitColumns);
        tables.partDb = db;
      }
      // The fitted texts stay until the insert's Flush: the room for all
      // of them is made before the first row.
      if (tables.partTexts.size() < months * kRecordTexts) tables.partTexts.resize(months * kRecordTexts);
      std::string text;
      size_t slot = 0;
      AmountFits fits;
      RecordTexts texts;
      const PendingMonth* prev = nullptr;
      for (const PendingMonth& m : tables.pendingMonths) {
        if (m.dropped) continue;
        texts = FitRecordTexts(tables, m, prev, texts, &tables.partTexts[slot]);
        slot += kRecordTexts;
        prev = &m;
        for (size_t i = m.first; i < m.first + m.count; ++i)
          AddPart(*tables.partInsert, tables, texts, tables.pendingParts[i], fits, text);
      }
      tables.partInsert->Flush();
      tables.partsAdded = first + given;
    }
  } catch (const std::exception&) {
    RefusePending(tables, first, given);
    return false;
  }
  if (tables.partsKnown)
    for (const PendingMonth& m : tables.pendingMonths)
      if (!m.dropped) tables.mayHaveParts.emplace(m.key, 0, m.hoKey);
  tables.pendingMonths.clear();
  tables.pendingParts.clear();
  tables.pendingKeys.clear();
  return true;
}

void DropPendingParts(CDlChargeTables& tables, const std::string& key) {
  auto it = tables.pendingKeys.find(key);
  if (it == tables.pendingKeys.end()) return;
  auto& v = tables.pendingMonths;
  for (size_t i = it->second; i < v.size() && !v[i].dropped && v[i].key == key; ++i) v[i].dropped = true;
  tables.pendingKeys.erase(it);
}

bool CDlDfRec::InsertPart(const CDlDfPerRec& p, CDlChargeTables& tables) const {
  // Kept until FlushParts writes the pending parts together; a save of the
  // customer-month before then drops them instead of deleting them.
  // A customer-month's parts come one after another: its key is made once,
  // and the record's texts are kept once while they stay the same.
  auto& months = tables.pendingMonths;
  PendingMonth* last = months.empty() ? nullptr : &months.back();
  const bool sameKey = last && !last->dropped && last->HO == HO && last->MT == MT;
  const bool sameRecord = sameKey && last->KO == KO && last->JO == JO && last->WO == WO && last->UO == UO &&
                          last->T2 == T[2] && last->CCI == CCI;
  if (!sameRecord) {
    std::string key;
    size_t hoKey = 0;
    if (sameKey) {
      key = last->key, hoKey = last->hoKey;
    } else {
      key.reserve(HO.size() + 1 + MT.size());
      AppendPartKey(key, HO);
      hoKey = key.size();
      key += '\n';
      AppendPartKey(key, MT);
      tables.pendingKeys[key] = months.size();
    }
    PendingMonth& m = months.emplace_back();
    m.HO = HO, m.KO = KO, m.JO = JO, m.WO = WO, m.UO = UO, m.MT = MT, m.T2 = T[2], m.CCI = CCI;
    m.key = std::move(key), m.hoKey = hoKey;
    m.first = tables.pendingParts.size();
    last = &m;
  }
  PendingPart& q = tables.pendingParts.emplace_back();
  q.ClassName = p.ClassName, q.DL = p.DL, q.DJDL = p.DJDL, q.BhDL = p.BhDL;
  int k = 0;
  for (double d : {p.JBDF, p.DF, p.LLDF, p.DJDF, p.DYDL, p.QTDF, p.BhDF, p.ZN, p.SZN, p.YE, p.BC1, p.BC2})
    q.amounts[k++] = d;
  ++last->count;
  return true;
}

bool CDlDfRec::Save(const CUserInfoRec& user, std::vector<CDlDfPerRec>& parts, bool insertRow, bool* consistent,
                    CDlChargeTables* tables) {
  if (insertRow && !Run(GetInsertSql(), nullptr)) return false;
  const double amounts[7] = {JBDF, LLDF, QTDF, ZN, SZN, BC1, BC2};
  double sums[7] = {};
  for (CDlDfPerRec& p : parts) {
    double w = 0;
    if (std::fabs(DLDF) > 0.0001) {
      w = p.DF / DLDF;
    } else {
      for (size_t i = 0; i < user.DJCL.size() && i < user.DLPer.size(); ++i)
        if (user.DJCL[i] == p.DJCL) {
          w = user.DLPer[i] * 0.01;
          break;
        }
    }
    double* to[7] = {&p.JBDF, &p.LLDF, &p.QTDF, &p.ZN, &p.SZN, &p.BC1, &p.BC2};
    for (int a = 0; a < 7; ++a) sums[a] += *to[a] = RoundAmount(w * amounts[a], 2);
  }
  if (!parts.empty()) {
    CDlDfPerRec& first = parts.front();
    double* to[7] = {&first.JBDF, &first.LLDF, &first.QTDF, &first.ZN, &first.SZN, &first.BC1, &first.BC2};
    for (int a = 0; a < 7; ++a)
      if (std::fabs(amounts[a] - sums[a]) > 0.001) *to[a] += amounts[a] - sums[a];
    first.YE = YE;
  }
  for (const CDlDfPerRec& p : parts)
    if (!(tables ? InsertPart(p, *tables) : Run(GetPartInsertSql(p), nullptr))) return false;
  if (insertRow) {
    if (tables && !FlushParts(*tables)) return false;
    bool failed = false;
    CUserInfoRec u(user);
    const bool ok = CheckSavedParts(u, &failed);
    if (consistent) *consistent = ok;
    if (failed) return false;
  }
  return true;
}

bool CDlDfRec::CheckSavedParts(CUserInfoRec& user, bool* failed) {
  // The stored parts matched to the customer's price shares by class, as
  // the energy-and-charge window loads them (LoadParts); prices and class
  // names play no part in the sums.
  const int n = DlPartCount();
  user.DJCL.resize(n);
  std::vector<CDlDfPerRec> parts(n);
  CVyDatabase* db = DlSessionDb();
  CVyDbRd rd(2, 2, 1, db);
  if (db && rd.OpenSql(Format("Select DL,DJDL,DF,DJDF,DJCL From DLDFPer Where HO='%s' And MT='%s' Order By DJCL",
                              Q(HO).c_str(), Q(MT).c_str())))
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext())
      for (int i = 0; i < n; ++i) {
        if (user.DJCL[i] != rd.m_sValues[0]) continue;
        parts[i].DL = rd.m_nValues[0], parts[i].DJDL = rd.m_nValues[1];
        parts[i].DF = rd.m_dValues[0], parts[i].DJDF = rd.m_dValues[1];
        break;
      }
  int dl = 0, djdl = 0;
  double df = 0, djdf = 0;
  for (const CDlDfPerRec& p : parts) dl += p.DL, djdl += p.DJDL, df += p.DF, djdf += p.DJDF;
  if (dl == JFDL && djdl == DJDL && std::fabs(df - DLDF) < 0.00001 && std::fabs(djdf - DJDF) < 0.00001) return true;
  Run(Format(kWithdraw, Q(MT).c_str(), Q(HO).c_str()), failed);
  Run(Format("Delete From DLDFPer Where MT='%s' And HO='%s'", Q(MT).c_str(), Q(HO).c_str()), failed);
  vy::billing::Error(Format("%s户%s月的电量电费记录与分类电量电费记录不一致！", HO.c_str(), MT.c_str()));
  return false;
}
