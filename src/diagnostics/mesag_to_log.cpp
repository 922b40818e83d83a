#include "diagnostics/mesag_to_log.h"

#include "calendar/clock_reading.h"
#include "diagnostics/end_run.h"
#include "diagnostics/mesag.h"
#include "files/nextlu.h"
#include "files/open_file.h"
#include "platform/console.h"
#include "platform/text/fields.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::size_t kLineLength = 125;  // the log line
constexpr std::size_t kCutLength = 123;   // a stamped line that was too long is cut to this
constexpr const char* kDefaultName = "mesg2log.err";

void send(Run& r, std::string_view text, std::int32_t where) {
  mesag(r, text, static_cast<const std::int32_t&>(where));
}

// Until an initialization names the log file, the first line or control call takes a unit and
// the default name, and offers the unit to the router as its output unit.
void ensure_initialized(Run& r, LogState& s) {
  if (s.initialized) return;
  s.lu = nextlu(r);
  send(r, "Initialize lu", -s.lu);
  assign(s.name, kDefaultName);
  s.initialized = true;
}

// Makes sure the log file is open, opening it for appending (created when missing).
void ensure_open(Run& r, LogState& s) {
  s.open = r.files.is_open_name(trimmed(s.name));
  if (s.ktest >= 1) show(r.con, FreeForm().t("Log file open: ").l(s.open));
  if (!s.open) {
    const std::int32_t e = open_file(r, s.lu, trimmed(s.name), "append", kOverwrite);
    // Whether the log file is this run's own, so that the run's tidying removes only a file it
    // made: the opener tells that it made it.
    s.made_file = s.made_file || e == kOpenAppendNew;
    s.opened_file = s.opened_file || e == kOpenOk || e == kOpenAppendNew;
    if (s.ktest >= 1 || e > kOpenAppendNew) show(r.con, FreeForm().t("On open of logFile, ier=").i(e));
  }
}

// hh:mm:ss, and with the 12-hour clock "hh:mm:ss (hh:mm:ss AM)"; midnight shows as 00, noon as 12.
std::string stamp(std::int32_t hr, std::int32_t min, std::int32_t sec, bool twelve) {
  std::string out = two(hr) + ":" + two(min) + ":" + two(sec);
  if (twelve) {
    out += " (" + two(hr >= 13 ? hr - 12 : hr) + ":" + two(min) + ":" + two(sec) + (hr >= 12 ? " PM)" : " AM)");
  }
  return out;
}

}  // namespace

// Writes a log line through the router, optionally stamped with the local time and date, keeping
// the log file open (or closing it after every line); also takes the requests "Set ktest" and
// "Initialize..." and the control calls with kontrol 10. The line reaches the log file only when
// the log unit is the router's output unit; when the run report was designated first, log lines
// go to the screen and the report and the log file stays empty.
std::int32_t mesag_to_log(Run& r, std::string_view text, std::string_view opt, std::int32_t kontrol) {
  LogState& s = r.log;
  if (s.ktest >= 1) show(r.con, FreeForm().t(">>In mesag_to_log: ").t(text).t(", ").t(opt).t(", ").i(kontrol));

  if (text_eq(text, "Set ktest")) {
    s.ktest = kontrol;
    mesag_set_trace(r, kontrol);
    open_file(r, 0, "Set ktest", " ", kontrol);
    return 0;
  }

  if (begins_with(text, "Initialize")) {
    // The unit comes negated in kontrol; an initialization that gives none takes one from nextlu,
    // so that no line is ever written on a unit that cannot exist.
    s.lu = kontrol < 0 ? -kontrol : nextlu(r);
    send(r, "Initialize lu", kontrol);
    const std::size_t slash = opt.find('/');
    const std::string_view name = trimmed(opt.substr(0, slash));
    // An initialization that names no file (opt blank or beginning with "/") logs into the
    // default file, as a run without an initialization does.
    assign(s.name, name.empty() ? std::string_view(kDefaultName) : name);
    if (slash != std::string_view::npos) s.close_after = true;
    s.initialized = true;
    return 0;
  }

  if (kontrol == kLogControl) {
    if (begins_with(text, "close")) {
      ensure_initialized(r, s);
      r.files.close(s.lu);
      s.open = false;
      if (s.ktest >= 1) show(r.con, FreeForm().t("<< LV mesag_to_log;lu closed"));
    } else if (begins_with(text, "open")) {
      ensure_initialized(r, s);
      ensure_open(r, s);
      if (s.ktest >= 1) show(r.con, FreeForm().t("<< LV mesag_to_log;lu Opn:").l(s.open));
    } else {
      send(r, "Bad kontrol=10 call to mesag_to_log", kToBoth);
    }
    return 0;
  }

  ensure_initialized(r, s);
  ensure_open(r, s);
  const std::int32_t where = kontrol > kToBoth ? kToBoth : kontrol;

  std::string line;
  if (cols(opt, 1, 6) == "w/time") {
    const bool twelve = cols(opt, 7, 4) == "12hr";
    std::int32_t day = 0, mon = 0, yr = 0, hr = 0, min = 0, sec = 0, hund = 0;
    std::string zone = "Loc";
    system_time_local(r, day, mon, yr, hr, min, sec, hund, zone, s.ktest);
    const std::string st = stamp(hr, min, sec, twelve);
    const std::string date = two(mon) + "/" + two(day) + "/" + two(yr % 100);
    const std::size_t extra = 5 + st.size() + 4 + date.size() + 1;  // ", at " stamp " on " date "."
    std::size_t n = sig_len(text);
    if (n + extra >= kLineLength) {
      send(r, "Mesag too long: " + cols(text, 1, 30), where);
      n = kCutLength - extra;
    }
    line = std::string(text.substr(0, n)) + ", at " + st + " on " + date + ".";
  } else {
    line = std::string(text.substr(0, kLineLength));
  }
  send(r, line, where);

  if (kontrol == kLogAndStop) {
    send(r, "Stopping..", kToBoth);
    // No stop text of its own: the run ends with the default one.
    end_run(r, kDefaultStopText, Reach::Screen);
  }
  if (s.close_after) r.files.close(s.lu);
  s.open = r.files.is_open(s.lu);
  if (s.ktest >= 1) show(r.con, FreeForm().t("<< Leaving mesag_to_log;lu Opn:").l(s.open));
  return 0;
}

}  // namespace tessaron
