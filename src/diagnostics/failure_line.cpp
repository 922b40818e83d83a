/*
 * Composes the closing line from what FailureState gathered during the run; note_cause fills in
 * the cause beforehand, and failure_line only reads.
 */
#include "diagnostics/failure_line.h"

#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

// A cause as a line of prose: without the "*" that marks an error in the report, and without
// the blanks of a fixed-length text.
std::string bare(std::string_view text) {
  text = trimmed(text);
  while (!text.empty() && text.front() == '*') text.remove_prefix(1);
  return std::string(text);
}

std::string joined(const std::vector<std::string>& whats) {
  std::string out;
  // The separator goes before each entry but the first: "a" and "b" give "a; b".
  for (std::size_t k = 0; k < whats.size(); ++k) (out += k == 0 ? "" : "; ") += whats[k];
  return out;
}

}  // namespace

std::string failure_line(const FailureState& f, std::string_view dir) {
  // A stopped split run gets a line even when not_in_full is empty.
  if (!f.split_run || (!f.stopped && f.not_in_full.empty())) return "";
  std::string line = "tessaron: ";
  if (!dir.empty()) (line += dir) += ": ";
  if (!f.stopped) return line + "not split in full: " + joined(f.not_in_full);
  if (!f.record_file.empty()) (line += f.record_file) += ": ";
  // A cause of nothing but "*" comes back empty, so "stopped" stands in below.
  const std::string cause = bare(f.cause);
  line += cause.empty() ? "stopped" : cause;
  if (!f.writing.empty()) line += " (" + f.writing + " incomplete)";
  if (!f.not_in_full.empty()) line += "; before it not split in full: " + joined(f.not_in_full);
  if (f.not_reached > 0)
    line +=
        "; " + std::to_string(f.not_reached) + (f.not_reached == 1 ? " record file" : " record files") + " not reached";
  return line;
}

void note_cause(Run& r, std::string_view cause) {
  // A blank text leaves the cause open, so a later stop with words can still set it.
  if (r.failure.cause.empty() && !trimmed(cause).empty()) r.failure.cause = std::string(trimmed(cause));
}

}  // namespace tessaron
