#include "platform/dir_listings.h"

#include <algorithm>

#include "platform/dos_names.h"

namespace tessaron {

namespace {
constexpr std::size_t kMaxListings = 64;  // more directories than a run looks into
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

std::size_t DirListings::FoldHash::operator()(std::string_view s) const {
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a over the folded bytes
  for (char c : s) h = (h ^ static_cast<unsigned char>(fold(c))) * 1099511628211ULL;
  return static_cast<std::size_t>(h);
}

bool DirListings::FoldEq::operator()(std::string_view a, std::string_view b) const { return same_name(a, b); }

void DirListings::take_changes() {
  std::vector<DirChange> changes;
  if (!disk_.take_changes(changes)) {
    listings_.clear();
    watched_.clear();
    return;
  }
  for (const DirChange& c : changes) {
    auto w = watched_.find(c.watch);
    if (w == watched_.end()) continue;
    auto l = listings_.find(w->second);
    if (c.name.empty() || l == listings_.end()) {
      if (l != listings_.end()) listings_.erase(l);
      watched_.erase(w);
      continue;
    }
    Names& names = l->second.names;
    auto [b, e] = names.equal_range(c.name);
    auto same = std::find(b, e, c.name);
    if (c.added && same == e) names.insert(c.name);
    if (!c.added && same != e) names.erase(same);
  }
}

const DirListings::Listing* DirListings::current(const std::string& dir) {
  take_changes();
  DirVersion v;
  if (!disk_.dir_version(dir, v)) return nullptr;
  auto it = listings_.find(Key{v.dev, v.ino});
  if (it != listings_.end()) {
    const Listing& l = it->second;
    if (l.watch >= 0 || (l.settled && l.version == v)) return &l;
  }

  // Read afresh. The watch begins before the version is taken and the names are read, so that
  // no change can fall between the listing and the first change reported after it.
  Listing l;
  l.watch = disk_.watch(dir);
  if (!disk_.dir_version(dir, l.version)) return nullptr;
  l.settled = disk_.settled(l.version);
  std::vector<std::string> names;
  if (disk_.names(dir, names) != 0) return nullptr;
  l.names.reserve(names.size());
  for (std::string& n : names) l.names.insert(std::move(n));
  if (listings_.size() >= kMaxListings) {
    listings_.clear();
    watched_.clear();
  }
  const Key key{l.version.dev, l.version.ino};
  if (l.watch >= 0) watched_[l.watch] = key;
  auto& kept = listings_[key] = std::move(l);
  return &kept;
}

std::vector<std::string> DirListings::variants(const std::string& dir, std::string_view name) {
  std::vector<std::string> out;
  const Listing* l = current(dir);
  if (!l) return out;
  auto [b, e] = l->names.equal_range(std::string(name));
  out.assign(b, e);
  std::sort(out.begin(), out.end());
  return out;
}

bool DirListings::matching(const std::string& dir, std::string_view pattern, std::vector<std::string>& out) {
  out.clear();
  const Listing* l = current(dir);
  if (!l) return false;
  for (const std::string& n : l->names)
    if (wild_match(pattern, n)) out.push_back(n);
  return true;
}

}  // namespace tessaron
