#include "forms/wx/CardView.h"

#include <wx/dcclient.h>
#include <wx/panel.h>

#include <algorithm>
#include <iterator>

#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyCalcDlg.h"
#include "forms/CardLayout.h"
#include "forms/wx/CardDoc.h"
#include "forms/wx/CardPrint.h"
#include "forms/wx/FormChildFrm.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

wxIMPLEMENT_DYNAMIC_CLASS(CVyCardView, CForthView);

namespace {

constexpr int ID_FILE_PRINT_PREVIEW = 57609;
// Overlay printing and its preview (套打, 套打预览).
constexpr int ID_OVERLAY_PRINT = 43400;
constexpr int ID_OVERLAY_PREVIEW = 43408;

// The grid's editing commands: a card has no cells.
constexpr int kGridCommands[] = {57643, 57644, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL,
                                 ID_EDIT_FIND, ID_EDIT_REPEAT, 57641, 43401, 43402, 43403, 43404, ID_ITEM_DELETE};
constexpr int kOwnCommands[] = {ID_CALCULATOR,         ID_FILE_PAGE_SETUP, ID_FILE_PRINT,     vyid::ID_FILE_PRINT_DIRECT,
                                ID_FILE_PRINT_PREVIEW, ID_OVERLAY_PRINT,   ID_OVERLAY_PREVIEW};

// The view's job: the busy window while the card is prepared.
class CardViewPrintJob : public CVyCardPrintJob {
 public:
  using CVyCardPrintJob::CVyCardPrintJob;
  bool OnPreparePrinting(CVyPrintInfo& info) override {
    CVyBusyWnd busy;
    return CVyCardPrintJob::OnPreparePrinting(info);
  }
};

}  // namespace

CVyCardCanvas::CVyCardCanvas(CVyCardView* view, wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(),
                       wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE),
      m_pView(view) {
  SetBackgroundColour(*wxWHITE);
  SetCursor(wxCursor(wxCURSOR_ARROW));
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    if (m_pView && m_pView->IsInitialised()) m_pView->OnUpdate(nullptr);
  });
  Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
    e.Skip();
    if (e.GetEventObject() == this && m_pView) m_pView->CanvasGone();
  });
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
    CVyCardDoc* doc = m_pView ? m_pView->GetCardDoc() : nullptr;
    if (!doc) return;
    wxPoint p = e.GetPosition();
    if (p == wxDefaultPosition) p = ClientToScreen(wxPoint(0, 0));
    doc->FillContextMenu(this, p.x, p.y);
  });
}

void CVyCardCanvas::OnDraw(wxDC& dc) {
  if (m_pView) m_pView->OnDraw(&dc);
}

CVyCardView::CVyCardView() {
  auto bind = [this](const int* first, const int* last) {
    for (; first != last; ++first)
      for (int id : {*first, vyid::ToMenuId(*first)}) {
        Bind(wxEVT_MENU, &CVyCardView::HandleCommand, this, id);
        Bind(wxEVT_UPDATE_UI, &CVyCardView::HandleUpdate, this, id);
      }
  };
  bind(std::begin(kGridCommands), std::end(kGridCommands));
  bind(std::begin(kOwnCommands), std::end(kOwnCommands));
}

CVyCardView::~CVyCardView() {
  if (m_pCanvas) {
    m_pCanvas->Detach();
    m_pCanvas->Destroy();
  }
}

CVyCardDoc* CVyCardView::GetCardDoc() const { return wxDynamicCast(GetDocument(), CVyCardDoc); }

bool CVyCardView::OnCreate(wxDocument* doc, long flags) {
  // Not the grid's creation: no grid window, no cell handling.
  if (!wxView::OnCreate(doc, flags)) return false;
  wxWindow* frame = GetFrame();
  if (!frame) return false;
  wxWindow* parent = frame;
  if (auto* form = dynamic_cast<CFormChildFrm*>(frame); form && form->GetClientArea()) parent = form->GetClientArea();
  m_pCanvas = new CVyCardCanvas(this, parent);
  return true;
}

bool CVyCardView::OnClose(bool deleteWindow) {
  if (!CForthView::OnClose(deleteWindow)) return false;
  if (deleteWindow && m_pCanvas) {
    m_pCanvas->Detach();
    m_pCanvas->Destroy();
    m_pCanvas = nullptr;
  }
  return true;
}

CVyCardLayout* CVyCardView::GetCardLayout(CVyCardDoc* doc) { return doc ? &doc->m_Layout : nullptr; }

