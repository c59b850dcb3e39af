/*
 * Builds the calculation, audit and summarising dialogs with sizers and ties their controls to an
 * engine object, m_run, held by value in each. The calculation and audit dialogs work alike: a
 * click runs or steps the engine, the display and button states are then refreshed from it, and
 * once the engine is finished the main button closes the dialog with wxID_OK. The summarising
 * dialog shares one text box between two engine strings, with m_nShown telling which is on screen.
 * The box has to be stored before the view changes or the engine uses that text.
 */
#include "report/sheet/wx/VybbRunDlgs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "platform/text/wx/WxText.h"

namespace {

// Adds one caption and value pair, filling a row of the two-column grid, and returns the value
// label for the caller to set. The value starts empty, so the 320 pixel width reserves its room
// when the dialog is fitted.
wxStaticText* Field(wxWindow* parent, wxFlexGridSizer* grid, const char* label, int id) {
  grid->Add(new wxStaticText(parent, wxID_ANY, vy::ToWx(label)), 0, wxALIGN_CENTER_VERTICAL);
  auto* text = new wxStaticText(parent, id, wxString(), wxDefaultPosition, wxSize(320, -1));
  grid->Add(text, 1, wxEXPAND);
  return text;
}

}  // namespace

// --- Calculation -----------------------------------------------------------

CVybbCalcDlg::CVybbCalcDlg(VybbSheetParts parts, wxWindow* parent)
    : CVyDlg(vybbrun::IDD_CALC, parent, 128, vy::ToWx("报表计算：" + parts.reportName)), m_run(std::move(parts)) {
  // By now parts has been moved into m_run. The base class is built before the members, so the
  // title could still read reportName; anything needed from here on must come from m_run.
  m_bEnterMovesOn = false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  m_cell = Field(this, grid, "单元格：", vybbrun::IDC_CELL);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("公  式：")), 0, wxALIGN_CENTER_VERTICAL);
  m_formula = new wxTextCtrl(this, vybbrun::IDC_FORMULA, wxString(), wxDefaultPosition, wxSize(320, -1));
  grid->Add(m_formula, 1, wxEXPAND);
  m_result = Field(this, grid, "结  果：", vybbrun::IDC_RESULT);
  m_outcome = Field(this, grid, "提  示：", vybbrun::IDC_OUTCOME);
  // The area is set once here because ShowCell does not refresh it.
  Field(this, grid, "区  域：", vybbrun::IDC_AREA)->SetLabel(vy::ToWx(m_run.AreaText()));
  top->Add(grid, 1, wxEXPAND | wxALL, 10);
  m_pause = new wxCheckBox(this, vybbrun::IDC_PAUSE, vy::ToWx("在公式错误处暂停"));
  top->Add(m_pause, 0, wxLEFT | wxRIGHT, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_go = new wxButton(this, vybbrun::IDC_RUN, vy::ToWx("继续"));
  m_next = new wxButton(this, vybbrun::IDC_NEXT, vy::ToWx("&N.下一个"));
  buttons->Add(m_go, 0, wxRIGHT, 6);
  buttons->Add(m_next, 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(top);
  m_go->SetDefault();
  SetDefaultId(vybbrun::IDC_RUN);
  m_go->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRun(); });
  m_next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNextCell(); });
  m_pause->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPause(); });
  // Shows the engine's starting cell and formula. Result and outcome are blanked again below,
  // since this dialog has not run or stepped the engine yet.
  ShowCell();
  m_result->SetLabel(wxString());
  m_outcome->SetLabel(wxString());
  SetButtonText();
}

// Flips the engine's flag and copies it back to the box, so the engine's value decides what is
// shown. SetValue sends no checkbox event, so this does not call itself again.
void CVybbCalcDlg::OnPause() {
  m_run.SetPause(!m_run.Pause());
  m_pause->SetValue(m_run.Pause());
}

