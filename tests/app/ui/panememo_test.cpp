#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/core/paneoutput.h"
#include "app/core/pollcycle.h"
#include "app/core/trapcatalogue.h"
#include "app/ui/panememo.h"
#include "app/window/severitycolour.h"

namespace {

// The memo as a person sees it: the pane's lines, shown one block per line.
QString ShownText(const TPaneMemo& memo) { return memo.document()->toPlainText(); }

QString ExpectedText(const TPaneLines& lines) {
  QStringList text;
  for (int32_t i = 0; i < lines.Count(); ++i) text << QString::fromLatin1(lines.Strings(i));
  return text.join(u'\n');
}

QString FirstVisibleLine(const TPaneMemo& memo) {
  return memo.document()->findBlockByNumber(memo.verticalScrollBar()->value()).text();
}

class PaneMemo : public testing::Test {
 protected:
  void SetUp() override {
    memo.resize(300, 150);
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
  }

  // What the polling cycle does with one batch: entries at the top, then lines off the bottom,
  // inside one update bracket.
  void Cycle(int entries, int trimmed) {
    memo.Lines().BeginUpdate();
    for (int e = 0; e < entries; ++e) {
      const std::string entry = "entry " + std::to_string(next++) + "\r\n\tline two\r\n";
      memo.Lines().Insert(0, entry);
    }
    for (int t = 0; t < trimmed; ++t) memo.Lines().Delete(memo.Lines().Count() - 1);
    memo.Lines().EndUpdate();
  }

