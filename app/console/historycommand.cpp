/*
 * Runs a history query in two stages: it reads the matching records into memory, then prints them
 * in batches through the console's buffered output, as stored JSON lines or tagged text, and stops
 * early once nobody reads.
 */
#include "app/console/historycommand.h"

#include <cstddef>
#include <vector>

#include "app/console/standardoutput.h"
#include "app/console/terminaltext.h"
#include "app/console/textoutput.h"
#include "app/history/historyerror.h"
#include "app/system/standardoutput.h"

namespace {

// Rows written out together: what waits for standard output stays far below its limit.
constexpr size_t RowsPerFlush = 256;

}  // namespace

int ShowHistory(const std::string& Path, const THistoryQuery& Query,
                const std::function<void(const std::string&)>& Say) {
  std::vector<THistoryRecord> records;
  // The whole result is read before any output, so a store that fails with EHistoryError gives
  // status 2 and no partial listing.
  try {
    THistoryReader reader(Path);
    records = reader.Query(Query.Filter);
  } catch (const EHistoryError& error) {
    Say(error.what());
    return 2;
  }
  TStandardOutput output(Say);
  const TTextOutput text(output, ColourOnStandardOutput());
  for (size_t i = 0; i < records.size() && !output.NobodyReads(); ++i) {
    const THistoryRow& row = records[i].Row;
    output.Write(Query.Json ? row.Json + "\n" : text.Tagged(row));
    if ((i + 1) % RowsPerFlush == 0) output.Flush();
  }
  output.Finish();
  return 0;
}