// Overwrites the formula box with the engine's text, so an edit that should survive must go
// through StoreFormula first. ChangeValue sends no text event.
void CVybbCalcDlg::ShowCell() {
  m_cell->SetLabel(vy::ToWx(m_run.CellName()));
  m_formula->ChangeValue(vy::ToWx(m_run.Formula()));
  m_result->SetLabel(vy::ToWx(m_run.Result()));
  m_outcome->SetLabel(vy::ToWx(m_run.Outcome()));
}

// The main button stays enabled after the last cell because it then serves to close the dialog;
// stepping and formula editing are shut off.
void CVybbCalcDlg::SetButtonText() {
  m_go->SetLabel(vy::ToWx(m_run.ButtonText()));
  const bool open = !m_run.IsFinished();
  m_next->Enable(open);
  m_formula->Enable(open);
}

void CVybbCalcDlg::OnRun() {
  if (m_run.IsFinished()) {
    EndDialogWith(wxID_OK);
    return;
  }
  // The edited formula must reach the engine before Run, which works from the engine's copy, and
  // before ShowCell replaces the text in the box.
  m_run.StoreFormula(vy::FromWx(m_formula->GetValue()));
  m_run.Run();
  ShowCell();
  SetButtonText();
}

void CVybbCalcDlg::OnNextCell() {
  // The button is disabled by then, but this method is public and can be called without it.
  if (m_run.IsFinished()) return;
  m_run.Next();
  ShowCell();
  SetButtonText();
}

// --- Audit -----------------------------------------------------------------

CVybbAuditDlg::CVybbAuditDlg(VybbSheetParts parts, wxWindow* parent)
    : CVyDlg(vybbrun::IDD_AUDIT, parent, 128, vy::ToWx("报表审核：" + parts.reportName)), m_run(std::move(parts)) {
  m_bEnterMovesOn = false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_list = new wxListCtrl(this, vybbrun::IDC_AUDIT_LIST, wxDefaultPosition, wxSize(540, 240),
                          wxLC_REPORT | wxLC_SINGLE_SEL);
  const struct {
    const char* title;
    int width;
  } columns[] = {{"单元格", 50}, {"说明", 200}, {"结果", 70}, {"审核公式", 200}};
  // The column widths add up to 520 (50 + 200 + 70 + 200), which fits the list's 540.
  for (int i = 0; i < 4; ++i) m_list->InsertColumn(i, vy::ToWx(columns[i].title), wxLIST_FORMAT_LEFT, columns[i].width);
  top->Add(m_list, 1, wxEXPAND | wxALL, 10);
  auto* area = new wxBoxSizer(wxHORIZONTAL);
  area->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("审核区域：")));
  area->Add(new wxStaticText(this, vybbrun::IDC_AUDIT_AREA, vy::ToWx(m_run.AreaText())));
  top->Add(area, 0, wxLEFT | wxRIGHT, 10);
  m_pause = new wxCheckBox(this, vybbrun::IDC_AUDIT_PAUSE, vy::ToWx("&E.在公式错误处暂停"));
  top->Add(m_pause, 0, wxALL, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_go = new wxButton(this, vybbrun::IDC_AUDIT_RUN, "OK");
  m_next = new wxButton(this, vybbrun::IDC_AUDIT_NEXT, vy::ToWx("&N.下一个"));
  buttons->Add(m_go, 0, wxRIGHT, 6);
  buttons->Add(m_next, 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(top);
  m_go->SetDefault();
  SetDefaultId(vybbrun::IDC_AUDIT_RUN);
  m_go->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRun(); });
  m_next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNextCell(); });
  m_pause->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPause(); });
  // Replaces the provisional "OK" label with the engine's text. The list stays empty until the
  // first run or step.
  SetButtonText();
}

void CVybbAuditDlg::OnPause() {
  m_run.SetPause(!m_run.Pause());
  m_pause->SetValue(m_run.Pause());
}

