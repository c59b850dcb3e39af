/*
 * Edits a page setup: sizes and margins, orientation, the fonts of four page areas and two line
 * colours. Numbers go from the text fields through m_texts and m_Values and reach the set only
 * when the check passes, while fonts, colours and defaults are written to it at once.
 * OpenPageSetupDialog therefore runs the dialog on a copy and takes it over on OK alone.
 * InstallFormPageSetup makes this the dialog that the grid views open.
 */
#include "forms/wx/PageSetupDlg.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "controls/wx/VyFontDlg.h"
#include "controls/wx/VyListCtrl.h"
#include "forms/wx/VyFormView.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

using namespace pagesetupid;

namespace {

// Red is the lowest byte: 0x804020 is red 0x20, green 0x40 and blue 0x80. FromColour packs the
// bytes in the same order, so a colour survives the way there and back; transparency is dropped.
wxColour ToColour(uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t FromColour(const wxColour& c) { return uint32_t(c.Red()) | uint32_t(c.Green()) << 8 | uint32_t(c.Blue()) << 16; }

// The commands the font list does not offer.
constexpr int kRefused[] = {ID_ITEM_ADD, ID_ITEM_DELETE, ID_EDIT_CUT, ID_EDIT_COPY,
                            ID_EDIT_PASTE, ID_EDIT_SELECT_ALL};

bool Refused(int command) {
  for (int c : kRefused)
    if (c == command) return true;
  return false;
}

}  // namespace

// The list of the four page areas with their fonts; modify edits a font.
class CVyPageFontList : public CVyListCtrl {
 public:
  CVyPageFontList(CVyPageSetupDlg* dlg, wxWindow* parent)
      : CVyListCtrl(parent, IDC_FONT_LIST, wxDefaultPosition, wxSize(440, 120),
                    wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL),
        m_pDlg(dlg) {}
  void PrepareContextMenu(wxMenu* menu) override {
    // Destroy takes the item out of the menu and deletes it; commands that this menu lacks are
    // passed over.
    for (int c : kRefused)
      if (wxMenuItem* item = menu->FindItem(vyid::ToMenuId(c))) menu->Destroy(item);
  }
  bool AllowCommand(int command) override { return !Refused(command); }
  void OnItemOpen() override { m_pDlg->EditFont(); }
  void OnItemModify() override { m_pDlg->EditFont(); }
  // The empty overrides keep the list at its four rows in area order. EditFont depends on that,
  // because it uses the row number as the font index.
  void OnItemAdd() override {}
  void OnItemDelete() override {}
  void OnEditCut() override {}
  void OnEditCopy() override {}
  void OnEditPaste() override {}
  void OnSelectAll() override {}

 private:
  // Not owned: the dialog is also the list's parent window and outlives it.
  CVyPageSetupDlg* m_pDlg;
};

// Works directly on the given set and does not own it, so the set must live as long as the dialog.
// A caller that wants Cancel to undo everything has to pass a copy.
CVyPageSetupDlg::CVyPageSetupDlg(CVyPageSet* set, int nFlag, wxWindow* parent)
    : CVyDlg(IDD_PAGE_SETUP, parent, 128, vy::ToWx("岱湖帆软件－页面设置")), m_pSet(set), m_nFlag(nFlag) {
  auto label = [](wxWindow* p, const char* t) { return new wxStaticText(p, wxID_STATIC, vy::ToWx(t)); };
  static const char* const names[kPageFieldCount] = {"宽(&W)", "长(&L)", "行距(&R)", "上(&I)",
                                                     "下(&M)", "左(&J)", "右(&K)"};
  auto field = [&](wxWindow* p, wxSizer* s, int f) {
    s->Add(label(p, names[f]), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_fields[f] = new wxTextCtrl(p, kFieldIds[f], wxString(), wxDefaultPosition, wxSize(70, -1));
    s->Add(m_fields[f], 0, wxALIGN_CENTER_VERTICAL);
    auto* spin = new wxSpinButton(p, kSpinIds[f], wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The button's own position is never used. Spin changes the number, and the veto keeps the
    // position where it is, so it cannot run into an end of the range and stop sending events.
    spin->SetRange(-1000000, 1000000);
    spin->Bind(wxEVT_SPIN_UP, [this, f](wxSpinEvent& e) { Spin(f, true), e.Veto(); });
    spin->Bind(wxEVT_SPIN_DOWN, [this, f](wxSpinEvent& e) { Spin(f, false), e.Veto(); });
    s->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
  };
  auto* paper = new wxStaticBoxSizer(wxHORIZONTAL, this, vy::ToWx("纸张(毫米)"));
  for (int f : {kPageWidth, kPageLength, kPageSpacing}) field(paper->GetStaticBox(), paper, f);
  auto* margins = new wxStaticBoxSizer(wxHORIZONTAL, this, vy::ToWx("边距(毫米)"));
  for (int f : {kPageTop, kPageBottom, kPageLeft, kPageRight}) field(margins->GetStaticBox(), margins, f);

  auto* orient = new wxStaticBoxSizer(wxHORIZONTAL, this, vy::ToWx("方向"));
  // wxRB_GROUP starts the group that the landscape button joins, so choosing one clears the other.
  m_portrait = new wxRadioButton(orient->GetStaticBox(), IDC_PORTRAIT, vy::ToWx("纵向(正常)"), wxDefaultPosition,
                                 wxDefaultSize, wxRB_GROUP);
  m_landscape = new wxRadioButton(orient->GetStaticBox(), IDC_LANDSCAPE, vy::ToWx("横向"));
  orient->Add(m_portrait, 0, wxRIGHT, 12);
  orient->Add(m_landscape);

  auto* lines = new wxBoxSizer(wxHORIZONTAL);
  auto swatch = [this](int id) {
    auto* p = new wxPanel(this, id, wxDefaultPosition, wxSize(40, 20), wxBORDER_SUNKEN);
    return p;
  };
  lines->Add(new wxButton(this, IDC_FORM_LINE, vy::ToWx("表线...")), 0, wxRIGHT, 4);
  m_formLineSwatch = swatch(IDC_FORM_LINE_SWATCH);
  lines->Add(m_formLineSwatch, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
  lines->Add(new wxButton(this, IDC_OUT_BOX, vy::ToWx("框线...")), 0, wxRIGHT, 4);
  m_outBoxSwatch = swatch(IDC_OUT_BOX_SWATCH);
  lines->Add(m_outBoxSwatch, 0, wxALIGN_CENTER_VERTICAL);
  // The colour is read from the set at each paint, so a Refresh is all that a changed colour
  // needs.
  m_formLineSwatch->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintSwatch(m_formLineSwatch, m_pSet->FormLine); });
  m_outBoxSwatch->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintSwatch(m_outBoxSwatch, m_pSet->OutBox); });

