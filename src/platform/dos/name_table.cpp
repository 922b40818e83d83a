/*
 * Finds names by linear probing over a power-of-two table of offsets into one text. The hash
 * ignores letter case while the probe compares exact bytes, so spellings that differ only in case
 * lie along the same run as separate entries. Insertion leaves at least half the slots empty, and
 * an empty slot is what ends a probe.
 */
#include "platform/dos/name_table.h"

#include <algorithm>

#include "platform/text/text.h"

namespace tessaron {

std::uint32_t NameTable::fold_hash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a over the folded bytes
  for (char c : s) h = (h ^ static_cast<unsigned char>(ascii_lower(c))) * 1099511628211ULL;
  return static_cast<std::uint32_t>(h);
}

void NameTable::reserve(std::size_t n) {
  std::size_t size = 16;
  while (size < 2 * n) size *= 2;
  if (size <= slots_.size()) return;
  std::vector<Slot> old(size);
  old.swap(slots_);
  used_ = 0;
  for (const Slot& s : old) {
    // Removed marks are dropped here, so used_ counts only live names again.
    if (!holds(s)) continue;
    std::size_t i = s.hash & (slots_.size() - 1);
    while (slots_[i].at != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = s;
    ++used_;
  }
}

std::size_t NameTable::probe(std::string_view name, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (; slots_[i].at != 0; i = (i + 1) & mask)
    if (holds(slots_[i]) && slots_[i].hash == hash && name_of(slots_[i]) == name) break;
  return i;
}

void NameTable::insert(std::uint32_t at, std::string_view name) {
  // Growth comes before the probe, since it moves the slots and a new table has none to probe.
  // With 16 slots and 8 used, 2 * 9 exceeds 16 and the table doubles to 32.
  if (2 * (used_ + 1) > slots_.size()) reserve(slots_.size());
  const std::uint32_t hash = fold_hash(name);
  Slot& s = slots_[probe(name, hash)];
  if (holds(s)) return;
  s = Slot{at + 1, hash};
  ++used_;
}

void NameTable::adopt(std::string text) {
  text_ = std::move(text);
  if (!text_.empty() && text_.back() != '\0') text_.push_back('\0');
  reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\0')));
  for (std::size_t at = 0; at < text_.size();) {
    const std::string_view name(text_.data() + at);
    insert(static_cast<std::uint32_t>(at), name);
    at += name.size() + 1;
  }
}

void NameTable::add(std::string_view name) {
  const auto at = static_cast<std::uint32_t>(text_.size());
  text_.append(name);
  text_.push_back('\0');
  insert(at, name);  // a name that is there already leaves its copy unused in the text
}

bool NameTable::has(std::string_view name) const {
  return !slots_.empty() && holds(slots_[probe(name, fold_hash(name))]);
}

void NameTable::remove(std::string_view name) {
  if (slots_.empty()) return;
  Slot& s = slots_[probe(name, fold_hash(name))];
  // Setting 0 here would end the probe early for names placed further along the run.
  if (holds(s)) s.at = kGone;  // the text stays until the listing is next read
}

}  // namespace tessaron
