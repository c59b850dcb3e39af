// Where the program keeps its files, and the bridge between the system's GBK
// path texts and the file system's UTF-8 names.
#pragma once
#include <string>
#include <string_view>

namespace vy {

// The program's short name, used for the executable, the data and the
// configuration folders.
inline constexpr const char* kProgramName = "vydl";

// The program's data folder ("the program's folder" of the system): the
// folder named by $VYDL_DATA_DIR, else $XDG_DATA_HOME/vydl, else
// ~/.local/share/vydl. Created on first use. A GBK text, no trailing '/'.
std::string DataDir();
// The user's configuration folder: $XDG_CONFIG_HOME/vydl, else
// ~/.config/vydl. Created on first use (mode 0700).
std::string ConfigDir();
// The program's path as the system sees it: its name, with an extension,
// inside the data folder, so that the rules that cut a path at its last "."
// work as written.
std::string ExePath();
// The user's documents folder: XDG_DOCUMENTS_DIR of the user's
// user-dirs.dirs ($XDG_CONFIG_HOME, default ~/.config), else ~/Documents
// when it exists, else the home folder. A GBK text, no trailing '/'.
std::string DocumentsDir();

// GBK path text to the file system's name and back.
std::string NativePath(std::string_view gbkPath);
std::string FromNativePath(std::string_view nativePath);

// Creates a folder and its parents; false when that fails.
bool MakeDirs(std::string_view gbkPath, unsigned mode = 0755);

}  // namespace vy
