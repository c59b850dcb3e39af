/*
 * Drives backup and restore through one dialog whose step button acts according to m_nStep. A
 * backup first exports the year file beside the program (step 0) and then copies that export as
 * often as wanted (steps 1 and 2). A restore starts with OnBrowse, which fills the list with
 * usable files; the chosen one is verified when the list closes and restored in step 10, and step
 * 11 leaves for the sign-in. The handlers change the m_str members and call ShowTexts to bring
 * them to the controls, so text typed by the operator must be fetched with TakeTexts beforehand.
 */
#include "shell/admin/wx/BackupDlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>

#include "common/AppAccess.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyFolderDlg.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/admin/BakArchive.h"
#include "shell/admin/BackupFiles.h"
#include "shell/admin/VyMDBBak.h"

namespace {

// True for a folder as well as a file; a path that stat cannot reach for whatever reason counts as
// absent.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(vy::NativePath(path).c_str(), &st) == 0;
}

// Opens a copy's destination for writing. Only a regular file will do: a
// FIFO or device there would block the open or swallow the copy, so it is
// opened without blocking and checked before it is emptied.
FILE* OpenDestination(const std::string& path) {
  const std::string native = vy::NativePath(path);
  struct stat st;
  // Turns away an existing special file before it is opened. A missing path passes, as the open
  // below creates it.
  if (stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
  const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  // The type is tested again on the open descriptor, since the path may have come to name
  // something else in between. The tests run left to right, so ftruncate is reached only for a
  // regular file. Clearing O_NONBLOCK gives the later writes their ordinary behaviour.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0 || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, "wb");
  // On success the stream owns the descriptor and fclose closes it; only a failed fdopen leaves it
  // to be closed here.
  if (!f) close(fd);
  return f;
}

// Copies a backup file with its checksum file. The copy is hashed as it is
// written: when the original has a checksum file the copy must agree with
// it, and the copy gets a checksum file of its own name.
bool CopyFile(const std::string& from, const std::string& to) {
  const std::string expected = ReadBakChecksum(from);
  const std::string sum = to + kBakChecksumExtension;
  FILE* in = fopen(vy::NativePath(from).c_str(), "rb");
  if (!in) return false;
  FILE* out = OpenDestination(to);
  if (!out) {
    fclose(in);
    return false;
  }
  // The old checksum goes only once the file it stood for is being replaced.
  if (std::remove(vy::NativePath(sum).c_str()) != 0 && errno != ENOENT) {
    fclose(in);
    fclose(out);
    return false;
  }
  bool ok = true;
  VyBakHash hash;
  char buf[1 << 16];
  // Works in blocks of 64 KB and hashes exactly the bytes handed to fwrite. A short write ends the
  // loop with ok false.
  for (size_t n; ok && (n = fread(buf, 1, sizeof buf, in)) > 0;) {
    hash.Add(buf, n);
    ok = fwrite(buf, 1, n, out) == n;
  }
  // fread returns 0 both at the end of the file and on an error, so ferror has to tell them apart.
  if (ferror(in)) ok = false;
  fclose(in);
  // Buffered bytes may reach the disk only at this point, so a full disk can show up as a failing
  // fclose.
  if (fclose(out) != 0) ok = false;
  // An original without a checksum has nothing to compare with: the copy counts as good and gets
  // no checksum file.
  if (!ok || expected.empty()) return ok;
  const std::string digest = hash.Hex();
  // On a mismatch the copy stays on disk but without a checksum file, and the caller reports the
  // failure.
  return digest == expected && WriteBakChecksum(to, digest);
}

// The result has no trailing slash: "/data/a.bak" gives "/data". A path without a slash gives an
// empty string.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// The first step follows from the mode: kBackup (0) starts at step 0, kRestore (1) at step 10.
CBackupDlg::CBackupDlg(int mode, wxWindow* parent)
    : CVyDlg(817, parent, 128, wxString(), wxDEFAULT_DIALOG_STYLE), m_nMode(mode), m_nStep(mode * 10) {
  const CVyApp* app = GetApp();
  // Works without an application object too, using an empty name and prefix and year 0.
  m_strDefaultName = MakeBackupFileName(app ? app->m_session.GetUnitName() : std::string(),
                                        app ? app->m_session.GetYear() : 0, app ? app->m_sDbPrefix : std::string());
  m_chooseFolder = [this](std::string& folder) {
    CVyFolderDlg dlg(folder, this);
    if (dlg.ShowModal() != wxID_OK) return false;
    folder = dlg.GetFolder();
    return true;
  };

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("操作提示")), 0, wxLEFT | wxTOP, 8);
  m_tip = new wxTextCtrl(this, IDC_TIP, wxString(), wxDefaultPosition, wxSize(460, 150),
                         wxTE_MULTILINE | wxTE_READONLY);
  top->Add(m_tip, 1, wxEXPAND | wxALL, 8);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("备份件：")), 0, wxALIGN_CENTER_VERTICAL);
  m_folder = new wxStaticText(this, IDC_FOLDER, wxString());
  row->Add(m_folder, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  m_pathEdit = new CVyEdit(this, IDC_COPY_PATH);
  top->Add(m_pathEdit, 0, wxEXPAND | wxALL, 8);
  m_fileList = new wxComboBox(this, IDC_FILE_LIST, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                              wxCB_READONLY | wxCB_DROPDOWN);
  top->Add(m_fileList, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_browse = new wxButton(this, IDC_BROWSE, vy::ToWx("&B.浏览"));
  m_step = new wxButton(this, wxID_OK, wxString());
  m_cancel = new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消"));
  auto* fileBox = new wxButton(this, IDC_FILE_BOX, vy::ToWx("&F.文件框"));
  for (wxButton* b : {m_browse, m_step, m_cancel, fileBox}) buttons->Add(b, 0, wxALL, 4);
  m_step->SetDefault();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
  SetSizerAndFit(top);

  m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
  fileBox->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // A file window to look at and manage files; nothing is opened from it.
    wxFileDialog dlg(this, wxString(), vy::ToWx(m_strFolder), wxString(), wxString(),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    dlg.ShowModal();
  });
  m_fileList->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) { OnCloseupFileList(); });
}

void CBackupDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_pathEdit->SetInputClass("STRING NOT :*?\"<>|", 260, -1);
  const CVyApp* app = GetApp();
  // Both modes share one layout: a restore hides the path field, a backup hides the file list. The
  // hidden control is also disabled.
  if (m_nMode == kRestore) {
    SetTitle(vy::ToWx("数据恢复"));
    m_pathEdit->Hide();
    m_pathEdit->Disable();
    // Stays disabled until OnBrowse has found at least one usable backup.
    m_step->Disable();
    m_strStepCaption = "&S.拷贝";
    m_strFolder = LoadBackupFolder(GetLocalDb());
    m_strTip = RestoreStartTip();
  } else {
    SetTitle(vy::ToWx("数据备份"));
    m_fileList->Hide();
    m_fileList->Disable();
    // A copy folder is of no use before there is an export; ExportData enables the button.
    m_browse->Disable();
    m_strStepCaption = "&S.卸出数据";
    const std::string db = app ? app->m_session.GetDatabaseName() : std::string();
    // With the program at /opt/app/run and the database dld00012026 this gives
    // /opt/app/dld00012026.bak.
    m_strExportPath = FolderOf(GetExePath()) + "/" + db + ".bak";
    m_strCopyPath = m_strExportPath;
    m_strFolder = WithSeparator(FolderOf(m_strExportPath));
    m_strTip = BackupStartTip();
  }
  ShowTexts();
  Layout();
}

// The returned function keeps this, so it must not outlive the dialog; the callers give it to a
// local CVyMDBBak. Update paints the label at once, because the work holds up the event loop. The
// callers put the folder text back afterwards.
std::function<void(const std::string&, int64_t)> CBackupDlg::Progress() {
  // Shown in the folder line while a long backup or restore runs.
  return [this](const std::string& table, int64_t rows) {
    m_folder->SetLabel(vy::ToWx(vy::Format("正在处理%s表：%lld行", table.c_str(), static_cast<long long>(rows))));
    m_folder->Update();
  };
}

