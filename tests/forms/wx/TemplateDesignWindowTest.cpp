/*
 * Boots a small application with one two-column list form in a data directory of its own, then
 * works the template design sheet and the save-as-text wizard as a user would. Each test opens the
 * document through the template list and starts a row of timed steps before it calls the sheet,
 * because that call blocks until a step closes the window. The steps run inside the modal loop and
 * pass what they saw to the test through captured locals. Afterwards the test compares the live
 * document, the database and any written file with what was entered.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/control.h>
#include <wx/menu.h>
#include <wx/mdi.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <memory>

#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "common/wx/Clipboard.h"
#include "controls/VyListCtrl.h"
#include "forms/wx/FormChildFrm.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDoc.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "shell/SignIn.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/forms/wx/FormTestApp.h"
#include "tests/support/TestSupport.h"
#include "tests/forms/wx/DialogSteps.h"
#include "forms/TemplateDesign.h"
#include "forms/wx/TemplateDesign.h"
#include "common/StrUtil.h"
#include "controls/wx/VyEdit.h"
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "common/VyPageSet.h"
#include "platform/paths/Paths.h"

namespace {

using vy::test::Messages;
using Ans = vy::ui::Answer;

// A customer list of two columns, fetched without a query.
class CDesignListDoc : public CVyDoc {
 public:
  // The form's starting template: a title and a single header row. The first test changes both
  // through the sheet.
  void DefineForm(CVyFormDef& def) override {
    def.m_sTitle = "用户明细表";
    def.nTopNum = 1;
  }
  void DefineColumns(CVyFormDef& def) override {
    // The last text of each column holds title, data type and alignment, separated by slashes.
    // Visibility is applied after the list is assigned, since it works on the columns in it.
    def.m_Formulas = {{101, 1010, 0, 0, "户号/MDBSTRING/MID"}, {102, 1212, 0, 2, "电费/NUMBER/RIGHT"}};
    ApplyColumnVisibility(def);
  }
  // AddBlankRow has to come first, as back() needs a row to refer to. The values stand in column
  // order. No database is asked, so each fetch gives the same single row, which lets a test tell
  // that the document was filled again.
  void Requery() override {
    AddBlankRow();
    m_Rows.back() = {"0001", "1,234.5"};
  }
  wxDECLARE_DYNAMIC_CLASS(CDesignListDoc);
};
// The template is given the document's class information and creates it from there, which needs
// this macro and a default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CDesignListDoc, CVyDoc);

class CDesignFormModule : public CFormDataType {
 public:
  // Index, resource and label are set and the template is added before the base Initialize runs.
  // Both entries are of kind 183: number 0 is the one the tests open, and number 1 keeps its
  // number taken, which the renumbering test relies on.
  void Initialize() override {
    m_nModuleIndex = 12;
    m_nResourceId = 316;
    m_sTabLabel = "表单";
    auto* t = new CVyDocTemplate(316, CLASSINFO(CDesignListDoc), nullptr, CLASSINFO(CVyBlankView), 183, true);
    t->AddForm(0, "用户明细表", "用户明细", 1, "0911", 683, 0);
    t->AddForm(1, "无权明细表", "", 1, "0999", 683, 0);
    AddDocTemplate(t);
    CFormDataType::Initialize();
  }
};

using DesignApp = formtest::TestApp<CDesignFormModule>;

using formtest::Flush;

class DesignWindow : public testing::Test {
 protected:
  // The data directory comes first and the registry is reloaded after it, so that settings are
  // read from there. The window factory has to be in place before InitInstance, which builds the
  // main frame through it. A failed ASSERT here skips the test body but not TearDown.
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    app_ = std::make_unique<DesignApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    InstallTemplateDesign();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    module_ = dynamic_cast<CFormDataType*>(app_->GetModule(12));
    ASSERT_TRUE(module_);
    module_->RefreshPage();
    box()->SelectModule(4);
    Flush();
  }
  // Takes things down in the reverse order. The frame may be missing after a failed start, hence
  // the check. The application holds a plain pointer to windows_, so ExitInstance runs while that
  // object still exists. The last reload comes after the directory is gone, so that its settings
  // do not reach the next test.
  void TearDown() override {
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    vy::reg::Reload();
  }
  CVyMainFrm* frame() const { return windows_->GetMainFrame(); }
  CVyTemplateBox* box() const { return frame()->GetTemplateBox(); }
  CVyTemplateList* list() const { return module_->GetTemplateList(); }
  // Clears selection and focus on each row first, as setting a state on one row does not take it
  // from the others. With several rows given, the last one ends up with the focus.
  void Select(std::initializer_list<long> rows) {
    const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (long i = 0; i < list()->GetItemCount(); ++i) list()->SetItemState(i, 0, both);
    for (long r : rows) list()->SetItemState(r, both, both);
  }
  // Sends the activation event straight to the list's handlers instead of moving the mouse. Flush
  // then lets the work this has queued finish before the caller looks for the child window.
  void DoubleClick(long row) {
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, list()->GetId());
    e.SetEventObject(list());
    e.m_itemIndex = row;
    list()->GetEventHandler()->ProcessEvent(e);
    Flush();
  }
  CFormChildFrm* Child() const { return dynamic_cast<CFormChildFrm*>(frame()->GetActiveChild()); }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<DesignApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
  // Borrowed from the application, so it must not be used once app_ has been reset.
  CFormDataType* module_ = nullptr;

  // Opens row 0, the entry numbered 0. Returns null when no form window became active, so callers
  // assert on it before use.
  CVyDoc* OpenDoc() {
    Select({0});
    DoubleClick(0);
    CFormChildFrm* child = Child();
    return child ? dynamic_cast<CVyDoc*>(child->GetDocument()) : nullptr;
  }
};

template <class T>
T* Top() {
  // A closed top-level window can stay in this list until it is really deleted. Asking for IsShown
  // skips such leftovers, which also lets a step use Top to see that a dialog has closed.
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* t = dynamic_cast<T*>(w); t && t->IsShown()) return t;
  return nullptr;
}

// Posts the command instead of handling it at once. The commands used here open a modal dialog,
// and handled directly they would keep the step from returning until that dialog closed.
// wxQueueEvent takes over the event, so it is not deleted here.
void Queue(wxWindow* target, int command) {
  auto* e = new wxCommandEvent(wxEVT_MENU, command);
  e->SetEventObject(target);
  wxQueueEvent(target->GetEventHandler(), e);
}

TEST_F(DesignWindow, SheetChangesTheTemplateAndTheDocumentShowsItAtOnce) {
  CVyDoc* doc = OpenDoc();
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->m_nShowCount, 2);
  ASSERT_TRUE(GetDocPropertySheet());
  formtest::Steps s;
  // Kept outside the steps because the later ones use it too. It stays valid until the last step
  // presses OK.
  CVyPublicSheet* sheet = nullptr;
  std::vector<std::string> texts;
  s.steps = {
      [&] {
        sheet = Top<CVyPublicSheet>();
        if (!sheet) return false;
        EXPECT_EQ(sheet->m_pKind->GetValue(), "183");
        EXPECT_TRUE(sheet->m_pForm->IsEnabled());
        sheet->m_pTitle->ChangeValue(vy::ToWx("新明细表"));
        sheet->m_pTopNum->ChangeValue("2");
        // Hide 电费; add a computed column after it.
        sheet->m_pColumns->CheckItem(1, false);
        // A hidden column is told by an nType below 100; the column itself stays in the list at
        // its place.
        EXPECT_LT(sheet->Work().m_Formulas[1].nType, 100);
        sheet->m_pColumns->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Queue(sheet->m_pColumns, ID_ITEM_ADD);
        return true;
      },
      [&] {
        auto* d = Top<CVyColumnDlg>();
        if (!d) return false;
        d->m_pTitle->ChangeValue(vy::ToWx("双倍"));
        d->m_pFormula->ChangeValue("#c2*2");
        d->m_pKind->SetSelection(1);
        // Position counts from 1, so 3 puts the new column at row 2 of the list.
        d->m_pPosition->SetValue(3);
        formtest::Press(d, wxID_OK);
        return true;
      },
      [&] {
        // The new row can be read only after the column dialog has closed, so the step reports
        // false while it is still shown.
        if (Top<CVyColumnDlg>()) return false;
        EXPECT_EQ(sheet->m_pColumns->GetItemCount(), 3);
        EXPECT_EQ(sheet->m_pColumns->GetItemString(2, 1), "双倍");
        EXPECT_EQ(sheet->m_pColumns->GetItemString(2, 3), "运算栏");
        // One block over both shown columns and both header rows.
        sheet->ReadPage1();
        // A block is given as first column, first row, last column and last row, counted from 1
        // over the shown columns. With 电费 hidden, column 2 is the new 双倍.
        sheet->Work().m_TopWords = {{1, 1, 2, 2, "明细"}};
        Queue(sheet->m_pNotes, ID_ITEM_ADD);
        return true;
      },
      [&] {
        auto* d = Top<CVyNoteDlg>();
        if (!d) return false;
        EXPECT_FALSE(d->m_pLength->IsEnabled());
        d->m_pNote->ChangeValue(vy::ToWx("制表"));
        d->m_pWords->ChangeValue(vy::ToWx("张三"));
        d->m_pTail->SetValue(true);
        d->m_pPercent->SetValue(60);
        formtest::Press(d, wxID_OK);
        return true;
      },
      [&] {
        // Waits for the note dialog to close in the same way before the list is read.
        if (Top<CVyNoteDlg>()) return false;
        EXPECT_EQ(sheet->m_pNotes->GetItemString(0, 2), "表尾");
        EXPECT_EQ(sheet->m_pNotes->GetItemString(0, 6), "套打");
        formtest::Press(sheet, wxID_OK);
        return true;
      }};
  s.Start(50);
  GetDocPropertySheet()(*doc);
  s.Stop();
  EXPECT_TRUE(Messages().Shown().empty()) << (Messages().Shown().empty() ? "" : Messages().Texts()[0]);
  // The document shows the stored template at once.
  EXPECT_EQ(doc->m_FormDef.m_sTitle, "新明细表");
  EXPECT_EQ(doc->m_FormDef.nTopNum, 2);
  EXPECT_EQ(doc->m_nShowCount, 2);
  // Maps shown positions to places in m_Formulas. Of the three columns the one at index 1 is
  // hidden, which leaves 0 and 2, so the shown count is 2 as before although a column was added.
  EXPECT_EQ(doc->m_ShowIndex, (std::vector<int>{0, 2}));
  ASSERT_EQ(doc->m_FormDef.m_HeadNotes.size(), 1u);
  // The 60 is the percentage entered in the dialog, and the two texts are its prompt and words.
  EXPECT_EQ(doc->m_FormDef.m_HeadNotes[0], CVyFormHeadNote(1, 0, 60, 1, 0, "制表", "张三"));
  ASSERT_EQ(doc->GetRowCount(), 1);
  EXPECT_EQ(doc->m_Rows[0][0], "0001");
  // And after reopening.
  CVyDatabase& db = app_->m_session.m_db;
  EXPECT_EQ(GetSqlString(&db, "SELECT RTrim(sFna) FROM VyFormList WHERE nFlag=183 AND nForm=0"), "新明细表");
  EXPECT_EQ(GetSqlInt(&db, "SELECT Count(*) FROM VyFormTopWord WHERE nFlag=183 AND nForm=0"), 1);
  // The open document already had the new template in memory. Closing it and opening another shows
  // that the changes come back from storage.
  Child()->Close(true);
  Flush();
  CVyDoc* again = OpenDoc();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->m_nShowCount, 2);
  EXPECT_EQ(again->m_FormDef.m_Formulas[2].GetTitle(), "双倍");
  EXPECT_EQ(again->m_FormDef.m_TopWords, (std::vector<CVyFormTopWord>{{1, 1, 2, 2, "明细"}}));
}

TEST_F(DesignWindow, RenumberingMovesPrintSettingsAndSelectsTheEntry) {
  CVyDoc* doc = OpenDoc();
  ASSERT_TRUE(doc);
  CVyDatabase& db = app_->m_session.m_db;
  CVyPageSet page;
  // Print settings are keyed by kind and by the form number as text, so "0" here has to become "5"
  // when the form is renumbered.
  page.SetDefaults(183, "0");
  ASSERT_TRUE(page.Save(&db, 183, "0"));
  // Listed like a copy (copies are the open forms of their kind).
  ASSERT_TRUE(db.ExecSQL("UPDATE VyFormList SET nOpen=1 WHERE nFlag=183 AND nForm=0"));
  // Query parameters are stored under the old number as well, to be looked up under 5 at the end.
  doc->QueryParams() = {"q"};
  doc->StoreQueryParams();
  formtest::Steps s;
  s.steps = {[&] {
               auto* sheet = Top<CVyPublicSheet>();
               if (!sheet) return false;
               // 1 is an entry of the module: refused.
               sheet->m_pForm->ChangeValue("1");
               Messages().Push(Ans::Ok);
               formtest::Press(sheet, wxID_OK);
               EXPECT_EQ(Messages().Texts().back(), "文档模板的序号已被使用，返回修改！");
               sheet->m_pForm->ChangeValue("5");
               formtest::Press(sheet, wxID_OK);
               return true;
             }};
  s.Start(50);
  GetDocPropertySheet()(*doc);
  s.Stop();
  // One row under 5 and none under 0 shows that the settings were moved and not copied.
  EXPECT_EQ(GetSqlInt(&db, "SELECT Count(*) FROM VYPAGESET WHERE nFlag=183 AND SFIELDMODE='5'"), 1);
  EXPECT_EQ(GetSqlInt(&db, "SELECT Count(*) FROM VYPAGESET WHERE nFlag=183 AND SFIELDMODE='0'"), 0);
  EXPECT_EQ(GetSqlInt(&db, "SELECT Count(*) FROM VyFormList WHERE nFlag=183 AND nForm=0"), 0);
  EXPECT_EQ(GetSqlInt(&db, "SELECT Count(*) FROM VyFormList WHERE nFlag=183 AND nForm=5"), 1);
  CVyCsTab tab;
  std::vector<std::string> values;
  EXPECT_EQ(tab.GetValueList(VyCs::kQueryParams, 183, 5, values, GetLocalDb()), 1);
  // The open document has to follow the new number too, or its later reads and writes would go to
  // an entry that is gone.
  EXPECT_EQ(doc->m_Entry.nForm, 5);
  // Checks the list through its own selection, as the row may have changed place with the number.
  // Column 2 holds the form number.
  const long selected = list()->GetFirstSelected();
  ASSERT_GE(selected, 0) << GetFormIndex(12, 183, 5) << " " << list()->GetItemCount();
  EXPECT_EQ(list()->GetItemString(selected, 2), "5");
}

TEST_F(DesignWindow, SaveAsTextOfTwoColumnsAndASecondSaveRefused) {
  CVyDoc* doc = OpenDoc();
  ASSERT_TRUE(doc);
  // The empty value stands in a NUMBER column and is expected in the text as 0.
  doc->m_Rows = {{"0001", "1234.5"}, {"0002", ""}};
  const std::string path = vy::test::TempDir() + "/out/明细.txt";
  // Runs the wizard once from start to end. With refused set, the last page stays open after the
  // message, so the step has to cancel it or the blocking call would not return.
  auto run = [&](bool refused) {
    formtest::Steps s;
    CSaveAsTextSheet* w = nullptr;
    s.steps = {[&] {
                 w = Top<CSaveAsTextSheet>();
                 if (!w) return false;
                 w->m_pColumns->SetItemCheck(0, true);
                 w->m_pColumns->SetItemCheck(1, true);
                 formtest::Press(w, wxID_FORWARD);
                 return true;
               },
               [&] {
                 // Columns are separated by a tab and each line ends in CR LF, the last one
                 // included.
                 EXPECT_EQ(w->m_pPreview->GetText(), "0001\t1234.5\r\n0002\t0\r\n");
                 EXPECT_EQ(w->m_pPreview->GetItemCount(), 2u);
                 // The preview draws the tab as blanks up to the next stop: four characters of
                 // 0002 and four blanks bring the 0 to column 8.
                 EXPECT_EQ(w->m_pPreview->GetLine(1), "0002    0");
                 formtest::Press(w, wxID_FORWARD);
                 return true;
               },
               [&] {
                 w->m_pFile->ChangeValue(vy::ToWx(path));
                 // Either outcome shows one message, the saved notice or the refusal, so one
                 // answer is queued for both.
                 Messages().Push(Ans::Ok);
                 formtest::Press(w, wxID_FORWARD);
                 if (refused) formtest::Press(w, wxID_CANCEL);
                 return true;
               }};
    s.Start(50);
    GetSaveAsTextSheet()(*doc);
    s.Stop();
  };
  run(false);
  EXPECT_EQ(Messages().Texts().back(), "保存完毕！");
  // Opened as binary so that the line ends are compared byte for byte.
  std::ifstream in(vy::NativePath(path), std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "0001\t1234.5\r\n0002\t0\r\n");
  // The checked columns are remembered as their indices from 0, each after a blank.
  EXPECT_EQ(GetSqlString(&app_->m_session.m_db, "SELECT RTrim(CsVal) FROM SysCsTab WHERE Cs=1358 AND CsN=183"), " 0 1");
  // The same path again: the file from the first run exists now, and the wizard refuses to
  // overwrite it.
  run(true);
  EXPECT_EQ(Messages().Texts().back(), "文件名已存在！");
}

// What a clerk sees on each page: the button row below the page, in Chinese;
// a title broken over header lines in one line; the help and the proposed
// file of this desktop.
TEST_F(DesignWindow, SaveAsTextWizardShowsItsButtonsBelowEveryPage) {
  CVyDoc* doc = OpenDoc();
  ASSERT_TRUE(doc);
  doc->m_Rows = {{"0001", "1234.5"}};
  // Goes through m_ShowIndex because the second shown column need not be the second formula. The
  // doubled backslashes are single ones in the text and mark where the header breaks, so the list
  // should show 电费月.
  doc->m_FormDef.m_Formulas[size_t(doc->m_ShowIndex[1])].sFormula = "电\\费\\月/NUMBER/RIGHT";
  const std::string home = vy::test::TempDir();
  // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", vy::NativePath(home).c_str(), 1);
  {
    // The inner block closes the stream, so the file is complete before the wizard starts. $HOME
    // is written literally, to be expanded by whoever reads the file.
    std::ofstream dirs(std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs");
    dirs << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/" << vy::NativePath("文档") << "\"\n";
  }
  CSaveAsTextSheet* w = nullptr;
  std::vector<std::string> rows;
  std::string title, help, file;
  std::vector<int> clipped;
  // Adds one line per page visited. A button counts only when it exists, is shown and starts below
  // the bottom edge of the page, so one hidden behind the page would be missing from the line.
  // Mnemonic marks are removed before comparing.
  auto buttons = [&] {
    std::string s;
    const wxRect page = w->GetCurrentPage()->GetRect();
    for (int id : {wxID_BACKWARD, wxID_FORWARD, wxID_CANCEL}) {
      wxWindow* b = w->FindWindow(id);
      if (b && b->IsShown() && b->GetRect().GetTop() > page.GetBottom()) s += vy::FromWx(wxControl::RemoveMnemonics(b->GetLabel())) + "|";
    }
    rows.push_back(s);
  };
  formtest::Steps s;
  s.steps = {[&] {
               w = Top<CSaveAsTextSheet>();
               if (!w) return false;
               title = w->m_pColumns->GetItemString(1, 1);
               // Every title and value of the column list reads whole.
               for (int c = 1; c < w->m_pColumns->GetColumnCount(); ++c) {
                 wxListItem head;
                 head.SetMask(wxLIST_MASK_TEXT);
                 w->m_pColumns->GetColumn(c, head);
                 // The width needed is that of the widest text, heading or cell, plus 8 pixels: a
                 // text 50 wide asks for a column of at least 58. Column 0 is left out by the
                 // loop.
                 int need = w->m_pColumns->GetTextExtent(head.GetText()).x;
                 for (long i = 0; i < w->m_pColumns->GetItemCount(); ++i)
                   need = std::max(need, w->m_pColumns->GetTextExtent(w->m_pColumns->GetItemText(i, c)).x);
                 if (w->m_pColumns->GetColumnWidth(c) < need + 8) clipped.push_back(c);
               }
               w->m_pColumns->SetItemCheck(0, true);
               return true;
             },
             [&] {
               buttons();
               formtest::Press(w, wxID_FORWARD);
               return true;
             },
             [&] {
               buttons();
               formtest::Press(w, wxID_FORWARD);
               return true;
             },
             [&] {
               buttons();
               help = vy::FromWx(w->m_pHelp->GetValue());
               file = w->m_pFile->CurrentText();
               // Cancelled on the last page, as only the proposed file name is wanted.
               formtest::Press(w, wxID_CANCEL);
               return true;
             }};
  s.Start(50);
  GetSaveAsTextSheet()(*doc);
  s.Stop();
  setenv("HOME", oldHome.c_str(), 1);
  // The last page has 完成 where the others have the next button. Both carry wxID_FORWARD, which is
  // why the other test also finishes with that id.
  EXPECT_EQ(rows, (std::vector<std::string>{"< 上一步(B)|下一步(N) >|取消|", "< 上一步(B)|下一步(N) >|取消|",
                                            "< 上一步(B)|完成(F)|取消|"}));
  EXPECT_EQ(title, "电费月");
  EXPECT_EQ(clipped, std::vector<int>{}) << "columns too narrow for their texts";
  EXPECT_EQ(help.find("Windows"), std::string::npos) << help;
  EXPECT_NE(help.find("文本编辑器"), std::string::npos) << help;
  // The name is made of the documents folder from the file written above, not the desktop one, and
  // the form's title.
  EXPECT_EQ(file, home + "/文档/用户明细表.txt");
}

TEST_F(DesignWindow, ListsCopyPasteAndRefuseAndCancelWritesNothing) {
  CVyDoc* doc = OpenDoc();
  ASSERT_TRUE(doc);
  CVyDatabase& db = app_->m_session.m_db;
  // Counted before the sheet opens, to be compared after the cancel.
  const int formulas = GetSqlInt(&db, "SELECT Count(*) FROM VyFormFormula WHERE nFlag=183");
  formtest::Steps s;
  size_t blocksAfterPaste = 0, notesAfterPaste = 0, notesAfterDelete = 0;
  std::vector<std::string> texts;
  s.steps = {[&] {
               auto* sheet = Top<CVyPublicSheet>();
               if (!sheet) return false;
               sheet->Work().m_TopWords = {{1, 1, 1, 1, "户号"}, {2, 1, 2, 1, "电费"}};
               // The blocks were put straight into the working template, so the list is filled
               // again before rows are selected in it.
               sheet->m_pBlocks->Fill();
               sheet->m_pBlocks->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
               sheet->m_pBlocks->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
               // Two selected blocks are copied and pasted back, which makes four in the working
               // template even though they cover the same cells.
               sheet->m_pBlocks->OnEditCopy();
               sheet->m_pBlocks->OnEditPaste();
               blocksAfterPaste = sheet->Work().m_TopWords.size();
               // Five lines are no note.
               PutClipboardText("a\nb\n1\n2\n3\n", kNoteClipFormat);
               // The clipboard has the note format but the wrong number of lines, so nothing may
               // be added and the count stays 0.
               sheet->m_pNotes->OnEditPaste();
               notesAfterPaste = sheet->Work().m_HeadNotes.size();
               // A system note cannot be deleted.
               sheet->Work().m_HeadNotes.push_back({0, 0, 1050, 0, 1, "单位", ""});
               sheet->m_pNotes->Fill(0);
               sheet->m_pNotes->OnItemDelete();
               notesAfterDelete = sheet->Work().m_HeadNotes.size();
               // Every header cell is covered: adding a block says so.
               sheet->Work().m_TopWords.resize(2);
               // With the pasted pair cut off, the remaining blocks cover columns 1 and 2 of the
               // single header row, which leaves no free cell for another.
               Messages().Push(Ans::Ok);
               sheet->m_pBlocks->OnItemAdd();
               texts = Messages().Texts();
               formtest::Press(sheet, wxID_CANCEL);
               return true;
             }};
  s.Start(50);
  GetDocPropertySheet()(*doc);
  s.Stop();
  EXPECT_EQ(blocksAfterPaste, 4u);
  EXPECT_EQ(notesAfterPaste, 0u);
  EXPECT_EQ(notesAfterDelete, 1u);
  // The list holds exactly one text, so the refused paste and the refused deletion passed without
  // a message.
  EXPECT_EQ(texts, std::vector<std::string>{"栏头单元块已被定义完毕！"});
  EXPECT_EQ(GetSqlInt(&db, "SELECT Count(*) FROM VyFormFormula WHERE nFlag=183"), formulas);
  EXPECT_TRUE(doc->m_FormDef.m_HeadNotes.empty());
}

TEST_F(DesignWindow, PageOneLimitsAndARefusedSaveKeepsTheSheetOpen) {
  CVyDoc* doc = OpenDoc();
  ASSERT_TRUE(doc);
  CVyDatabase& db = app_->m_session.m_db;
  const std::string title = GetSqlString(&db, "SELECT sFna FROM VyFormList WHERE nFlag=183 AND nForm=0");
  formtest::Steps s;
  int spinMin = 0;
  std::vector<std::string> texts;
  size_t titleBytes = 0;
  bool stillOpen = false;
  s.steps = {[&] {
               auto* sheet = Top<CVyPublicSheet>();
               if (!sheet) return false;
               // A block reaching row 3 keeps the header row count at 3 or more.
               sheet->Work().m_TopWords = {{1, 1, 2, 3, "全"}};
               sheet->Work().nTopNum = 3;
               // Brings the working values into the controls, and with them the lower limit of the
               // spin button, which the block's last row sets to 3.
               sheet->ShowPage1();
               spinMin = sheet->m_pTopSpin->GetMin();
               // Typing gets past the limit of the spin button, so OK has to check the number
               // again.
               sheet->m_pTopNum->ChangeValue("2");
               Messages().Push(Ans::Ok);
               formtest::Press(sheet, wxID_OK);
               // 200 bytes of title, then the page sum: cut to 199.
               sheet->m_pTitle->ChangeValue(wxString(200, 'T'));
               sheet->m_pPageSum->SetValue(true);
               wxCommandEvent e(wxEVT_CHECKBOX, sheet->m_pPageSum->GetId());
               // SetValue changes the box without sending an event, so the event is built and
               // processed by hand to run the handler that shortens the title.
               e.SetEventObject(sheet->m_pPageSum);
               sheet->m_pPageSum->GetEventHandler()->ProcessEvent(e);
               titleBytes = sheet->m_pTitle->CurrentText().size();
               // A note prompt too long for the table: refused, rolled back.
               sheet->m_pTopNum->ChangeValue("3");
               // Put directly into the working template, past the note dialog, so that it is the
               // save itself that fails.
               sheet->Work().m_HeadNotes.push_back({1, 0, 10, 1, 0, std::string(30, 'n'), "x"});
               Messages().Push(Ans::Ok);
               formtest::Press(sheet, wxID_OK);
               texts = Messages().Texts();
               // Compares the pointer too: it must be the same sheet with its entries, not a new
               // one.
               stillOpen = Top<CVyPublicSheet>() == sheet;
               formtest::Press(sheet, wxID_CANCEL);
               return true;
             }};
  s.Start(50);
  GetDocPropertySheet()(*doc);
  s.Stop();
  EXPECT_EQ(spinMin, 3);
  // One message for the header row count and at least one for the failed save.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "栏头行数不合适，返回修改。");
  EXPECT_EQ(titleBytes, 199u);
  EXPECT_TRUE(stillOpen);
  // The title had been changed to a long run of T, so finding the old one shows that nothing of
  // the failed save was kept.
  EXPECT_EQ(GetSqlString(&db, "SELECT sFna FROM VyFormList WHERE nFlag=183 AND nForm=0"), title);
  // The sheet held a single block when it tried to save. Two rows in the table mean that the
  // earlier blocks are still there.
  EXPECT_EQ(GetSqlInt(&db, "SELECT Count(*) FROM VyFormTopWord WHERE nFlag=183 AND nForm=0"), 2);
}

}  // namespace
