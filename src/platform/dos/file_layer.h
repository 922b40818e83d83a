// The file layer: the table of open files by unit number, with line-oriented, buffered reading
// and writing of texts. Every file name goes through the DOS name rules (DosNames).
//
// Its functions return an IoStatus (platform/io_status.h). What an open, a read, a flush, a
// making or an adoption gives must be looked at; a write's failure sticks to its unit and comes
// again from every later write, the flush and the close, and the close of a unit that only read
// has nothing to say, so those may go unread.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "platform/dos/dos_names.h"
#include "platform/io_status.h"
#include "platform/text/bytes.h"

namespace tessaron {

enum class OpenStatus { Old, Unknown, New, Scratch };
enum class Position { Start, Append };
// Read: lines are read from the start. Write: lines are written from the position (an existing
// file opened at the start is emptied). ReadWrite: read from the start, nothing emptied, lines
// written go after the old content.
enum class Access { Read, Write, ReadWrite };

class FileLayer {
 public:
  static constexpr std::size_t kBufferSize = 1 << 18;  // 256 KiB a unit, each way

  explicit FileLayer(DosNames& names) : names_(names) {}
  ~FileLayer();
  FileLayer(const FileLayer&) = delete;
  FileLayer& operator=(const FileLayer&) = delete;

  // Opens a file on a unit (a unit already in use is closed first) and returns the I/O status.
  // A failed open leaves the unit free, unless keep_failed_opens is set. made, when given, tells
  // whether the open made the file (nothing stood at its path when it was looked up), so that a
  // caller who must know need not look the name up once more before.
  [[nodiscard]] IoStatus open(int unit, std::string_view name, OpenStatus status, Position pos, Access access,
                              bool* made = nullptr);
  // Whether a failed open leaves its unit taken until it is closed, as the runtime libraries of
  // some systems do. The file openers close the unit after a failed open, so that they work on
  // such a layer too; tests set this to see that they do.
  bool keep_failed_opens = false;
  // Frees the unit, writing out what is buffered; harmless on a free unit. Returns the status
  // of the last write or of the close, so that a full disk is never lost.
  IoStatus close(int unit);
  // Closes every unit; returns the first failure.
  IoStatus close_all();
  // Writes out what is buffered on a unit and returns its status: Ok when every line written so
  // far is on the disk, the failure that sticks to the unit otherwise, NotOpen for a free
  // unit. A file that must be complete before the run may say so (the run report) is checked
  // here while there is still a screen to tell.
  [[nodiscard]] IoStatus flush(int unit);

  bool is_open(int unit) const;
  // The host path of the file open on a unit, as its open found it; empty for a free unit and
  // for a scratch file. For a caller that deals with that very file later, by its path.
  std::string path(int unit) const;
  bool is_open_name(std::string_view name) const;
  // Whether a file (or directory) of this name exists, without opening it.
  bool exists(std::string_view name) const;
  // exists, for a name under which a file is to be written: whether a file stands at the path
  // an open for writing of the name takes (DosNames::find_to_write), so that the test and the
  // open agree on the file.
  bool exists_to_write(std::string_view name) const;

  // Reads the next line into text[0..len): padded with blanks or cut to len; LF and CRLF both
  // end a line and a last line without a line end is still a line. Only len characters of a
  // line are ever kept. Returns Ok, Eof at the end, or a failure.
  [[nodiscard]] IoStatus read_line(int unit, char* text, std::size_t len);
  [[nodiscard]] IoStatus read_line(int unit, std::string& text) { return read_line(unit, text.data(), text.size()); }
  // Reads the next line as read_line does, without padding: line holds its first len characters
  // (fewer when it is shorter) and stays valid until the next read on the unit. For streaming
  // copies, where most lines need not be copied at all.
  [[nodiscard]] IoStatus read_view(int unit, std::size_t len, std::string_view& line);
  // Whether the line read last on the unit ended in CRLF.
  bool last_crlf(int unit) const;
  // The stream a unit reads from, for a reader that takes the file in large pieces of its own
  // instead of line by line; null for a free unit or one that does not read. What the unit has
  // read into its buffer already is not seen there.
  const ReadStream* stream(int unit) const;
  ReadStream* stream(int unit);

