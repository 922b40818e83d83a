// The floor of a split, for the benchmarks alone: the channel files that tessaron's plain split
// of all channels makes of a record file, byte for byte and dated alike, made with the least work
// a program can do for them. No report, no marker, no listing, no lookup of a name; every byte
// of a channel file goes out by writev straight from where the record file's bytes lie.
//
//   tessaron_floor [--threads N] RECORD   maps RECORD and writes its channel files on N threads
//                                         (default: one per core it may run on)
//   tessaron_floor --read RECORD          reads RECORD with read() into one buffer, on one thread
//
// The channel files go into the working directory. Each holds its block's 10 header lines as
// their first 80 characters, padded with blanks, then every data line through the end line
// ("/&") as its first 80 characters without trailing blanks; a line ends as the record file's
// first line does (CRLF or LF). Each is dated with the record file's time of last write, taken
// down to the even second and no fraction, as the split's dating gives it.
//
// What the floor does not handle it does not guess at: a record file that tessaron would stop on
// (a block without its end line, a name taken, a header it cannot read), more than 999 blocks, a
// block of more than 100,000 lines, or (with --read) a line longer than the buffer, ends it with
// a message on standard error and status 1.
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kLineLen = 80;
constexpr int kHeaderLines = 10;
constexpr int kMaxBlocks = 999;
constexpr long kMaxDataLines = 100000 - kHeaderLines;  // lines 11 to 100000, the end line included
constexpr std::size_t kReadBuffer = 1 << 20;

// Ends the program from any thread: the files it made stay as they are.
[[noreturn]] void give_up(const std::string& why) {
  std::fprintf(stderr, "tessaron_floor: %s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

// A right-justified number field in which blanks count as nothing; false when it is no number.
bool field_number(const char* f, std::size_t n, long& v) {
  v = 0;
  bool neg = false, sign = false, digit = false;
  for (std::size_t k = 0; k < n; ++k) {
    const char c = f[k];
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !sign && !digit) {
      sign = true;
      neg = c == '-';
      continue;
    }
    if (c < '0' || c > '9' || v > 100000000) return false;
    digit = true;
    v = v * 10 + (c - '0');
  }
  if (neg) v = -v;
  return true;
}

// Writes the channel files of the blocks whose lines it is given, one block after the other.
class Channels {
 public:
  Channels(bool crlf, timespec stamp) : crlf_(crlf), stamp_(stamp) {
    eol_ = crlf ? "\r\n" : "\n";
    eol_len_ = crlf ? 2 : 1;
    iov_.reserve(IOV_MAX);
  }
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // The whole lines b[p, q): p at a line's start, b[q - 1] an LF.
  void lines(const char* b, std::size_t p, std::size_t q) {
    const char* s = b + p;
    const char* c = s;
    const char* const e = b + q;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    for (; e - c >= 16; c += 16)
      for (auto m = static_cast<unsigned>(
               _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)), lf)));
           m != 0; m &= m - 1) {
        const char* le = c + __builtin_ctz(m);
        line(s, static_cast<std::size_t>(le - s), true);
        s = le + 1;
      }
