/*
 * Edits a customer's meter data and resets the start readings of an archived customer. The meter
 * dialog loads copies of the caller's record and readings into its controls, lets the mode, count
 * and transformer handlers decide which fields are open, and at OK passes the entries to
 * ValidateMeterInput before it writes the copies back. The reset dialog builds a month list from
 * the archived versions, reloads record and readings when another month is chosen, and hands the
 * typed texts to SaveResetReadings. In both, k is 0 for active and 1 for reactive meters.
 */
#include "business/customers/wx/UserMeterDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "business/customers/wx/SheetControls.h"
#include "business/model/DlCodes.h"
#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "controls/wx/VyEdit.h"
#include "platform/ui/Message.h"
#include "shell/VyCode.h"

using namespace usermeter;
using namespace sheetctl;

namespace {

// The focus moves after the message is closed, so it ends on the refused field. A control of 0, or
// an id this dialog does not have, leaves the focus alone.
void Stop(wxWindow* dlg, const SheetRefusal& r) {
  vy::ui::MessageBox(r.text, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  if (wxWindow* w = r.control ? dlg->FindWindow(r.control) : nullptr) w->SetFocus();
}

// Blank number text becomes 0, so a loaded reading is never shown as an empty field, which here
// means that there is no reading.
std::string ReadingText(double v) {
  const std::string s = NumberText(v, 3);
  return s.empty() ? "0" : s;
}

}  // namespace

// --- 表计 ------------------------------------------------------------------------

CUserMeterDlg::CUserMeterDlg(CUserInfoRec& rec, CDlDfRec& readings, wxWindow* parent)
    : CVyItemDlg(953, parent, 128, vy::ToWx("表计")), m_caller(rec), m_callerReadings(readings) {
  SetFont(wxFont(wxFontInfo(10).FaceName("WenQuanYi Micro Hei")));
  auto edit = [this](int id, int width) { return new CVyEdit(this, id, wxString(), wxDefaultPosition, wxSize(width, -1)); };
  m_mode = DropList(this, kMode, true, 140);
  m_levelLabel = new wxStaticText(this, kLevelLabel, vy::ToWx("&F.力率档次"));
  m_band = DropList(this, kBandList, true, 100);
  m_level = edit(kLevel, 70);
  m_levelUnit = new wxStaticText(this, kLevelUnit, vy::ToWx("％"));
  const char* names[2] = {"&I.电流互感器", "&U.电压互感器"};
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* pf = new wxBoxSizer(wxHORIZONTAL);
  pf->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("&L.力率电费")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  pf->Add(m_mode, 0, wxRIGHT, 12);
  pf->Add(m_levelLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  pf->Add(m_band, 0, wxRIGHT, 4);
  pf->Add(m_level, 0, wxRIGHT, 4);
  pf->Add(m_levelUnit, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(pf, 0, wxALL, 8);
  auto* tr = new wxBoxSizer(wxHORIZONTAL);
  // Index t is 0 for the current and 1 for the voltage transformer; the ratio is entered as [t][0]
  // over [t][1].
  for (int t = 0; t < 2; ++t) {
    m_fitted[t] = new wxCheckBox(this, t == 0 ? kCurrent : kVoltage, vy::ToWx(names[t]));
    m_ratio[t][0] = edit(RatioEdit(t, 0), 60);
    m_ratio[t][1] = edit(RatioEdit(t, 1), 50);
    tr->Add(m_fitted[t], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    tr->Add(m_ratio[t][0], 0, wxRIGHT, 2);
    tr->Add(new wxStaticText(this, wxID_STATIC, "/"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    tr->Add(m_ratio[t][1], 0, wxRIGHT, 16);
    m_fitted[t]->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnTransformerChecked(); });
  }
  top->Add(tr, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
  for (int k = 0; k < 2; ++k) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, vy::ToWx(k == 0 ? "&Y.有功表" : "&W.无功表"));
    auto* g = new wxFlexGridSizer(4, 4, 6);
    m_count[k] = DropList(this, k == 0 ? kCount0 : kCount1, true, 60);
    g->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("数目")), 0, wxALIGN_CENTER_VERTICAL);
    g->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("型号")));
    g->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("表号")));
    g->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("起数")));
    for (int j = 0; j < 3; ++j) {
      // The count box serves all three meters of a kind, so it stands in the first row only. The
      // spacer fills its cell in the other rows; without it the four columns would slip.
      if (j == 0)
        g->Add(m_count[k]);
      else
        g->AddSpacer(1);
      m_model[k][j] = DropList(this, ModelBox(k, j), true, 170);
      m_number[k][j] = edit(NumberEdit(k, j), 120);
      m_start[k][j] = edit(StartEdit(k, j), 90);
      g->Add(m_model[k][j]);
      g->Add(m_number[k][j]);
      g->Add(m_start[k][j]);
    }
    box->Add(g, 0, wxALL, 4);
    top->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    m_count[k]->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnMeterCountChanged(); });
  }
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);
  m_mode->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnPowerFactorModeChanged(); });
}

void CUserMeterDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  m_rec.Reset();
  // Everything below works on these copies, so Cancel leaves the caller's record and readings as
  // they were.
  m_rec = m_caller;
  m_readings = m_callerReadings;
  m_level->SetInputClass("NUMBER 0", 4);
  for (int t = 0; t < 2; ++t) {
    m_ratio[t][0]->SetInputClass("STRING DIGIT", 5);
    m_ratio[t][1]->SetInputClass("STRING DIGIT", 4);
  }
  DlComboItems models;
  std::vector<DlComboItems*> boxes{&models};
  CDnbRec::FillComboBoxes(boxes);
  for (int k = 0; k < 2; ++k) {
    Fill(m_count[k], {"1", "2", "3"});
    SelectPrefix(m_count[k], m_rec.BNUM[k] > 0 ? vy::Format("%d", m_rec.BNUM[k]) : std::string());
    for (int j = 0; j < 3; ++j) {
      m_number[k][j]->SetInputClass("STRING DIGIT", 12);
      m_start[k][j]->SetInputClass("NUMBER", 7, 3);
      Fill(m_model[k][j], models);
      SelectPrefix(m_model[k][j], m_rec.BH[k][j][0]);
      m_number[k][j]->ChangeValue(vy::ToWx(m_rec.BH[k][j][1]));
    }
  }
  Fill(m_mode, {"不计", "实际力率", "固定调整率", "总表功率因数", "固定调整价"});
  // LLQH is itself the index into this list, so the order of the five entries must not change. A
  // value outside 0 to 4 selects nothing.
  m_mode->SetSelection(m_rec.LLQH >= 0 && m_rec.LLQH <= 4 ? m_rec.LLQH : wxNOT_FOUND);
  DlComboItems bands;
  CLLiDirRec::FillComboBox(bands);
  Fill(m_band, bands);
  if (m_rec.LLQH == 1) {
    // The level is turned into plain digits without thousands separators, because FindString needs
    // the text of a list entry exactly. A level that is not listed leaves the box without a
    // selection.
    const std::string level = StrReplace(NumToStr(m_rec.LLLevel, 0, 0, 6), ",", "");
    m_band->SetSelection(m_band->FindString(vy::ToWx(level), true));
  }
  if (m_rec.LLQH == 2 || m_rec.LLQH == 4) m_level->ChangeValue(vy::ToWx(NumberText(m_rec.LLLevel)));
  // HGBZ holds both ticks in one number: 1 is current only, 2 voltage only. With 3 both are set,
  // as 3 % 2 and 3 / 2 are each 1.
  m_fitted[0]->SetValue(m_rec.HGBZ % 2 == 1);
  m_fitted[1]->SetValue(m_rec.HGBZ / 2 == 1);
  for (int t = 0; t < 2; ++t)
    for (int s = 0; s < 2; ++s) m_ratio[t][s]->ChangeValue(vy::ToWx(vy::Format("%d", m_rec.DLY[t][s])));
  for (int k = 0; k < 2; ++k) {
    // Reactive start readings are filled only in mode 1, the one mode in which the reactive fields
    // are open.
    if (k == 1 && m_rec.LLQH != 1) break;
    for (int j = 0; j < 3; ++j) m_start[k][j]->ChangeValue(wxString());
    // The count is capped at 3 because the control arrays have three places; a count of 0 leaves
    // the fields blank.
    if (m_bHasReadings)
      for (int j = 0; j < std::min(m_rec.BNUM[k], 3); ++j)
        m_start[k][j]->ChangeValue(vy::ToWx(ReadingText(m_readings.DL[k][j][0])));
  }
  // Setting a selection or tick from code sends no event, so the handlers are called by hand to
  // bring the enabled state in line with the loaded values.
  OnPowerFactorModeChanged();
  OnTransformerChecked();
}

// The band list and the level edit share one place in the row. Modes 2 and 4 show the edit with
// its unit, the others show the list, which is open only in mode 1.
void CUserMeterDlg::OnPowerFactorModeChanged() {
  const int m = m_mode->GetSelection();
  m_band->Enable(m == 1);
  m_band->Show(m != 2 && m != 4);
  const bool value = m == 2 || m == 4;
  m_level->Show(value), m_level->Enable(value);
  m_levelUnit->Show(value), m_levelUnit->Enable(value);
  m_levelLabel->SetLabel(vy::ToWx(m == 2 ? "&F.固定调整率" : m == 4 ? "&F.固定调整价" : "&F.力率档次"));
  m_levelUnit->SetLabel(vy::ToWx(m == 2 ? "％" : "分"));
  // This opens or closes all reactive fields by mode. The closing call to OnMeterCountChanged then
  // narrows them to the chosen count, so it has to come last.
  m_count[1]->Enable(m == 1);
  for (int j = 0; j < 3; ++j) {
    m_model[1][j]->Enable(m == 1);
    m_number[1][j]->Enable(m == 1);
    m_start[1][j]->Enable(m == 1);
  }
  // Showing, hiding and relabelling change the widths, so the sizers must place the row anew.
  Layout();
  OnMeterCountChanged();
}

