// Transformer iron and copper losses, and the monthly loss of the meters.
#include <cmath>

#include "business/billing/ChargeTables.h"
#include "business/billing/StoredRow.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/StrUtil.h"

namespace {

bool Has(const std::string& note, const char* tag) { return note.find(tag) != std::string::npos; }

// The first row whose RL reaches the key, else the last; null without rows.
const CBh1Rec* ByCapacity(const std::vector<CBh1Rec>& rows, double key) {
  // The search takes the first hit, so the rows must ascend by RL. With rows 50 and 100, a key of
  // 80 takes the 100 row, and so does a key of 120.
  for (const CBh1Rec& r : rows)
    if (r.RL > key || std::fabs(r.RL - key) < 0.00001) return &r;
  return rows.empty() ? nullptr : &rows.back();
}

// The row of the energy band: the last row whose RL is not above the
// energy; an energy below the first band takes the first row.
const CBh2Rec* ByEnergy(const std::vector<CBh2Rec>& rows, int a) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].RL == a) return &rows[i];
    // Rows must ascend by RL here too. With bands 0, 1000 and 5000, an energy of 3000 stops at
    // 5000 and steps back to 1000.
    if (rows[i].RL > a) return i ? &rows[i - 1] : &rows[0];
  }
  return rows.empty() ? nullptr : &rows.back();
}

}  // namespace

// Losses are figured on the energy of the whole power-factor group, this record's BJDL plus the
// stored BJDL of the other members in the same month, yet land in this record alone.
void CDlDfRec::ComputeTransformerLoss(const CUserInfoRec& user, const std::vector<CBh1Rec>& byRating,
                                      const std::vector<CBh1Rec>& byCapacity, const std::vector<CBh2Rec>& byEnergy) {
  // Cleared before any return, so an exempt customer ends with zero loss, and ComputeLossByTable
  // need only set what applies.
  FeDL[0] = FeDL[1] = CuDL[0] = CuDL[1] = 0;
  if (!Has(user.GDFNote, "&2:bh") && ((user.DNFS >= 2 && user.DNFS <= 5) || user.CCI == 1 || user.CCI == 3)) return;
  int a = BJDL[0], b = BJDL[1];
  std::vector<std::string> group;
  user.GetPowerFactorGroup(group);
  for (const std::string& ho : group) {
    CDlDfRec other;
    if (LoadStoredRow(ho, MT, other)) a += other.BJDL[0], b += other.BJDL[1];
  }
  ComputeLossByTable(user, byRating, byCapacity, byEnergy, a, b);
  // The notes drop one kind of loss after both are computed; when both tags are present, "&2:Fe"
  // wins.
  if (Has(user.GDFNote, "&2:Fe"))
    CuDL[0] = CuDL[1] = 0;
  else if (Has(user.GDFNote, "&2:Cu"))
    FeDL[0] = FeDL[1] = 0;
}

void CDlDfRec::ComputeLossByTable(const CUserInfoRec& user, const std::vector<CBh1Rec>& byRating,
                                  const std::vector<CBh1Rec>& byCapacity, const std::vector<CBh2Rec>& byEnergy, int a,
                                  int b) {
  // The parameters pick the table. With ZB above 0, p21 decides: 2 uses the no-load rule, 1 the
  // capacity table, 0 the rating table when DLRon is set. Without ZB, p22 admits the rating table.
  // Without DLRon, p23 can still choose the energy bands.
  const int p21 = DlIntParam(21), p22 = DlIntParam(22), p23 = DlIntParam(23);
  const bool ct = user.DLRon > 0.00001;
  const CBh1Rec* cap = nullptr;
  bool consumption = false;
  if (user.ZB > 0 && p21 == 2) {
    FeDL[0] = GetNoLoadLoss(user, byCapacity, a);
    return;
  }
  if (user.ZB > 0 && p21 == 1) {
    cap = ByCapacity(byCapacity, user.ZB);
    if (!cap) return;
  } else if (ct && (user.ZB > 0 ? p21 == 0 : p22 == 1)) {
    cap = ByCapacity(byRating, user.DLRon);
    if (!cap) return;
  } else if (!ct && p23 == 1) {
    consumption = true;
  } else {
    return;
  }
  const bool reactive = user.LLQH == 1;
  if (cap) {
    FeDL[0] = cap->FeDl0;
    // The table holds copper loss as a percentage: 12000 at 1.5 gives 180.
    CuDL[0] = static_cast<int>(RoundTo(a * cap->CuDl0 * 0.01, 0));
    if (reactive) {
      FeDL[1] = cap->FeDl1;
      CuDL[1] = static_cast<int>(RoundTo(b * cap->CuDl1 * 0.01, 0));
    }
  } else if (consumption) {
    const CBh2Rec* r = ByEnergy(byEnergy, a);
    if (!r) return;
    CuDL[0] = static_cast<int>(RoundTo(a * r->CuDl0 * 0.01, 0));
    if (reactive) CuDL[1] = static_cast<int>(RoundTo(b * r->CuDl1 * 0.01, 0));
  }
}

int CDlDfRec::GetNoLoadLoss(const CUserInfoRec& user, const std::vector<CBh1Rec>& noLoad, int energy) const {
  const double factor = user.GetNoLoadLossFactor();
  if (DlIntParam(21) != 2 || factor < 0.001 || user.ZB <= 0 || noLoad.empty()) return 0;
  // A capacity below the first row takes the first row.
  const CBh1Rec* row = &noLoad.front();
  if (user.ZB >= noLoad.front().RL)
    for (size_t i = 0; i < noLoad.size(); ++i) {
      row = &noLoad[i];
      if (noLoad[i].RL == user.ZB || i + 1 == noLoad.size() ||
          (noLoad[i].RL < user.ZB && noLoad[i + 1].RL > user.ZB))
        break;
    }
  // Small use pays, larger use does not: with FeDl0 1000 and a factor of 0.15 the threshold is
  // 150, so 149 returns FeDl1 and 150 returns 0.
  const int threshold = static_cast<int>(RoundTo(row->FeDl0 * factor, 2));
  return energy < threshold ? row->FeDl1 : 0;
}

// The summed meter losses act as a floor for JFDL, which must already be computed. With JFDL 30
// and a sum of 50, 20 goes onto CuDL[0] and the recomputation carries it into JFDL.
void CDlDfRec::ApplyMeterLoss(const CUserInfoRec& user, const std::vector<CDnbDlRec>& losses) {
  int s = 0;
  for (int m = 0; m < 3; ++m) {
    const std::string& code = user.BH[0][m][0];
    if (code.empty()) continue;
    int loss = 0;
    for (const CDnbDlRec& r : losses)
      if (r.KNO == code) loss = r.DL;
    s += loss;
  }
  if (JFDL < s) {
    CuDL[0] += s - JFDL;
    ComputeBilledEnergy(0);
  }
}

int CDlDfRec::ComputeBilledEnergy(int kind) {
  // The caller gets the raw sum, which may be negative; only JFDL is held at 0, and only for kind
  // 0.
  const int v = BJDL[kind] + CuDL[kind] + FeDL[kind] + TZDL[kind] - ZBDL[kind];
  if (kind == 0) JFDL = v > 0 ? v : 0;
  return v;
}
