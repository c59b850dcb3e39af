// What the application object needs of the window system and the printers:
// the start-up windows, the main frame with its template box, and the
// printer settings. The window library supplies it; without it (code run
// without windows) the application answers as if no window were open.
#pragma once
#include <string>
#include <vector>

#include "shell/VyPrinterPaper.h"

class CVyAppWindows {
 public:
  virtual ~CVyAppWindows() = default;

  virtual void ShowSplash(bool show) = 0;
  // Creates the main frame with its bars and one page per module; false
  // ends start-up.
  virtual bool CreateMainFrame() = 0;
  virtual void ShowMainFrameMaximized() = 0;
  // The main frame's client area in pixels (0 x 0 without a frame).
  virtual void GetMainClientSize(int* width, int* height) = 0;
  // The template box's sizes all become width x height, docked at the
  // dock bar (an id of no dock bar leaves the side to the frame).
  virtual void DockTemplateBox(int width, int height, int dockBar) = 0;
  virtual void ShowTemplateBox(bool show) = 0;
  virtual bool IsTemplateBoxVisible() = 0;
  // -1 when no tab is selected (or there is no template box).
  virtual int GetSelectedModuleTab() = 0;
  virtual int GetModuleTabCount() = 0;
  virtual void SelectModuleTab(int index) = 0;
  virtual bool IsDocumentWindowOpen() = 0;
  virtual void UpdateFrameTitle() = 0;
  // The main window (a wxWindow*), or nullptr.
  virtual void* GetMainWindow() = 0;
  // The program's command-line arguments, without the program itself.
  virtual std::vector<std::string> GetCommandLine() = 0;

  // Printers. The default printer with its default settings; false when
  // there is no default printer.
  virtual bool GetDefaultPrinterBlock(VyPrinterBlock* block) = 0;
  // The application's printer settings: false when it holds none.
  virtual bool GetPrinterBlock(VyPrinterBlock* block) = 0;
  // The settings become the application's.
  virtual void SetPrinterBlock(const VyPrinterBlock& block) = 0;
  // The printer's paper list, in the printer's order.
  virtual std::vector<VyPaper> GetPrinterPapers(const std::string& printer) = 0;
  // What a device context of the printer with these settings reports:
  // false when none can be made.
  virtual bool GetPrinterCaps(const VyPrinterBlock& block, VyPrinterCaps* caps) = 0;
  // The margins the printing code reads (tenths of a millimetre).
  virtual void SetPrinterMargins(int x, int y) = 0;
};
