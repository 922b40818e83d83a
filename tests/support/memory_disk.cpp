/*
 * Keeps a whole file tree in one ordered map from normalised path to node, and serves reads,
 * writes, listings and directory reports from it. Paths are normalised on the way in, so that a
 * node's parent is found by cutting its key at the last slash. Writers look their node up again on
 * each write, while readers work on a copy taken when they were opened. A name that comes or goes
 * moves its directory's time on and queues a report if that directory is watched; take_changes
 * hands the queue over. One recursive mutex guards the map, so public calls may call each other
 * while holding it.
 */
#include "support/memory_disk.h"

#include <vector>

namespace tessaron {

namespace {

// "a/b/c" gives "a/b" and "a" gives "", the root. The root gives "" as well, so it looks like its
// own child to a caller that doesn't skip it.
std::string parent_of(const std::string& p) {
  auto k = p.rfind('/');
  return k == std::string::npos ? "" : p.substr(0, k);
}

// Owns its copy of the data and never goes back to the disk, so it needs no lock, and later writes
// or a removal don't reach it. The end of the data shows as Ok with got at 0.
class MemReader : public ReadStream {
 public:
  explicit MemReader(std::string data) : data_(std::move(data)) {}
  Outcome read(char* buf, std::size_t n, std::size_t& got) override {
    got = std::min(n, data_.size() - pos_);
    data_.copy(buf, got, pos_);
    pos_ += got;
    return Outcome::Ok;
  }
  // The file as it was opened: what it held then stays readable at any place.
  bool positional() const override { return true; }
  Outcome read_at(std::uint64_t at, char* buf, std::size_t n, std::size_t& got) override {
    // The comparison comes first because size() - at is unsigned: an offset past the end would
    // wrap to a huge count.
    got = at >= data_.size() ? 0 : std::min<std::size_t>(n, data_.size() - static_cast<std::size_t>(at));
    if (got > 0) data_.copy(buf, got, static_cast<std::size_t>(at));
    return Outcome::Ok;
  }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

}  // namespace

class MemWriter : public WriteStream {
 public:
  MemWriter(MemoryDisk& d, std::string path) : d_(d), path_(std::move(path)) {}
  Outcome write(const char* buf, std::size_t n) override {
    const std::lock_guard<std::recursive_mutex> lock(d_.mu_);
    if (!err_.ok()) return err_;
    // With a capacity of 1300 and 1250 bytes used, a write of 100 appends 50 and returns NoRoom.
    // err_ keeps that result, so later writes and close() return it too.
    if (d_.capacity >= 0 && d_.used() + static_cast<long long>(n) > d_.capacity) {
      // A test may set the capacity below what is already stored; without the floor of 0 the
      // negative room would turn into a huge size_t.
      long long room = std::max(0LL, d_.capacity - d_.used());
      append(buf, static_cast<std::size_t>(room));
      return err_ = Outcome::NoRoom;
    }
    append(buf, n);
    return Outcome::Ok;
  }
  Outcome close() override { return err_; }

