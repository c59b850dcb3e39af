// Stand-ins for the concrete application and its four modules until the
// business modules and the report module exist: the product identity, the
// registration in the order customer expansion, energy and charges, charge
// collection, reports, and an empty page per module (a template list for
// the three form modules, a tree for reports). No tables, no documents.
#pragma once
#include <string>

#include "shell/VyApp.h"

// A form module's stand-in: its index, resource, label and an empty list.
class CStandInFormModule : public CVyDataType {
 public:
  CStandInFormModule(int moduleIndex, int resourceId, std::string label);
  void Initialize() override;
  bool CreatePage(wxWindow* box) override;

 private:
  int m_nIndex, m_nResource;
  std::string m_sLabel;
};

// The report module's stand-in: index 3, resource 304, an empty tree.
class CStandInReportModule : public CVyDataType {
 public:
  void Initialize() override;
  bool CreatePage(wxWindow* box) override;
};

// The three form modules' stand-ins, in their order (a program with the
// report module registers it after them).
void RegisterStandInFormModules();

// The concrete application's stand-in.
class CStandInVydlApp : public CVyApp {
 public:
  void SetProductInfo() override;
  void RegisterModules() override;
};
