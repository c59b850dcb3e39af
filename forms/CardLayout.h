// A card: a title and texts placed in layout units (a bill, a receipt, a
// customer card), scaled to the window it is shown in or to the paper of its
// print settings. The geometry lives here; drawing onto a device, preparing
// a print job and the page setup dialog are defined with the windows
// (forms/wx/CardLayoutWx.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/VyUtil.h"

class wxDC;
struct CVyPrintInfo;
class CVyCardPrintSettings;

namespace vy::localdb {
class Database;
}

struct VyCardRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const VyCardRect&) const = default;
};

// How one item lands on a device: its border lines and its text lines.
struct VyCardLine {
  int x1, y1, x2, y2;
  bool operator==(const VyCardLine&) const = default;
};
struct VyCardTextLine {
  std::string text;
  VyCardRect strip;  // clipped to, filled behind the text
  int x = 0;         // the alignment point
  int y = 0;         // top of the text
};

class CVyCardItem {
 public:
  enum { kAlignLeft = 0, kAlignRight = 2, kAlignCentre = 6 };

  CVyCardItem() = default;
  void Clear() { *this = CVyCardItem(); }
  // Text, position, borders, then overlay, the first two further integers,
  // alignment and the last four further integers.
  void Set(const std::string& text, const VyCardRect& rect, const VyCardRect& borders, int overlay, int f1, int f2,
           int align, int f3, int f4, int f5, int f6);
  // A caption: no borders, left out of overlay prints.
  void SetCaption(int height, const std::string& text);

  // The text's lines, split at each "\" (never inside a double-byte
  // character).
  std::vector<std::string> Lines() const;
  // The border lines drawn on the device rectangle with a pen of that width.
  std::vector<VyCardLine> BorderLines(const VyCardRect& r, int pen) const;
  // The text lines in the device rectangle, for a font of that height.
  std::vector<VyCardTextLine> TextLines(const VyCardRect& r, int pen, int fontHeight) const;

  // The width and height of the item that show its text whole: the widest
  // line's extent and the font height in dots.
  int NeededWidth(int textWidth, int pen) const;
  int NeededHeight(int fontHeight, int pen) const;

  // Declared here, drawn with the windows.
  void Draw(wxDC& dc, const VyLogFont& font, uint32_t colour, bool overlayPrinting, int pen) const;

  std::string m_sText;
  VyCardRect m_Rect;
  VyCardRect m_Border{1, 1, 0, 0};  // 0 none, 1 single, 2 double line
  int m_nFurther[6] = {1, 1, 0, 2, 2, 1};
  int m_nAlign = kAlignCentre;
  int m_nOverlay = 1;  // printed by overlay printing
};

// The width and height in dots an item needs to show its text whole.
struct VyCardNeed {
  int width = 0, height = 0;
};

// The room a text needs between two unit coordinates of one axis, in dots.
struct VyCardSpan {
  int from = 0, to = 0;
  int need = 0;
  bool operator==(const VyCardSpan&) const = default;
};

// One axis of a card on a device: unit coordinates to dots at the device's
// scale, with more room where a span needs it. Each edge lies at least its
// scaled distance after the one before it and far enough after the start of
// every span ending there, so the edges keep their order and the edges
// shared by several rows stay shared.
class VyCardAxis {
 public:
  VyCardAxis() = default;
  // The edges are the unit coordinates of the card's item edges.
  VyCardAxis(double scale, int origin, std::vector<int> edges, const std::vector<VyCardSpan>& spans = {});
  // Dots from the origin to the unit coordinate.
  int Pos(int unit) const;

 private:
  double At(int unit) const;

  double m_dScale = 1;
  int m_nOrigin = 0;
  std::vector<int> m_Edges;
  std::vector<double> m_At;  // the place of each edge
};

// The axis on which every span gets its room while the stretch from `start`
// to `end` keeps the length it has at the scale: the other items give up
// room for it (the scale shrinks). When the spans need more than that
// length, the stretch grows and the other items keep their scale.
VyCardAxis FitCardAxis(double scale, int origin, const std::vector<int>& edges, const std::vector<VyCardSpan>& spans,
                       int start, int end);

// The scales and offsets of one device.
struct VyCardDevice {
  double scaleX = 1, scaleY = 1;
  double factorX = 1, factorY = 1;  // margin factors
  double fontFactor = 1;
  int marginLeft = 0, marginTop = 0;
  // Set when the texts were measured on the device (CVyCardLayout::Fit);
  // without them the scales alone place the items.
  bool fitted = false;
  VyCardAxis axisX, axisY;
};

