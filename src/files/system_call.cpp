#include "files/system_call.h"

#include <string>

#include "calendar/clock_reading.h"
#include "diagnostics/end_run.h"
#include "diagnostics/mesag.h"
#include "diagnostics/mesag_to_log.h"
#include "files/console_questions.h"
#include "files/nextlu.h"
#include "files/open_file.h"
#include "platform/text/fields.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::size_t kHomeLen = 40;  // the home directory is cut to this
constexpr std::size_t kNameLen = 60;  // each handshake file name is cut to this
constexpr int kPolls = 40;            // polls of a marker file: 40 x 0.25 s = 10 s
constexpr float kPollSecs = 0.25f;

void initialize(Run& r, std::string_view cmd, std::string_view dosType, std::int32_t ktest) {
  SysCallState& s = r.system_call;
  s.log_lu = nextlu(r);
  s.bat_lu = nextlu(r);
  s.home = fixed(cmd, kHomeLen);
  s.homeDirGvn = sig_len(s.home) > 0;
  // ":shortdate" counts only when it follows "initialize" at once; "initialize" alone keeps
  // the form chosen before.
  if (sig_len(dosType) > 10) s.short_date = cols(dosType, 11, 10) == ":shortdate";
  // The home directory is put in front as it stands, so it has to end with a separator.
  const std::string front = s.homeDirGvn ? std::string(trimmed(s.home)) : std::string();
  s.bat_name = fixed(front + "sysCall.bat", kNameLen);
  s.log_name = fixed(front + "sysCalls.log", kNameLen);
  s.ready_name = fixed(front + "BatIsRdy", kNameLen);
  s.busy_name = fixed(front + "sysCallr.Bsy", kNameLen);
  if (ktest >= 1) show(r.con, FreeForm().t("  System_call initialized, homeDirGvn=").l(s.homeDirGvn));
}

// The call-log line: time, date, type and command. The part before the command is a
// 22-character text with room for a type of 4 characters; a longer type runs on instead of
// being cut, so the line still shows what was asked (such a call then ends as a bad type).
std::string call_log_line(Run& r, std::string_view type, std::string_view command) {
  std::int32_t day = 0, mon = 0, yr = 0, hr = 0, min = 0, sec = 0, hund = 0;
  system_time(r, day, mon, yr, hr, min, sec, hund);
  const std::string time = two(hr) + ":" + two(min) + ":" + two(sec);
  std::string line;
  if (r.system_call.short_date) {
    line = time + " " + two(mon) + "/" + two(day);
  } else {
    line = "At " + time + " " + two(mon) + "/" + two(day) + "/" + two(yr % 100);
  }
  line += ", ";
  line += type;
  line += ":[";
  line += command;
  line += "]";
  return line;
}

// Polls a marker file up to 40 times, each poll a wait of 0.25 s and a new test, and stops at
// the first test that finds it gone. n is the number of the last poll (41 when it never went).
bool wait_gone(Run& r, std::string_view name, int& n) {
  n = 1;
  for (;;) {
    wait_secs(r, kPollSecs);
    if (!file_exists(r, name)) return true;
    if (++n > kPolls) return false;
  }
}

std::string waited(std::string_view what, int n) {
  return std::string("  secs waited for ") + std::string(what) +
         " to be deleted:" + real_field(static_cast<double>(n) * 0.25, 4, 1);
}

