// The words of a PDF page with their boxes in points, as pdftotext -bbox
// finds them; texts in GBK.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/Gbk.h"
#include "tests/support/TestSupport.h"

namespace vy::test {

struct PdfWord {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
  double Height() const { return yMax - yMin; }
  double MidY() const { return (yMin + yMax) / 2; }
  double MidX() const { return (xMin + xMax) / 2; }
};

inline bool HavePdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// Empty when pdftotext fails.
inline std::vector<PdfWord> PdfPageWords(const std::string& pdf, int page = 1) {
  // One fixed name, so each call overwrites the page read before.
  const std::string html = TempDir() + "/words.html";
  const std::string cmd = "pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf +
                          "' '" + html + "'";
  std::vector<PdfWord> words;
  if (std::system(cmd.c_str()) != 0) return words;
  std::ifstream file(html, std::ios::binary);
  std::stringstream all;
  all << file.rdbuf();
  std::istringstream in(all.str());
  for (std::string line; std::getline(in, line);) {
    PdfWord w;
    char text[512] = {};
    // A word line fills four numbers and the text, 5 in all; other lines of the HTML fill fewer
    // and are skipped. The text ends at the "<" of the closing tag, and 511 leaves the last of the
    // 512 bytes for the terminator.
    if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%511[^<]", &w.xMin,
                    &w.yMin, &w.xMax, &w.yMax, text) == 5) {
      w.text = vy::Utf8ToGbk(text);
      words.push_back(w);
    }
  }
  return words;
}

// The first word equal to the whole text, or null. The pointer leads into words, so it holds only
// while that vector lives unchanged.
inline const PdfWord* FindPdfWord(const std::vector<PdfWord>& words, const std::string& text) {
  for (const PdfWord& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

}  // namespace vy::test
