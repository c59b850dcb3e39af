// The month-dated parameter tables of the charge computation (tariffs,
// power-factor adjustment, transformer and meter losses) and the two price
// rules over the tariff rows of a sheet. A save replaces its row in one
// transaction and says whether it did.
#pragma once
#include <string>
#include <vector>

class CUserInfoRec;

class CElPriceRec {
 public:
  std::string T, KNO;
  std::string CL = "0";  // 0 single, 1 segmented, 2 composite
  std::string PRI;

  int LoadAll(std::vector<CElPriceRec>& list, const std::string& t);
  // Gives every element of the prepared list its row of the sheet.
  int FillSheetPrices(const std::string& t, std::vector<CElPriceRec>& list);
  bool Save(const std::string& t, const CElPriceRec& old) const;
  static bool Delete(const std::string& t, const std::string& kno);
};

class CLLiPercentRec {
 public:
  std::string T;
  double DCI = 0, LLI = 0, PERC = 0;

  int LoadAll(const std::string& t, double dci, std::vector<CLLiPercentRec>& list);
  bool Save(const std::string& t, double dci, const CLLiPercentRec& old, bool fresh) const;
  static bool Delete(const std::string& t, double dci, double lli);
};

class CBh1Rec {
 public:
  std::string T;
  int RL = 0, FeDl0 = 0, FeDl1 = 0;
  double CuDl0 = 0, CuDl1 = 0;

  int LoadAll(const std::string& t, int rn, std::vector<CBh1Rec>& list);
  bool Save(const std::string& t, int rn, const CBh1Rec& old, bool fresh) const;
  static bool Delete(const std::string& t, int rn, int rl);
};

class CBh2Rec {
 public:
  std::string T;
  int RL = 0;
  double CuDl0 = 0, CuDl1 = 0;

  int LoadAll(const std::string& t, std::vector<CBh2Rec>& list);
  bool Save(const std::string& t, const CBh2Rec& old, bool fresh) const;
  static bool Delete(const std::string& t, int rl);
};

class CDnbDlRec {
 public:
  std::string T, KNO;
  int DL = 0;

  int LoadAll(std::vector<CDnbDlRec>& list, const std::string& t);
  int FillSheetLosses(const std::string& t, std::vector<CDnbDlRec>& list);
  bool Save(const std::string& t) const;
  static bool Delete(const std::string& t, const std::string& kno);
};

// The price per kWh of the tariff class for the energy: the single price,
// or the average over the segments of a segmented class; 0 for an unknown
// class.
double LookUpTariffPrice(const std::string& code, int energy, const std::vector<CElPriceRec>& prices);
// Replaces the customer's parts by the segments of its composite class (the
// first part that has one) for the energy; parts receives each part's
// energy. False, nothing changed, without a composite class.
bool ExpandCompositeTariff(CUserInfoRec& user, int energy, const std::vector<CElPriceRec>& prices,
                           std::vector<int>& parts);
// True when ExpandCompositeTariff finds a composite class among the
// customer's parts (the first DlPartCount of them).
bool HasCompositeTariff(const CUserInfoRec& user, const std::vector<CElPriceRec>& prices);
