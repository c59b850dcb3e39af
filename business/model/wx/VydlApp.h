// The application class of the program: its product identity, the four
// modules in their fixed order (业扩, 电量电费, 电费收取, 报表) and the
// 设置 commands the business modules put into the main menu.
#pragma once
#include <functional>

#include "shell/VyApp.h"

class CVydlApp : public CVyApp {
 public:
  void SetProductInfo() override;
  // Registers the modules; binds the 设置 commands on the window side's
  // command handler and installs what only windows can do (busy window,
  // the system parameter dialog).
  void RegisterModules() override;

  // Makes the report module, registered fourth; empty: the shell's
  // stand-in report module.
  std::function<CVyDataType*()> m_makeReportModule;
};
