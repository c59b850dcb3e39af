/*
 * Derives picture names from the program's path, finds the first one present and copies a chosen
 * picture into place. All names grow from DialogPictureStem, so an empty stem means no target and
 * no candidates.
 */
#include "controls/VyDlg.h"

#include <filesystem>
#include <system_error>

#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"

namespace fs = std::filesystem;

std::string DialogPictureStem(const std::string& exePath) {
  if (exePath.size() < 5) return std::string();
  const size_t dot = exePath.rfind('.');
  const size_t slash = exePath.find_last_of("/\\");
  // A dot before the last slash belongs to a folder name, so /opt/app.d/prog has no extension and
  // no stem.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return exePath.substr(0, dot);
}

std::string DialogPictureTarget(const std::string& exePath, int dialogId) {
  const std::string stem = DialogPictureStem(exePath);
  return stem.empty() ? stem : vy::Format("%s_Dlg%d.bmp", stem.c_str(), dialogId);
}

std::vector<std::string> DialogPictureCandidates(const std::string& exePath, int dialogId) {
  const std::string stem = DialogPictureStem(exePath);
  if (stem.empty()) return {};
  // The order sets the priority, as FindDialogPicture stops at the first hit: for /opt/prog.exe
  // and dialog 12, prog_Dlg12.bmp wins over the shared prog_Dlg.bmp.
  return {vy::Format("%s_Dlg%d.bmp", stem.c_str(), dialogId), vy::Format("%s_Dlg.bmp", stem.c_str())};
}

std::string FindDialogPicture(const std::string& exePath, int dialogId) {
  for (const std::string& p : DialogPictureCandidates(exePath, dialogId)) {
    // With an error code the test does not throw for a path that cannot be examined; such a
    // candidate is passed over.
    std::error_code ec;
    if (fs::is_regular_file(fs::path(vy::NativePath(p)), ec)) return p;
  }
  return std::string();
}

PictureChange CopyDialogPicture(const std::string& chosen, const std::string& target) {
  const fs::path from(vy::NativePath(chosen)), to(vy::NativePath(target));
  std::error_code ec;
  // The same file under another spelling of its path is still the target;
  // on this file system names differing in case are different files.
  if (from == to || fs::equivalent(from, to, ec)) return PictureChange::Unchanged;
  // The comparison can report an error when the target does not exist yet, which is normal for a
  // first copy and no reason to fail.
  ec.clear();
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) || ec) return PictureChange::CopyFailed;
  return PictureChange::Copied;
}
