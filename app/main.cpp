// The program's entry: the wx application that runs the application object
// (start-up, the message loop, exit) with its windows.
#include <wx/app.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "app/TestHooks.h"
#include "business/billing/wx/CBBookCardWnd.h"
#include "business/billing/wx/DlDfDoc.h"
#include "business/billing/wx/EditCbdDoc.h"
#include "business/collection/Settlement.h"
#include "business/collection/wx/DfsqDoc.h"
#include "business/collection/wx/ExportBankDataDlg.h"
#include "business/collection/wx/LateFeeDlg.h"
#include "business/collection/wx/YsBookDoc.h"
#include "business/customers/CustomerOperations.h"
#include "business/customers/wx/HoMaintainDlg.h"
#include "business/customers/wx/UserSheetDlg.h"
#include "business/customers/wx/UserInfoFrm.h"
#include "business/customers/wx/UserBookDoc.h"
#include "business/model/wx/VydlApp.h"
#include "business/statistics/wx/DfsqNotDoc.h"
#include "business/statistics/wx/DfsqSumDoc.h"
#include "business/statistics/wx/DlDfCostDoc.h"
#include "business/statistics/wx/DlDfSumDoc.h"
#include "business/statistics/wx/DldfSheetDoc.h"
#include "business/statistics/wx/UploadSummaryCmd.h"
#include "common/AppAccess.h"
#include "controls/wx/VyEndRequest.h"
#include "controls/wx/VyItemDlg.h"
#include "forms/wx/PageSetupDlg.h"
#include "forms/wx/TemplateDesign.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/wx/ToolkitLanguage.h"
#include "platform/ui/wx/WxMessages.h"
#include "report/sheet/BbDataType.h"
#include "report/sheet/SheetReader.h"
#include "report/sheet/wx/VybbDialogs.h"
#include "report/window/wx/VybbWindow.h"
#include "res/ShellIds.h"
#include "shell/admin/wx/AdminCommands.h"
#include "shell/formulas/wx/RelCheckDlg.h"
#include "shell/formulas/wx/SpecialPrintDlg.h"
#include "shell/wx/OperatorDlg.h"
#include "shell/wx/SignInDlg.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"

