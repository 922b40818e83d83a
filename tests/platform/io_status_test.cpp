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
      {IoStatus::Ok, 0, false, false},
      {IoStatus::Eof, -1, false, true},
      {IoStatus::NotOpen, 9, true, false},
      {IoStatus::Missing, 6416, true, false},
      {io_error(ENOSPC), 28, true, false},
      {io_error(EFBIG), 27, true, false},
      {io_error(EACCES), 13, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(io_number(c.status), c.number);
    EXPECT_EQ(io_failed(c.status), c.failed) << c.number;
    EXPECT_EQ(io_at_end(c.status), c.at_end) << c.number;
  }
  EXPECT_EQ(io_error(0), IoStatus::Ok) << "no error number is success";
  EXPECT_EQ(io_error(EBADF), IoStatus::NotOpen) << "a unit with nothing open is the system's bad descriptor";
}