// Hands the command to the outside batch runner: the batch file, then the ready marker, then
// the two waits. Returns 0, or the failure of writing the batch file.
std::int32_t handshake(Run& r, std::string_view command, CommandRunner& runner, std::int32_t ktest) {
  SysCallState& s = r.system_call;
  if (ktest >= 3) {
    const std::string q = std::string("  dosCMD=\"") + std::string(command) + "\" Ok?";
    const std::string reply = ask_reply(r, q, 40);
    if (!reply.empty() && reply[0] == 'n') end_run(r, kDefaultStopText, Reach::Screen);
  }

  if (file_exists(r, s.busy_name)) {
    int n = 0;
    const bool gone = wait_gone(r, s.busy_name, n);
    mesag_to_log(r, "*Err - in system_call, sysCallr.bsy not deleted after prior call", "w/time", kToBoth);
    if (!gone) end_run(r, "*sysCallr.Bsy file not deleted after10 s; stop", Reach::Log);
  }

  // The batch file must be complete and closed before the ready marker tells the batch runner
  // to run it. When it cannot be written the command is not handed over at all: the runner
  // would otherwise run whatever an earlier call left in the file. The opener has already
  // reported why; the run goes on and the caller sees a non-zero result.
  std::int32_t e = open_file_for_msg(r, s.bat_lu, s.bat_name, "output", kOverwrite);
  if (e != 0 && e != 1) return e;
  const IoStatus wst = r.files.write_line(s.bat_lu, command);
  const IoStatus cst = r.files.close(s.bat_lu);
  if (wst != IoStatus::Ok) return io_number(wst);
  if (cst != IoStatus::Ok) return io_number(cst);

  runner("echo >" + std::string(trimmed(s.ready_name)) + " ");
  if (ktest >= 2)
    show(r.con,
         FreeForm().t("  sysCall.bat and BatIsRdy written; wait for BatIsRdy and then sysCallr.Bsy to be deleted"));

  int n = 0;
  const bool taken = wait_gone(r, s.ready_name, n);
  if (ktest >= 2) r.con.line(waited("BatIsRdy", n));
  if (!taken) {
    // The command is withdrawn before the run ends: a batch runner started later must not find
    // the ready marker and run a command of a run that is over.
    if (file_exists(r, s.ready_name)) runner("del " + std::string(trimmed(s.ready_name)) + " ");
    end_run(r, "*In system_call, sysCallr.bat didnt start cmd batfile within 10s; stop", Reach::TimedLog);
  }

  if (!wait_gone(r, s.busy_name, n))
    end_run(r, "*In system_call, sysCallr.bat still running cmd batfile after 10s; stop", Reach::TimedLog);
  if (ktest >= 2) r.con.line(waited("sysCallr.Bsy", n));
  return 0;
}

}  // namespace

// Runs one command line: "dos" in line through the runner, "dos+" through the batch handshake
// with the outside batch runner; "initialize" (with ":shortdate" at once after it for the short
// call-log lines) sets up the unit numbers and the handshake file names and touches no file.
// Every command is first recorded in the call log.
//
// The result serves the caller that counts a non-zero result as a failed command: for "dos"
// it is the runner's status; for "dos+" it is 0 once the batch runner has finished, or the
// failure that kept the batch file from being written; "initialize" gives 0.
std::int32_t system_call(Run& r, std::string_view cmd, std::string_view dosType, CommandRunner& runner,
                         std::int32_t ktest) {
  SysCallState& s = r.system_call;
  if (ktest >= 1) show(r.con, FreeForm().t("  >>in system_call, cmd,type: ").t(trimmed(cmd)).t(", ").t(dosType));

  if (cols(dosType, 1, 10) == "initialize") {
    initialize(r, cmd, dosType, ktest);
    return 0;
  }

  if (s.log_lu == -1) {
    mesag_to_log(r, "Err - system_call not initialized", " ", kToBoth);
    end_run(r, " ", Reach::Screen);
  }

  // A call log that cannot be opened only costs its line; the opener has said why. The unit
  // is closed again only when this call opened it, since after a failed open it may hold
  // someone else's file.
  const std::int32_t e = open_file_for_msg(r, s.log_lu, s.log_name, "append", kOverwrite);
  const bool log_open = e == 0 || e == 1;
  // Whether the call log is this run's own, so that the run's tidying removes only a log it
  // made: the opener tells that it made it (appending to a file made new).
  s.made_log = s.made_log || e == 1;
  const std::string_view type = trimmed(dosType);
  // The command is taken whole, however long: a command cut to a fixed length would lose its
  // end, and with it the name after ">" that its output is meant for, so
  // that the output would go into a file of the shorter name, a user's file among them.
  const std::string_view bare = trimmed(cmd);
  const std::string line = call_log_line(r, type, bare);
  if (log_open) s.wrote_log = r.files.write_line(s.log_lu, line) == IoStatus::Ok || s.wrote_log;

  std::int32_t result = 0;
  if (type == "dos") {
    result = runner(std::string(bare) + " ");
    if (ktest >= 2) show(r.con, FreeForm().t("  Executed in-line: ").t(bare));
  } else if (type == "dos+") {
    result = handshake(r, bare, runner, ktest);
  } else {
    end_run(r, "**dosType bad in system_call; stop", Reach::TimedLog);
  }

  if (ktest >= 2) show(r.con, FreeForm().t("  <<Leaving system_call"));
  if (log_open) {
    // The tidying deals with this very file, by its path and its identity, never with another
    // that a name of another letter case would find.
    s.log_path = r.files.path(s.log_lu);
    r.files.close(s.log_lu);
    s.log_id = r.files.names().disk().file_id(s.log_path);
  }
  return result;
}

}  // namespace tessaron