#endif
    for (; c < e; ++c)
      if (*c == '\n') {
        line(s, static_cast<std::size_t>(c - s), true);
        s = c + 1;
      }
  }
  // The file's last line, b[p, q), which has no line end.
  void last_line(const char* b, std::size_t p, std::size_t q) { line(b + p, q - p, false); }
  // Writes what is gathered, which points into the bytes handed in.
  void flush() {
    end_run();
    if (fd_ >= 0) write_out();
  }
  // Whether every block handed in is written and closed.
  bool between_blocks() const { return fd_ < 0 && got_ == 0; }
  // After the file's last line: fewer than ten lines after the last block are its end.
  void end_of_file() {
    if (fd_ >= 0) give_up("the record file ends inside a block");
  }

 private:
  void line(const char* s, std::size_t n, bool has_lf) {
    if (fd_ < 0) {
      header_line(s, n);
      return;
    }
    if (++data_lines_ > kMaxDataLines) give_up("a block of more than 100,000 lines");
    const bool end = n >= 2 && s[0] == '/' && s[1] == '&';
    if (has_lf && unchanged(s, n)) {
      if (run_end_ != s) {
        end_run();
        run_begin_ = s;
      }
      run_end_ = s + n + 1;
    } else {
      end_run();
      const std::size_t cr = n > 0 && s[n - 1] == '\r' ? 1 : 0;
      std::size_t sig = std::min(n - cr, kLineLen);
      while (sig > 0 && s[sig - 1] == ' ') --sig;
      put(s, sig);
      put(eol_, eol_len_);
    }
    if (end) close_block();
  }

  // A data line the channel file takes as it stands, its line end included.
  bool unchanged(const char* s, std::size_t n) const {
    if (crlf_) return n >= 1 && s[n - 1] == '\r' && n - 1 <= kLineLen && (n == 1 || s[n - 2] != ' ');
    return n <= kLineLen && (n == 0 || (s[n - 1] != ' ' && s[n - 1] != '\r'));
  }

  void header_line(const char* s, std::size_t n) {
    const std::size_t cr = n > 0 && s[n - 1] == '\r' ? 1 : 0;
    const std::size_t k = std::min(n - cr, kLineLen);
    char* h = head_ + static_cast<std::size_t>(got_) * (kLineLen + 2);
    std::memcpy(h, s, k);
    std::memset(h + k, ' ', kLineLen - k);
    if (++got_ == kHeaderLines) open_block();
  }

  const char* head(int i) const { return head_ + static_cast<std::size_t>(i - 1) * (kLineLen + 2); }

  // The channel file named by the header: its volume by header line 1, its station-channel
  // number by the volume's station line.
  void open_block() {
    if (++blocks_ > kMaxBlocks) give_up("more than 999 blocks");
    static const char* const kWords[] = {"RAW", "UNCORRECTED", "CORRECTED", "RESPONSE"};
    int volume = -1;
    for (int v = 0; v < 4 && volume < 0; ++v) {
      const std::size_t n = std::strlen(kWords[v]);
      bool same = true;
      for (std::size_t k = 0; k < n && same; ++k) {
        char c = head(1)[k];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        same = c == kWords[v][k];
      }
      if (same) volume = v;
    }
    if (volume < 0) give_up("a block whose first header line names no volume");
    const char* station = head(volume == 0 ? 8 : volume + 6);
    long three = 0, two = 0;
    if (!field_number(station + 27, 3, three) || !field_number(station + 5, 2, two))
      give_up("a station-channel field that is no number");
    const long number = three != 0 ? three : two;
    char name[32];
    if (number >= 0 && number <= 999)
      std::snprintf(name, sizeof name, "chan%03ld.v%d", number, volume);
    else
      std::snprintf(name, sizeof name, "chan***.v%d", volume);
    fd_ = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) give_up(std::string("cannot make ") + name + ": " + std::strerror(errno));
    for (int i = 0; i < kHeaderLines; ++i)
      std::memcpy(head_ + static_cast<std::size_t>(i) * (kLineLen + 2) + kLineLen, eol_, eol_len_);
    if (!crlf_) {
      // The lines packed together: each 80 characters and its LF.
      for (int i = 1; i < kHeaderLines; ++i)
        std::memmove(head_ + static_cast<std::size_t>(i) * (kLineLen + 1), head(i + 1), kLineLen + 1);
    }
    put(head_, kHeaderLines * (kLineLen + eol_len_));
    got_ = 0;
    data_lines_ = 0;
  }

  void close_block() {
    flush();
    const timespec times[2] = {stamp_, stamp_};
    if (::futimens(fd_, times) != 0) give_up(std::string("cannot date a channel file: ") + std::strerror(errno));
    if (::close(fd_) != 0) give_up(std::string("cannot close a channel file: ") + std::strerror(errno));
    fd_ = -1;
  }

  void end_run() {
    if (run_end_) put(run_begin_, static_cast<std::size_t>(run_end_ - run_begin_));
    run_begin_ = run_end_ = nullptr;
  }

  void put(const char* s, std::size_t n) {
    if (n == 0) return;
    if (iov_.size() == IOV_MAX) write_out();
    iov_.push_back(iovec{const_cast<char*>(s), n});
  }

  void write_out() {
    iovec* v = iov_.data();
    std::size_t left = iov_.size();
    while (left > 0) {
      const ssize_t w = ::writev(fd_, v, static_cast<int>(std::min<std::size_t>(left, IOV_MAX)));
      if (w < 0) {
        if (errno == EINTR) continue;
        give_up(std::string("cannot write a channel file: ") + std::strerror(errno));
      }
      auto done = static_cast<std::size_t>(w);
      while (left > 0 && done >= v->iov_len) {
        done -= v->iov_len;
        ++v;
        --left;
      }
      if (left > 0) {
        v->iov_base = static_cast<char*>(v->iov_base) + done;
        v->iov_len -= done;
      }
    }
    iov_.clear();
  }

  const bool crlf_;
  const timespec stamp_;
  const char* eol_;
  std::size_t eol_len_;
  char head_[kHeaderLines * (kLineLen + 2)];
  int got_ = 0;  // header lines of the next block held in head_
  int blocks_ = 0;
  long data_lines_ = 0;
  int fd_ = -1;  // the channel file being written
  const char* run_begin_ = nullptr;
  const char* run_end_ = nullptr;  // the lines taken as they stand since the last changed one
  std::vector<iovec> iov_;
};