 private:
  void append(const char* buf, std::size_t n) {
    // An empty path marks a scratch stream. It can't be mistaken for a file, since open_write
    // refuses the empty path, which is the root's key.
    if (path_.empty()) {
      scratch_.append(buf, n);
      return;
    }
    auto it = d_.nodes.find(path_);
    if (it == d_.nodes.end()) return;  // removed while open
    it->second.data.append(buf, n);
    it->second.mtime = d_.now;
    d_.changed(path_);
  }
  MemoryDisk& d_;
  std::string path_;
  std::string scratch_;
  Outcome err_;
};

// The root must exist before anything else: open_write looks for a parent node, and the recursion
// in mkdir stops at it.
MemoryDisk::MemoryDisk() { nodes[""] = Node{true, {}, {}, next_ino_++}; }

namespace {
// A moment as a count of seconds, only ever compared: later moments give larger counts.
std::int64_t seconds_of(const FileStamp& t) {
  // The factors 13 and 32 exceed any month and day, which keeps the order but not the distances:
  // 31 January to 1 February goes from 63 to 65 in days, a step of two.
  return ((((static_cast<std::int64_t>(t.year) * 13 + t.month) * 32 + t.day) * 24 + t.hour) * 60 + t.minute) * 60 +
         t.second;
}
}  // namespace

// Each name of a linked file has its own full copy of the node, so the caller edits the node at
// path first and this copies it over the others. The change count is raised before copying so that
// all names agree on it.
void MemoryDisk::changed(const std::string& path) {
  auto it = nodes.find(path);
  if (it == nodes.end()) return;
  Node& n = it->second;
  ++n.changes;
  if (n.links < 2) return;
  for (auto& [p, other] : nodes)
    if (p != path && !other.dir && other.ino == n.ino) other = n;
}

// Call this before the node is erased or overwritten: n refers into the map, and its number is
// what finds the other names.
void MemoryDisk::name_dropped(const std::string& path, const Node& n) {
  if (n.dir || n.links < 2) return;
  for (auto& [p, other] : nodes)
    if (p != path && !other.dir && other.ino == n.ino) {
      --other.links;
      ++other.changes;
    }
}

// Call this with a normalised path. A report carries only the last part of the path, "log" for
// "dir/log", with the number of the watch on the parent.
void MemoryDisk::entry_changed(const std::string& path, bool added) {
  auto par = nodes.find(parent_of(path));
  if (par == nodes.end()) return;
  par->second.mtime = now;
  auto w = watches_.find(par->second.ino);
  if (w == watches_.end()) return;
  const auto k = path.rfind('/');
  pending_.push_back(DirChange{w->second, k == std::string::npos ? path : path.substr(k + 1), added});
}

bool MemoryDisk::dir_version(const std::string& dir, DirVersion& out) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  auto it = nodes.find(norm(dir));
  if (it == nodes.end() || !it->second.dir) return false;
  // The memory disk's stamps are whole seconds, kept in the seconds count itself: a count of
  // nanoseconds from year 0 would not fit 64 bits.
  out = DirVersion{0, it->second.ino, seconds_of(it->second.mtime), seconds_of(it->second.mtime)};
  // The bytes its entries take as ext4 keeps them: 8 and the name rounded up to 4 bytes each,
  // "." and ".." included, in blocks of 4 KiB.
  const std::string d = it->first;
  // "." and ".." take 8 + 4 bytes each, hence 24. One entry with a 5-letter name adds 8 + 8,
  // giving 40, which rounds up to one block of 4096.
  std::uint64_t bytes = 24;
  // Keys below a directory are contiguous from d + "/" on. Starting at d itself would fail,
  // because "a-b" sorts between "a" and "a/" and would end the loop early. For the root the whole
  // map is walked.
  for (auto c = d.empty() ? nodes.begin() : nodes.upper_bound(d + "/"); c != nodes.end(); ++c) {
    const std::string& k = c->first;
    if (!d.empty() && k.compare(0, d.size() + 1, d + "/") != 0) break;
    const std::size_t from = d.empty() ? 0 : d.size() + 1;
    // Leaves out the root's own empty key and anything deeper than a direct child.
    if (k.size() <= from || k.find('/', from) != std::string::npos) continue;
    bytes += 8 + ((k.size() - from + 3) & ~std::size_t{3});
  }
  out.size = (bytes + 4095) / 4096 * 4096;
  return true;
}

// Each name ends in a zero byte. When list fails it leaves no entries, so the sink still gets its
// one part, empty, and the error is returned.
Outcome MemoryDisk::names(const std::string& dir, NameSink& out) {
  std::vector<DirEntry> entries;
  const Outcome err = list(dir, entries);
  std::string text;
  for (const DirEntry& e : entries) {
    text += e.name;
    text += '\0';
  }
  out.parts(1);
  out.part(0, std::move(text));
  return err;
}

// Stamps are whole seconds, so another change within the same second would leave the version
// equal. Only when now has passed that second does an equal version prove that nothing changed.
bool MemoryDisk::settled(const DirVersion& v) { return seconds_of(now) > v.mtime_ns; }

int MemoryDisk::watch(const std::string& dir) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  auto it = nodes.find(norm(dir));
  if (!watchable || watches_ended_ || it == nodes.end() || !it->second.dir) return -1;
  // emplace keeps an existing entry, so watching a directory twice returns the same number, and
  // the counter moves on only for a new watch.
  auto [w, fresh] = watches_.emplace(it->second.ino, next_watch_);
  if (fresh) ++next_watch_;
  return w->second;
}