// Rebuilds the whole list from the engine. Rows are inserted in engine order and the list is not
// sorted, so a list index equals an index into Rows() and LastRow() can be used directly.
void CVybbAuditDlg::ShowRows() {
  const auto& rows = m_run.Rows();
  m_list->DeleteAllItems();
  for (size_t i = 0; i < rows.size(); ++i) {
    const long item = m_list->InsertItem(static_cast<long>(i), vy::ToWx(rows[i].cell));
    m_list->SetItem(item, 1, vy::ToWx(rows[i].note));
    m_list->SetItem(item, 2, vy::ToWx(rows[i].outcome));
    m_list->SetItem(item, 3, vy::ToWx(rows[i].formula));
  }
  // Clearing the list dropped the selection, so the last row is selected again and scrolled into
  // view. A negative LastRow() means there is none to mark.
  if (m_run.LastRow() >= 0) {
    m_list->SetItemState(m_run.LastRow(), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(m_run.LastRow());
  }
  // Repaints now instead of waiting for the event loop.
  Update();
}

void CVybbAuditDlg::SetButtonText() {
  m_go->SetLabel(vy::ToWx(m_run.ButtonText()));
  m_next->Enable(!m_run.IsFinished());
}

// Has two roles: it runs the engine while cells remain and closes the dialog once the engine is
// finished.
void CVybbAuditDlg::OnRun() {
  if (m_run.IsFinished()) {
    EndDialogWith(wxID_OK);
    return;
  }
  m_run.Run();
  ShowRows();
  SetButtonText();
}

void CVybbAuditDlg::OnNextCell() {
  if (m_run.IsFinished()) return;
  m_run.Next();
  ShowRows();
  SetButtonText();
}

// --- Summarising -----------------------------------------------------------

CVybbSumDlg::CVybbSumDlg(VybbSumTarget target, wxWindow* parent)
    : CVyDlg(vybbrun::IDD_SUM, parent, 128, vy::ToWx("报表汇总")), m_run(std::move(target)) {
  m_bEnterMovesOn = false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  head->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("目标报表：")));
  head->Add(new wxStaticText(this, vybbrun::IDC_SUM_TARGET, vy::ToWx(m_run.TargetName())));
  top->Add(head, 0, wxALL, 10);
  m_text = new wxTextCtrl(this, vybbrun::IDC_SUM_TEXT, wxString(), wxDefaultPosition, wxSize(480, 240),
                          wxTE_MULTILINE);
  top->Add(m_text, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  auto* actions = new wxBoxSizer(wxHORIZONTAL);
  m_showProgram = new wxButton(this, vybbrun::IDC_SHOW_PROGRAM, vy::ToWx("&E.编辑“源报表生成程序”"));
  auto* generate = new wxButton(this, vybbrun::IDC_GENERATE, vy::ToWx("&R.用源报表程序生成源报表"));
  m_showSources = new wxButton(this, vybbrun::IDC_SHOW_SOURCES, vy::ToWx("&F.编辑参与汇总的源报表"));
  for (wxButton* b : {m_showProgram, generate, m_showSources}) actions->Add(b, 0, wxRIGHT, 6);
  top->Add(actions, 0, wxALL, 10);
  auto* settings = new wxBoxSizer(wxHORIZONTAL);
  settings->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&A.缩小倍数：")), 0, wxALIGN_CENTER_VERTICAL);
  m_scale = new wxTextCtrl(this, vybbrun::IDC_SCALE, wxString(), wxDefaultPosition, wxSize(70, -1), wxTE_READONLY);
  settings->Add(m_scale);
  auto* spin = new wxSpinButton(this, vybbrun::IDC_SCALE_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  // The spin button serves just as a pair of arrows. Its handlers veto the change, so its own
  // position stays put and the scale is kept in m_nScale.
  spin->SetRange(-100, 100);
  settings->Add(spin, 0, wxRIGHT, 12);
  settings->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&B.小数位数：")), 0, wxALIGN_CENTER_VERTICAL);
  m_decimals = new wxSpinCtrl(this, vybbrun::IDC_DECIMALS, wxString(), wxDefaultPosition, wxSize(70, -1),
                              wxSP_ARROW_KEYS, 0, 6, m_run.m_nDecimals);
  settings->Add(m_decimals, 0, wxRIGHT, 12);
  m_clear = new wxCheckBox(this, vybbrun::IDC_CLEAR, vy::ToWx("&Q.清空目标表"));
  m_clear->SetValue(m_run.m_bClear);
  settings->Add(m_clear, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(settings, 0, wxLEFT | wxRIGHT, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx("汇总(&S)"));
  buttons->Add(ok, 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("取消(&X)")));
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(top);
  // m_nScale is an index into the label table, so it must already be in range when the dialog
  // opens.
  m_scale->ChangeValue(vy::ToWx(CVybbSumRun::kScaleLabels[m_run.m_nScale]));
  m_showProgram->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowText(0); });
  m_showSources->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowText(1); });
  generate->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnGenerate(); });
  spin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent& e) { OnScaleStep(true), e.Veto(); });
  spin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent& e) { OnScaleStep(false), e.Veto(); });
  // The box must hold the program before ShowText(0), which begins by storing the box into the
  // shown text. With the box still empty, that would erase m_sProgram.
  m_text->ChangeValue(vy::ToWx(m_run.m_sProgram));
  ShowText(0);
}