void CBackupDlg::OnCancel() {
  // The cancel button is disabled in this step as well; this refuses a cancel that arrives by
  // another way.
  if (m_nStep == 11) return;
  CVyDlg::OnCancel();
}

void CBackupDlg::ShowTexts() {
  // ChangeValue, unlike SetValue, sends no text event, so filling the fields does not look like
  // typing.
  m_tip->ChangeValue(vy::ToWx(m_strTip));
  m_folder->SetLabel(vy::ToWx(m_strFolder));
  m_pathEdit->ChangeValue(vy::ToWx(m_strCopyPath));
  m_step->SetLabel(vy::ToWx(m_strStepCaption));
}

// ShowTexts writes m_strCopyPath back into the field, so a handler that skipped this would lose
// what the operator typed.
void CBackupDlg::TakeTexts() { m_strCopyPath = m_pathEdit->CurrentText(); }

// False keeps the dialog open for the next step. Step 11 alone gives true, which ends the dialog
// with OK and makes RunBackupCommand report a restore. Step 2 copies again, so one export can go
// to several places.
bool CBackupDlg::ValidateData() {
  switch (m_nStep) {
    case 0: ExportData(); return false;
    case 1:
    case 2: CopyBackupFile(); return false;
    case 10: RestoreData(); return false;
    case 11: return true;
    default: return false;
  }
}

void CBackupDlg::ExportData() {
  {
    CVyBusyWnd busy;
    CVyMDBBak bak(GetSessionDb());
    bak.m_progress = Progress();
    bak.m_bWriteChecksum = true;
    const bool ok = bak.Backup(m_strExportPath);
    m_folder->SetLabel(vy::ToWx(m_strFolder));
    // The step is still 0 here, so the button tries the export again.
    if (!ok) return;
  }
  m_browse->Enable();
  m_pathEdit->Enable();
  m_strStepCaption = "&S.拷贝";
  m_strTip = ExportedTip(m_strExportPath);
  // The folder changes from the program's own to the remembered one. It has to be loaded before
  // the copy path is put together from it.
  m_strFolder = LoadBackupFolder(GetLocalDb());
  m_strCopyPath = m_strFolder + m_strDefaultName;
  m_nStep = 1;
  ShowTexts();
}

void CBackupDlg::CopyBackupFile() {
  TakeTexts();
  if (!Exists(m_strFolder)) {
    vy::ui::Warn(vy::Format("“%s”不存在！", m_strFolder.c_str()));
    return;
  }
  if (Exists(m_strCopyPath) &&
      vy::ui::MessageBox(vy::Format("“%s”已存在，覆盖它吗？", m_strCopyPath.c_str()), vy::ui::Buttons::YesNo,
                         vy::ui::Icon::Question) != vy::ui::Answer::Yes)
    return;
  bool ok;
  {
    CVyBusyWnd busy;
    // Copies the finished export; the database is not read again. The block ends the busy window
    // before a message appears.
    ok = CopyFile(m_strExportPath, m_strCopyPath);
  }
  if (!ok) {
    vy::ui::Warn("拷贝失败！");
    return;
  }
  m_strTip = CopiedTip();
  m_nStep = 2;
  ShowTexts();
}