  m_list = new CVyPageFontList(this, this);
  static const int widths[] = {60, 100, 50, 50, 60, 60, 50};
  m_list->InsertColumns(std::vector<int>(std::begin(widths), std::end(widths)),
                        {"区域", "字体", "字样", "字号", "删除线", "下划线", "颜色"});
  m_list->InitList();

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("确认(&S)")), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("取消(&X)")), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, IDC_DEFAULTS, vy::ToWx("取默认值(&G)")), 0, wxRIGHT, 6);
  auto* copy = new wxButton(this, IDC_COPY, vy::ToWx("拷贝(&C)"));
  copy->Hide();
  copy->Disable();
  buttons->Add(copy);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(paper, 0, wxEXPAND | wxALL, 8);
  top->Add(margins, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(orient, 0, wxEXPAND | wxALL, 8);
  top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(lines, 0, wxALL, 8);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetDefaults(); }, IDC_DEFAULTS);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditLineColour(false); }, IDC_FORM_LINE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditLineColour(true); }, IDC_OUT_BOX);
  // Entering a length reads the margins it is checked against.
  m_fields[kPageLength]->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    // Skip passes the event on, so the text control still does its own focus handling.
    ReadField(kPageTop), ReadField(kPageBottom), e.Skip();
  });
  m_fields[kPageWidth]->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    ReadField(kPageLeft), ReadField(kPageRight), e.Skip();
  });

  // EditFont and EditLineColour reach their dialogs through these two members. Each returns false
  // on cancel and must then leave its arguments alone.
  m_chooseFont = [this](VyFontChoice& font, uint32_t& colour) { return ChooseFontDialog(font, colour, this); };
  m_chooseColour = [this](uint32_t& colour) {
    wxColourData data;
    data.SetColour(ToColour(colour));
    wxColourDialog dlg(this, &data);
    if (dlg.ShowModal() != wxID_OK) return false;
    colour = FromColour(dlg.GetColourData().GetColour());
    return true;
  };
}

void CVyPageSetupDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  // The page is turned upright before its values are copied; in the other order the fields would
  // show the numbers from before the turn.
  ShowPagePortrait(*m_pSet);
  PageValuesOf(*m_pSet, m_Values);
  TransferDataToWindow();
}

bool CVyPageSetupDlg::TransferDataToWindow() {
  // The orientation is kept in PageCopies: 1 is portrait, and every other value selects landscape.
  m_portrait->SetValue(m_pSet->PageCopies == 1);
  m_landscape->SetValue(m_pSet->PageCopies != 1);
  // ChangeValue sets the text without sending a text event, which SetValue would do.
  for (int f = 0; f < kPageFieldCount; ++f) m_fields[f]->ChangeValue(vy::ToWx(PageNumberText(m_Values[f])));
  FillFontList();
  m_formLineSwatch->Refresh();
  m_outBoxSwatch->Refresh();
  return true;
}

bool CVyPageSetupDlg::TransferDataFromWindow() {
  // Only the texts are collected here. ValidateData judges them and needs this to have run before
  // it.
  for (int f = 0; f < kPageFieldCount; ++f) m_texts[f] = vy::FromWx(m_fields[f]->GetValue());
  return true;
}

