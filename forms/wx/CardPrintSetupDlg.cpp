#include "forms/wx/CardPrintSetupDlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <utility>

#include "common/AppAccess.h"
#include "common/StrUtil.h"
#include "controls/wx/VyEdit.h"
#include "forms/wx/PageSetupDlg.h"
#include "forms/PageSetupRules.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"

using namespace cardprintid;

CVyCardPrintSetupDlg::CVyCardPrintSetupDlg(wxWindow* parent)
    : CVyDlg(IDD_CARD_PRINT_SETUP, parent, 128, vy::ToWx("列表视图打印页面设置")) {
  auto label = [](wxWindow* p, const char* t) { return new wxStaticText(p, wxID_STATIC, vy::ToWx(t)); };
  auto number = [](wxWindow* p, int id) { return new CVyEdit(p, id, wxString(), wxDefaultPosition, wxSize(60, -1)); };

  auto* titleRow = new wxBoxSizer(wxHORIZONTAL);
  titleRow->Add(label(this, "&T.标题："), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_title = new CVyEdit(this, IDC_TITLE, wxString(), wxDefaultPosition, wxSize(300, -1));
  titleRow->Add(m_title, 1);

  auto* paperRow = new wxBoxSizer(wxHORIZONTAL);
  paperRow->Add(label(this, "&P.纸张："), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  wxArrayString papers;
  for (const std::string& p : CardPaperTexts()) papers.Add(vy::ToWx(p));
  m_paper = new wxComboBox(this, IDC_PAPER, wxString(), wxDefaultPosition, wxSize(220, -1), papers, wxCB_DROPDOWN);
  paperRow->Add(m_paper, 1);

  auto* orient = new wxStaticBoxSizer(wxVERTICAL, this, vy::ToWx("打印方向"));
  m_portrait = new wxRadioButton(orient->GetStaticBox(), IDC_PORTRAIT, vy::ToWx("纵向(正常)"), wxDefaultPosition,
                                 wxDefaultSize, wxRB_GROUP);
  m_landscape = new wxRadioButton(orient->GetStaticBox(), IDC_LANDSCAPE, vy::ToWx("横向"));
  orient->Add(m_portrait);
  orient->Add(m_landscape);

  auto* margins = new wxStaticBoxSizer(wxVERTICAL, this, vy::ToWx("纸边距"));
  wxWindow* mb = margins->GetStaticBox();
  const int ids[4] = {IDC_LEFT, IDC_TOP, IDC_RIGHT, IDC_BOTTOM};
  for (int i = 0; i < 4; ++i) m_margins[i] = number(mb, ids[i]);
  margins->Add(m_margins[1], 0, wxALIGN_CENTER_HORIZONTAL);
  auto* mid = new wxBoxSizer(wxHORIZONTAL);
  mid->Add(m_margins[0]);
  mid->AddSpacer(40);
  mid->Add(m_margins[2]);
  margins->Add(mid);
  margins->Add(m_margins[3], 0, wxALIGN_CENTER_HORIZONTAL);

  auto* screen = new wxStaticBoxSizer(wxHORIZONTAL, this, vy::ToWx("屏幕尺寸"));
  m_screen[0] = number(screen->GetStaticBox(), IDC_SCREEN_WIDTH);
  m_screen[1] = number(screen->GetStaticBox(), IDC_SCREEN_HEIGHT);
  screen->Add(label(screen->GetStaticBox(), "宽："), 0, wxALIGN_CENTER_VERTICAL);
  screen->Add(m_screen[0], 0, wxRIGHT, 8);
  screen->Add(label(screen->GetStaticBox(), "高："), 0, wxALIGN_CENTER_VERTICAL);
  screen->Add(m_screen[1]);

  auto* fonts = new wxBoxSizer(wxHORIZONTAL);
  fonts->Add(new wxButton(this, IDC_TITLE_FONT, vy::ToWx("&B.标题字体")), 0, wxRIGHT, 6);
  fonts->Add(new wxButton(this, IDC_BODY_FONT, vy::ToWx("&W.正文字体")));

  auto* lower = new wxBoxSizer(wxHORIZONTAL);
  auto* leftCol = new wxBoxSizer(wxVERTICAL);
  leftCol->Add(paperRow, 0, wxEXPAND | wxBOTTOM, 8);
  leftCol->Add(orient, 0, wxEXPAND | wxBOTTOM, 8);
  leftCol->Add(screen, 0, wxEXPAND);
  lower->Add(leftCol, 1, wxEXPAND | wxRIGHT, 8);
  lower->Add(margins, 0);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_OK, vy::ToWx("&S.确认")), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(titleRow, 0, wxEXPAND | wxALL, 8);
  top->Add(lower, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(fonts, 0, wxALL, 8);
  top->Add(label(this, "    注：纸张和纸边距的度量单位均为0.1毫米，屏幕尺寸为像素。"), 0, wxLEFT | wxRIGHT, 8);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, IDC_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFont(true); }, IDC_TITLE_FONT);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFont(false); }, IDC_BODY_FONT);
  SetDefaultId(IDC_OK);
  m_chooseFont = [this](VyFontChoice& font, uint32_t& colour) { return ChooseFontDialog(font, colour, this); };
}

