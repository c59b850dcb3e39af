// Splits a path into its parts, checks it and creates missing folders,
// reporting the result as a status code with a fixed message. Paths may be
// written with "\" or "/"; both separate folders. Drive letters and network
// shares do not exist here: "D:\..." and "\\server\share\..." are reported
// as naming an invalid drive.
#pragma once
#include <string>

class CVyFilePath {
 public:
  explicit CVyFilePath(const std::string& path);
  virtual ~CVyFilePath() = default;

  // Status 2 when a file (not a folder) exists at the path; only while the
  // status is 1.
  void CheckExists();
  // Creates the folders of the path that are missing; status -21 when one
  // cannot be created.
  void CreateFolders(const std::string& path);
  // The status and its message (empty for an unknown code).
  int GetStatusText(std::string& text) const;
  int GetStatus() const { return m_nStatus; }

  // The root prefix and the rest of a path ("\" as separator); sets the
  // drive, server and status as it goes.
  void SplitPath(const std::string& path, std::string& prefix, std::string& rest);

  std::string m_strPath, m_strExt, m_strName, m_strDrive, m_strServer;

 private:
  void Parse();
  int m_nStatus = 1;
};

// A path as the operating system takes it: "\" becomes "/".
std::string OsPath(const std::string& path);
// Whether anything (file or folder) exists at the path.
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);

// The folder dialog's check of a typed folder: refuses an empty or
// unacceptable path, offers to create a missing one. False keeps the
// dialog open; every refusal is shown with the stop icon.
bool ValidateFolderPath(const std::string& path);
