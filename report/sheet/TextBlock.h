// The size of a text block as pasted: cells separated by tabs, rows ended
// by line feeds. Belongs with the form framework's grid; kept here until
// that framework holds it.
#pragma once
#include <string_view>

struct VyBlockSize {
  int rows = 0;
  int cols = 0;
};

// rows: the number of line feeds; cols: the most tabs in one line plus one,
// a tab that is the text's last byte not counted. A text without line
// feeds and without tabs (also the empty text) is one cell.
VyBlockSize GetTextBlockSize(std::string_view text);
