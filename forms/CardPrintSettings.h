// The print settings of a card, kept per workstation in the local settings
// file (one group of rows per card key), and what the card print setup
// dialog checks before it saves them.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/VyUtil.h"

namespace vy::localdb {
class Database;
}

// Controls of the card print setup dialog (970).
namespace cardprintid {
inline constexpr int IDD_CARD_PRINT_SETUP = 970;
inline constexpr int IDC_TITLE = 1015, IDC_PAPER = 1019;
inline constexpr int IDC_LEFT = 1023, IDC_TOP = 1024, IDC_RIGHT = 1026, IDC_BOTTOM = 1025;
inline constexpr int IDC_SCREEN_WIDTH = 1029, IDC_SCREEN_HEIGHT = 1031;
inline constexpr int IDC_PORTRAIT = 1034, IDC_LANDSCAPE = 1035;
inline constexpr int IDC_TITLE_FONT = 1028, IDC_BODY_FONT = 1030, IDC_OK = 1027;
}  // namespace cardprintid

class CVyCardPrintSettings {
 public:
  CVyCardPrintSettings();

  // Reads the rows of the card key onto the values held (fields without a
  // row keep theirs); a landscape record then holds the sheet as printed.
  // False when the rows cannot be read.
  bool Load(vy::localdb::Database* local);
  // Replaces the rows of the card key, in one transaction: a refused row is
  // shown and the old rows stay. Paper as for portrait.
  bool Save(vy::localdb::Database* local) const;

  // The rows Save writes (code, value), paper as for portrait.
  std::vector<std::pair<int, std::string>> Rows() const;
  // Takes one stored row; unknown codes are ignored.
  void ApplyRow(int code, const std::string& value);

  std::string m_sTitle;
  VyLogFont m_TitleFont;
  VyLogFont m_BodyFont;
  uint32_t m_nTitleColor = 0;
  uint32_t m_nBodyColor = 0;
  int m_nLeft = 200, m_nTop = 200, m_nRight = 200, m_nBottom = 200;  // 0.1 mm
  int m_nPaperWidth = 2100, m_nPaperLength = 2970;                  // 0.1 mm
  int m_nScreenWidth = 0, m_nScreenHeight = 0;                      // pixels
  int m_nLandscape = 0;
  int m_nCardKey = 0;
};

// The paper list of the dialog and the text of a paper: the first list
// entry that begins with "%d x %d", else that text and " 自定义".
const std::vector<std::string>& CardPaperTexts();
std::string CardPaperText(int width, int length);

// OK of the dialog: reads the paper text into the record, then checks it in
// order; the message and the control that gets the focus, message null when
// all hold.
struct VyCardPrintCheck {
  const char* message = nullptr;
  int focusId = 0;
  explicit operator bool() const { return message != nullptr; }
};
VyCardPrintCheck CheckCardPrintSetup(const std::string& paperText, CVyCardPrintSettings& s);