// Writes the box back to the string that m_nShown names, so m_nShown must still describe the box's
// content when this is called.
void CVybbSumDlg::StoreShown() {
  (m_nShown == 0 ? m_run.m_sProgram : m_run.m_sSources) = vy::FromWx(m_text->GetValue());
}

// Stores the old view before switching m_nShown; the other way round, the program text would land
// in the sources. Asking for the text already shown just stores and reloads it. The button of the
// current view is disabled.
void CVybbSumDlg::ShowText(int which) {
  StoreShown();
  m_nShown = which;
  m_text->ChangeValue(vy::ToWx(which == 0 ? m_run.m_sProgram : m_run.m_sSources));
  m_showProgram->Enable(which == 1);
  m_showSources->Enable(which == 0);
}

// Decimals and the clear flag live in their controls until read here. The scale is missing because
// OnScaleStep writes it to the engine at once.
void CVybbSumDlg::ReadSettings() {
  m_run.m_nDecimals = m_decimals->GetValue();
  m_run.m_bClear = m_clear->GetValue();
}

// Moves the scale by one within 0 to 6. From 3, down gives 2; from 6, up gives 7, which rings the
// bell and changes nothing.
void CVybbSumDlg::OnScaleStep(bool up) {
  const int next = m_run.m_nScale + (up ? 1 : -1);
  if (next < 0 || next > 6) {
    wxBell();
    return;
  }
  m_run.m_nScale = next;
  m_scale->ChangeValue(vy::ToWx(CVybbSumRun::kScaleLabels[next]));
}

void CVybbSumDlg::OnGenerate() {
  // Picks up unsaved edits to the program before it is used to generate the sources.
  StoreShown();
  m_run.m_sSources.clear();
  std::vector<std::string> paths;
  m_run.GenerateSources(m_run.m_sProgram, &paths);
  for (const std::string& p : paths) m_run.m_sSources += p + "\r\n";
  if (paths.empty()) return;
  // Switches the view by hand because ShowText(1) would first store the box. If the sources were
  // already showing, the old list would overwrite the new one.
  m_nShown = 1;
  m_text->ChangeValue(vy::ToWx(m_run.m_sSources));
  m_showProgram->Enable(true);
  m_showSources->Enable(false);
}

bool CVybbSumDlg::ValidateData() {
  // Stores whichever text was being edited and brings up the source list, so it is on screen if
  // summarising fails and the dialog stays open.
  ShowText(1);
  ReadSettings();
  if (!m_run.Summarise(m_run.m_sSources)) return false;
  // SaveProgram stands left of the || so that it runs even when the flag is already set. The flag,
  // once true, stays true.
  m_bProgramChanged = m_run.SaveProgram(false) || m_bProgramChanged;
  return true;
}

// Cancelling still collects the edited text and settings and calls SaveProgram, here with true,
// before the base class handles the cancel.
void CVybbSumDlg::OnCancel() {
  StoreShown();
  ReadSettings();
  m_bProgramChanged = m_run.SaveProgram(true) || m_bProgramChanged;
  CVyDlg::OnCancel();
}
