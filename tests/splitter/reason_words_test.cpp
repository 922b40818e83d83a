// ctest labels: split
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "splitter/reason_words.h"

using namespace tessaron;

// A reason is named in the words of what was to be done with the file; a fault those words do
// not name is given by the system's number, as the messages have always shown it.
TEST(ReasonWords, NamesTheFaultForWhatWasToBeDone) {
  const struct {
    IoStatus status;
    const char *read, *write;
  } cases[] = {
      {IoStatus::Missing, "not found", "I/O status 6416"},
      {IoStatus::NotFound, "not found", "I/O status 2"},
      {IoStatus::NoPermission, "no permission to read it", "no permission to write it"},
      {IoStatus::NotPermitted, "I/O status 1", "no permission to write it"},
      {IoStatus::ReadOnly, "I/O status 30", "no permission to write it"},
      {IoStatus::IsDirectory, "a directory", "it is a directory"},
      {IoStatus::IsDevice, "a device or a pipe, not a file", "it is a pipe or a device"},
      {IoStatus::IsLink, "I/O status 40", "it is a link"},
      {IoStatus::HardLink, "I/O status 31", "it is a hard link"},
      {IoStatus::NotOpen, "I/O status 9", "I/O status 9"},
      {IoStatus::NoRoom, "I/O status 28", "I/O status 28"},
      {IoStatus(IoStatus::Other, EDQUOT), "I/O status 122", "I/O status 122"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reason_words(c.status, Purpose::Read), c.read) << io_number(c.status);
    EXPECT_EQ(reason_words(c.status, Purpose::Write), c.write) << io_number(c.status);
  }
}
