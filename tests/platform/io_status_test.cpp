#include <gtest/gtest.h>

#include <cerrno>

#include "platform/io_status.h"
#include "support/io_status_print.h"

using namespace tessaron;

// Every status keeps the number the messages show: the system's error numbers as they are, and
// the layer's own statuses at the values callers and texts have always seen.
TEST(IoStatus, KeepsTheNumberAMessageShows) {
  struct Case {
    IoStatus status;
    int number;
    bool failed, at_end;
  };
  const Case cases[] = {
      {IoStatus::Ok, 0, false, false},           {IoStatus::Eof, -1, false, true},
      {IoStatus::NotOpen, 9, true, false},       {IoStatus::Missing, 6416, true, false},
      {IoStatus::NoRoom, 28, true, false},       {IoStatus::TooLarge, 27, true, false},
      {IoStatus::NoPermission, 13, true, false}, {IoStatus(IoStatus::Other, EDQUOT), EDQUOT, true, false},
      {IoStatus::Other, EIO, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(io_number(c.status), c.number);
    EXPECT_EQ(io_failed(c.status), c.failed) << c.number;
    EXPECT_EQ(io_at_end(c.status), c.at_end) << c.number;
  }
}

// The system's error number becomes the outcome of its name, with that very number; a number
// of no name is Other and keeps its number, so that a text shows what the system said.
TEST(IoStatus, TheSystemsNumberGetsItsName) {
  const struct {
    int err;
    Outcome::Name name;
  } cases[] = {
      {0, Outcome::Ok},
      {EBADF, Outcome::NotOpen},
      {ENOENT, Outcome::NotFound},
      {ENOTDIR, Outcome::NotADirectory},
      {EEXIST, Outcome::Exists},
      {EISDIR, Outcome::IsDirectory},
      {ENODEV, Outcome::IsDevice},
      {ELOOP, Outcome::IsLink},
      {EMLINK, Outcome::HardLink},
      {EACCES, Outcome::NoPermission},
      {EPERM, Outcome::NotPermitted},
      {EROFS, Outcome::ReadOnly},
      {ENOSPC, Outcome::NoRoom},
      {EFBIG, Outcome::TooLarge},
      {EMFILE, Outcome::TooManyOpen},
      {ENOMEM, Outcome::NoMemory},
      {EDQUOT, Outcome::Other},
      {ENXIO, Outcome::Other},
      {EIO, Outcome::Other},
  };
  for (const auto& c : cases) {
    const Outcome o = outcome_of_errno(c.err);
    EXPECT_TRUE(o.is(c.name)) << c.err;
    EXPECT_EQ(o.number(), c.err);
    if (c.name != Outcome::Other) {
      EXPECT_EQ(o, Outcome(c.name)) << "made by name, it is the system's own";
    }
  }
}