// The time a channel file is dated with: the record file's, down to the even second.
timespec channel_stamp(const struct stat& st) {
  timespec t{};
  t.tv_sec = st.st_mtim.tv_sec - (((st.st_mtim.tv_sec % 2) + 2) % 2);
  t.tv_nsec = 0;
  return t;
}

// Whether a file's first line, b[0, n) read so far, ends in CRLF; a first line without a line end
// ends in LF.
bool first_crlf(const char* b, std::size_t n) {
  const auto* lf = static_cast<const char*>(std::memchr(b, '\n', n));
  return lf && lf > b && lf[-1] == '\r';
}

// A block of the mapped file: its header line's start and the end of its end line.
struct Block {
  std::size_t begin, end;
};

// Where the lines that begin with "/&" begin in b[from, to) of a file of n bytes.
void end_lines(const char* b, std::size_t n, std::size_t from, std::size_t to, std::vector<std::size_t>& out) {
  for (std::size_t s = from; s < to;) {
    const auto* c = static_cast<const char*>(std::memchr(b + s, '/', to - s));
    if (!c) return;
    s = static_cast<std::size_t>(c - b);
    if ((s == 0 || b[s - 1] == '\n') && s + 1 < n && b[s + 1] == '&') out.push_back(s);
    ++s;
  }
}

// The blocks of the mapped file, from the lines that begin with "/&" in each of its stretches:
// ten header lines, then the data lines through the first of those lines after them. Fewer than
// ten lines after the last block end the file.
std::vector<Block> blocks_of(const char* b, std::size_t n, const std::vector<std::vector<std::size_t>>& ends) {
  std::vector<Block> blocks;
  std::size_t part = 0, at = 0;  // the next end line to look at: ends[part][at]
  for (std::size_t s = 0;;) {
    const std::size_t begin = s;
    std::size_t h = s;
    int got = 0;
    for (; got < kHeaderLines && h < n; ++got) {
      const auto* lf = static_cast<const char*>(std::memchr(b + h, '\n', n - h));
      h = lf ? static_cast<std::size_t>(lf - b) + 1 : n;
    }
    if (got < kHeaderLines) return blocks;
    if (blocks.size() == kMaxBlocks) give_up("more than 999 blocks");
    for (;; ++at) {
      while (part < ends.size() && at == ends[part].size()) ++part, at = 0;
      if (part == ends.size()) give_up("the record file ends inside a block");
      if (ends[part][at] >= h) break;
    }
    const std::size_t e = ends[part][at];
    const auto* lf = static_cast<const char*>(std::memchr(b + e, '\n', n - e));
    s = lf ? static_cast<std::size_t>(lf - b) + 1 : n;
    blocks.push_back(Block{begin, s});
  }
}

