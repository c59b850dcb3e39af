// The font dialog's state without a window: which attributes are mixed
// (shown as keep), the keep / on / off state of the four effects, and the
// result codes. A code is the escape character followed by one letter:
// O face, P size, Q colour, G/H bold on/off, A/B italic, C/D underline,
// E/F strike-out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A font as the font dialog shows and returns it (size in points).
struct VyFontChoice {
  std::string face;  // GBK
  int height = 12;   // in points, as the size list shows it
  int weight = 400;  // 700 is bold
  bool italic = false, underline = false, strikeOut = false;
};

// A colour reference 0x00BBGGRR.
using VyColorRef = uint32_t;
inline constexpr int kColorKeep = -1;

enum class VyEffect { Bold = 0, Italic = 1, Underline = 2, StrikeOut = 3 };
enum class VyEffectState { On, Off, Keep };

std::string FontCode(char letter);
bool HasFontCode(const std::string& codes, char letter);

// The sizes of the size list, in order.
const std::vector<int>& FontSizeList();

class CVyFontState {
 public:
  CVyFontState(const VyFontChoice& font, VyColorRef colour, const std::string& mixed);

  VyEffectState Effect(VyEffect e) const { return m_effect[int(e)]; }
  void SetEffect(VyEffect e, VyEffectState s) { m_effect[int(e)] = s; }

  // The face list's choice ("" for none) and whether the operator chose it.
  void ChooseFace(const std::string& face);
  void ChooseSize(const std::string& size);
  // The colour popup ended with OK: picked a colour, or "保持原状".
  void PopupResult(bool picked, VyColorRef colour);

  // What the dialog first selects: the face unless it is mixed, the size
  // (as text) unless it is mixed; empty for none.
  std::string InitialFace() const;
  std::string InitialSize() const;
  // The colour the sample shows (white while keep) and whether it is keep.
  VyColorRef SampleColour() const { return m_bColourGiven ? m_chosen : 0xFFFFFF; }
  bool ColourGiven() const { return m_bColourGiven; }
  // The font and colour the preview draws with.
  VyFontChoice PreviewFont() const;
  VyColorRef PreviewColour() const { return m_bColourGiven ? m_chosen : m_given; }
  // The colour the popup opens with: -1 while keep.
  long PopupColour() const { return m_bColourGiven ? long(m_chosen) : -1L; }

  // OK: fixes the face and size texts from the current choices.
  void Accept();
  // Writes the attributes that were set into font and colour; the result
  // lists their codes.
  void GetLogFont(VyFontChoice& font, VyColorRef& colour, std::string& result) const;

  std::string m_strMixed;

 private:
  VyFontChoice m_font;
  VyColorRef m_given, m_chosen;
  bool m_bColourGiven = true, m_bColourChanged = false, m_bFaceChanged = false, m_bSizeChanged = false;
  std::string m_strFaceChoice, m_strSizeChoice;  // current list selections
  std::string m_strFace, m_strSize;              // fixed by Accept
  VyEffectState m_effect[4];
};