void MemoryDisk::end_watches() {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  // Each open watch gets a last report without a name, queued before the numbers are cleared. From
  // then on watch() returns -1.
  for (const auto& w : watches_) pending_.push_back(DirChange{w.second, {}, false});
  watches_.clear();
  watches_ended_ = true;
}

bool MemoryDisk::take_changes(std::vector<DirChange>& out) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  // The swap puts whatever out held into pending_, and the clear then drops it, so a caller may
  // reuse its vector without old reports coming back. Queued changes are handed over even when the
  // answer is false.
  out.swap(pending_);
  pending_.clear();
  const bool complete = !lose_changes;
  lose_changes = false;
  return complete;
}

// "/a//b/../c/." becomes "a/c": empty parts and "." are skipped, and ".." drops the part before it
// or, at the root, does nothing.
std::string MemoryDisk::norm(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// Callers hold mu_. Every name counts its own copy, so a 100-byte file with two names uses 200.
long long MemoryDisk::used() const {
  long long n = 0;
  for (const auto& [k, v] : nodes) n += static_cast<long long>(v.data.size());
  return n;
}

FileInfo MemoryDisk::stat(const std::string& path) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  auto it = nodes.find(norm(path));
  if (it == nodes.end()) return FileInfo{};
  return FileInfo{it->second.dir ? Kind::Directory : Kind::Regular, it->second.data.size(), it->second.mtime};
}

FileId MemoryDisk::file_id(const std::string& path) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  auto it = nodes.find(norm(path));
  if (it == nodes.end()) return FileId{};
  const Node& n = it->second;
  FileId id;
  id.exists = true;
  id.regular = !n.dir;
  id.ino = n.ino;
  id.links = n.links;
  id.size = n.data.size();
  id.mtime_ns = seconds_of(n.mtime);
  // The change count stands in for a time, so two writes within one second of now still give
  // different ids.
  id.ctime_ns = static_cast<std::int64_t>(n.changes);
  return id;
}

std::unique_ptr<ReadStream> MemoryDisk::open_read(const std::string& path, Outcome& err) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  auto it = nodes.find(norm(path));
  if (it == nodes.end()) {
    err = Outcome::NotFound;
    return nullptr;
  }
  if (it->second.dir) {
    err = Outcome::IsDirectory;
    return nullptr;
  }
  err = Outcome::Ok;
  return std::make_unique<MemReader>(it->second.data);
}

std::unique_ptr<WriteStream> MemoryDisk::open_write(const std::string& path, bool append, Outcome& err) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  std::string p = norm(path);
  auto par = nodes.find(parent_of(p));
  // Unlike put, this makes no missing directories. All refusals come before nodes[p], which would
  // insert a node, and before the data is cleared.
  if (p.empty() || par == nodes.end() || !par->second.dir) {
    err = Outcome::NotFound;
    return nullptr;
  }
  auto it = nodes.find(p);
  if (it != nodes.end() && it->second.dir) {
    err = Outcome::IsDirectory;
    return nullptr;
  }
  if (it != nodes.end() && it->second.links > 1) {
    err = Outcome::HardLink;
    return nullptr;
  }
  const bool fresh = it == nodes.end();
  Node& n = nodes[p];
  if (fresh) {
    n.ino = next_ino_++;
    entry_changed(p, true);
  }
  if (!append) n.data.clear();
  n.mtime = now;
  ++n.changes;
  err = Outcome::Ok;
  return std::make_unique<MemWriter>(*this, p);
}

std::unique_ptr<WriteStream> MemoryDisk::create_new(const std::string& path, Outcome& err) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  // The lock is held across the check and the open, so no other thread can make the file in
  // between; open_write takes the same recursive mutex again.
  if (nodes.count(norm(path)) != 0) {
    err = Outcome::Exists;
    return nullptr;
  }
  return open_write(path, false, err);
}

