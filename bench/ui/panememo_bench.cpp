// What one polling cycle costs the window's pane once it is full: the cycle puts one entry at the
// top and trims the bottom back to 131,072 characters, and the memo redraws. TPaneMemo applies the
// change; the yardstick lays out the whole text again, as a plain setPlainText would.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <clocale>
#include <cstdlib>
#include <string>

#include "app/core/paneoutput.h"
#include "app/ui/panememo.h"

namespace {

const std::string kEntry =
    "12/15/26 03:04:07\tTrap! \t10.0.0.5\tVelmora\tPowerfail\r\n\tUpTime: 1-02:03:04\r\n"
    "\t1.3.6.1.4.1.8743.1.1.1.0: Front office\r\n";

void OneCycle(TPaneMemo& memo) {
  TPaneLines& lines = memo.Lines();
  lines.BeginUpdate();
  lines.Insert(0, kEntry);
  while (lines.TextLength() > TPaneOutput::PaneLimit) lines.Delete(lines.Count() - 1);
  lines.EndUpdate();
}

// Enough entries that every further cycle trims.
void FillPane(TPaneMemo& memo) {
  while (memo.Lines().TextLength() + kEntry.size() + 2 <= TPaneOutput::PaneLimit) OneCycle(memo);
  OneCycle(memo);
}

void BM_CycleRedrawByChange(benchmark::State& state) {
  TPaneMemo memo;
  memo.resize(640, 420);
  memo.show();
  FillPane(memo);
  for (auto _ : state) {
    OneCycle(memo);
    QCoreApplication::processEvents();  // the paint that follows
  }
  state.counters["pane_chars"] = static_cast<double>(memo.Lines().TextLength());
}
BENCHMARK(BM_CycleRedrawByChange)->Unit(benchmark::kMicrosecond);

void BM_CycleRedrawWhole(benchmark::State& state) {
  TPaneMemo source;
  FillPane(source);
  const QString whole = source.toPlainText();
  QPlainTextEdit memo;
  memo.setLineWrapMode(QPlainTextEdit::NoWrap);
  memo.setUndoRedoEnabled(false);
  memo.resize(640, 420);
  memo.show();
  for (auto _ : state) {
    memo.setPlainText(whole);
    QCoreApplication::processEvents();
  }
  state.counters["pane_chars"] = static_cast<double>(whole.size());
}
BENCHMARK(BM_CycleRedrawWhole)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::setlocale(LC_ALL, "C");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