class CVyCardLayout {
 public:
  CVyCardLayout();

  // The items' rectangles widened over each other; all 0 without items.
  void GetBoundingBox();
  // Scales of the screen; a side without extent (no items, all in one line)
  // keeps scale 1.
  void ComputeScreenScale();
  int TitleHeight() const { return m_Title.m_Rect.Height(); }

  // The screen, or the printer (print margins less the unprintable offsets
  // of the application's printer, in device dots through the factors).
  VyCardDevice ScreenDevice() const;
  VyCardDevice PrintDevice(int minMarginX, int minMarginY) const;
  VyCardRect TitleRect(const VyCardDevice& d) const;
  VyCardRect ItemRect(const VyCardRect& item, const VyCardDevice& d, const VyCardRect& title) const;
  // Gives the device the axes on which each text gets the room it needs
  // (the title's, then one per item; 0 for an item without text).
  void Fit(VyCardDevice& d, const VyCardNeed& title, const std::vector<VyCardNeed>& items) const;

  // The print scales in tenths of a millimetre per unit (before the factors):
  // the paper less its margins; with m_bKeepProportions, the card as the
  // screen shows it at its card size, enlarged evenly as far as that area
  // allows, with its fonts and lines.
  void ComputePrintScale();
  // Device dots per tenth of a millimetre of the printed page: the margin
  // factors, the device print scales and the print font factor.
  void SetPrintResolution(double dotsPerTenthX, double dotsPerTenthY);

  // Takes a settings record (title when not empty, margins, screen size when
  // both given, paper, colours, fonts, landscape).
  void TakeSettings(const CVyCardPrintSettings& s, bool screenAlways);
  // Loads the card key's settings; the title becomes a caption of the given
  // height with the stored title, else the default one.
  void LoadPrintSettings(int key, int titleHeight, const std::string& defaultTitle,
                         vy::localdb::Database* local = nullptr);

  // With the windows: the page setup dialog (true on OK), drawing onto a
  // device, preparing a print job (false when nothing can be printed).
  bool PageSetup();
  void Draw(wxDC& dc, bool overlay);
  // The device Draw uses: the texts measured in the fonts drawn with and
  // given their room (an overlay print keeps the stationery's places).
  VyCardDevice DrawDevice(wxDC& dc, bool overlay);
  // Where the whole card lands on the screen, title included.
  VyCardRect DrawnBox(wxDC& dc);
  bool PreparePrint(CVyPrintInfo& info);

  std::vector<CVyCardItem> m_Items;
  CVyCardItem m_Title;
  int m_nScreenLeft = 10, m_nScreenTop = 10, m_nScreenRight = 10, m_nScreenBottom = 10;  // pixels
  int m_nPrintLeft = 200, m_nPrintTop = 200, m_nPrintRight = 200, m_nPrintBottom = 200;  // 0.1 mm
  int m_nScreenWidth = 790, m_nScreenHeight = 470;                                       // pixels
  int m_nPaperWidth = 2100, m_nPaperLength = 2970;  // 0.1 mm, as printed
  uint32_t m_nTitleColor = 0, m_nBodyColor = 0;
  VyCardRect m_Box;
  VyLogFont m_TitleFont, m_BodyFont;
  int m_nLandscape = 0;
  double m_dScreenScaleX = 0, m_dScreenScaleY = 0;
  double m_dPrintScaleX = 0, m_dPrintScaleY = 0;
  double m_dMarginFactorX = 1.0, m_dMarginFactorY = 1.0;
  double m_dPrintFontFactor = 0;
  int m_nCardKey = 0;
  // Set by the print job while it draws a page: the pen width in dots.
  bool m_bPrinting = false;
  int m_nPrintPen = 1;
  // Set by the print job: a print in full keeps the card's proportions; an
  // overprint keeps the paper's geometry, which the stationery's boxes
  // follow, and its font heights in hundredths of an inch.
  bool m_bKeepProportions = false;
  // The pen of a printed page for the device's own pen width, in dots.
  int PrintPen(int devicePen) const;

 private:
  double m_dPaperScaleX = 0, m_dPaperScaleY = 0;  // tenths per unit
  double m_dTenthsPerPixel = 0;                    // kept proportions: a screen pixel on paper
};