std::unique_ptr<WriteStream> MemoryDisk::open_scratch(Outcome& err) {
  err = Outcome::Ok;
  return std::make_unique<MemWriter>(*this, "");
}

Outcome MemoryDisk::remove(const std::string& path) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  auto it = nodes.find(norm(path));
  if (it == nodes.end()) return Outcome::NotFound;
  if (it->second.dir) return Outcome::IsDirectory;
  // The key is copied because erase destroys it, and entry_changed still needs the path
  // afterwards.
  const std::string p = it->first;
  name_dropped(p, it->second);
  nodes.erase(it);
  entry_changed(p, false);
  return Outcome::Ok;
}

Outcome MemoryDisk::list(const std::string& dir, std::vector<DirEntry>& out) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  out.clear();
  std::string d = norm(dir);
  auto it = nodes.find(d);
  if (it == nodes.end()) return Outcome::NotFound;
  if (!it->second.dir) return Outcome::NotADirectory;
  for (const auto& [k, v] : nodes) {
    // The root is skipped here, since parent_of would give it as an entry of itself.
    if (k.empty() || parent_of(k) != d) continue;
    std::string name = d.empty() ? k : k.substr(d.size() + 1);
    out.push_back(DirEntry{name, FileInfo{v.dir ? Kind::Directory : Kind::Regular, v.data.size(), v.mtime}});
  }
  return Outcome::Ok;
}

std::uint64_t MemoryDisk::room(const std::string& /*dir*/) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  if (capacity < 0) return kNoLimit;
  return static_cast<std::uint64_t>(std::max(0LL, capacity - used()));
}

Outcome MemoryDisk::set_mtime(const std::string& path, const FileStamp& when) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  auto it = nodes.find(norm(path));
  if (it == nodes.end()) return Outcome::NotFound;
  it->second.mtime = when;
  changed(it->first);
  return Outcome::Ok;
}

void MemoryDisk::put(const std::string& path, std::string content, FileStamp when) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  std::string p = norm(path);
  std::string par = parent_of(p);
  if (!nodes.count(par)) mkdir(par);
  const auto old = nodes.find(p);
  const bool fresh = old == nodes.end();
  if (!fresh) name_dropped(p, old->second);  // a new file takes the name
  // The fresh number makes this a different file: other names of the old one keep their content.
  // Capacity isn't checked, so set-up can fill the disk past it.
  nodes[p] = Node{false, std::move(content), when, next_ino_++};
  if (fresh) entry_changed(p, true);
}

void MemoryDisk::link(const std::string& existing, const std::string& path) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  const std::string from = norm(existing), p = norm(path);
  auto it = nodes.find(from);
  // A missing source, a directory or a name already taken leaves the disk as it was, with no sign
  // to the caller.
  if (it == nodes.end() || it->second.dir || nodes.count(p) != 0) return;
  const std::string par = parent_of(p);
  if (!nodes.count(par)) mkdir(par);
  Node& n = nodes.find(from)->second;
  // The count is raised before the node is copied, so a file going from one name to two shows 2
  // under both.
  ++n.links;
  ++n.changes;
  for (auto& [q, other] : nodes)
    if (q != from && !other.dir && other.ino == n.ino) other = n;
  nodes[p] = n;
  entry_changed(p, true);
}

void MemoryDisk::mkdir(const std::string& path) {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  std::string p = norm(path);
  if (p.empty()) return;
  std::string par = parent_of(p);
  // Parents are made first, from the top down, so that entry_changed finds the parent node of each
  // new directory.
  if (!nodes.count(par)) mkdir(par);
  const bool fresh = nodes.count(p) == 0;
  nodes[p] = Node{true, {}, now, next_ino_++};
  if (fresh) entry_changed(p, true);
}

std::string MemoryDisk::content(const std::string& path) const {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  auto it = nodes.find(norm(path));
  return it == nodes.end() ? std::string() : it->second.data;
}

bool MemoryDisk::has(const std::string& path) const {
  const std::lock_guard<std::recursive_mutex> lock(mu_);
  return nodes.count(norm(path)) > 0;
}

}  // namespace tessaron
