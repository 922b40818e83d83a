// What a call on the disk, the directory watcher or the file layer came to: success, or a named
// fault, each carrying the number the system gives it. Callers ask for a fault by its name
// (`st.is(Outcome::NoRoom)`); the number is for the texts that show it ("I/O status 28"). Only
// the system's own code turns an error number into an outcome (outcome_of_errno); a disk of
// memory and the tests make theirs by name.
#pragma once

#include <cerrno>

namespace tessaron {

class Outcome {
 public:
  enum Name : unsigned char {
    Ok,             // success (0)
    Eof,            // the file layer's: a read found the end of its file (-1)
    Missing,        // the file layer's: a file to be opened as existing does not exist (6416)
    NotOpen,        // nothing open on the unit or the stream: the system's bad descriptor
    NotFound,       // no file or directory of the name
    NotADirectory,  // a name on the way, or the one listed, is no directory
    Exists,         // the name stands for something already
    IsDirectory,    // a directory, where a file was meant
    IsDevice,       // a pipe or a device, where a file was meant
    IsLink,         // a symbolic link, which is not written through
    HardLink,       // a file that has other names too, which is not written through
    NoPermission,   // the file's permissions forbid it
    NotPermitted,   // the system forbids it whatever the permissions
    ReadOnly,       // the file system takes no writing
    NoRoom,         // the disk is full
    TooLarge,       // the file may not grow so far
    TooManyOpen,    // the process has as many files open as it may
    NoMemory,       // no memory for the work
    Other,          // any other failure; its number tells which (an I/O error unless given)
  };

  // A fault by name, with the number the system gives it. Implicit, so that a name stands where
  // an outcome is returned or compared (`return Outcome::NoRoom;`).
  constexpr Outcome(Name name) : name_(name), number_(number_of(name)) {}
  // A fault with a number of its own: Other, for a failure the system reported by its number.
  constexpr Outcome(Name name, int number) : name_(name), number_(number) {}
  constexpr Outcome() = default;

  constexpr Name name() const { return name_; }
  constexpr bool is(Name n) const { return name_ == n; }
  constexpr bool ok() const { return name_ == Ok; }
  // The number the texts show for it.
  constexpr int number() const { return number_; }
  friend constexpr bool operator==(const Outcome&, const Outcome&) = default;

  // The system's number for a named fault: the file layer's own at the values its texts show.
  static constexpr int number_of(Name n) {
    switch (n) {
      case Ok:
        return 0;
      case Eof:
        return -1;
      case Missing:
        return 6416;
      case NotOpen:
        return EBADF;
      case NotFound:
        return ENOENT;
      case NotADirectory:
        return ENOTDIR;
      case Exists:
        return EEXIST;
      case IsDirectory:
        return EISDIR;
      case IsDevice:
        return ENODEV;
      case IsLink:
        return ELOOP;
      case HardLink:
        return EMLINK;
      case NoPermission:
        return EACCES;
      case NotPermitted:
        return EPERM;
      case ReadOnly:
        return EROFS;
      case NoRoom:
        return ENOSPC;
      case TooLarge:
        return EFBIG;
      case TooManyOpen:
        return EMFILE;
      case NoMemory:
        return ENOMEM;
      case Other:
        break;
    }
    return EIO;
  }

 private:
  Name name_ = Ok;
  int number_ = 0;
};

// The outcome of a failure the system reported by its error number (0 is success), named where
// a name is known. For the system's own code only.
Outcome outcome_of_errno(int err);

}  // namespace tessaron