namespace {

const char* const kProductTitle = "岱湖帆用电营业管理软件";

// The application object, of the concrete application's class.
CVydlApp theApp;

// A request to end (log-out, kill, Ctrl+C in a terminal) ends the open
// dialogs and then closes the main window as the user would, so the program
// ends through its normal exit.
void CloseMainWindow(CVyWxAppWindows* w) {
  CVyMainFrm* frame = w ? w->GetMainFrame() : nullptr;
  if (!frame) {
    wxTheApp->ExitMainLoop();
    return;
  }
  // A window that still refuses has been asked all it can be asked.
  if (!frame->Close()) frame->Close(true);
  // The closed window is deleted at idle time; a signal alone brings none.
  wxWakeUpIdle();
}

// The commands whose windows stand above the shell: operators and
// passwords, the system menu's administration, relation checks and special
// print settings. Each handler checks the operator's right again.
void InstallCommands(CVyWxAppWindows& w) {
  using namespace shellid;
  auto frame = [&w]() -> wxWindow* { return w.GetMainFrame(); };
  auto signInAgain = [&w]() {
    w.RunCommand(ID_SIGN_IN);
    w.UpdateFrameTitle();
  };
  w.SetCommandHandler(ID_OPERATORS, [] { RunOperatorsDialog(theApp); });
  w.SetCommandHandler(ID_CHANGE_PASSWORD, [] { RunPasswordDialog(theApp); });
  w.SetCommandHandler(ID_BACKUP, [frame] { RunBackupCommand(frame(), false); });
  w.SetCommandHandler(ID_RESTORE, [frame, signInAgain] {
    if (RunBackupCommand(frame(), true)) signInAgain();
  });
  w.SetCommandHandler(ID_YEAR_FILE_INFO, [frame, &w] {
    RunYearInfoCommand(frame());
    w.UpdateFrameTitle();
  });
  w.SetCommandHandler(ID_CARRY_OVER, [frame] { RunCarryOverCommand(frame()); });
  w.SetCommandHandler(ID_BUSINESS_MONTHS, [frame] { RunBusinessMonthCommand(frame()); });
  w.SetCommandHandler(ID_SQL_MAINTENANCE, [frame] { RunSqlMaintenanceCommand(frame()); });
  w.SetCommandHandler(ID_INTERFACE_EXPORT, [frame] { RunExportInterfaceCommand(frame()); });
  w.SetCommandHandler(ID_INTERFACE_IMPORT, [frame, signInAgain] {
    if (RunImportInterfaceCommand(frame())) signInAgain();
  });
  w.SetCommandHandler(ID_RELATION_CHECK, [frame] {
    if (!HasPermission("0003") && !HasPermission("0004")) return;
    CVyCheckDlg dlg(frame());
    dlg.ShowModal();
  });
  w.SetCommandHandler(ID_SPECIAL_PRINT, [frame] {
    if (!HasPermission("0005") || !GetSessionDb()) return;
    CVySpecPrintDlg dlg(GetSessionDb(), frame());
    dlg.ShowModal();
  });
}

class VydlApp : public wxApp {
 public:
  bool OnInit() override {
    // The toolkit's own windows (print preview, stock buttons) in the
    // program's language, not the session's.
    vy::ui::UseToolkitChinese();
    vy::ui::SetDefaultCaption(kProductTitle);
    vy::ui::Install(&messages_);
    vydl_test::InstallHooks();
    vy::InstallEndHandling([this] { CloseMainWindow(windows_.get()); });
    vy::EndOnSignals({SIGTERM, SIGINT, SIGHUP});
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(vy::FromWx(argv[i]));
    windows_ = std::make_unique<CVyWxAppWindows>(std::move(args));
    theApp.m_pWindows = windows_.get();
    InstallSignInDialogs();
    InstallCommands(*windows_);
    InstallReportSheetReader();
    InstallReportModuleWindows();
    InstallReportWindows();
    InstallTemplateDesign();
    InstallCustomerNumberMaintenance();
    // Document classes of business entries, before the modules register.
    InstallReadingSheet();
    InstallCBBookCardDocument();
    InstallCollectionCounter();
    InstallChargeSheetDocument();
    InstallFormPageSetup();
    InstallCustomerOperations();
    InstallCustomerEntryDialogs();
    InstallCustomerRegister();
    InstallCustomerBook();
    InstallCollectionHooks();
    InstallLateFeeEntry();
    InstallBankExport();
    InstallPrepaymentDocuments();
    InstallCollectionReports();
    InstallArrearsReports();
    InstallLineLossReport();
    InstallChargeSumReports();
    InstallChargeDetailReport();
    InstallUploadSummary();
    // Item dialogs remember their places in the application's store, which
    // the local settings file loads at start-up and receives at exit.
    SetDialogLayouts(&theApp.m_layout);
    bool started;
    {
      // The program is not closed before its main loop runs.
      vy::CVyLongStep startUp;
      theApp.m_makeReportModule = [] { return new CBbDataType; };
      started = theApp.InitInstance();
    }
    // A request to end during start-up (the sign-in dialog cancelled by it
    // included) ends from the main loop like any other.
    if (vy::IsEndRequested()) {
      vy::RequestProgramEnd();
      return true;
    }
    if (started) {
      vydl_test::RunStartCommand(*windows_);
      return true;
    }
    // A start-up that ends still runs the exit steps, without the frame's
    // closing.
    if (CVyMainFrm* frame = windows_->GetMainFrame()) frame->Destroy();
    theApp.ExitInstance();
    Shutdown();
    return false;
  }
  int OnExit() override {
    const int code = theApp.ExitInstance();
    Shutdown();
    wxApp::OnExit();
    return code;
  }

 private:
  void Shutdown() {
    vy::RemoveEndHandling();
    vydl_test::RemoveHooks();
    theApp.m_pWindows = nullptr;
    windows_.reset();
    vy::ui::Install(nullptr);
  }
  vy::ui::WxMessages messages_;
  std::unique_ptr<CVyWxAppWindows> windows_;
};

}  // namespace

wxIMPLEMENT_APP(VydlApp);
