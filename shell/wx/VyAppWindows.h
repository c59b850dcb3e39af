// The window side of the application: the splash window, the main frame
// with its template box, the application's commands and their enabling,
// and the printers (CUPS) with the application's print settings.
#pragma once
#include <functional>
#include <map>
#include <wx/event.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "shell/VyAppWindows.h"

class CVyMainFrm;

class CVyWxAppWindows : public CVyAppWindows, public wxEvtHandler {
 public:
  // args: the command-line arguments after the program's name.
  explicit CVyWxAppWindows(std::vector<std::string> args = {});
  ~CVyWxAppWindows() override;

  CVyMainFrm* GetMainFrame() const { return m_frame; }

  void ShowSplash(bool show) override;
  bool CreateMainFrame() override;
  void ShowMainFrameMaximized() override;
  void GetMainClientSize(int* width, int* height) override;
  void DockTemplateBox(int width, int height, int dockBar) override;
  void ShowTemplateBox(bool show) override;
  bool IsTemplateBoxVisible() override;
  int GetSelectedModuleTab() override;
  int GetModuleTabCount() override;
  void SelectModuleTab(int index) override;
  bool IsDocumentWindowOpen() override;
  void UpdateFrameTitle() override;
  void* GetMainWindow() override;
  std::vector<std::string> GetCommandLine() override { return m_args; }

  bool GetDefaultPrinterBlock(VyPrinterBlock* block) override;
  bool GetPrinterBlock(VyPrinterBlock* block) override;
  void SetPrinterBlock(const VyPrinterBlock& block) override;
  std::vector<VyPaper> GetPrinterPapers(const std::string& printer) override;
  bool GetPrinterCaps(const VyPrinterBlock& block, VyPrinterCaps* caps) override;
  void SetPrinterMargins(int x, int y) override;

  // Runs an application command as the menu would (after testing that it
  // is enabled); false when it is disabled.
  bool RunCommand(int command);
  // Commands whose windows live in the administration and formula folders,
  // which this folder cannot reach: the program's entry installs them.
  void SetCommandHandler(int command, std::function<void()> handler);

 private:
  void HandleCommand(wxCommandEvent& e);
  void HandleUpdate(wxUpdateUIEvent& e);
  void HandleFrameDestroyed(wxWindowDestroyEvent& e);

  std::vector<std::string> m_args;
  std::map<int, std::function<void()>> m_handlers;
  CVyMainFrm* m_frame = nullptr;
  wxFrame* m_splash = nullptr;
};