void CVyCardPrintSetupDlg::OnInitDialog() {
  if (!m_pLocal) m_pLocal = GetLocalDb();
  m_settings.Load(m_pLocal);
  // The dialog shows the paper upright.
  if (m_settings.m_nLandscape == 1) std::swap(m_settings.m_nPaperWidth, m_settings.m_nPaperLength);
  m_strPaper = CardPaperText(m_settings.m_nPaperWidth, m_settings.m_nPaperLength);
  m_title->SetInputClass("MDBSTRING", 200);
  for (CVyEdit* e : m_margins) e->SetInputClass("STRING DIGIT", 5);
  for (CVyEdit* e : m_screen) e->SetInputClass("STRING DIGIT", 5);
  TransferDataToWindow();
  CVyDlg::OnInitDialog();
}

bool CVyCardPrintSetupDlg::TransferDataToWindow() {
  const CVyCardPrintSettings& s = m_settings;
  m_title->ChangeValue(vy::ToWx(s.m_sTitle));
  const int margins[4] = {s.m_nLeft, s.m_nTop, s.m_nRight, s.m_nBottom};
  for (int i = 0; i < 4; ++i) m_margins[i]->ChangeValue(vy::ToWx(vy::Format("%d", margins[i])));
  m_screen[0]->ChangeValue(vy::ToWx(vy::Format("%d", s.m_nScreenWidth)));
  m_screen[1]->ChangeValue(vy::ToWx(vy::Format("%d", s.m_nScreenHeight)));
  const int entry = m_paper->FindString(vy::ToWx(m_strPaper), true);
  if (entry != wxNOT_FOUND)
    m_paper->SetSelection(entry);
  else
    m_paper->SetValue(vy::ToWx(m_strPaper));
  m_portrait->SetValue(s.m_nLandscape != 1);
  m_landscape->SetValue(s.m_nLandscape == 1);
  return true;
}

bool CVyCardPrintSetupDlg::TransferDataFromWindow() {
  CVyCardPrintSettings& s = m_settings;
  s.m_sTitle = vy::FromWx(m_title->GetValue());
  int* margins[4] = {&s.m_nLeft, &s.m_nTop, &s.m_nRight, &s.m_nBottom};
  for (int i = 0; i < 4; ++i) *margins[i] = StrToInt(vy::FromWx(m_margins[i]->GetValue()));
  s.m_nScreenWidth = StrToInt(vy::FromWx(m_screen[0]->GetValue()));
  s.m_nScreenHeight = StrToInt(vy::FromWx(m_screen[1]->GetValue()));
  s.m_nLandscape = m_landscape->GetValue() ? 1 : 0;
  m_strPaper = vy::FromWx(m_paper->GetValue());
  return true;
}

bool CVyCardPrintSetupDlg::ValidateData() {
  const VyCardPrintCheck failed = CheckCardPrintSetup(m_strPaper, m_settings);
  if (failed) {
    vy::ui::MessageBox(failed.message, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    if (wxWindow* w = FindWindow(failed.focusId)) w->SetFocus();
    return false;
  }
  // The record holds the sheet as printed.
  if (m_settings.m_nLandscape == 1) std::swap(m_settings.m_nPaperWidth, m_settings.m_nPaperLength);
  if (!m_settings.Save(m_pLocal)) {
    if (m_settings.m_nLandscape == 1) std::swap(m_settings.m_nPaperWidth, m_settings.m_nPaperLength);
    return false;
  }
  return true;
}

void CVyCardPrintSetupDlg::ChooseFont(bool title) {
  VyLogFont& f = title ? m_settings.m_TitleFont : m_settings.m_BodyFont;
  uint32_t& c = title ? m_settings.m_nTitleColor : m_settings.m_nBodyColor;
  VyFontChoice choice = FontChoiceOf(f);
  uint32_t colour = c;
  if (!m_chooseFont(choice, colour)) return;
  TakeFontChoice(f, choice);
  c = colour;
}