void CBackupDlg::OnBrowse() {
  TakeTexts();
  std::string folder = m_strFolder;
  // A cancelled choice leaves the folder, the path and the list as they were.
  if (!m_chooseFolder || !m_chooseFolder(folder)) return;
  m_strFolder = WithSeparator(folder);
  // Choosing a folder also brings back the default file name, replacing a name typed before.
  m_strCopyPath = m_strFolder + m_strDefaultName;
  // Remembered in the local database, where a later backup or restore dialog picks it up.
  SaveBackupFolder(GetLocalDb(), m_strFolder);
  ShowTexts();
  if (m_nMode != kRestore) return;
  {
    // A search of a large tree can take long: the operator may stop it and
    // is offered what was found so far; a request to end stops it too.
    CVyBusyWnd busy(true);
    m_fileList->Clear();
    FindBackupFiles(m_strFolder, [&busy] { return busy.Stopped(); });
    if (vy::IsEndRequested()) {
      m_fileList->Clear();
      return;
    }
    // Runs from the end, so a deletion does not shift entries still to be tested: three entries
    // are visited as 2, 1, 0. The comparison comes before the decrement, so the unsigned index
    // never wraps inside the body.
    for (unsigned i = m_fileList->GetCount(); i-- > 0;)
      if (!IsUsableBackup(vy::FromWx(m_fileList->GetString(i)))) m_fileList->Delete(i);
  }
  // Browse is still enabled here, so the operator can try another folder.
  if (m_fileList->GetCount() == 0) return;
  // The paths found are only known now: each is shown whole.
  FitControlsToValues(this);
  m_fileList->SetSelection(0);
  // One successful search fixes the list for the life of the dialog.
  m_browse->Disable();
  m_step->Enable();
  m_strStepCaption = "&S.恢复数据";
  ShowTexts();
  // Selecting from code does not raise the close-up event, so the first file is checked and
  // described by a direct call.
  OnCloseupFileList();
}

void CBackupDlg::FindBackupFiles(const std::string& folder, const std::function<bool()>& stop) {
  // This method hides the free function of the same name, which is why the call below is qualified
  // with the global scope.
  std::vector<std::string> files;
  const CVyApp* app = GetApp();
  ::FindBackupFiles(folder, app ? app->m_sDbPrefix : std::string(), files, stop);
  for (const std::string& f : files) m_fileList->Append(vy::ToWx(f));
}

bool CBackupDlg::IsUsableBackup(const std::string& path) {
  CVyMDBBak bak(GetSessionDb());
  // Mode 1 runs only after mode 0 has accepted the file.
  return bak.Restore(path, 0) && bak.Restore(path, 1);
}

void CBackupDlg::OnCloseupFileList() {
  if (m_fileList->GetCount() == 0) return;
  int sel = m_fileList->GetSelection();
  if (sel < 0) {
    vy::ui::Warn("未选择源文件！");
    return;
  }
  const std::string path = vy::FromWx(m_fileList->GetString(sel));
  // The same object goes through both checks, Verify and BackupDetailsTip, so IsUsableBackup,
  // whose object ends with the call, would not do here.
  CVyMDBBak bak(GetSessionDb());
  if (!bak.Restore(path, 0) || !bak.Restore(path, 1)) {
    vy::ui::Warn("所选择源文件，不是可用备份件！");
    return;
  }
  // The header alone does not show a file cut short or damaged further on:
  // the whole file is read before it is called usable.
  bool sound;
  {
    CVyBusyWnd busy;
    sound = bak.Verify(path);
  }
  if (!sound) {
    m_strTip = "    所选择源文件已损坏，不是可用备份件！";
    ShowTexts();
    return;
  }
  m_strTip = BackupDetailsTip(path, bak);
  ShowTexts();
}

void CBackupDlg::RestoreData() {
  if (m_fileList->GetCount() == 0) return;
  int sel = m_fileList->GetSelection();
  if (sel < 0) {
    vy::ui::Warn("未选择源文件！");
    return;
  }
  const std::string path = vy::FromWx(m_fileList->GetString(sel));
  // The file may have been changed or removed since it was listed, so it is checked once more
  // right before the restore.
  if (!IsUsableBackup(path)) {
    vy::ui::Warn("所选择源文件，不是可用备份件！");
    return;
  }
  CVyMDBBak bak(GetSessionDb());
  bool ok;
  {
    CVyBusyWnd busy;
    bak.m_progress = Progress();
    ok = bak.Restore(path, 2);
    m_folder->SetLabel(vy::ToWx(m_strFolder));
  }
  if (!ok) {
    // Whatever failed, the year file is as it was.
    vy::ui::Stop("数据恢复失败！");
    // The step stays 10, so another file can be chosen and tried.
    return;
  }
  vy::ui::Info("数据恢复成功！\n  请退出重新注册。");
  // From here ValidateData returns true and OnCancel does nothing, which leaves the step button as
  // the way out.
  m_nStep = 11;
  m_cancel->Disable();
  m_fileList->Disable();
  m_strStepCaption = "&S.重新注册";
  ShowTexts();
}
