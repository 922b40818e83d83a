#include "splitter/reason_words.h"

namespace tessaron {

namespace {

// The words for each named fault: for a file to be read, for a file to be written; null where
// the status is given by its number.
struct Reason {
  Outcome::Name name;
  const char* reading;
  const char* writing;
};

constexpr Reason kReasons[] = {
    {Outcome::Missing, "not found", nullptr},
    {Outcome::NotFound, "not found", nullptr},
    {Outcome::NoPermission, "no permission to read it", "no permission to write it"},
    {Outcome::NotPermitted, nullptr, "no permission to write it"},
    {Outcome::ReadOnly, nullptr, "no permission to write it"},
    {Outcome::IsDirectory, "a directory", "it is a directory"},
    {Outcome::IsDevice, "a device or a pipe, not a file", "it is a pipe or a device"},
    {Outcome::IsLink, nullptr, "it is a link"},
    {Outcome::HardLink, nullptr, "it is a hard link"},
};

}  // namespace

std::string reason_words(IoStatus status, Purpose purpose) {
  for (const Reason& r : kReasons) {
    const char* words = purpose == Purpose::Read ? r.reading : r.writing;
    if (status.is(r.name) && words) return words;
  }
  return "I/O status " + std::to_string(io_number(status));
}

}  // namespace tessaron
