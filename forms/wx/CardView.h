// The view of a card document: the card's layout scaled to the window, its
// page setup (dialog 970) and its printing through the card's print job.
// The grid editing commands of the form window are disabled here; printing,
// the overlay print and preview and the bars around the preview are the grid
// view's, with the card's print job.
#pragma once
#include <wx/scrolwin.h>

#include <memory>
#include <string>

#include "forms/wx/ForthView.h"

class CVyCardDoc;
class CVyCardLayout;
class CVyCardView;

// The window the card is drawn in.
class CVyCardCanvas : public wxScrolledWindow {
 public:
  CVyCardCanvas(CVyCardView* view, wxWindow* parent);
  void OnDraw(wxDC& dc) override;
  // The view is going: the window draws nothing more.
  void Detach() { m_pView = nullptr; }

 private:
  CVyCardView* m_pView;
};

// The card draws in its own window: the grid's window is never made.
class CVyCardView : public CForthView {
 public:
  CVyCardView();
  ~CVyCardView() override;

  bool OnCreate(wxDocument* doc, long flags) override;
  bool OnClose(bool deleteWindow) override;
  // Runs on the first update: overlay flag off, the layout shown, then the
  // card's title and print settings (key = document kind x 10 + card number).
  void OnInitialUpdate() override;
  void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
  void OnDraw(wxDC* dc) override;
  // Base: the document's layout (a late-fee receipt view shows another).
  virtual CVyCardLayout* GetCardLayout(CVyCardDoc* doc);

  // 57605: the card's print setup; the view is updated on OK.
  void OnPageSetup();
  // Print (57607 with the print dialog, 57608 directly), preview, or into a
  // PDF file; overlay: onto pre-printed stationery.
  bool PrintCard(int command, bool overlay);
  bool PreviewCard(bool overlay);
  bool PrintCardToPdf(const std::string& path, bool overlay);

  bool IsCommandEnabled(int command) override;
  bool RunCommand(int command) override;
  // The card's print job, overlay while the overlay flag is set.
  std::unique_ptr<CVyPrintLayout> MakePrintLayout() override;

  CVyCardDoc* GetCardDoc() const;
  CVyCardCanvas* GetCanvas() const { return m_pCanvas; }
  bool IsInitialised() const { return m_bInitialised; }
  // The window is going (destroyed with its frame).
  void CanvasGone() { m_pCanvas = nullptr; }

  int m_nCardNo = 0;
  CVyCardLayout* m_pLayout = nullptr;

 private:
  void UpdateLayout();
  void HandleCommand(wxCommandEvent& e);
  void HandleUpdate(wxUpdateUIEvent& e);

  CVyCardCanvas* m_pCanvas = nullptr;
  bool m_bInitialised = false;

  wxDECLARE_DYNAMIC_CLASS(CVyCardView);
};
