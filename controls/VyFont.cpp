/*
 * Tracks what the operator changes in a font and reports only the attributes to be applied. The
 * constructor turns the mixed codes into keep states, the Choose and Popup methods record choices
 * with flags, Accept fixes the face and size, and GetLogFont writes the result. Accept must run
 * before GetLogFont, or a new face or size is not reported.
 */
#include "controls/VyFont.h"

#include <cstdlib>

#include "platform/text/Gbk.h"

std::string FontCode(char letter) { return std::string{'\x1b', letter}; }
bool HasFontCode(const std::string& codes, char letter) { return codes.find(FontCode(letter)) != std::string::npos; }

const std::vector<int>& FontSizeList() {
  static const std::vector<int> sizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
  return sizes;
}

namespace {
// Indexed like VyEffect, as are m_effect and the switches on e below; a change of order has to be
// made in all of them.
constexpr char kOn[4] = {'G', 'A', 'C', 'E'};
constexpr char kOff[4] = {'H', 'B', 'D', 'F'};
bool FontHas(const VyFontChoice& f, int e) {
  switch (e) {
    // Only a weight of exactly 700 counts as bold; 600 starts as off.
    case 0: return f.weight == 700;
    case 1: return f.italic;
    case 2: return f.underline;
    default: return f.strikeOut;
  }
}
}  // namespace

CVyFontState::CVyFontState(const VyFontChoice& font, VyColorRef colour, const std::string& mixed)
    : m_strMixed(mixed), m_font(font), m_given(colour), m_chosen(colour) {
  if (HasFontCode(mixed, 'Q')) m_bColourGiven = false;
  for (int e = 0; e < 4; ++e) {
    // Either letter of the pair marks the effect as mixed, whatever the font itself says.
    if (HasFontCode(mixed, kOn[e]) || HasFontCode(mixed, kOff[e]))
      m_effect[e] = VyEffectState::Keep;
    else
      m_effect[e] = FontHas(font, e) ? VyEffectState::On : VyEffectState::Off;
  }
  // These preselect the lists without setting the changed flags, so Accept does not take them for
  // choices.
  m_strFaceChoice = InitialFace();
  m_strSizeChoice = InitialSize();
}

std::string CVyFontState::InitialFace() const { return HasFontCode(m_strMixed, 'O') ? std::string() : m_font.face; }

std::string CVyFontState::InitialSize() const {
  if (HasFontCode(m_strMixed, 'P')) return std::string();
  // A size outside the list, such as 13, selects nothing.
  for (int s : FontSizeList())
    if (s == m_font.height) return vy::Format("%d", s);
  return std::string();
}

void CVyFontState::ChooseFace(const std::string& face) {
  m_strFaceChoice = face;
  m_bFaceChanged = true;
}

void CVyFontState::ChooseSize(const std::string& size) {
  m_strSizeChoice = size;
  m_bSizeChanged = true;
  m_bColourChanged = true;  // as the dialog always did: a new size also sets the colour
}

void CVyFontState::PopupResult(bool picked, VyColorRef colour) {
  // Keeping the colour leaves m_chosen and m_bColourChanged alone; GetLogFont needs both flags, so
  // no colour is reported.
  m_bColourGiven = picked;
  if (picked) {
    m_bColourChanged = true;
    m_chosen = colour;
  }
}

VyFontChoice CVyFontState::PreviewFont() const {
  VyFontChoice f = m_font;
  // An empty choice or a kept effect falls back to the font given at the start, so the preview
  // always has a complete font.
  if (!m_strFaceChoice.empty()) f.face = m_strFaceChoice;
  if (!m_strSizeChoice.empty()) f.height = std::atoi(m_strSizeChoice.c_str());
  for (int e = 0; e < 4; ++e) {
    if (m_effect[e] == VyEffectState::Keep) continue;
    const bool on = m_effect[e] == VyEffectState::On;
    switch (e) {
      case 0: f.weight = on ? 700 : 400; break;
      case 1: f.italic = on; break;
      case 2: f.underline = on; break;
      default: f.strikeOut = on; break;
    }
  }
  return f;
}

void CVyFontState::Accept() {
  // An untouched list yields an empty text, which GetLogFont reads as leaving that attribute
  // alone.
  m_strFace = m_bFaceChanged ? m_strFaceChoice : std::string();
  m_strSize = m_bSizeChanged ? m_strSizeChoice : std::string();
}

void CVyFontState::GetLogFont(VyFontChoice& font, VyColorRef& colour, std::string& result) const {
  result.clear();
  if (!m_strFace.empty()) {
    font.face = m_strFace;
    result += FontCode('O');
  }
  if (!m_strSize.empty()) {
    font.height = std::atoi(m_strSize.c_str());
    result += FontCode('P');
  }
  if (m_bColourChanged && m_bColourGiven) {
    colour = m_chosen;
    result += FontCode('Q');
  }
  // Effects are reported unless kept, even when unchanged: a plain font with nothing mixed and
  // nothing chosen gives the codes H, B, D and F. Choosing size 14 puts P and Q before them.
  for (int e = 0; e < 4; ++e) {
    if (m_effect[e] == VyEffectState::Keep) continue;
    const bool on = m_effect[e] == VyEffectState::On;
    switch (e) {
      case 0: font.weight = on ? 700 : 400; break;
      case 1: font.italic = on; break;
      case 2: font.underline = on; break;
      default: font.strikeOut = on; break;
    }
    result += FontCode(on ? kOn[e] : kOff[e]);
  }
}
