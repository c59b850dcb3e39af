// libFuzzer target: any bytes as a report file, read as a whole .QVT sheet,
// as the cells of a .BSJ sub table and as the header alone. A sheet that was
// read must store and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "report/sheet/VyArchive.h"
#include "report/sheet/VybbData.h"

namespace {

void Fill(CVybbData& d, int rows, int cols, const std::string& longText) {
  d.nRowNum = rows;
  d.nColNum = cols;
  const int cells = rows * cols, nodes = (rows + 1) * (cols + 1);
  for (int i = 0; i < cells; ++i) {
    d.arCellText.push_back(i == 1 ? longText : "A" + std::to_string(i) + "\x01" + "=B" + std::to_string(i) + "\x01");
    d.arAlign.push_back({i % 3, 1});
    d.arSpanFrom.push_back({0, 0});
    d.arSpanTo.push_back({i == 0 ? 1 : 0, 0});
    d.arBkColor.push_back(0xFFFFFF);
    d.arNumFmt.push_back({2, i});
  }
  d.arNodeLine.assign(nodes, {1, 1});
  d.arNodeColor.assign(nodes, {0xC0C0C0, 0});
  d.arColWidth.assign(cols, 250);
  d.arRowHeight.assign(rows, 60);
  d.arColBreak = {1};
  d.arRowBreak = {};
  d.arSelRect = {VyRect4{0, 0, 1, 1}};
  d.bIsRowFirst = 2;
  d.sizePaper = {2970, 2100};
  d.sWritePsd = "w";
  d.varTable.Add(CVyVarItem("#a", "1+2", CVyVarItem::kNumber, "note"));
  d.varTable.Add(CVyVarItem("#b", "\"x\"", CVyVarItem::kString, ""));
}

// Report files written by the sheet's own writer.
void WriteSeeds(const std::string& folder) {
  CVybbData small;
  Fill(small, 2, 3, "\xB1\xA8\xB1\xED");
  CVybbData wide;
  Fill(wide, 4, 2, std::string(300, 'x'));
  if (!small.WriteReportFile(folder + "/small.QVT") || !small.WriteReportFile(folder + "/small.BSJ") ||
      !wide.WriteReportFile(folder + "/wide.QVT"))
    std::abort();
}

std::vector<uint8_t> Stored(const CVybbData& d) {
  CVyArchiveWriter w;
  d.Store(w);
  return w.Bytes();
}

}  // namespace

VY_FUZZ_SEED_MODE(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  {
    CVybbData d;
    CVyArchiveReader ar(bytes);
    d.LoadHeader(ar);
  }
  {
    CVybbData d;
    CVyArchiveReader ar(bytes);
    if (d.LoadHeader(ar)) d.LoadCells(ar);
    CVyArchiveReader cells(bytes);  // a .BSJ file holds the cells alone
    CVybbData b;
    b.LoadCells(cells);
  }
  CVybbData d;
  CVyArchiveReader ar(bytes);
  if (!d.Load(ar)) return 0;
  const std::vector<uint8_t> once = Stored(d);
  CVybbData again;
  CVyArchiveReader back(once);
  if (!again.Load(back) || back.Remaining() != 0 || Stored(again) != once) __builtin_trap();
  return 0;
}
