#include "platform/dos/file_layer.h"

#include <cstring>

namespace tessaron {

namespace {
constexpr std::size_t kBuf = FileLayer::kBufferSize;

std::string plain(std::string p) {
  while (p.size() > 2 && p.compare(0, 2, "./") == 0) p.erase(0, 2);
  return p;
}

// What follows the last separator of a host path: the file's own name.
std::string_view last_component(std::string_view p) {
  const auto k = p.rfind('/');
  return k == std::string_view::npos ? p : p.substr(k + 1);
}
}  // namespace

FileLayer::~FileLayer() { (void)close_all(); }  // a unit left open at the end has no one to tell

bool FileLayer::other_case(std::string_view path, std::string_view name) const {
  return last_component(path) != last_component(names_.written(name));
}

FileLayer::Unit* FileLayer::find(int unit) {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : &it->second;
}

const FileLayer::Unit* FileLayer::find(int unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : &it->second;
}

IoStatus FileLayer::connect(Unit& u, std::string_view name, OpenStatus status, Position pos, Access access,
                            bool& made) {
  Disk& disk = names_.disk();
  Outcome err;
  // What the disk could not do (an I/O error where it gave no reason).
  const auto failed = [&err] { return err.ok() ? IoStatus(IoStatus::Other) : err; };
  if (status == OpenStatus::Scratch) {
    u.wr = disk.open_scratch(err);
    if (!u.wr) return failed();
  } else {
    // A file that may be made is looked up as one to be written; one that must be there, in
    // every letter case.
    const bool may_make = status != OpenStatus::Old && access != Access::Read;
    DosNames::Found found = names_.find_to_change(name, may_make);
    u.path = std::move(found.path);
    const FileInfo fi = found.info;
    if (u.path.empty()) return IoStatus::NotFound;
    if (status == OpenStatus::Old && fi.kind == Kind::Missing) return IoStatus::Missing;
    // A new file's name that stands for a file under another letter case is taken (make_new).
    if (status == OpenStatus::New && (fi.kind != Kind::Missing || other_case(u.path, name))) return IoStatus::Exists;
    if (fi.kind == Kind::Directory) return IoStatus::IsDirectory;
    // A device or a pipe is no text file: reading one may never end (an endless line of NUL
    // bytes) or never begin (a pipe without a writer), and so may writing one.
    if (fi.kind == Kind::Other) return IoStatus::IsDevice;
    const bool missing = fi.kind == Kind::Missing;
    if (status == OpenStatus::New) {
      // Made in one step with the test that no file of the name exists in any form.
      u.wr = disk.create_new(u.path, err);
      if (!u.wr) return failed();
    } else if (access != Access::Read) {
      u.wr = disk.open_write(u.path, pos == Position::Append || access == Access::ReadWrite, err);
      if (!u.wr) return failed();
    }
    made = missing && u.wr != nullptr;
    if (access != Access::Write && pos == Position::Start && !(missing && access == Access::Write)) {
      u.rd = disk.open_read(u.path, err);
      if (!u.rd) {
        if (u.wr) (void)u.wr->close();  // the read's failure is the one to tell
        return failed();
      }
    }
  }
  // The buffers are made at the first read or write: a unit whose stream is read or written by
  // someone else (a channel file filled ahead, a record file read in windows) needs none.
  return IoStatus::Ok;
}

IoStatus FileLayer::open(int unit, std::string_view name, OpenStatus status, Position pos, Access access, bool* made) {
  (void)close(unit);  // a unit in use is given up for the new file
  Unit u;
  bool made_here = false;
  const IoStatus st = connect(u, name, status, pos, access, made_here);
  if (made) *made = st == IoStatus::Ok && made_here;
  if (st != IoStatus::Ok) {
    if (!keep_failed_opens) return st;
    // The unit stays taken, under the name, with nothing to read or write on it.
    u.rd.reset();
    u.wr.reset();
    u.err = st;
  }
  units_.emplace(unit, std::move(u));
  return st;
}

IoStatus FileLayer::flush(Unit& u) {
  if (u.err == IoStatus::Ok && u.wlen > 0 && u.wr) u.err = u.wr->write(u.wbuf.data(), u.wlen);
  u.wlen = 0;
  return u.err;
}

IoStatus FileLayer::flush(int unit) {
  Unit* u = find(unit);
  if (!u) return IoStatus::NotOpen;
  return flush(*u);
}

IoStatus FileLayer::close(int unit) {
  auto it = units_.find(unit);
  if (it == units_.end()) return IoStatus::Ok;
  Unit& u = it->second;
  IoStatus err = flush(u);
  if (u.wr) {
    const IoStatus c = u.wr->close();
    if (err == IoStatus::Ok) err = c;
    // A file written in full and closed is a regular file at its path: whoever dates it next
    // need not ask.
    if (err == IoStatus::Ok && !u.path.empty()) names_.closed(u.path);
  }
  // Its buffer is kept for the next unit that needs one (every buffer is of one size).
  if (spare_.empty()) spare_ = std::move(u.wbuf.empty() ? u.rbuf : u.wbuf);
  units_.erase(it);
  return err;
}

void FileLayer::give_room(Bytes& buf) {
  if (spare_.empty())
    buf.reset(kBuf);
  else
    buf = std::move(spare_);
}

IoStatus FileLayer::close_all() {
  IoStatus first = IoStatus::Ok;
  while (!units_.empty()) {
    const IoStatus e = close(units_.begin()->first);
    if (first == IoStatus::Ok) first = e;
  }
  return first;
}

std::string FileLayer::host(std::string_view name) const {
  if (const auto m = made_.find(name); m != made_.end()) return m->second;
  return names_.host(name);
}

bool FileLayer::is_open(int unit) const { return find(unit) != nullptr; }

std::string FileLayer::path(int unit) const {
  const Unit* u = find(unit);
  return u ? u->path : std::string();
}

bool FileLayer::is_open_name(std::string_view name) const {
  // Only a unit whose file has the name's last component, in any letter case, can hold it: the
  // name is looked up on the disk only then.
  const std::string last(last_component(names_.written(name)));
  bool near = false;
  for (const auto& [n, u] : units_) near = near || (!u.path.empty() && same_name(last_component(u.path), last));
  if (!near) return false;
  const std::string p = plain(names_.host(name));
  for (const auto& [n, u] : units_)
    if (!u.path.empty() && plain(u.path) == p) return true;
  return false;
}

bool FileLayer::exists(std::string_view name) const {
  const DosNames::Found f = names_.find(name);
  return !f.path.empty() && f.info.kind != Kind::Missing;
}

bool FileLayer::exists_to_write(std::string_view name) const {
  const DosNames::Found f = names_.find_to_write(name);
  return !f.path.empty() && f.info.kind != Kind::Missing;
}

namespace {
// The status of a making refused by what stands at its path.
IoStatus taken_by(Kind k) {
  return k == Kind::Directory ? IoStatus::IsDirectory : k == Kind::Other ? IoStatus::IsDevice : IoStatus::Exists;
}
}  // namespace

FileLayer::ToMake FileLayer::reserve_new(std::string_view name, IoStatus& status) {
  // A making of the name still in flight holds it, as the file it makes will.
  if (pending_.count(name) != 0) {
    status = IoStatus::Exists;
    return {};
  }
  // A making of the name forgets where an earlier one made it: only the last can be adopted.
  if (const auto m = made_.find(name); m != made_.end()) made_.erase(m);
  names_.closed("");  // the run reaches the disk
  const DosNames::Found found = names_.find_to_make(name);
  const std::string& path = found.path;
  status = path.empty() ? IoStatus::NotFound : IoStatus::Ok;
  if (status != IoStatus::Ok) return {};
  DirListings& listings = names_.listings();
  // A making of the run's own in flight under another letter case takes the name as its file
  // will once made.
  if (listings.making(path)) {
    status = IoStatus::Exists;
    return {};
  }
  // A name that stands for a file under another letter case is taken: the lookup saw that file
  // there (a name its listing holds that is gone it never gives). Nothing is made under that
  // case, since a making that succeeds there would find the file removed since, and would give
  // the run's file the other's name in place of its own. A lookup that looked at the path as
  // written and found something there has its answer too: the making would fail on it.
  if (other_case(path, name) || found.info.kind != Kind::Missing) {
    status = taken_by(found.info.kind);
    return {};
  }
  pending_.emplace(std::string(name), listings.begin_making(path));
  made_.emplace(std::string(name), path);
  return ToMake{&names_.unnoted(), path};
}

void FileLayer::made_new(std::string_view name, bool made) {
  const auto p = pending_.find(name);
  if (p == pending_.end()) return;
  names_.listings().end_making(p->second, made);
  pending_.erase(p);
  if (made) return;
  if (const auto m = made_.find(name); m != made_.end()) made_.erase(m);
}

std::unique_ptr<WriteStream> FileLayer::make_new(std::string_view name, IoStatus& status) {
  const ToMake to = reserve_new(name, status);
  if (!to.disk) return nullptr;
  Outcome err;
  // A file of the name that exists in any form is never emptied or written through. What
  // stands in the way is looked at only when there is one, so that a directory or a device of
  // the name is told as such.
  std::unique_ptr<WriteStream> w = to.disk->create_new(to.path, err);
  made_new(name, w != nullptr);
  if (!w)
    status = err.is(Outcome::Exists) ? taken_by(names_.disk().stat(to.path).kind) : err.ok() ? IoStatus::Other : err;
  return w;
}

IoStatus FileLayer::adopt(int unit, std::string_view name, std::unique_ptr<WriteStream> stream) {
  (void)close(unit);  // a unit in use is given up for the adopted file
  if (!stream) return IoStatus::Other;
  Unit u;
  // The stream is the one make_new made last under the name (a second making of a name whose
  // file is still there fails, and forgets the first path): its path is known.
  if (const auto m = made_.find(name); m != made_.end()) {
    u.path = std::move(m->second);
    made_.erase(m);
  } else {
    u.path = names_.host(name);
  }
  u.wr = std::move(stream);
  units_.emplace(unit, std::move(u));
  return IoStatus::Ok;
}

const ReadStream* FileLayer::stream(int unit) const {
  const Unit* u = find(unit);
  return u ? u->rd.get() : nullptr;
}

ReadStream* FileLayer::stream(int unit) {
  Unit* u = find(unit);
  return u ? u->rd.get() : nullptr;
}

IoStatus FileLayer::read_into(Unit& u, char* text, std::size_t len, std::size_t& kept) {
  std::size_t total = 0;  // characters of the line, however many are kept
  bool any = false, ended = false;
  char last = 0;
  while (!ended) {
    if (u.rpos == u.rlen) {
      if (u.reof) break;
      if (u.rbuf.empty()) give_room(u.rbuf);
      std::size_t got = 0;
      if (const Outcome st = u.rd->read(u.rbuf.data(), u.rbuf.size(), got); !st.ok()) return st;
      u.rpos = 0;
      u.rlen = got;
      if (got == 0) {
        u.reof = true;
        break;
      }
    }
    const char* start = u.rbuf.data() + u.rpos;
    const std::size_t avail = u.rlen - u.rpos;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', avail));
    const std::size_t seg = nl ? static_cast<std::size_t>(nl - start) : avail;
    if (total < len) std::memcpy(text + total, start, std::min(seg, len - total));
    if (seg > 0) last = start[seg - 1];
    total += seg;
    any = true;
    u.rpos += seg + (nl ? 1 : 0);
    ended = nl != nullptr;
  }
  if (!any) return IoStatus::Eof;
  u.last_crlf = ended && last == '\r';
  kept = std::min(total, len);
  if (last == '\r' && total > 0 && total <= len) kept = total - 1;  // the CR is not part of the line
  return IoStatus::Ok;
}

IoStatus FileLayer::read_line(int unit, char* text, std::size_t len) {
  Unit* u = find(unit);
  if (!u) return IoStatus::NotOpen;
  if (!u->rd) return IoStatus::Eof;
  std::size_t kept = 0;
  const IoStatus st = read_into(*u, text, len, kept);
  if (st == IoStatus::Ok) std::memset(text + kept, ' ', len - kept);
  return st;
}

IoStatus FileLayer::read_view(int unit, std::size_t len, std::string_view& line) {
  Unit* u = find(unit);
  if (!u) return IoStatus::NotOpen;
  if (!u->rd) return IoStatus::Eof;
  // Most lines stand whole in the buffer: they are handed out where they lie, uncopied.
  const char* start = u->rbuf.data() + u->rpos;
  const std::size_t avail = u->rlen - u->rpos;
  if (const char* nl = avail ? static_cast<const char*>(std::memchr(start, '\n', avail)) : nullptr) {
    std::size_t n = static_cast<std::size_t>(nl - start);
    u->rpos += n + 1;
    u->last_crlf = n > 0 && start[n - 1] == '\r';
    if (u->last_crlf) --n;
    line = std::string_view(start, std::min(n, len));
    return IoStatus::Ok;
  }
  // A line that runs past the buffer is gathered, its first len characters only.
  if (u->spill.size() < len) u->spill.resize(len);
  std::size_t kept = 0;
  const IoStatus st = read_into(*u, u->spill.data(), len, kept);
  line = st == IoStatus::Ok ? std::string_view(u->spill.data(), kept) : std::string_view();
  return st;
}

bool FileLayer::last_crlf(int unit) const {
  const Unit* u = find(unit);
  return u && u->last_crlf;
}

IoStatus FileLayer::put(Unit& u, const char* data, std::size_t n) {
  if (u.wbuf.empty()) give_room(u.wbuf);
  // The buffer is filled to the brim and written out in whole blocks.
  while (n > 0 && u.err == IoStatus::Ok) {
    const std::size_t k = std::min(n, u.wbuf.size() - u.wlen);
    std::memcpy(u.wbuf.data() + u.wlen, data, k);
    u.wlen += k;
    data += k;
    n -= k;
    if (u.wlen == u.wbuf.size()) (void)flush(u);  // its failure sticks to the unit, which the loop reads
  }
  return u.err;
}

IoStatus FileLayer::write_line(int unit, std::string_view line) {
  Unit* u = find(unit);
  if (!u) return IoStatus::NotOpen;
  if (!u->wr) return IoStatus::NotOpen;
  if (u->err != IoStatus::Ok) return u->err;
  const std::size_t room = u->wbuf.size() - u->wlen;
  if (line.size() + 2 <= room) {  // the common case: the whole line fits
    char* w = u->wbuf.data() + u->wlen;
    if (!line.empty()) std::memcpy(w, line.data(), line.size());
    w += line.size();
    if (u->crlf) *w++ = '\r';
    *w++ = '\n';
    u->wlen = static_cast<std::size_t>(w - u->wbuf.data());
    return IoStatus::Ok;
  }
  put(*u, line.data(), line.size());
  return put(*u, u->crlf ? "\r\n" : "\n", u->crlf ? 2 : 1);
}

void FileLayer::set_crlf(int unit, bool crlf) {
  if (Unit* u = find(unit)) u->crlf = crlf;
}

}  // namespace tessaron