bool CVyPageSetupDlg::ValidateData() {
  const VyPageCheck failed = CheckPageSetup(m_texts, m_Values);
  // On failure the user gets the message and the focus moves to the field at fault, with the page
  // values of the set unchanged. They are applied together, along with the orientation, once all
  // have passed.
  if (failed) {
    vy::ui::MessageBox(failed.message, vy::ui::Buttons::Ok, vy::ui::Icon::Stop, kPageSetupCaption);
    if (wxWindow* w = FindWindow(failed.focusId)) w->SetFocus();
    return false;
  }
  ApplyPageValues(*m_pSet, m_Values, m_portrait->GetValue());
  return true;
}

void CVyPageSetupDlg::ReadField(int f) { m_Values[f] = ReadPageNumber(vy::FromWx(m_fields[f]->GetValue())); }

bool CVyPageSetupDlg::Spin(int f, bool up) {
  // The typed text is read first, so the step starts from what the user sees and not from the last
  // stored number. If the step is refused, the field keeps its text and a bell sounds.
  ReadField(f);
  if (!SpinPageField(m_Values, f, up)) {
    wxBell();
    return false;
  }
  m_fields[f]->ChangeValue(vy::ToWx(PageNumberText(m_Values[f])));
  m_fields[f]->Refresh();
  return true;
}

void CVyPageSetupDlg::FillFontList() {
  // Deleting the rows loses the selection, so it is noted before and set again after; -1 means
  // there was none.
  const long selected = m_list->GetFirstSelected();
  m_list->DeleteAllItems();
  for (int area = 0; area < 4; ++area) m_list->AppendItem(FontRowTexts(*m_pSet, area));
  if (selected >= 0) m_list->SetItemState(selected, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CVyPageSetupDlg::EnableButtons(bool enable) {
  for (int id : {int(wxID_OK), int(wxID_CANCEL), IDC_DEFAULTS, IDC_FORM_LINE, IDC_OUT_BOX})
    if (wxWindow* w = FindWindow(id)) w->Enable(enable);
}

void CVyPageSetupDlg::EditFont() {
  const long area = m_list->GetFirstSelected();
  // The row is used as an index into m_Fonts, so anything but a single row from 0 to 3 is turned
  // away.
  if (area < 0 || area > 3 || m_list->GetSelectedItemCount() != 1) return;
  EnableButtons(false);
  // The chooser works on local copies, and the set is written only after it returns true.
  // PageAreaColour gives a reference, so the assignment below changes the colour inside the set.
  VyFontChoice font = FontChoiceOf(m_pSet->m_Fonts[area]);
  uint32_t colour = PageAreaColour(*m_pSet, int(area));
  if (m_chooseFont(font, colour)) {
    TakeFontChoice(m_pSet->m_Fonts[area], font);
    PageAreaColour(*m_pSet, int(area)) = colour;
    FillFontList();
  }
  EnableButtons(true);
}

void CVyPageSetupDlg::EditLineColour(bool frame) {
  EnableButtons(false);
  uint32_t& target = frame ? m_pSet->OutBox : m_pSet->FormLine;
  // A local copy goes to the chooser, so a cancelled choice leaves the line colour as it was.
  uint32_t colour = target;
  if (m_chooseColour(colour)) {
    target = colour;
    m_formLineSwatch->Refresh();
    m_outBoxSwatch->Refresh();
  }
  EnableButtons(true);
}

void CVyPageSetupDlg::SetDefaults() {
  // The defaults replace the working set immediately, including fonts and colours already changed
  // in this dialog.
  m_pSet->SetDefaults(m_nFlag, m_pSet->m_sFieldMode);
  // Defaults of a landscape kind are shown upright too, so OK turns them back.
  ShowPagePortrait(*m_pSet);
  PageValuesOf(*m_pSet, m_Values);
  TransferDataToWindow();
}

void CVyPageSetupDlg::PaintSwatch(wxPanel* swatch, uint32_t colour) {
  // A paint handler has to create a wxPaintDC, or the area counts as still unpainted on Windows
  // and is painted again and again.
  wxPaintDC dc(swatch);
  wxRect r(swatch->GetClientSize());
  r.Deflate(2);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToColour(colour)));
  dc.DrawRectangle(r);
}

bool ChooseFontDialog(VyFontChoice& font, uint32_t& colour, wxWindow* parent) {
  CVyFontDlg dlg(font, colour, std::string(), parent);
  if (dlg.ShowModal() != wxID_OK) return false;
  // GetLogFont also hands out codes, which this dialog has no use for. Font and colour are written
  // only after OK.
  std::string codes;
  dlg.GetLogFont(font, colour, codes);
  return true;
}

bool OpenPageSetupDialog(CVyPageSet& set, int nFlag, wxWindow* parent) {
  // All edits go to the copy, so leaving by anything but OK keeps the caller's set unchanged.
  CVyPageSet copy = set;
  CVyPageSetupDlg dlg(&copy, nFlag, parent);
  if (dlg.ShowModal() != wxID_OK) return false;
  set = copy;
  return true;
}

void InstallFormPageSetup() {
  // The hook passes its kind on as nFlag, which picks the defaults that SetDefaults loads. Its
  // third argument is ignored.
  SetGridPageSetupDialog([](CVyPageSet& set, int kind, int, wxWindow* parent) {
    return OpenPageSetupDialog(set, kind, parent);
  });
}
