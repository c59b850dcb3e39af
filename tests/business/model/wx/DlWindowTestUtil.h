// Helpers of the business window tests: the program signed in on a new year
// file, an entry of a module opened, a column's cells, a view printed to PDF
// and the words that PDF holds.
#pragma once
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/toplevel.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "business/model/wx/DlDataType.h"
#include "business/model/wx/VydlApp.h"
#include "common/VyDatabase.h"
#include "forms/wx/ForthView.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "res/ControlIds.h"
#include "shell/SignIn.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

namespace vytest {

// The body of a test application's SignIn: creates the year file
// dld00012026, gives the operator its rights, runs `fill` on the file and
// signs in for the year.
inline bool SignInYearFile(CVydlApp& app, const std::vector<std::string>& rights, const std::string& opno = "102",
                           const std::string& name = "张三", int year = 2026,
                           const std::function<void(CVyDatabase&)>& fill = {}) {
  CVyDatabase master;
  if (!master.OpenEx("DSN=MQIS") || !master.ExecSQL("Create Database dld00012026")) return false;
  CVySession& s = app.m_session;
  if (!s.m_db.OpenEx("DSN=MQIS;DATABASE=dld00012026")) return false;
  app.CreateSystemTables(&s.m_db);
  for (const std::string& r : rights)
    s.m_db.ExecSQL("INSERT INTO PWR(OPNO,PWR) VALUES('" + opno + "','" + r + "')");
  if (fill) fill(s.m_db);
  s.SetSignIn("dld00012026", opno);
  s.m_nYear = year;
  s.SetOperatorName(name);
  return CompleteSignIn(app);
}

// The first module (of the first three) whose template box lists `entry`;
// -1 for none.
inline int ModuleOfEntry(CVydlApp& app, const std::string& entry) {
  for (int m = 0; m < 3; ++m)
    if (auto* type = dynamic_cast<CFormDataType*>(app.GetModuleAt(m)))
      for (long i = 0; i < type->GetTemplateList()->GetItemCount(); ++i)
        if (type->GetTemplateList()->GetItemString(i, 0) == entry) return m;
  return -1;
}

// Selects the module's tab and activates the row of its template box as a
// double click does.
inline void ActivateEntryRow(CVyWxAppWindows& windows, CVydlApp& app, int module, long row) {
  windows.GetMainFrame()->GetTemplateBox()->SelectModule(module);
  CVyTemplateList* list = dynamic_cast<CFormDataType*>(app.GetModuleAt(module))->GetTemplateList();
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, i == row ? both : 0, both);
  wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
  e.SetEventObject(list);
  e.m_itemIndex = row;
  list->GetEventHandler()->ProcessEvent(e);
  Flush();
}

// Activates the module's entry of that name; false (and a failure) when the
// module does not list it. A module of -1 is the one that lists it.
inline bool OpenEntry(CVyWxAppWindows& windows, CVydlApp& app, int module, const std::string& entry) {
  if (module < 0) module = ModuleOfEntry(app, entry);
  auto* type = module < 0 ? nullptr : dynamic_cast<CFormDataType*>(app.GetModuleAt(module));
  if (!type) {
    ADD_FAILURE() << "no module lists " << entry;
    return false;
  }
  CVyTemplateList* list = type->GetTemplateList();
  long row = -1;
  for (long i = 0; i < list->GetItemCount(); ++i)
    if (list->GetItemString(i, 0) == entry) row = i;
  if (row < 0) {
    ADD_FAILURE() << "module " << module << " does not list " << entry;
    return false;
  }
  ActivateEntryRow(windows, app, module, row);
  return true;
}

// The first open document of that class.
template <class Doc>
Doc* FindDoc() {
  for (wxDocument* doc : GetVyDocManager()->GetDocumentsVector())
    if (auto* d = dynamic_cast<Doc*>(doc)) return d;
  return nullptr;
}

// The entry opened, then the first open document of that class.
template <class Doc>
Doc* OpenDoc(CVyWxAppWindows& windows, CVydlApp& app, int module, const std::string& entry) {
  OpenEntry(windows, app, module, entry);
  return FindDoc<Doc>();
}

// The cells of the column with that code, each followed by ';'; "-" when
// the form shows no such column.
inline std::string ColumnCells(CVyDoc* doc, int code) {
  const int p = doc->FindColumn(code);
  std::string out;
  if (p < 0) return "-";
  for (const auto& r : doc->m_Rows) out += r[size_t(p)] + ";";
  return out;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text of the PDF in GBK without spaces: pdftotext puts spaces between
// the characters. A failed pdftotext fails the test.
inline std::string PdfWords(const std::string& pdf) {
  const std::string text = pdf + ".txt";
  const int rc = std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str());
  EXPECT_EQ(rc, 0) << pdf;
  if (rc != 0) return std::string();
  std::string words;
  for (char c : vy::Utf8ToGbk(ReadFile(text)))
    if (c != ' ') words += c;
  return words;
}

// Saves the window's screenshot when VY_SHOTS asks for them.
inline void Shot(const std::string& name, wxWindow* w) {
  if (std::getenv("VY_SHOTS")) SaveScreenshot(name, w);
}

// Sizes the view's window, prints the view to PDF (a copy to VY_SHOTS when
// set) and closes the window; the words of the PDF. `shot` saves the
// screenshot before the print.
inline std::string PrintAndClose(CVyDoc* doc, const std::string& name, const std::function<void()>& shot = {}) {
  auto* view = dynamic_cast<CForthView*>(doc->GetFirstView());
  EXPECT_TRUE(view && view->GetGridWindow());
  if (!view || !view->GetGridWindow()) return std::string();
  view->GetGridWindow()->GetParent()->SetSize(1100, 500);
  Flush();
  if (shot) shot();
  const std::string pdf = vy::test::TempDir() + "/" + name + ".pdf";
  EXPECT_TRUE(view->PrintToPdf(pdf));
  if (const char* shots = std::getenv("VY_SHOTS")) std::system(("cp '" + pdf + "' '" + shots + "/'").c_str());
  view->GetFrame()->Close(true);
  Flush();
  return PdfWords(pdf);
}

// A window test of the program: a fresh data folder and registry, the
// documents installed, then App (a CVydlApp whose SignIn makes the year
// file) started with its windows; stopped again in the reverse order.
template <class App>
class DlAppWindowTest : public testing::Test {
 protected:
  // Call as ASSERT_NO_FATAL_FAILURE(StartApp(...)).
  void StartApp(const std::function<void()>& install) {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    install();
    app_ = std::make_unique<App>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
  }
  // `uninstall` undoes what StartApp's `install` set up beyond the folder.
  void StopApp(const std::function<void()>& uninstall) {
    if (windows_)
      if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    if (app_) app_->ExitInstance();
    windows_.reset();
    app_.reset();
    uninstall();
    dir_.reset();
    vy::reg::Reload();
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<App> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
};

// The shown top-level window of type T, or null.
template <class T>
T* Top() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* t = dynamic_cast<T*>(w); t && t->IsShown()) return t;
  return nullptr;
}

// A menu command sent to target, as its menu or tool bar sends it.
inline void Command(wxWindow* target, int command) {
  wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(command));
  e.SetEventObject(target);
  target->GetEventHandler()->ProcessEvent(e);
}

// An entry of a choice list chosen as a click chooses it.
inline void Choose(wxChoice* c, int index) {
  c->SetSelection(index);
  wxCommandEvent e(wxEVT_CHOICE, c->GetId());
  e.SetEventObject(c);
  e.SetInt(index);
  c->GetEventHandler()->ProcessEvent(e);
}

}  // namespace vytest