  // Makes a new file, in one step with the test that no file of the name exists in any form,
  // for a writer that fills it before any unit holds it (a channel file written ahead of its
  // turn). Returns its stream, or null with status set as open would (Exists when the name is
  // taken, IsDirectory or IsDevice when a directory or a device holds it). The caller owns the
  // file until a unit adopts it, and removes it when that never comes.
  [[nodiscard]] std::unique_ptr<WriteStream> make_new(std::string_view name, IoStatus& status);
  // make_new in two halves, for a file made on another thread (a channel file made by the worker
  // that fills it). reserve_new does on the caller's thread what decides whether the name is
  // taken (the lookup, the letter case, a making of the run's own of the name still in flight)
  // and begins the making: it returns the disk and the path at which to make the file with
  // Disk::create_new, which any thread may call and which touches nothing of the run's; or no
  // disk, with status set as make_new sets it. made_new, on the caller's thread again, notes the
  // making's outcome (whether the file was made), once it is known; a name reserved is taken
  // until then. A file made so is adopted and removed as one of make_new's.
  struct ToMake {
    Disk* disk = nullptr;
    std::string path;
  };
  [[nodiscard]] ToMake reserve_new(std::string_view name, IoStatus& status);
  void made_new(std::string_view name, bool made);
  // Opens a unit for writing on a file made by make_new, taking its stream over with what was
  // written into it so far (a unit already in use is closed first). Returns the I/O status: Ok
  // whenever it is given a stream, so a caller that hands one over need not look.
  IoStatus adopt(int unit, std::string_view name, std::unique_ptr<WriteStream> stream);

  // Writes one line (and its line end). Returns Ok or the status of a failed write; a failure
  // sticks to the unit, so later writes and the close report it too.
  IoStatus write_line(int unit, std::string_view line);
  // Makes the unit end the lines it writes with CRLF (or LF again).
  void set_crlf(int unit, bool crlf);

  // The host path of a DOS name, for the routines that name files to the disk directly. A file
  // made ahead (make_new) and not adopted yet is the one of its name the run holds: its path is
  // the one it was made at, so that removing it never reaches a file of another letter case.
  std::string host(std::string_view name) const;
  DosNames& names() const { return names_; }

 private:
  struct Unit {
    std::string path;
    std::unique_ptr<ReadStream> rd;
    std::unique_ptr<WriteStream> wr;
    Bytes rbuf, wbuf;
    std::string spill;  // a line that ran past the read buffer, for read_view
    std::size_t rpos = 0, rlen = 0, wlen = 0;
    bool reof = false, crlf = false, last_crlf = false;
    IoStatus err = IoStatus::Ok;
  };
  // Opens the streams of a file for a unit; returns the I/O status.
  IoStatus connect(Unit& u, std::string_view name, OpenStatus status, Position pos, Access access, bool& made);
  IoStatus flush(Unit& u);
  // Whether the host path found for a DOS name is a file of another letter case than the name's.
  bool other_case(std::string_view path, std::string_view name) const;
  IoStatus read_into(Unit& u, char* text, std::size_t len, std::size_t& kept);
  IoStatus put(Unit& u, const char* data, std::size_t n);
  Unit* find(int unit);
  const Unit* find(int unit) const;
  // Room of kBufferSize for the next unit's buffer: a unit that closes leaves one of its
  // buffers here, so that the work files a run opens one after another share one room instead
  // of each claiming its own from the system and giving it back.
  void give_room(Bytes& buf);
  DosNames& names_;
  Bytes spare_;
  std::map<int, Unit> units_;
  // The path at which make_new made each name's file, for the unit that adopts it: the making
  // found the path, so the adoption need not look the name up again.
  std::map<std::string, std::string, std::less<>> made_;
  // The makings begun by reserve_new whose outcome is still to be noted, by name.
  std::map<std::string, DirListings::OwnChange, std::less<>> pending_;
};

}  // namespace tessaron
