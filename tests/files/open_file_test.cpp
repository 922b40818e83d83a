/*
 * Puts two file openers, open_file and opnfil, through closely matching cases on an in-memory disk
 * and checks the error code, screen lines, unit state and file contents they leave. OpenerRun sets
 * up the run and hides the different ways in which the two hand back their code. The outcome()
 * helper also turns a stop of the run into text, so a table can list codes and stops side by side.
 * Table cases get a fresh run each, since open units, screen lines and file contents would
 * otherwise carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/open_file.h"
#include "support/counting_looks.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;
using Lines = std::vector<std::string>;

namespace {

enum class Opener { OpenFile, Opnfil };

const char* opener_name(Opener o) { return o == Opener::OpenFile ? "open_file" : "opnfil"; }

// A run whose messages also go to out.log on unit 20; the files under test use units 30 and 31.
// Its file layer leaves a unit taken after a failed open, so every test sees that the openers
// free the unit themselves.
struct OpenerRun {
  // Members are initialised in the order of declaration, so f has to stay above r, which is bound
  // to the run inside it.
  FakeRun f;
  tessaron::Run& r = *f;
  OpenerRun() {
    tessaron::testing::designate_report(r, 20, "out.log");
    r.files.keep_failed_opens = true;
  }

  // Codes expected from both openers: 0 opened, 1 append made a new file, 2 input file missing, 3
  // output refused or failed, 4 file already open, 6 unit in use, 10 both of these, 8 a bad mode
  // word, a bad overwrite option or another failed open.
  std::int32_t open(Opener o, std::int32_t lu, std::string_view name, std::string_view mode, std::int32_t kontrl) {
    if (o == Opener::OpenFile) return open_file(r, lu, name, mode, kontrl);
    // No case expects -99, so an opnfil that returned without setting ierr would fail the
    // comparison instead of passing for a 0.
    std::int32_t ierr = -99;
    opnfil(r, lu, name, mode, kontrl, ierr);
    return ierr;
  }
  // The run report's lines so far (the report is closed for reading).
  Lines log() {
    // Unit 20 stays closed afterwards, so call this once the openers have written their messages.
    r.files.close(20);
    return tessaron::testing::lines_of(f.disk.content("out.log"));
  }
  const Lines& screen() const { return f.con.lines; }
};

// Runs one open and gives its error code, or the stop text prefixed with "stop:".
std::string outcome(OpenerRun& t, Opener o, std::int32_t lu, std::string_view name, std::string_view mode,
                    std::int32_t kontrl) {
  try {
    return std::to_string(t.open(o, lu, name, mode, kontrl));
  } catch (const Stop& s) {
    // Some stops carry a single blank as their text; these appear in the tables as "stop: " with
    // the blank at the end.
    return "stop:" + s.text;
  }
}

}  // namespace

// The openers compare different lengths. open_file looks at seven characters, so "output file"
// passes as "Output " while "OUTPUTX" is refused; opnfil looks at six, so "OUTPUTX" passes and
// "Scratch" is reported as "Scratc". Case is folded to a capital and small letters, but a leading
// blank is not skipped, which is why " input" gives 8.
TEST(OpenFileModes, Mode_words_are_folded_and_compared_by_each_opener) {
  struct Case {
    Opener o;
    const char* mode;
    std::int32_t want;
    Lines screen;
  } cases[] = {
      {Opener::OpenFile, "INPUT", 0, {}},
      {Opener::OpenFile, "input", 0, {}},
      {Opener::OpenFile, "iNpUt", 0, {}},
      {Opener::Opnfil, "Input", 0, {}},
      {Opener::OpenFile, "in/out", 0, {}},
      {Opener::Opnfil, "IN/OUT", 0, {}},
      {Opener::OpenFile, "output file", 0, {}},  // seven characters: "Output "
      {Opener::OpenFile, "APPEND", 0, {}},
      {Opener::OpenFile, "scratch", 0, {}},
      {Opener::OpenFile, " input", 8, {"*open_file: Bad mode argument:  input"}},
      {Opener::Opnfil, " input", 8, {"*Opnfil: Bad mode argument:  input"}},
      {Opener::OpenFile, "", 8, {"*open_file: Bad mode argument:"}},
      {Opener::OpenFile, "OUTPUTX", 8, {"*open_file: Bad mode argument: Outputx"}},
      {Opener::Opnfil, "OUTPUTX", 0, {}},  // only six characters are compared
      {Opener::Opnfil, "Scratch", 8, {"*Opnfil: Bad mode argument: Scratc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(opener_name(c.o)) + " \"" + c.mode + "\"");
    OpenerRun t;
    // The file has to be there first: without it the input cases would give 2 and the append case
    // 1, and the table is about mode words alone.
    t.f.disk.put("data.txt", "old\n");
    // 42 means overwrite without asking (4) and return the code instead of stopping (2), so the
    // output cases get past the existing file and the bad words come back as 8.
    EXPECT_EQ(t.open(c.o, 30, "data.txt", c.mode, 42), c.want);
    EXPECT_EQ(t.screen(), c.screen);
    EXPECT_EQ(t.r.files.is_open(30), c.want == 0);
    if (c.want != 0) {
      EXPECT_EQ(t.log(), c.screen);
    }
  }
  // With error action 1 a bad mode word stops the run at once, in the words of its own stop.
  for (Opener o : {Opener::OpenFile, Opener::Opnfil}) {
    SCOPED_TRACE(opener_name(o));
    OpenerRun t;
    EXPECT_EQ(outcome(t, o, 30, "data.txt", "sideways", 1), "stop:Terminating");
    EXPECT_EQ(t.screen().size(), 1u);
    // This run's disk was given no data.txt, so finding one would mean that the opener had created
    // it before judging the mode word.
    EXPECT_FALSE(t.f.disk.has("data.txt"));
  }
}

TEST(OpenFileModes, Each_mode_opens_the_file_the_way_its_name_says) {
  for (Opener o : {Opener::OpenFile, Opener::Opnfil}) {
    SCOPED_TRACE(opener_name(o));
    OpenerRun t;
    tessaron::Run& r = t.r;
    for (const char* name : {"in.txt", "out.txt", "app.txt", "io.txt"}) t.f.disk.put(name, "old\n");
    std::string line(3, ' ');

    ASSERT_EQ(t.open(o, 30, "in.txt", "input", 1), 0);
    EXPECT_EQ(r.files.read_line(30, line), IoStatus::Ok);
    EXPECT_EQ(line, "old");
    // A unit opened for input must refuse the write; the content check on in.txt further down
    // confirms that the file is unchanged.
    EXPECT_NE(r.files.write_line(30, "new"), IoStatus::Ok);

    ASSERT_EQ(t.open(o, 31, "out.txt", "output", 42), 0);
    r.files.write_line(31, "new");
    ASSERT_EQ(t.open(o, 32, "app.txt", "append", 42), 0);
    r.files.write_line(32, "new");
    ASSERT_EQ(t.open(o, 33, "io.txt", "in/out", 42), 0);
    EXPECT_EQ(r.files.read_line(33, line), IoStatus::Ok);
    EXPECT_EQ(line, "old");
    // The read above has moved past the only line, so this write lands behind it and io.txt ends
    // as "old" followed by "new".
    r.files.write_line(33, "new");
    for (int lu : {30, 31, 32, 33}) r.files.close(lu);

    EXPECT_EQ(t.f.disk.content("in.txt"), "old\n");
    EXPECT_EQ(t.f.disk.content("out.txt"), "new\n");
    EXPECT_EQ(t.f.disk.content("app.txt"), "old\nnew\n");
    EXPECT_EQ(t.f.disk.content("io.txt"), "old\nnew\n");
    EXPECT_TRUE(t.screen().empty());
  }
}

TEST(OpenFileModes, Scratch_file_is_nameless_and_leaves_nothing_on_disk) {
  OpenerRun t;
  // Counting the nodes also catches a scratch file stored under some other name, which the check
  // for "work.tmp" would miss.
  const auto before = t.f.disk.nodes.size();
  ASSERT_EQ(open_file(t.r, 30, "work.tmp", "Scratch", 1), 0);
  EXPECT_EQ(t.r.files.write_line(30, "x"), IoStatus::Ok);
  EXPECT_FALSE(t.f.disk.has("work.tmp"));
  t.r.files.close(30);
  EXPECT_EQ(t.f.disk.nodes.size(), before);
}

// kontrl = 10 x overwrite option + error action, for an "Output" open over an existing file.
TEST(OpenFileOutput, Existing_file_is_overwritten_asked_about_or_kept_as_kontrl_says) {
  const std::string ask = "Output file \"old.txt\" already exists.  Overwrite it? ";
  const std::string refused = "*Stop: Output file old.txt already exists, overwrite not requested.";
  // The twins differ on a refusal: open_file stops the run even with error action 2, whereas
  // opnfil shows this line and returns 3.
  const std::string kept = "*Opnfil: Output file already exists, and overwrite not requested: old.txt";
  struct Case {
    Opener o;
    std::int32_t kontrl;
    Lines replies;
    std::string want;  // error code, or "stop:" and the stop text
    Lines screen;
    bool overwritten;
  } cases[] = {
      {Opener::OpenFile, 42, {}, "0", {}, true},
      {Opener::OpenFile, 41, {}, "0", {}, true},
      {Opener::OpenFile, 2, {}, "stop: ", {refused}, false},
      {Opener::OpenFile, 12, {}, "stop: ", {refused}, false},
      {Opener::OpenFile, -8, {}, "stop: ", {refused}, false},
      {Opener::OpenFile, 32, {}, "8", {"*open_file: Invalid output overwrite optn"}, false},
      {Opener::OpenFile, 52, {}, "8", {"*open_file: Invalid output overwrite optn"}, false},
      {Opener::OpenFile,
       31,
       {},
       "stop:Terminating in open_file on OpenErr",
       {"*open_file: Invalid output overwrite optn"},
       false},
      {Opener::OpenFile, 22, {"n"}, "3", {ask}, false},
      {Opener::OpenFile, 22, {"No, keep it"}, "3", {ask}, false},
      {Opener::OpenFile, 22, {"y"}, "0", {ask}, true},
      {Opener::OpenFile, 22, {"maybe"}, "0", {ask}, true},
      {Opener::OpenFile, 22, {""}, "0", {ask}, true},
      // At the end of input nothing waits, and nobody's answer is a no.
      {Opener::OpenFile, 22, {}, "3", {ask}, false},
      {Opener::OpenFile, 21, {}, "stop:Aborting.", {ask}, false},
      {Opener::OpenFile, 20, {}, "stop: ", {ask, refused}, false},
      {Opener::OpenFile, 21, {"N"}, "stop:Aborting.", {ask}, false},
      {Opener::OpenFile, 20, {"n"}, "stop: ", {ask, refused}, false},
      {Opener::Opnfil, 42, {}, "0", {}, true},
      {Opener::Opnfil, 2, {}, "3", {kept}, false},
      {Opener::Opnfil, 1, {}, "stop:Terminating in Opnfil on OpenErr", {kept}, false},
      {Opener::Opnfil, 32, {}, "8", {"*Opnfil: Invalid output overwrite option"}, false},
      {Opener::Opnfil, 22, {"n"}, "3", {ask}, false},
      {Opener::Opnfil, 22, {"Y"}, "0", {ask}, true},
      {Opener::Opnfil, 21, {"N"}, "stop:Aborting.", {ask}, false},
      {Opener::Opnfil, 20, {"n"}, "3", {ask, kept}, false},
      {Opener::Opnfil, 22, {}, "3", {ask}, false},
      {Opener::Opnfil, 21, {}, "stop:Aborting.", {ask}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(opener_name(c.o)) + " kontrl " + std::to_string(c.kontrl));
    OpenerRun t;
    t.f.disk.put("old.txt", "old\n");
    // An empty list stands for the end of input and a list holding "" for a bare Enter; the first
    // counts as a no, the second as a yes.
    t.f.con.keyboard = c.replies;
    EXPECT_EQ(outcome(t, c.o, 30, "old.txt", "Output", c.kontrl), c.want);
    EXPECT_EQ(t.screen(), c.screen);
    EXPECT_EQ(t.r.files.is_open(30), c.want == "0");
    t.r.files.close(30);
    // Nothing is written after the open, so an overwritten file is left empty and a kept one still
    // holds its old line.
    EXPECT_EQ(t.f.disk.content("old.txt"), c.overwritten ? "" : "old\n");
  }
}

// The overwrite option counts only when the file exists. Here 32 gives 0, though the same value
// over an existing file gives 8, and 22 asks nothing, as the empty screen shows.
TEST(OpenFileOutput, Missing_file_is_created_whatever_the_overwrite_option) {
  for (std::int32_t kontrl : {2, 22, 32, 42}) {
    SCOPED_TRACE(kontrl);
    OpenerRun t;
    EXPECT_EQ(open_file(t.r, 30, "new.txt", "output", kontrl), 0);
    EXPECT_TRUE(t.f.disk.has("new.txt"));
    EXPECT_TRUE(t.screen().empty());
  }
}

TEST(OpenFileInput, Missing_file_gives_only_the_not_found_message) {
  struct Case {
    Opener o;
    std::int32_t kontrl;
    std::string want;
    std::string message;
  } cases[] = {
      {Opener::OpenFile, 2, "2", "*open_file: File to open not found: nofile.txt"},
      {Opener::OpenFile, 1, "stop:Terminating in open_file on OpenErr",
       "*open_file: File to open not found: nofile.txt"},
      {Opener::Opnfil, 2, "2", "Opnfil: File to be opened not found: nofile.txt"},
      {Opener::Opnfil, 1, "stop:Terminating in Opnfil on OpenErr", "Opnfil: File to be opened not found: nofile.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(opener_name(c.o)) + " kontrl " + std::to_string(c.kontrl));
    OpenerRun t;
    EXPECT_EQ(outcome(t, c.o, 30, "nofile.txt", "input", c.kontrl), c.want);
    // A missing file is recognised as such and gets this single line, without the "with run-time
    // error" line that follows other failed opens.
    EXPECT_EQ(t.screen(), Lines{c.message});
    EXPECT_EQ(t.log(), Lines{c.message});
    EXPECT_FALSE(t.r.files.is_open(30));
  }
}

// A directory stands in the file's place, so every open of it fails with a status of its own.
TEST(OpenFileFailures, Failed_open_reports_the_status_and_frees_the_unit) {
  struct Case {
    Opener o;
    const char* mode;
    std::int32_t kontrl;
    std::string want;
    std::string message;
  } cases[] = {
      {Opener::OpenFile, "input", 2, "8", "*open_file for input failed, file:adir"},
      {Opener::OpenFile, "in/out", 2, "8", "*open_file for in/out failed, file:adir"},
      {Opener::OpenFile, "append", 42, "8", "*open_file for append failed, file: adir"},
      {Opener::OpenFile, "output", 42, "3", "*open_file: Err opening to write: adir"},
      {Opener::OpenFile, "output", 41, "stop:Terminating in open_file on OpenErr",
       "*open_file: Err opening to write: adir"},
      {Opener::Opnfil, "input", 2, "8", "*Opnfil: File open unsuccesful, file:adir"},
      {Opener::Opnfil, "in/out", 2, "8", "*Opnfil: File open failed, file:adir"},
      {Opener::Opnfil, "append", 42, "8", "*Opnfil: File append failed, file: adir"},
      {Opener::Opnfil, "output", 42, "3", "*Opnfil: Error opening for write: adir"},
      {Opener::Opnfil, "input", 1, "stop:Terminating in Opnfil on OpenErr",
       "*Opnfil: File open unsuccesful, file:adir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(opener_name(c.o)) + " " + c.mode + " " + std::to_string(c.kontrl));
    OpenerRun t;
    t.f.disk.mkdir("adir");
    // The file inside the directory is there to be found again afterwards: a failed open, even one
    // for output with overwriting allowed, must not remove what it ran into.
    t.f.disk.put("adir/x", "");
    EXPECT_EQ(outcome(t, c.o, 30, "adir", c.mode, c.kontrl), c.want);
    const Lines want{c.message, "  with run-time error:    21"};
    EXPECT_EQ(t.screen(), want);
    EXPECT_EQ(t.log(), want);
    EXPECT_FALSE(t.r.files.is_open(30));
    EXPECT_TRUE(t.f.disk.has("adir/x"));
  }
}

// Both checks are made before either ends the call, and their codes add up: a file already open
// gives 4, a unit in use gives 6, and both together give 10 with both messages. The "nonsense"
// mode yields 4 and not 8, which shows that the mode word is not reached.
TEST(OpenFileChecks, File_or_unit_already_in_use_is_refused_before_the_mode) {
  struct Case {
    Opener o;
    std::int32_t lu;
    const char* name;
    const char* mode;
    std::int32_t kontrl;
    std::string want;
    Lines screen;
  } cases[] = {
      {Opener::OpenFile, 30, "a.txt", "input", 2, "4", {"*open_file: Error - File already open: a.txt"}},
      {Opener::OpenFile, 30, "a.txt", "nonsense", 42, "4", {"*open_file: Error - File already open: a.txt"}},
      {Opener::OpenFile, 31, "c.txt", "output", 42, "6", {"*open_file: Unit in use-cant open file: c.txt"}},
      {Opener::OpenFile,
       31,
       "a.txt",
       "input",
       2,
       "10",
       {"*open_file: Error - File already open: a.txt", "*open_file: Unit in use-cant open file: a.txt"}},
      {Opener::OpenFile,
       30,
       "a.txt",
       "input",
       1,
       "stop:Terminating in open_file",
       {"*open_file: Error - File already open: a.txt"}},
      {Opener::Opnfil, 30, "a.txt", "input", 2, "4", {"*Opnfil: Error - File already open: a.txt"}},
      {Opener::Opnfil,
       31,
       "a.txt",
       "input",
       2,
       "10",
       {"*Opnfil: Error - File already open: a.txt", "*Opnfil: Unit in use, cannot open file: a.txt"}},
      {Opener::Opnfil,
       31,
       "c.txt",
       "output",
       21,
       "stop:Terminating in opnfil()",
       {"*Opnfil: Unit in use, cannot open file: c.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(opener_name(c.o)) + " " + std::to_string(c.lu) + " " + c.name + " " + c.mode);
    OpenerRun t;
    t.f.disk.put("a.txt", "a\n");
    t.f.disk.put("c.txt", "c\n");
    // With a.txt held on unit 31, asking for a.txt on 30 clashes by file, c.txt on 31 by unit, and
    // a.txt on 31 by both.
    ASSERT_EQ(t.r.files.open(31, "a.txt", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
    EXPECT_EQ(outcome(t, c.o, c.lu, c.name, c.mode, c.kontrl), c.want);
    EXPECT_EQ(t.screen(), c.screen);
    // Nothing that belongs to someone else is closed or touched.
    EXPECT_TRUE(t.r.files.is_open(31));
    EXPECT_FALSE(t.r.files.is_open(30));
    // The c.txt cases ask for output, so an open that went ahead in spite of the busy unit could
    // have emptied this file.
    EXPECT_EQ(t.f.disk.content("c.txt"), "c\n");
  }
}

TEST(OpenFileAppend, Missing_file_is_created_or_stops_the_run_with_error_action_1) {
  for (Opener o : {Opener::OpenFile, Opener::Opnfil}) {
    SCOPED_TRACE(opener_name(o));
    OpenerRun t;
    // Code 1 is not a failure: the unit is open on a newly made file and no message is shown. A
    // caller that treats every nonzero code as an error would go wrong here.
    EXPECT_EQ(t.open(o, 30, "new.log", "append", 42), 1);
    EXPECT_TRUE(t.r.files.is_open(30));
    EXPECT_TRUE(t.f.disk.has("new.log"));
    EXPECT_TRUE(t.screen().empty());
  }
  struct Case {
    Opener o;
    std::string message;
  } cases[] = {{Opener::OpenFile, "*open_file: Append file missing:new.log"},
               {Opener::Opnfil, "*Opnfil: Append file missing:new.log"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(opener_name(c.o));
    OpenerRun t;
    EXPECT_EQ(outcome(t, c.o, 30, "new.log", "append", 1), "stop:Terminating");
    EXPECT_EQ(t.screen(), Lines{c.message});
    // With error action 1 the stop has to come before the open, otherwise an empty new.log would
    // be left behind.
    EXPECT_FALSE(t.f.disk.has("new.log"));
  }
}

// An open for appending looks its name up once, whether the open makes the file or finds it,
// and still tells which it did.
TEST(OpenFileAppend, The_name_is_looked_up_once) {
  struct Case {
    const char* what;
    bool there;
    std::int32_t want;
  } cases[] = {{"a missing file", false, 1}, {"a file that is there", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tessaron::testing::RunOn<tessaron::testing::CountingLooks<MemoryDisk>> f;
    if (c.there) f.disk.put("calls.log", "old\n");
    // Putting the file on the disk comes before the reset, so that the counts start from zero at
    // the open itself.
    f.disk.reset();
    EXPECT_EQ(open_file(*f, 30, "calls.log", "append", 42), c.want);
    // The count is taken before the write, the close and the content check, so it covers the open
    // alone.
    EXPECT_EQ(f.disk.at["calls.log"], 1);
    f->files.write_line(30, "new");
    f->files.close(30);
    EXPECT_EQ(f.disk.content("calls.log"), c.there ? "old\nnew\n" : "new\n");
  }
}

TEST(OpenFileNames, Long_name_is_opened_whole_and_cut_to_60_in_messages) {
  const std::string name = std::string(62, 'd') + ".dat";  // 66 characters
  // The name is 62 letters and ".dat", so the cut at 60 drops the last two letters and the whole
  // extension from the messages.
  const std::string shown = std::string(60, 'd');
  OpenerRun t;
  t.f.disk.put(name, "old\n");
  t.f.con.keyboard = {"y"};
  ASSERT_EQ(open_file(t.r, 30, name, "output", 22), 0);
  EXPECT_EQ(t.screen(), Lines{"Output file \"" + shown + "\" already exists.  Overwrite it? "});
  t.r.files.write_line(30, "new");

  EXPECT_EQ(open_file(t.r, 31, name, "input", 2), 4);
  std::int32_t ierr = 0;
  // Trailing blanks do not hide the match: the padded name is still recognised as the file open on
  // unit 30 and gives 4.
  opnfil(t.r, 31, name + "   ", "input", 2, ierr);
  EXPECT_EQ(ierr, 4);
  t.r.files.close(30);
  EXPECT_EQ(t.f.disk.content(name), "new\n");
  // The overwrite question went to the screen but is not in the report, which holds just the two
  // error messages.
  EXPECT_EQ(t.log(),
            (Lines{"*open_file: Error - File already open: " + shown, "*Opnfil: Error - File already open: " + shown}));
}

// An open with the name "Set ktest" opens nothing; its kontrl argument becomes the trace level of
// the opener called. Level 1 shows no trace for a good open, level 2 shows an entering and a
// leaving line. Each opener keeps a level of its own.
TEST(OpenFileTrace, Set_ktest_turns_on_the_trace_of_that_opener_only) {
  OpenerRun t;
  tessaron::Run& r = t.r;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) t.f.disk.put(name, "x\n");
  EXPECT_EQ(open_file(r, 0, "Set ktest", " ", 1), 0);
  ASSERT_EQ(open_file(r, 30, "a.txt", "input", 2), 0);  // level 1 shows nothing
  EXPECT_EQ(open_file(r, 0, "Set ktest  ", " ", 2), 0);
  EXPECT_FALSE(r.files.is_open(0));
  std::int32_t ierr = 0;
  opnfil(r, 31, "b.txt", "input", 2, ierr);  // the twin keeps its own level 0
  ASSERT_EQ(ierr, 0);
  // The trailing blanks of this name are missing from the trace line below, while opnfil's trace
  // shows the name and the mode with their blanks.
  ASSERT_EQ(open_file(r, 32, "c.txt  ", "Input", 2), 0);
  EXPECT_EQ(open_file(r, 33, "c.txt", "Input", 2), 4);  // the early return has no leaving line
  EXPECT_EQ(t.screen(), (Lines{
                            ">>In open_file, filename,mode,lu,kontrl= \"c.txt\", \"Input\",  32   2",
                            "Open (input) iochek=          0",
                            "<< Leaving open_file..",
                            ">>In open_file, filename,mode,lu,kontrl= \"c.txt\", \"Input\",  33   2",
                            "*open_file: Error - File already open: c.txt",
                        }));

  // Clearing the screen leaves only opnfil's lines for the second comparison.
  t.f.con.lines.clear();
  ierr = 77;
  opnfil(r, 0, "Set ktest", " ", 2, ierr);
  // Setting the level leaves ierr as it was, unlike open_file, which returns 0 for the same
  // request; a caller cannot read a result from ierr here.
  EXPECT_EQ(ierr, 77);
  opnfil(r, 34, "d.txt  ", "input ", 2, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(t.screen(), (Lines{
                            " >>In opnfil: lu,kontrl,mode,filnam  34   2, \"input \", \"d.txt  \"",
                            " <<Leaving opnfil, opnErr=   0",
                        }));
}