void CVyCardView::OnInitialUpdate() {
  m_bOverprint = false;
  UpdateLayout();
  CVyCardDoc* doc = GetCardDoc();
  if (!doc || !m_pLayout) return;
  std::string title;
  doc->GetCardTitle(title, m_nCardNo);
  const int height = doc->GetCardParam(m_nCardNo);
  m_pLayout->LoadPrintSettings(doc->m_nDocKind * 10 + m_nCardNo, height, title);
  // A stored screen size changes the scales.
  UpdateLayout();
}

void CVyCardView::OnUpdate(wxView*, wxObject*) {
  if (!m_bInitialised) {
    m_bInitialised = true;
    OnInitialUpdate();
    return;
  }
  UpdateLayout();
}

void CVyCardView::UpdateLayout() {
  CVyCardDoc* doc = GetCardDoc();
  m_pLayout = GetCardLayout(doc);
  if (!m_pLayout) return;
  m_pLayout->m_Title.SetCaption(doc->GetCardParam(m_nCardNo), m_pLayout->m_Title.m_sText);
  m_pLayout->ComputeScreenScale();
  if (m_pCanvas) {
    // A card grown for its texts scrolls as far as it reaches.
    wxClientDC dc(m_pCanvas);
    const VyCardRect box = m_pLayout->DrawnBox(dc);
    m_pCanvas->SetScrollbars(1, 1, std::max(m_pLayout->m_nScreenWidth, box.right + m_pLayout->m_nScreenRight),
                             std::max(m_pLayout->m_nScreenHeight, box.bottom + m_pLayout->m_nScreenBottom));
    m_pCanvas->Refresh();
  }
}

void CVyCardView::OnDraw(wxDC* dc) {
  if (dc && m_pLayout) m_pLayout->Draw(*dc, m_bOverprint);
}

void CVyCardView::OnPageSetup() {
  if (m_pLayout && m_pLayout->PageSetup()) OnUpdate(nullptr);
}

std::unique_ptr<CVyPrintLayout> CVyCardView::MakePrintLayout() {
  return std::make_unique<CardViewPrintJob>(*m_pLayout, m_bOverprint);
}

bool CVyCardView::PrintCard(int command, bool overlay) {
  if (!m_pLayout) return false;
  m_bOverprint = overlay;
  const bool ok = FilePrint(command == vyid::ID_FILE_PRINT_DIRECT);
  m_bOverprint = false;
  if (m_pCanvas) m_pCanvas->Refresh();
  return ok;
}

bool CVyCardView::PreviewCard(bool overlay) {
  if (!m_pLayout) return false;
  // The preview hides the bars and its end shows them again and clears the
  // overlay flag; the card on the screen follows the flag meanwhile.
  RunCommand(overlay ? ID_OVERLAY_PREVIEW : ID_FILE_PRINT_PREVIEW);
  return true;
}

bool CVyCardView::PrintCardToPdf(const std::string& path, bool overlay) {
  if (!m_pLayout) return false;
  m_bOverprint = overlay;
  const bool ok = PrintToPdf(path);
  m_bOverprint = false;
  return ok;
}

bool CVyCardView::IsCommandEnabled(int command) {
  if (std::find(std::begin(kOwnCommands), std::end(kOwnCommands), command) != std::end(kOwnCommands))
    return m_pLayout != nullptr;
  return false;
}

bool CVyCardView::RunCommand(int command) {
  if (std::find(std::begin(kGridCommands), std::end(kGridCommands), command) != std::end(kGridCommands)) return true;
  if (!m_pLayout) return false;
  switch (command) {
    case ID_CALCULATOR: {
      CVyCalcDlg calc(false, std::string(), nullptr);
      calc.ShowModal();
      return true;
    }
    case ID_FILE_PAGE_SETUP: OnPageSetup(); return true;
    case vyid::ID_FILE_PRINT_DIRECT: FilePrint(true); break;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_OVERLAY_PRINT:
    case ID_OVERLAY_PREVIEW:
      if (!CForthView::RunCommand(command)) return false;
      break;
    default: return false;
  }
  if (m_pCanvas) m_pCanvas->Refresh();
  return true;
}

void CVyCardView::HandleCommand(wxCommandEvent& e) {
  if (!RunCommand(vyid::FromMenuId(e.GetId()))) e.Skip();
}

void CVyCardView::HandleUpdate(wxUpdateUIEvent& e) { e.Enable(IsCommandEnabled(vyid::FromMenuId(e.GetId()))); }
