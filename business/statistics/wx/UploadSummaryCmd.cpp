/*
 * Installs the save dialog that the upload summary uses to get its path, and the settings command
 * that generates the summary.
 */
#include "business/statistics/wx/UploadSummaryCmd.h"

#include <wx/filedlg.h>
#include <wx/stdpaths.h>

#include "business/model/DlModules.h"
#include "business/statistics/UploadSummary.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"

void InstallUploadSummary() {
  SetUploadPathDialog([](const std::string& folder, const std::string& name, const std::string& filter,
                         const std::string& ext, std::string& path) {
    // Without a remembered file: the documents folder (no floppy here).
    const wxString dir = folder.empty() ? wxStandardPaths::Get().GetDocumentsDir() : vy::ToWx(folder);
    // The name is expected to begin with the folder and a separator: "/a/b" with "/a/b/c.txt" cuts
    // 5 characters and leaves "c.txt".
    const std::string file = name.substr(folder.empty() ? 0 : folder.size() + 1);
    wxFileDialog dlg(nullptr, wxString(), dir, vy::ToWx(file), vy::ToWx(filter.substr(0, filter.size() - 2)),
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() != wxID_OK) return false;
    path = vy::FromWx(dlg.GetPath());
    // The default extension, as the dialog does not add it.
    const size_t slash = path.rfind('/');
    // The search starts at the last slash, so a dot in a folder name does not count: "/a.b/sum"
    // still gets the extension.
    if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) path += "." + ext;
    return true;
  });
  SetDlSetupAction(43127, [] {
    CUploadSummary summary;
    summary.Generate();
  });
}
