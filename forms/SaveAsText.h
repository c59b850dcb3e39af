// Saving a grid document's rows as a text file, without windows: the
// remembered column choice (year Cs 1358), the preview and file texts, the
// file written whole or not at all, and the default file name.
#pragma once
#include <string>
#include <vector>

class CVyDocData;
namespace vy::localdb {
class Database;
}

// " 0 2 5 " for the columns 0, 2 and 5 chosen.
std::string TextChoiceOf(const std::vector<bool>& chosen);
// The choice of count grid columns a stored text gives.
std::vector<bool> ParseTextChoice(const std::string& stored, int count);
// The document's remembered choice (none chosen when nothing is stored).
std::vector<bool> LoadTextChoice(CVyDocData& doc);
// Replaces the remembered choice in one transaction; false (the old row
// kept, the refusal shown by the data layer) when a statement failed.
bool StoreTextChoice(CVyDocData& doc, const std::vector<bool>& chosen);
// The grid columns of the document (its shown columns).
int TextColumnCount(CVyDocData& doc);
// The preview (lines ended by CR LF) and the file text (by LF) of the chosen
// columns; an empty cell of a NUMBER column is "0". Either may be null.
void BuildTextOutput(CVyDocData& doc, const std::vector<bool>& chosen, std::string* preview, std::string* file);
// Writes the file text with every LF as CR LF into a new file. The bytes go
// to a temporary file in the same folder that becomes the named file only
// when complete; an existing file is never replaced. False with the reason.
bool WriteTextFile(const std::string& path, const std::string& fileText, std::string* reason);
// The wizard's check of a file name through CVyFilePath (folders created):
// true for a valid name of a file that does not exist yet; else the status
// text.
bool CheckTextFilePath(const std::string& path, std::string* message);
// The document's text file name with its folder: the last folder a text was
// saved in, else the user's documents folder (in place of a floppy drive).
std::string DefaultTextFileName(CVyDocData& doc, vy::localdb::Database* local);
// That folder, ended by '/'.
std::string DefaultTextFolder(vy::localdb::Database* local);
void RememberTextFolder(const std::string& path, vy::localdb::Database* local);
inline constexpr int kTextFolderCsN = 12;  // local Cs 9009
inline constexpr const char* kTextFolderName = "文本文件";
