// The report window: the wx document over the report document, its
// template (opened through the report module), the child frame and the
// custom-drawn view of the sheet.
#pragma once
#include <wx/docview.h>
#include <wx/font.h>
#include <wx/toolbar.h>
#include <wx/window.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "controls/wx/VyChildFrm.h"
#include "report/sheet/BbDataType.h"
#include "report/window/VybbDoc.h"

// A title longer than 30 bytes: its first 28 bytes, cut back to a whole
// GBK character found from the start, and "...".
std::string CutReportTitle(const std::string& title);

class wxStatusBar;
class CVyDockBar;

class CVybbWxDoc : public wxDocument, public CVybbDoc {
 public:
  CVybbWxDoc() = default;

  bool IsModified() const override { return CVybbDoc::IsModified(); }
  void Modify(bool) override {}
  bool SaveModified();
  bool OnSaveModified() override { return SaveModified(); }
  bool Save() override { return DoFileSave(); }
  bool OnCloseDocument() override;
  // The frame's close deletes the document (after its question).
  void OnChangedViewList() override {}

  // The close question for a modified report (empty when not modified).
  std::string SaveQuestion() const;
  bool DoFileSave();
  // path in file mode, number in database mode (-1 asks for a new
  // registration). False when nothing was saved; the document then stays
  // modified and its saved copy as it was.
  bool SaveReportAs(const std::string& path, int number);
  // Every row, cells joined by a tab: part 0 without codes, or part 3
  // where part 0 is blank. False when the file cannot be created.
  bool WriteText(const std::string& path) const;
  std::string DefaultTextFileName() const;
  void SetStorageMode(bool inDb);
  // Commands 57604 and 33358.
  bool OnFileSaveAs() { return SaveReportAs(std::string(), -1); }
  void OnSaveAsText();
  // A database report's passwords are hashes: the operator gives the
  // passwords of the file first (dialog 836). False when cancelled.
  bool AskFilePasswords();
  // Saving, save as and save as text: a sheet with rows and columns that
  // is not read-only.
  bool CanSave() const;
  // The text of the title before cutting.
  std::string TitleText() const;

  void RenewTitle() override;

  // The save file dialog: filter and, in and out, the file's path; false
  // when cancelled. The platform's dialog unless set (tests answer it).
  using SaveFileChooser = std::function<bool(const std::string& filter, std::string* path)>;
  static void SetSaveFileChooser(SaveFileChooser f);
  static bool ChooseSaveFile(const std::string& filter, std::string* path);

 private:
  wxDECLARE_DYNAMIC_CLASS(CVybbWxDoc);
};

class CVybbSplitter;
class CVybbView;
class wxComboBox;
class wxToolBar;

// The report bar: font name, font size and zoom boxes and the format
// buttons.
class CVyReportBar : public wxToolBar {
 public:
  explicit CVyReportBar(wxWindow* parent);
  bool Build();
  wxComboBox* m_pFontName = nullptr;
  wxComboBox* m_pFontSize = nullptr;
  wxComboBox* m_pZoom = nullptr;
  wxFont m_font;
};

class CVybbChildFrm : public CVyChildFrm {
 public:
  explicit CVybbChildFrm(wxMDIParentFrame* parent);
  ~CVybbChildFrm() override;
  static constexpr int kStatusPanes = 5;
  // Status bar, toolbar, report bar, menu and accelerators; false when a
  // bar cannot be made.
  bool OnCreate();
  bool CreateStatusBar();
  bool CreateToolBar();
  bool CreateReportBar();
  void BuildMenu();
  // The panes of the document's view.
  CVybbSplitter* OnCreateClient(CVybbWxDoc* doc);
  // The first pane.
  CVybbView* Pane() const;
  // Shows or hides the tool bar, report bar or status bar.
  void ShowBar(wxWindow* bar, bool show);
  // 57664: the program's name and version.
  static void ShowAbout();

  wxStatusBar* m_pStatusBar = nullptr;
  wxToolBar* m_pToolBar = nullptr;
  CVyReportBar* m_pReportBar = nullptr;
  CVybbSplitter* m_pSplitter = nullptr;
  CVybbWxDoc* m_pDoc = nullptr;
  CVyDockBar* m_pDock = nullptr;

 protected:
  bool TryAfter(wxEvent& event) override;

 private:
  void OnCommand(wxCommandEvent& e);
  void OnUpdate(wxUpdateUIEvent& e);
  void OnIdleStatus(wxIdleEvent& e);
  void HandleMainClose(wxCloseEvent& e);
  // The bars docked at the left or right turn vertical, and back.
  void FollowDockSides();
  bool m_bForwarding = false;
  bool m_bTurning = false;
  std::set<int> m_commands;
  std::string m_sHint;
};

// The document's view: it owns the splitter with the panes.
class CVybbWxView : public wxView {
 public:
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC*) override {}
  void OnUpdate(wxView* sender, wxObject* hint) override;
  bool OnClose(bool deleteWindow) override;
  CVybbSplitter* Splitter() const { return m_splitter; }

 private:
  CVybbSplitter* m_splitter = nullptr;
  wxDECLARE_DYNAMIC_CLASS(CVybbWxView);
};

class CVybbDocTemplate : public wxDocTemplate, public CVybbDocTemplateHook {
 public:
  CVybbDocTemplate();
  ~CVybbDocTemplate() override;
  wxDocTemplate* GetDocTemplate() override { return this; }
  CVybbDoc* OpenReport(const std::string& path, bool fromDb, int nNo, const std::string& subNo, bool readOnly,
                       bool makeVisible) override;
  // 57648: one more window on an open report; none when it cannot be made.
  CVybbChildFrm* NewWindow(CVybbWxDoc* doc);
  // The frame of the last report window opened (tests, the module).
  CVybbChildFrm* m_pLastFrame = nullptr;

 private:
  // A frame with its view on the document; none (after the message) when
  // it cannot be made.
  CVybbChildFrm* AddFrame(CVybbWxDoc* doc);
  void ShowNewFrame(CVybbChildFrm* frame);
};

// Installs the report window as the report module's template.
void InstallReportWindows();
