#include "platform/dos/dir_listings.h"

#include <algorithm>

#include "platform/dos/dos_names.h"
#include "platform/text/text.h"

namespace tessaron {

namespace {
constexpr std::size_t kMaxListings = 64;  // more directories than a run looks into

// Makes each part of a directory's names into a table, on the thread that hands it over.
class TablesSink : public NameSink {
 public:
  explicit TablesSink(std::vector<NameTable>& tables) : tables_(tables) {}
  void parts(unsigned n) override { tables_.assign(n, NameTable()); }
  void part(unsigned k, std::string text) override { tables_[k].adopt(std::move(text)); }

 private:
  std::vector<NameTable>& tables_;
};
}  // namespace

void DirListings::Listing::add(std::string_view name) {
  if (parts.empty()) parts.emplace_back();
  for (const NameTable& p : parts)
    if (p.has(name)) return;
  parts.front().add(name);
}

void DirListings::Listing::remove(std::string_view name) {
  for (NameTable& p : parts) p.remove(name);
}

void DirListings::take_changes() {
  std::vector<DirChange> changes;
  if (!dirs_.take_changes(changes)) {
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
    if (c.added)
      l->second.add(c.name);
    else
      l->second.remove(c.name);
  }
}

const DirListings::Listing* DirListings::current(const std::string& dir, bool* fresh, bool* beyond) {
  const JustLeft left_now = std::exchange(just_left_, JustLeft{});
  forget_check();
  if (fresh) *fresh = false;
  if (beyond) *beyond = false;
  take_changes();
  // A lookup of a name to be made in a directory where makings of the run's own are in flight:
  // the versions within their span are the run's own, so the listing true when it opened, with
  // the names noted since, answers without a look, and so does a large directory without one.
  // The names still in flight are taken by making().
  if (const auto span = making_.find(dir); beyond != nullptr && span != making_.end()) {
    Making& m = span->second;
    if (m.listing_true) {
      const auto it = listings_.find(m.key);
      if (it != listings_.end()) return &it->second;
      m.listing_true = false;  // dropped meanwhile: read afresh below
    } else if (m.beyond) {
      *beyond = true;
      return nullptr;
    }
  }
  // A look at a directory right after a change of the run's own there, with nothing of the
  // run's between, not even the start of a lookup (a command's listing of the names its output
  // file was made among), or a lookup of a name to be made in a large directory with no call of
  // the run's between: the version that change left is the one a look would find, the change
  // and this look lying in the span the run's own changes are assumed to have to themselves. A
  // smaller directory's lookup, which answers from its names, looks as always.
  DirVersion v;
  if (left_now.valid && left_now.dir == dir &&
      (left_now.untouched || (beyond != nullptr && left_now.version.size > kFewNamesBytes)))
    v = left_now.version;
  else if (!dirs_.dir_version(dir, v))
    return nullptr;
  auto it = listings_.find(Key{v.dev, v.ino});
  if (it != listings_.end()) {
    const Listing& l = it->second;
    if (l.watch >= 0 || (l.settled && l.version == v)) {
      checked_ = Checked{dir, {}, v, true};
      return &l;
    }
  }

  if (beyond && v.size > kFewNamesBytes) {
    *beyond = true;
    checked_ = Checked{dir, {}, v, true};
    return nullptr;
  }

  // Read afresh. The watch begins before the version is taken and the names are read, so that
  // no change can fall between the listing and the first change reported after it; where no
  // watch begins, the version just read comes before the names as well.
  Listing l;
  l.watch = dirs_.watch(dir);
  if (l.watch < 0)
    l.version = v;
  else if (!dirs_.dir_version(dir, l.version))
    return nullptr;
  const Key key{l.version.dev, l.version.ino};
  const auto left = left_.find(key);
  l.settled = dirs_.settled(l.version) || (left != left_.end() && left->second == l.version);
  TablesSink sink(l.parts);
  if (!dirs_.names(dir, sink).ok()) return nullptr;
  if (listings_.size() >= kMaxListings) {
    listings_.clear();
    watched_.clear();
  }
  if (l.watch >= 0) watched_[l.watch] = key;
  if (paths_.size() >= kMaxListings) paths_.clear();
  paths_[dir] = key;
  checked_ = Checked{dir, {}, l.version, true};
  if (fresh) *fresh = true;
  auto& kept = listings_[key] = std::move(l);
  // Read within a span of the run's own makings: the names made before the read are in it, and
  // those made after it are noted into it as they end.
  if (const auto span = making_.find(dir); span != making_.end() && kept.watch < 0) {
    span->second.listing_true = true;
    span->second.beyond = false;
    span->second.key = key;
  }
  return &kept;
}

DirListings::Holding DirListings::holding(const std::string& dir, std::string_view name,
                                          std::vector<std::string>& variants) {
  variants.clear();
  // The changes reported so far come in first: a listing whose watch has ended is gone then,
  // and the name itself is asked for, as it would be without this look, rather than the
  // directory read afresh.
  take_changes();
  // While makings of the run's own are in flight there, a listing may lack a name already made:
  // the name itself is asked for.
  if (making_.count(dir) != 0) return Holding::Unknown;
  const auto p = paths_.find(dir);
  if (p == paths_.end()) return Holding::Unknown;
  const auto kept = listings_.find(p->second);
  if (kept == listings_.end()) return Holding::Unknown;
  bool any = false;
  kept->second.each_variant(name, [&any](std::string_view) { any = true; });
  if (any) return Holding::Unknown;
  if (kept->second.watch < 0 && !dirs_.settled(kept->second.version)) return Holding::Unknown;
  bool fresh = false;
  const Listing* l = current(dir, &fresh);
  if (!l || !(fresh || l->watch >= 0 || dirs_.settled(l->version))) return Holding::Unknown;
  l->each_variant(name, [&variants](std::string_view n) { variants.emplace_back(n); });
  std::sort(variants.begin(), variants.end());
  return variants.empty() ? Holding::None : Holding::Some;
}

DirListings::OwnChange DirListings::before_change(const std::string& path) {
  OwnChange c;
  const auto k = path.rfind('/');
  c.dir = k == std::string::npos ? "." : k == 0 ? "/" : path.substr(0, k);
  c.name = k == std::string::npos ? path : path.substr(k + 1);
  const bool plain = !c.name.empty() && c.name != "." && c.name != "..";
  if (plain && checked_.valid && checked_.path == path && checked_.dir == c.dir) {
    c.before = checked_.version;
    c.known = true;
  } else {
    c.known = plain && dirs_.dir_version(c.dir, c.before);
  }
  other_call();
  return c;
}

void DirListings::after_change(const OwnChange& c, bool added) {
  if (const auto span = making_.find(c.dir); span != making_.end()) {
    // A change of the run's own within the span of its makings there: the span's listing takes
    // it, and the span's end the version.
    if (!span->second.listing_true) return;
    const auto it = listings_.find(span->second.key);
    if (it == listings_.end()) return;
    if (added)
      it->second.add(c.name);
    else
      it->second.remove(c.name);
    return;
  }
  DirVersion after;
  if (!c.known || !dirs_.dir_version(c.dir, after) || after.dev != c.before.dev || after.ino != c.before.ino) return;
  just_left_ = JustLeft{c.dir, after, true, true};
  const Key key{after.dev, after.ino};
  // Only a version that moved is the run's: a call that made no change (a file that was there
  // already, opened again) leaves the version of whatever change came before.
  if (after != c.before) {
    if (left_.size() >= kMaxListings) left_.clear();
    left_[key] = after;
  }
  // A listing under a watch hears of the change from the watch; one that was not true just
  // before it is read afresh at the next answer, and is settled then by the version left here.
  auto it = listings_.find(key);
  if (it == listings_.end()) return;
  Listing& l = it->second;
  if (l.watch >= 0 || !l.settled || l.version != c.before) return;
  if (added)
    l.add(c.name);
  else
    l.remove(c.name);
  l.version = after;
}

DirListings::OwnChange DirListings::begin_making(const std::string& path) {
  const auto k = path.rfind('/');
  const std::string dir = k == std::string::npos ? "." : k == 0 ? "/" : path.substr(0, k);
  const auto open = making_.find(dir);
  if (open == making_.end()) {
    // The span opens: its version before is the one the lookup just looked at, as for any
    // change of the run's own.
    OwnChange c = before_change(path);
    Making m;
    m.before = c.before;
    m.known = c.known;
    m.key = Key{c.before.dev, c.before.ino};
    const auto it = c.known ? listings_.find(m.key) : listings_.end();
    const bool kept = it != listings_.end();
    m.listing_true = kept && it->second.watch < 0 && it->second.settled && it->second.version == c.before;
    m.beyond = c.known && !kept && c.before.size > kFewNamesBytes;
    m.names.push_back(c.name);
    making_.emplace(c.dir, std::move(m));
    return c;
  }
  other_call();
  OwnChange c;
  c.dir = dir;
  c.name = k == std::string::npos ? path : path.substr(k + 1);
  c.before = open->second.before;
  c.known = open->second.known;
  open->second.names.push_back(c.name);
  return c;
}

void DirListings::end_making(const OwnChange& c, bool made) {
  const auto span = making_.find(c.dir);
  if (span == making_.end()) return;
  Making& m = span->second;
  const auto n = std::find(m.names.begin(), m.names.end(), c.name);
  if (n != m.names.end()) m.names.erase(n);
  if (made && m.listing_true) {
    const auto it = listings_.find(m.key);
    if (it != listings_.end()) it->second.add(c.name);
  }
  // A making that failed may have failed on a name another process made within the span, which
  // may have left the directory's version as the run's own change left it: the span's versions
  // are no longer the run's own alone, and the listing is dropped, to be read afresh.
  if (!made) {
    m.listing_true = false;
    const auto it = m.known ? listings_.find(m.key) : listings_.end();
    if (it != listings_.end() && it->second.watch < 0) listings_.erase(it);
  }
  if (!m.names.empty()) return;
  // The span closes: one look at the directory gives the version it left.
  const Making done = std::move(m);
  making_.erase(span);
  forget_check();
  DirVersion after;
  if (!done.known || !dirs_.dir_version(c.dir, after) || after.dev != done.before.dev || after.ino != done.before.ino)
    return;
  just_left_ = JustLeft{c.dir, after, true};
  const Key key{after.dev, after.ino};
  if (after != done.before) {
    if (left_.size() >= kMaxListings) left_.clear();
    left_[key] = after;
  }
  if (!done.listing_true) return;
  const auto it = listings_.find(done.key);
  if (it == listings_.end() || it->second.watch >= 0) return;
  it->second.version = after;
  it->second.settled = true;  // the version is one the run's own change left
}

bool DirListings::making(const std::string& path) const {
  const auto k = path.rfind('/');
  const std::string dir = k == std::string::npos ? "." : k == 0 ? "/" : path.substr(0, k);
  const auto span = making_.find(dir);
  if (span == making_.end()) return false;
  const std::string_view name = k == std::string::npos ? std::string_view(path) : std::string_view(path).substr(k + 1);
  for (const std::string& n : span->second.names)
    if (same_name(n, name)) return true;
  return false;
}

void DirListings::forget(const std::string& dir) {
  other_call();
  if (const auto span = making_.find(dir); span != making_.end()) {
    span->second.listing_true = false;
    span->second.beyond = false;
  }
  DirVersion v;
  if (!dirs_.dir_version(dir, v)) return;
  const auto it = listings_.find(Key{v.dev, v.ino});
  if (it == listings_.end()) return;
  if (it->second.watch >= 0) watched_.erase(it->second.watch);
  listings_.erase(it);
}

std::vector<std::string> DirListings::variants(const std::string& dir, std::string_view name) {
  std::vector<std::string> out;
  const Listing* l = current(dir);
  if (!l) return out;
  l->each_variant(name, [&out](std::string_view n) { out.emplace_back(n); });
  std::sort(out.begin(), out.end());
  return out;
}

bool DirListings::variants_at_hand(const std::string& dir, std::string_view name, std::vector<std::string>& out) {
  out.clear();
  bool beyond = false;
  const Listing* l = current(dir, nullptr, &beyond);
  if (beyond) return false;
  if (l) l->each_variant(name, [&out](std::string_view n) { out.emplace_back(n); });
  std::sort(out.begin(), out.end());
  return true;
}

bool DirListings::matching(const std::string& dir, std::string_view pattern, std::vector<std::string>& out) {
  out.clear();
  const Listing* l = current(dir);
  if (!l) return false;
  l->each([&](std::string_view n) {
    if (wild_match(pattern, n)) out.emplace_back(n);
  });
  return true;
}

}  // namespace tessaron