  TPaneMemo memo;
  int next = 1;
};

TEST_F(PaneMemo, ShowsTheLinesAfterEveryKindOfChange) {
  TPaneLines& lines = memo.Lines();
  const struct {
    const char* Name;
    std::function<void()> Change;
  } steps[] = {
      {"entries into the empty pane", [&] { Cycle(3, 0); }},
      {"part of the oldest entry trimmed", [&] { Cycle(2, 4); }},
      {"trimmed only", [&] { Cycle(0, 5); }},
      {"the new entry itself partly trimmed", [&] { Cycle(1, lines.Count() + 1); }},
      {"everything trimmed", [&] { Cycle(0, lines.Count()); }},
      {"one empty line", [&] { lines.Insert(0, ""); }},
      {"an entry above the empty line", [&] { Cycle(1, 0); }},
      {"an insert below the top", [&] { lines.Insert(2, "middle\r\n"); }},
      {"a delete above the bottom", [&] { lines.Delete(1); }},
      {"an entry after those", [&] { Cycle(1, 2); }},
      {"cleared", [&] { lines.Clear(); }},
      {"an entry after the clear", [&] { Cycle(1, 0); }},
      {"cleared with entries after it in one bracket",
       [&] {
         lines.BeginUpdate();
         lines.Clear();
         Cycle(2, 1);
         lines.EndUpdate();
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change();
    EXPECT_EQ(ShownText(memo), ExpectedText(lines));
    EXPECT_EQ(memo.document()->blockCount(), std::max(lines.Count(), 1));
  }
}

TEST_F(PaneMemo, ACycleLeavesTheLinesThatStayAlone) {
  Cycle(20, 0);
  QTextBlock kept = memo.document()->findBlockByNumber(30);
  const QString keptText = kept.text();
  kept.setUserState(42);  // what a fresh layout of the whole text would lose
  Cycle(2, 5);
  kept = memo.document()->findBlockByNumber(36);
  EXPECT_EQ(kept.text(), keptText);
  EXPECT_EQ(kept.userState(), 42);
  EXPECT_EQ(ShownText(memo), ExpectedText(memo.Lines()));
}

TEST_F(PaneMemo, NothingIsRedrawnWhileAnUpdateBracketIsOpen) {
  Cycle(5, 0);
  const QString before = ShownText(memo);
  int changes = 0;
  QObject::connect(memo.document(), &QTextDocument::contentsChange, [&] { ++changes; });
  memo.Lines().BeginUpdate();
  memo.Lines().Insert(0, "new\r\n");
  memo.Lines().Delete(memo.Lines().Count() - 1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(ShownText(memo), before);
  memo.Lines().EndUpdate();
  EXPECT_GT(changes, 0);
  EXPECT_EQ(ShownText(memo), ExpectedText(memo.Lines()));
}

TEST_F(PaneMemo, ControlOctetsAreShownAsPicturesAndStoredRaw) {
  memo.Lines().Insert(0, std::string("a\x1b[2Jb\0c\rd\te\x7f", 13));
  EXPECT_EQ(ShownText(memo), QString::fromUtf16(u"a\u241b[2Jb\u2400c\u240dd\te\u2421"));
  EXPECT_EQ(memo.Lines().Strings(0), std::string("a\x1b[2Jb\0c\rd\te\x7f", 13));
}

TEST_F(PaneMemo, AtTheTopNewEntriesAppearAtTheTop) {
  Cycle(20, 0);
  memo.verticalScrollBar()->setValue(0);
  Cycle(2, 3);
  EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
  EXPECT_EQ(FirstVisibleLine(memo), QStringLiteral("entry 22"));
}

TEST_F(PaneMemo, ScrolledAwayTheViewKeepsItsFirstVisibleLine) {
  memo.Lines().Insert(0, std::string(200, 'x'));  // something to scroll sideways, at the bottom
  Cycle(20, 0);
  const int sideways = 5;
  memo.horizontalScrollBar()->setValue(sideways);
  memo.verticalScrollBar()->setValue(10);
  const QString before = FirstVisibleLine(memo);
  ASSERT_FALSE(before.isEmpty());

  Cycle(2, 0);
  EXPECT_EQ(memo.verticalScrollBar()->value(), 16);
  EXPECT_EQ(FirstVisibleLine(memo), before);
  EXPECT_EQ(memo.horizontalScrollBar()->value(), sideways);

  Cycle(0, 7);  // trimming below the view does not move it
  EXPECT_EQ(FirstVisibleLine(memo), before);
}

// The colours of a line's characters as the document holds them: nothing for the pane's own.
std::set<std::optional<QRgb>> Colours(const QTextBlock& Block) {
  std::set<std::optional<QRgb>> colours;
  for (auto it = Block.begin(); !it.atEnd(); ++it) {
    const QTextCharFormat format = it.fragment().charFormat();
    colours.insert(format.hasProperty(QTextFormat::ForegroundBrush) ? std::optional(format.foreground().color().rgb())
                                                                    : std::nullopt);
  }
  return colours;
}

// An entry's first line in its severity's colour, its other lines and a trap without a severity in
// the pane's own; the same trap four times more is no new entry: its first line tells the repeats
// and the last one's time, in its colour still, also once the whole text is shown anew.
TEST_F(PaneMemo, FirstLinesInTheirSeveritysColourAndRepeatsCountedInPlace) {
  TPaneOutput pane(memo.Lines());
  const auto show = [&](TTrap& trap, uint64_t burst, uint32_t repeat, const std::string& time) {
    trap.Burst = burst;
    trap.Repeat = repeat;
    pane.Write({trap, BuildEntry(trap, time)});
    pane.EndCycle();
  };
  TTrap power;
  power.Sender = power.Agent = "127.0.0.1";
  power.Enterprise = "1.3.6.1.4.1.8743.1.3";
  power.Generic = 6;
  power.Specific = 2;
  power.AddBinding("1.3.6.1.4.1.8743.1.3.2.3", 4, "Mains lost");
  TTrapCatalogue().NameTrap(power);
  power.Severity = TSeverity::Critical;
  TTrap other = power;
  other.Specific = 1;
  TTrapCatalogue().NameTrap(other);
  other.Severity = TSeverity::None;

  show(power, 1, 0, "01/24/14 10:15:30");
  show(other, 2, 0, "01/24/14 10:15:30");
  for (uint32_t repeat = 1; repeat <= 4; ++repeat) show(power, 1, repeat, "01/24/14 10:15:3" + std::to_string(repeat));

  const QRgb red = 0xFF000000 | *SeverityColour(TSeverity::Critical);
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "shown anew" : "changed in place");
    if (whole) memo.Lines().Insert(memo.Lines().Count(), "below\r\n");  // not at the top: the whole text again
    QTextDocument& document = *memo.document();
    ASSERT_EQ(document.findBlockByNumber(0).text().toStdString(),
              "01/24/14 10:15:30\tTrap! \t127.0.0.1\tVelmora\tRunning")
        << ShownText(memo).toStdString();
    EXPECT_EQ(Colours(document.findBlockByNumber(0)), std::set<std::optional<QRgb>>{std::nullopt});
    const QTextBlock first = document.findBlockByNumber(3);  // after the first entry and its empty line
    EXPECT_EQ(first.text().toStdString(),
              "01/24/14 10:15:30\tTrap! \t127.0.0.1\tVelmora\tPowerfail\t(repeated 4 times, last at 01/24/14 10:15:34)")
        << ShownText(memo).toStdString();
    EXPECT_EQ(Colours(first), std::set<std::optional<QRgb>>{red});
    EXPECT_EQ(Colours(first.next()), std::set<std::optional<QRgb>>{std::nullopt});
    EXPECT_EQ(ShownText(memo), ExpectedText(memo.Lines()));
  }
}

}  // namespace