void CUserMeterDlg::OnMeterCountChanged() {
  for (int k = 0; k < 2; ++k) {
    // Outside mode 1 the reactive fields have already been disabled by the mode handler, and going
    // on would open them again.
    if (k == 1 && m_mode->GetSelection() != 1) break;
    // Entry 2 has index 1 and gives a count of 2, which opens rows 0 and 1. No selection is -1, so
    // the count is 0 and all three rows close.
    const int count = m_count[k]->GetSelection() + 1;
    for (int j = 0; j < 3; ++j) {
      m_model[k][j]->Enable(j < count);
      m_number[k][j]->Enable(j < count);
      m_start[k][j]->Enable(j < count);
    }
  }
}

void CUserMeterDlg::OnTransformerChecked() {
  for (int t = 0; t < 2; ++t)
    for (int s = 0; s < 2; ++s) m_ratio[t][s]->Enable(m_fitted[t]->GetValue());
}

// Gathers the state of all controls, disabled ones included, into one MeterInput and leaves the
// judgement to ValidateMeterInput. On a refusal the dialog stays open and the caller's objects are
// not written.
bool CUserMeterDlg::ValidateData() {
  MeterInput in;
  in.mode = m_mode->GetSelection();
  in.band = Selected(m_band);
  in.level = StrToDouble(m_level->CurrentText());
  in.current = m_fitted[0]->GetValue(), in.voltage = m_fitted[1]->GetValue();
  for (int t = 0; t < 2; ++t)
    for (int s = 0; s < 2; ++s) in.ratio[t][s] = StrToInt(m_ratio[t][s]->CurrentText());
  for (int k = 0; k < 2; ++k) {
    // A missing choice is passed on as -1 rather than the 0 that adding one would give; index 0
    // becomes a count of 1.
    in.count[k] = m_count[k]->GetSelection() < 0 ? -1 : m_count[k]->GetSelection() + 1;
    for (int j = 0; j < 3; ++j) {
      in.model[k][j] = Selected(m_model[k][j]);
      in.number[k][j] = m_number[k][j]->CurrentText();
      in.start[k][j] = m_start[k][j]->CurrentText();
    }
  }
  SheetRefusal r;
  bool has = false;
  if (!ValidateMeterInput(in, m_rec, m_readings, has, r)) {
    Stop(this, r);
    return false;
  }
  // Unlike the record and the readings, this flag is not bound to the caller by reference. Whoever
  // opened the dialog has to fetch it after OK.
  m_bHasReadings = has;
  m_caller = m_rec;
  m_callerReadings = m_readings;
  return true;
}

// --- 重置表计起数 ---------------------------------------------------------------

CResetStartReadingDlg::CResetStartReadingDlg(const std::string& ho, wxWindow* parent)
    : CVyItemDlg(996, parent, 128, vy::ToWx("重置表计起数")), m_sHo(ho) {
  SetFont(wxFont(wxFontInfo(10).FaceName("WenQuanYi Micro Hei")));
  m_rec.Reset();
  m_rec.HO = ho;
  m_readings.HO = ho;
  m_month = DropList(this, 1231, true, 90);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("&T.月份：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  row->Add(m_month);
  top->Add(row, 0, wxALL, 8);
  for (int k = 0; k < 2; ++k) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, vy::ToWx(k == 0 ? "有功表" : "无功表"));
    auto* g = new wxFlexGridSizer(2, 4, 8);
    for (int j = 0; j < 3; ++j) {
      m_numbers[k][j] = new wxStaticText(this, ModelBox(k, j), wxString(), wxDefaultPosition, wxSize(130, -1));
      m_start[k][j] = new CVyEdit(this, StartEdit(k, j), wxString(), wxDefaultPosition, wxSize(100, -1));
      g->Add(m_numbers[k][j], 0, wxALIGN_CENTER_VERTICAL);
      g->Add(m_start[k][j]);
    }
    box->Add(g, 0, wxALL, 4);
    top->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  }
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);
  m_month->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnMonthChanged(); });
}

void CResetStartReadingDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  for (auto& k : m_start)
    for (CVyEdit* e : k) e->SetInputClass("NUMBER", 7, 3);
  // The test looks at the version that the opener put into m_rec, so that assignment must happen
  // before the dialog is shown.
  if (m_rec.BCl == 0 && m_rec.BState == 0) {
    vy::ui::Stop("新开户用户尚未审核归档！");
    // Ends once the modal loop runs.
    CallAfter([this] { EndDialogWith(wxID_CANCEL); });
    return;
  }
  std::vector<CUserInfoRec> archived;
  CUserInfoRec loader;
  loader.Reset();
  // The rows are ordered by BCl, so front() is the lowest version and back() the highest. Both
  // need a filled vector, hence the exit on 0 before they are used.
  if (loader.LoadList(vy::Format("Where HO='%s' And BState<>'0' Order By BCl", SqlQuote(m_sHo).c_str()), archived) ==
      0) {
    vy::ui::Stop("无法读取用户信息表！");
    // Ends once the modal loop runs.
    CallAfter([this] { EndDialogWith(wxID_CANCEL); });
    return;
  }
  const int year = DlSessionYear();
  auto inYear = [year](const std::string& t0) { return t0.size() == 6 && StrToInt(t0.substr(0, 4)) == year; };
  // s is the zero-based month in which the list starts. A first T0 of 202403 in session year 2024
  // gives 2; a T0 from another year gives 0, that is January.
  const int s = inYear(archived.front().T0) ? StrToInt(archived.front().T0.substr(4, 2)) - 1 : 0;
  m_rec = archived.back();
  // With s at 2 this lists months 3 to 12 and then, for i = 12, month 1 of the following year,
  // since 12 % 12 + 1 is 1.
  for (int i = s; i <= 12; ++i) {
    std::string mm;
    FormatCode(i % 12 + 1, mm, 2, true);
    m_month->Append(vy::ToWx(mm + " 月"));
  }
  // With s at 2, a latest T0 of 202405 gives 5 - 1 - 2 = 2, the third entry, which is month 5.
  // Another year gives -1 and leads to the first entry below.
  const int item = inYear(m_rec.T0) ? StrToInt(m_rec.T0.substr(4, 2)) - 1 - s : -1;
  if (item >= 0 && item < int(m_month->GetCount())) {
    m_month->SetSelection(item);
    m_readings.MT = m_rec.T0;
  } else {
    m_month->SetSelection(0);
    m_readings.MT = vy::Format("%d", year * 100 + s + 1);
  }
  m_bHasReadings = m_readings.LoadInitialReadings(DlSessionDb());
  ShowReadings();
}

void CResetStartReadingDlg::ShowReadings() {
  for (int k = 0; k < 2; ++k) {
    // Reactive meters count only when LLQH is 1. The clamp keeps the count within the three rows
    // even if the record holds more.
    const int count = k == 0 || m_rec.LLQH == 1 ? std::clamp(m_rec.BNUM[k], 0, 3) : 0;
    for (int j = 0; j < 3; ++j) {
      m_numbers[k][j]->SetLabel(vy::ToWx(m_rec.BH[k][j][1]));
      m_start[k][j]->ChangeValue(wxString());
      // The field was cleared just before, so rows beyond the count and months without readings
      // stay blank.
      if (m_bHasReadings && j < count) m_start[k][j]->ChangeValue(vy::ToWx(NumberText(m_readings.DL[k][j][0], 3)));
      m_start[k][j]->Enable(j < count);
    }
  }
}

void CResetStartReadingDlg::OnMonthChanged() {
  const int item = m_month->GetSelection();
  if (item < 0) return;
  // The last entry is January of the next year. In session year 2024 it gives 202501, while an
  // entry for month 5 gives 202405.
  const bool next = item == int(m_month->GetCount()) - 1;
  const std::string month =
      vy::Format("%d%s", DlSessionYear() + (next ? 1 : 0), Selected(m_month).substr(0, 2).c_str());
  // Choosing the same month again must not reload, as that would discard readings already typed.
  if (month == m_readings.MT) return;
  m_readings.MT = month;
  // The version valid for the month is fetched along with its readings, because ShowReadings takes
  // the meter numbers and counts from m_rec.
  m_rec.LoadForMonth(month, m_sHo);
  m_bHasReadings = m_readings.LoadInitialReadings(DlSessionDb());
  ShowReadings();
}

// The texts go over unparsed, so SaveResetReadings can refuse an entry and name the control to
// return to; the dialog then stays open.
bool CResetStartReadingDlg::ValidateData() {
  std::string texts[2][3];
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j) texts[k][j] = m_start[k][j]->CurrentText();
  SheetRefusal r;
  if (!SaveResetReadings(m_rec, m_readings, texts, r)) {
    Stop(this, r);
    return false;
  }
  return true;
}
