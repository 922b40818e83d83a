// ctest labels: split
// The record reader and the channel jobs against the file layer's own line reading: every line
// read the same, and every channel file the same as lines written one by one would make it,
// whatever the window size, the number of workers and whether the lines are taken one by one or
// in runs up to each end line.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/channel_fill.h"
#include "engine/record_reader.h"
#include "platform/dos/file_layer.h"
#include "platform/system/worker_pool.h"
#include "platform/text/text.h"
#include "support/fake_run.h"
#include "support/memory_disk.h"

using namespace tessaron;
using tessaron::testing::FakeRun;

namespace {

std::string many(const std::string& line, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += line;
  return s;
}

// What the file layer reads from content, and the channel file that writing each line without
// its trailing blanks makes.
struct Expected {
  std::vector<std::string> lines;
  std::vector<bool> crlf;
  std::string file;
};

Expected by_file_layer(const std::string& content, bool crlf) {
  FakeRun r;
  r.disk.put("in", content);
  EXPECT_EQ(r->files.open(20, "in", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
  EXPECT_EQ(r->files.open(21, "out", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
  r->files.set_crlf(21, crlf);
  Expected e;
  std::string_view v;
  while (r->files.read_view(20, kRecordLineLen, v) == IoStatus::Ok) {
    e.lines.emplace_back(v);
    e.crlf.push_back(r->files.last_crlf(20));
    r->files.write_line(21, trimmed(v));
  }
  r->files.close_all();
  e.file = r.disk.content("out");
  return e;
}

}  // namespace

TEST(ChannelFill, ReaderAndJobsAgreeWithTheFileLayer) {
  const std::string plain = "   12.5000   13.2500  -14.0000    0.0001\n";
  const std::string inputs[] = {
      "",
      plain,
      many(plain, 500),
      many(plain, 300) + "padded   \n" + many(plain, 300),
      many("with cr\r\n", 400) + many(plain, 50),
      std::string(80, 'e') + "\n" + std::string(81, 'f') + "\n" + std::string(79, 'g') + " \n",
      "\n\n  \n \r\n\r\n" + many(plain, 10),
      "no line end at the end",
      "a cr at the end\r",
      many(plain, 100) + std::string(5000, 'L') + "\r\n" + many(plain, 100),
      std::string(3, '\0') + "\n" + std::string(90, '\0') + "x  \n",
      std::string(300, 'M') + "  ",
      "/&\n" + std::string(1000, ' ') + "\n/&",
      // Lines of 80 characters and CRLF among ones a channel file changes, at changing places
      // in the sixty-four-byte stretches that line ends are looked for in.
      many(std::string(80, 'c') + "\r\n", 100) + std::string(79, 'd') + " \r\n" +
          many(std::string(80, 'c') + "\r\n", 70) + std::string(81, 'e') + "\r\n" + many("cr\r\n", 33) + "lf\n" +
          many("/&\r\n" + many("x\r\n", 17) + "\r\n", 30) + many(plain, 40) + "\r\n" + many(plain, 40) + " \n",
  };
  for (const std::string& in : inputs) {
    for (const bool crlf : {false, true}) {
      const Expected e = by_file_layer(in, crlf);
      for (const std::size_t window : {std::size_t{128}, std::size_t{4096}, std::size_t{1} << 18}) {
        for (const unsigned workers : {0u, 3u}) {
          for (const bool by_runs : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "input of " << in.size() << " bytes, crlf " << crlf << ", window "
                                              << window << ", workers " << workers << ", runs " << by_runs);
            MemoryDisk disk;
            disk.put("in", in);
            Outcome err;
            auto src = disk.open_read("in", err);
            auto out = disk.open_write("out", false, err);
            WorkerPool pool(workers);
            WindowPool windows(6, window);
            std::vector<std::string> lines;
            std::vector<bool> ends;
            {
              RecordReader reader(*src, windows);
              if (workers >= 2) reader.read_ahead_on(pool);
              auto job = std::make_shared<ChannelJob>(pool, windows, FillPlan{std::move(out), crlf});
              reader.copy_into(job.get());
              std::string_view v;
              if (by_runs) {
                int iline = 1;
                bool ended = true;
                // Each end line is the line of its number.
                while (ended && reader.next_to_end(iline, 1 << 30, v, ended) == IoStatus::Ok && ended) {
                  if (iline > static_cast<int>(e.lines.size())) {
                    ADD_FAILURE() << "end line " << iline << " past the last line";
                    break;
                  }
                  EXPECT_EQ(v, e.lines[static_cast<std::size_t>(iline - 1)]);
                  ++iline;
                }
                EXPECT_EQ(iline, static_cast<int>(e.lines.size()) + 1);
              } else {
                while (reader.next(v) == IoStatus::Ok) {
                  lines.emplace_back(v);
                  ends.push_back(reader.last_crlf());
                }
              }
              reader.copy_into(nullptr);
              job->finish();
              EXPECT_EQ(job->wait(), IoStatus::Ok);
            }
            if (!by_runs) {
              EXPECT_EQ(lines, e.lines);
              EXPECT_EQ(ends, e.crlf);
            }
            EXPECT_EQ(disk.content("out"), e.file);
          }
        }
      }
    }
  }
}

TEST(ChannelFill, RunsOfLinesToTheEndLineAsOneByOne) {
  const std::string plain = "   12.5000   13.2500\n";
  struct Case {
    std::string data;
    int last;  // the last line number a block may reach
  };
  const Case cases[] = {
      {many(plain, 300) + "/&  end\n" + many(plain, 5), 100000},
      {"/&\n", 100000},
      {many(plain, 300) + "a /& inside\n/ &\n/\n" + many(plain, 3) + "/&", 100000},
      {many(plain, 300) + "/&\r\n", 100000},
      {many(plain, 300) + "/&", 200},  // the limit comes first
      {many(plain, 300) + "/&", 311},  // the end line is the last line allowed
      {many(plain, 300) + "/&", 310},
      {many(plain, 50) + std::string(3000, 'x') + "\n/&\n", 100000},
      {many(plain, 300), 100000},  // the file ends first
      {many(plain, 300) + "no end", 100000},
  };
  for (const Case& c : cases) {
    for (const std::size_t window : {std::size_t{400}, std::size_t{4096}, std::size_t{1} << 18}) {
      SCOPED_TRACE(::testing::Message() << c.data.size() << " bytes, last line " << c.last << ", window " << window);
      // Line by line, as the split reads a block's data lines from line 11 on.
      struct Result {
        IoStatus st = IoStatus::Ok;
        int iline = 11;
        bool ended = false;
        std::string line, file;
      };
      Result one, bulk;
      for (const bool by_runs : {false, true}) {
        Result& res = by_runs ? bulk : one;
        MemoryDisk disk;
        disk.put("in", c.data);
        Outcome err;
        auto src = disk.open_read("in", err);
        auto out = disk.open_write("out", false, err);
        WorkerPool pool(0);
        WindowPool windows(3, window);
        RecordReader reader(*src, windows);
        auto job = std::make_shared<ChannelJob>(pool, windows, FillPlan{std::move(out), false});
        reader.copy_into(job.get());
        std::string_view v;
        if (by_runs) {
          res.st = reader.next_to_end(res.iline, c.last, v, res.ended);
        } else {
          for (; res.iline <= c.last; ++res.iline) {
            if ((res.st = reader.next(v)) != IoStatus::Ok) break;
            if (v.starts_with("/&")) {
              res.ended = true;
              break;
            }
          }
        }
        if (res.st == IoStatus::Ok && res.ended) res.line = std::string(v);
        reader.copy_into(nullptr);
        job->finish();
        EXPECT_EQ(job->wait(), IoStatus::Ok);
        res.file = disk.content("out");
      }
      EXPECT_EQ(bulk.st, one.st);
      EXPECT_EQ(bulk.iline, one.iline);
      EXPECT_EQ(bulk.ended, one.ended);
      EXPECT_EQ(bulk.line, one.line);
      EXPECT_EQ(bulk.file, one.file);
    }
  }
}

namespace {

// A stream that keeps what is written and counts its closes, for jobs on other threads.
class KeptStream : public WriteStream {
 public:
  explicit KeptStream(Outcome close_err = Outcome::Ok) : close_err_(close_err) {}
  Outcome write(const char* buf, std::size_t n) override {
    const std::lock_guard<std::mutex> lock(mu_);
    text_.append(buf, n);
    return Outcome::Ok;
  }
  Outcome close() override {
    const std::lock_guard<std::mutex> lock(mu_);
    ++closes_;
    return close_err_;
  }
  std::string text() {
    const std::lock_guard<std::mutex> lock(mu_);
    return text_;
  }
  int closes() {
    const std::lock_guard<std::mutex> lock(mu_);
    return closes_;
  }

 private:
  std::mutex mu_;
  std::string text_;
  int closes_ = 0;
  const Outcome close_err_;
};

// A stream through to a KeptStream that the test keeps, so that it can be read after the job
// has its own.
class Through : public WriteStream {
 public:
  explicit Through(KeptStream& k) : k_(k) {}
  Outcome write(const char* buf, std::size_t n) override { return k_.write(buf, n); }
  Outcome close() override { return k_.close(); }

 private:
  KeptStream& k_;
};

Piece text_piece(std::string s) {
  Piece p;
  p.text = std::move(s);
  return p;
}

}  // namespace

// Jobs made held write nothing until they are handed out, then all on one worker, each closing
// its stream once complete; the unit that adopted a stream is told that close's outcome and
// closes nothing twice. A held job that is never handed out is written where it is waited for.
TEST(ChannelFill, HeldJobsAreWrittenOnceHandedOutOrWhereWaitedFor) {
  for (const unsigned workers : {0u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "workers " << workers);
    WorkerPool pool(workers);
    WindowPool windows(2, 4096);
    KeptStream a, b, c(Outcome::NoRoom);
    std::vector<std::shared_ptr<ChannelJob>> jobs;
    for (KeptStream* k : {&a, &b, &c})
      jobs.push_back(std::make_shared<ChannelJob>(pool, windows, FillPlan{std::make_unique<Through>(*k), false}, true));
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      jobs[j]->add(text_piece("header " + std::to_string(j) + "\n"));
      jobs[j]->add(text_piece("line\n"));
    }
    jobs[0]->finish();
    jobs[1]->finish();
    EXPECT_FALSE(jobs[0]->done());
    EXPECT_EQ(a.text(), "");
    // Handed out with the first two; its pieces to come reach the worker as they are added.
    ChannelJob::hand_out({jobs[0], jobs[1]}, pool);
    EXPECT_EQ(jobs[0]->wait(), IoStatus::Ok);
    EXPECT_EQ(jobs[1]->wait(), IoStatus::Ok);
    EXPECT_EQ(a.text(), "header 0\nline\n");
    EXPECT_EQ(b.text(), "header 1\nline\n");
    EXPECT_EQ(a.closes(), 1);
    EXPECT_EQ(c.closes(), 0);
    // Never handed out: written and closed when waited for; its close's failure is told to the
    // unit's close, once.
    jobs[2]->add(text_piece("last\n"));
    jobs[2]->finish();
    EXPECT_EQ(jobs[2]->wait(), IoStatus::Ok);
    EXPECT_EQ(c.text(), "header 2\nline\nlast\n");
    const std::unique_ptr<WriteStream> unit = ChannelJob::unit_stream(jobs[2]);
    EXPECT_EQ(unit->close(), Outcome::NoRoom);
    EXPECT_EQ(c.closes(), 1);
  }
}
