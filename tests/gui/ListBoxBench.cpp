// The server browser's list box with 500 server rows: sorting by a column (each run alternating the direction)
// and refreshing the label grid, and the filter pass over all rows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "gui/ListBox.h"
#include "gui/MenuDescs.h"
#include "kernel/FileManager.h"
#include "kernel/Function.h"
#include "kernel/Log.h"
#include "kernel/TextField.h"
#include "tests/common/TestCommon.h"

namespace {

// Also the item count of one iteration, so the reported rates are in rows; a FilterPass iteration
// counts 500 although it calls SetFilter twice.
constexpr int SERVER_ROWS = 500;

// A list box of 20 lines and six columns holding 500 rows as the front end hands them over.
struct sServerList {
  // Declared before the list, so it is constructed first and destroyed after it.
  test::cTempDir dir;
  cListBox list;
  sServerList() {
    logOpen();
    cFileManager::Init(false);
    std::filesystem::create_directories("fv/Menu");
    cFunction line;
    const float samples[] = {0, 1};
    line.Set(samples, 2, 0, 1, 0, 1);
    line.Save("fv/Menu/flash.fv");
    sListBoxDesc d{};
    CopyTextField(d.name, "ServersList");
    CopyTextField(d.group, "NULL");
    CopyTextField(d.columnsSize, "8 L 3 C 3 C 3 R 5 L 4 R");
    d.width = 26;
    d.height = 10;
    d.fontSize = 1;
    d.rows = 20;
    d.columns = 6;
    // No sorted column: the rows keep the order they were added in until a benchmark sorts them.
    d.sortedColumn = -1;
    d.visible = d.enabled = 1;
    list.Init(d);
    const char* modes[] = {"VORN", "MISS", "TDM"};
    // A fixed seed gives the same rows on each run, so timings compare; the unsigned product
    // simply wraps.
    unsigned state = 12345;
    for (int i = 0; i < SERVER_ROWS; ++i) {
      state = state * 214013u + 2531011u;
      // 0 to 16 players of 16, so the rows can include both empty and full servers for the filter.
      const int players = static_cast<int>((state >> 16) % 17), most = 16;
      // The quotes keep a name with a space in one column, and the row number at its end makes
      // each name unique, as AddItem can refuse a repeated one.
      const std::string row = "\"Server " + std::to_string((state >> 8) % 100000) + "-" + std::to_string(i) +
                              "\" \"" + std::to_string(players) + "/" + std::to_string(most) + "\" \"" +
                              modes[i % 3] + "\" \"" + std::to_string((state >> 4) % 300) + "\" \"map" +
                              std::to_string(i % 7) + "\" \"10.0.0." + std::to_string(i % 250) + "\"";
      list.AddItem(row.c_str(), "", i, 1, 0);
    }
  }
  ~sServerList() {
    // Runs before the members are destroyed, so the list lets go of its resources while the file
    // manager is still up.
    list.Release();
    cFileManager::Done();
  }
};

void SortAndRefresh(benchmark::State& state) {
  sServerList servers;
  const int column = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Sorting the same column again flips its direction, so after the first pass each sort starts
    // from rows in the opposite order.
    servers.list.SortByColumn(column);
    servers.list.Refresh();
  }
  state.SetItemsProcessed(state.iterations() * SERVER_ROWS);
}
BENCHMARK(SortAndRefresh)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void FilterPass(benchmark::State& state) {
  sServerList servers;
  int bits = LIST_FILTER_VORN | LIST_FILTER_EMPTY;
  for (auto _ : state) {
    // -1 has every bit set, so this empties the filter and the next call leaves just the bits it
    // names.
    servers.list.SetFilter(-1, 0);
    servers.list.SetFilter(bits, 1);
    // Switches full servers in and out, so successive iterations don't filter for the same set.
    bits ^= LIST_FILTER_FULL;
  }
  state.SetItemsProcessed(state.iterations() * SERVER_ROWS);
}
BENCHMARK(FilterPass)->Unit(benchmark::kMicrosecond);

}  // namespace
