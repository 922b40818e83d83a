/*
 * Answers name lookups from kept directory listings, each an open-addressed hash table over one
 * text of NUL-ended names. Both variants() and matching() go through current(), which first
 * applies the changes the disk reports, then either uses the kept listing or reads the directory
 * again. The hash folds letter case, so all spellings of a name share one probe chain: adding and
 * removing compare exactly, lookup compares without regard to case.
 */
#include "platform/dir_listings.h"

#include <algorithm>

#include "platform/dos_names.h"
#include "platform/text.h"

namespace tessaron {

namespace {
constexpr std::size_t kMaxListings = 64;  // more directories than a run looks into
char fold(char c) { return ascii_lower(c); }
}  // namespace

namespace {
std::uint64_t fold_hash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a over the folded bytes
  for (char c : s) h = (h ^ static_cast<unsigned char>(fold(c))) * 1099511628211ULL;
  return h;
}
}  // namespace

std::string_view DirListings::Names::name_of(const Slot& s) const {
  return std::string_view(text_.data() + (s.at - 1));  // each name ends in a NUL, which no name holds
}

// Sizes the table for n names at no more than half load, in a power of two so that a mask can pick
// the slot: 20 names get 64 slots. Rehashing drops the slots of removed names.
void DirListings::Names::reserve(std::size_t n) {
  std::size_t size = 16;
  while (size < 2 * n) size *= 2;
  if (size <= slots_.size()) return;
  std::vector<Slot> old(size);
  old.swap(slots_);
  used_ = 0;
  for (const Slot& s : old) {
    if (!holds(s)) continue;
    std::size_t i = s.hash & (slots_.size() - 1);
    while (slots_[i].at != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = s;
    ++used_;
  }
}

// Passing the slot count as the number of names doubles the table, 16 to 32; a table without slots
// gets 16.
void DirListings::Names::grow() { reserve(slots_.size()); }

void DirListings::Names::insert(std::uint32_t at, std::string_view name) {
  // Removed slots still count in used_, so at least half the slots are empty and every probe loop
  // ends. With 16 slots, the ninth insertion grows the table.
  if (2 * (used_ + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  const auto hash = static_cast<std::uint32_t>(fold_hash(name));
  std::size_t i = hash & mask;
  for (; slots_[i].at != 0; i = (i + 1) & mask)
    if (holds(slots_[i]) && slots_[i].hash == hash && name_of(slots_[i]) == name) return;
  // The offset is stored plus one because 0 marks an empty slot: the name at offset 0 is kept as
  // 1.
  slots_[i] = Slot{at + 1, hash};
  ++used_;
}

// Meant for a table still empty: slots are not cleared here, and old ones would point into the
// replaced text. Counting the NULs first lets the table be sized once.
void DirListings::Names::adopt(std::string text) {
  text_ = std::move(text);
  if (!text_.empty() && text_.back() != '\0') text_.push_back('\0');
  reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\0')));
  for (std::size_t at = 0; at < text_.size();) {
    const std::string_view name(text_.data() + at);
    insert(static_cast<std::uint32_t>(at), name);
    at += name.size() + 1;
  }
}

void DirListings::Names::add(std::string_view name) {
  const auto at = static_cast<std::uint32_t>(text_.size());
  text_.append(name);
  text_.push_back('\0');
  insert(at, name);  // a name that is there already leaves its copy unused in the text
}

void DirListings::Names::remove(std::string_view name) {
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  const auto hash = static_cast<std::uint32_t>(fold_hash(name));
  for (std::size_t i = hash & mask; slots_[i].at != 0; i = (i + 1) & mask)
    if (holds(slots_[i]) && slots_[i].hash == hash && name_of(slots_[i]) == name) {
      // Writing 0 here would end the probe chain early and hide names placed further along it.
      slots_[i].at = kGone;  // the text stays until the listing is next read
      return;
    }
}

template <class F>
void DirListings::Names::each_variant(std::string_view name, F&& f) const {
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  const auto hash = static_cast<std::uint32_t>(fold_hash(name));
  for (std::size_t i = hash & mask; slots_[i].at != 0; i = (i + 1) & mask)
    if (holds(slots_[i]) && slots_[i].hash == hash && same_name(name_of(slots_[i]), name)) f(name_of(slots_[i]));
}

template <class F>
void DirListings::Names::each(F&& f) const {
  for (const Slot& s : slots_)
    if (holds(s)) f(name_of(s));
}

void DirListings::take_changes() {
  std::vector<DirChange> changes;
  // When the disk cannot give the changes in full, no watched listing can be relied on, so all are
  // dropped and read again on demand.
  if (!disk_.take_changes(changes)) {
    listings_.clear();
    watched_.clear();
    return;
  }
  for (const DirChange& c : changes) {
    auto w = watched_.find(c.watch);
    if (w == watched_.end()) continue;
    auto l = listings_.find(w->second);
    // A change without a name cannot be applied to the table, so the listing and its watch entry
    // go, and the next lookup reads afresh.
    if (c.name.empty() || l == listings_.end()) {
      if (l != listings_.end()) listings_.erase(l);
      watched_.erase(w);
      continue;
    }
    if (c.added)
      l->second.names.add(c.name);
    else
      l->second.names.remove(c.name);
  }
}

// The pointer leads into listings_ and holds only until the next call, which may erase or replace
// the listing.
const DirListings::Listing* DirListings::current(const std::string& dir) {
  take_changes();
  DirVersion v;
  if (!disk_.dir_version(dir, v)) return nullptr;
  auto it = listings_.find(Key{v.dev, v.ino});
  if (it != listings_.end()) {
    const Listing& l = it->second;
    // A watched listing needs no version check, since its changes were taken in above.
    if (l.watch >= 0 || (l.settled && l.version == v)) return &l;
  }

  // Read afresh. The watch begins before the version is taken and the names are read, so that
  // no change can fall between the listing and the first change reported after it.
  Listing l;
  l.watch = disk_.watch(dir);
  // Taken before the names, so that a change during the read shows up as a different version at
  // the next lookup.
  if (!disk_.dir_version(dir, l.version)) return nullptr;
  l.settled = disk_.settled(l.version);
  std::string names;
  if (disk_.names(dir, names) != 0) return nullptr;
  l.names.adopt(std::move(names));
  // Both maps are emptied together, because watched_ holds keys into listings_.
  if (listings_.size() >= kMaxListings) {
    listings_.clear();
    watched_.clear();
  }
  // The key comes from the second version reading, as the path may have come to name another
  // directory since the first.
  const Key key{l.version.dev, l.version.ino};
  if (l.watch >= 0) watched_[l.watch] = key;
  auto& kept = listings_[key] = std::move(l);
  return &kept;
}

std::vector<std::string> DirListings::variants(const std::string& dir, std::string_view name) {
  std::vector<std::string> out;
  const Listing* l = current(dir);
  if (!l) return out;
  l->names.each_variant(name, [&out](std::string_view n) { out.emplace_back(n); });
  // The table yields names in slot order, which follows the hash, so name order has to be made
  // here.
  std::sort(out.begin(), out.end());
  return out;
}

bool DirListings::matching(const std::string& dir, std::string_view pattern, std::vector<std::string>& out) {
  out.clear();
  const Listing* l = current(dir);
  if (!l) return false;
  l->names.each([&](std::string_view n) {
    if (wild_match(pattern, n)) out.emplace_back(n);
  });
  return true;
}

}  // namespace tessaron