// The floor on the mapped file, on `threads` threads: each finds the end lines in its stretch of
// the file, the first then the blocks they bound, and each takes the next block not taken, until
// none is left.
void split_mapped(int fd, const struct stat& st, unsigned threads) {
  const auto n = static_cast<std::size_t>(st.st_size);
  if (n == 0) return;
  void* m = ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0);
  if (m == MAP_FAILED) give_up(std::string("cannot map the record file: ") + std::strerror(errno));
  const char* b = static_cast<const char*>(m);
  const bool crlf = first_crlf(b, n);
  const timespec stamp = channel_stamp(st);
  std::vector<std::vector<std::size_t>> ends(threads);
  std::vector<Block> blocks;
  std::atomic<std::size_t> next{0};
  std::barrier found(static_cast<std::ptrdiff_t>(threads));
  std::barrier planned(static_cast<std::ptrdiff_t>(threads));
  const auto work = [&](unsigned t) {
    end_lines(b, n, n * t / threads, n * (t + 1) / threads, ends[t]);
    found.arrive_and_wait();
    if (t == 0) blocks = blocks_of(b, n, ends);
    planned.arrive_and_wait();
    Channels out(crlf, stamp);
    for (std::size_t i; (i = next.fetch_add(1)) < blocks.size();) {
      const Block& k = blocks[i];
      if (b[k.end - 1] == '\n') {
        out.lines(b, k.begin, k.end);
      } else {
        const auto* last = static_cast<const char*>(memrchr(b + k.begin, '\n', k.end - k.begin));
        const std::size_t whole = static_cast<std::size_t>(last - b) + 1;
        out.lines(b, k.begin, whole);
        out.last_line(b, whole, k.end);
      }
      if (!out.between_blocks()) give_up("a block the floor read otherwise than it was found");
    }
  };
  std::vector<std::thread> others;
  for (unsigned t = 1; t < threads; ++t) others.emplace_back(work, t);
  work(0);
  for (std::thread& t : others) t.join();
  ::munmap(m, n);
}

// Reads more of the file into buf[len, size); false at its end.
bool read_more(int fd, char* buf, std::size_t& len, std::size_t size) {
  for (;;) {
    const ssize_t r = ::read(fd, buf + len, size - len);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) give_up(std::string("cannot read the record file: ") + std::strerror(errno));
    len += static_cast<std::size_t>(r);
    return r > 0;
  }
}

// The read() floor: the record file read into one buffer, a stretch of whole lines at a time, and
// their channel files written from it, on the one thread.
void split_read(int fd, const struct stat& st) {
  std::vector<char> buffer(kReadBuffer);
  char* const buf = buffer.data();
  std::size_t len = 0;
  bool more = true;
  // The first line tells the line end of every channel file.
  while (more && len < kReadBuffer && !std::memchr(buf, '\n', len)) more = read_more(fd, buf, len, kReadBuffer);
  Channels out(first_crlf(buf, len), channel_stamp(st));
  for (;;) {
    const auto* lf = static_cast<const char*>(memrchr(buf, '\n', len));
    const std::size_t whole = lf ? static_cast<std::size_t>(lf - buf) + 1 : 0;
    if (whole == 0 && len == kReadBuffer) give_up("a line longer than the read buffer");
    out.lines(buf, 0, whole);
    if (!more) {
      if (len > whole) out.last_line(buf, whole, len);
      out.flush();
      out.end_of_file();
      return;
    }
    out.flush();
    std::memmove(buf, buf + whole, len - whole);
    len -= whole;
    more = read_more(fd, buf, len, kReadBuffer);
  }
}

unsigned usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

[[noreturn]] void usage() { give_up("use: tessaron_floor [--threads N | --read] RECORD"); }

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = usable_cores();
  bool read_floor = false;
  int a = 1;
  for (; a < argc - 1; ++a) {
    const std::string w = argv[a];
    if (w == "--read") {
      read_floor = true;
    } else if (w == "--threads" && a + 2 < argc) {
      const long t = std::strtol(argv[++a], nullptr, 10);
      if (t < 1 || t > 256) usage();
      threads = static_cast<unsigned>(t);
    } else {
      usage();
    }
  }
  if (a != argc - 1) usage();
  const int fd = ::open(argv[a], O_RDONLY | O_CLOEXEC);
  if (fd < 0) give_up(std::string("cannot open ") + argv[a] + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) give_up(std::string("not a regular file: ") + argv[a]);
  if (read_floor)
    split_read(fd, st);
  else
    split_mapped(fd, st, threads);
  ::close(fd);
  return 0;
}
