// The reader of the history store: the command line's queries, and a window that follows what a
// running collector writes. Read-only; it reads while another process writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/history/historyfile.h"
#include "app/history/historyrow.h"

// Which rows a query gives. Every condition given must hold.
struct THistoryFilter {
  std::optional<int64_t> SinceUs;  // received at or after (UTC microseconds since 1970)
  std::optional<int64_t> UntilUs;  // received before
  std::string Sender;              // the sender's address exactly; empty: any
  // A part of the entry text, family, trap name or JSON, letters in either case (ASCII
  // only), given in code page 1252 like the entry; empty: any.
  std::string Grep;
  size_t Limit = 0;          // only the newest Limit rows that match; 0: all
  bool NewestFirst = false;  // the order given back; oldest first otherwise
};

class THistoryReader {
 public:
  // Opens the store at Path read-only; waits a few seconds at most for a writer that holds it.
  // Throws EHistoryError naming the path and the reason: no file, not a history store, a newer
  // layout, a damaged file.
  explicit THistoryReader(std::string Path);
  ~THistoryReader();
  THistoryReader(const THistoryReader&) = delete;
  THistoryReader& operator=(const THistoryReader&) = delete;

  // Every function throws EHistoryError; a store without its table yet has no rows.

  // The rows that pass Filter, by the time they were received (rows of one time by id).
  std::vector<THistoryRecord> Query(const THistoryFilter& Filter);
  // The rows written after the row Id, in the order they were written, at most MaxRows of them:
  // what a window following a collector asks for once a second. Costs one look-up of an index
  // when there are none.
  std::vector<THistoryRecord> After(int64_t Id, size_t MaxRows);
  // The newest rows, oldest first: at most MaxRows, and no more than make at most MaxOctets of
  // entry text together (so that a window that starts again shows what its pane can hold).
  std::vector<THistoryRecord> Latest(size_t MaxRows, size_t MaxOctets);
  // The id of the newest row; 0 when there is none.
  int64_t LastId();
  // Whether the path now names another file than the one open: a writer moved a damaged store
  // aside and began a new one, whose ids start again. A follower then opens a new reader.
  bool Replaced() const;

 private:
  class TStore;
  std::string FPath;
  std::optional<TFileIdentity> FIdentity;
  std::unique_ptr<TStore> FStore;
};
