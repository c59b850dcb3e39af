// The rules of the dialog base that need no window: where a dialog's
// background picture is looked for, and how a chosen picture is copied in.
#pragma once
#include <string>
#include <vector>

// The program's path without its extension, the stem of every picture
// name; empty when the path is shorter than five characters or has no
// extension.
std::string DialogPictureStem(const std::string& exePath);
// The dialog's own picture "%s_Dlg%d.bmp" (empty without a stem).
std::string DialogPictureTarget(const std::string& exePath, int dialogId);
// The pictures tried in order: "%s_Dlg%d.bmp", then "%s_Dlg.bmp".
std::vector<std::string> DialogPictureCandidates(const std::string& exePath, int dialogId);
// The first candidate that exists; empty when none does.
std::string FindDialogPicture(const std::string& exePath, int dialogId);

enum class PictureChange { Unchanged, Copied, CopyFailed };
// Copies the chosen file over the dialog's target (an existing target is
// replaced). Choosing the target itself changes nothing.
PictureChange CopyDialogPicture(const std::string& chosen, const std::string& target);
