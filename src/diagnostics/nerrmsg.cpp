#include "diagnostics/nerrmsg.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "diagnostics/end_run.h"
#include "diagnostics/mesag.h"
#include "platform/console.h"
#include "platform/text/fields.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::size_t kAppendixMax = 20;  // " (name)" at most
constexpr std::size_t kNumberField = 10;  // a limit is read from its first 10 characters

// Reads a limit: blanks are ignored, one sign and one decimal point are allowed, and the value
// is rounded to the nearest integer, halves away from zero. A field without a digit (such as an
// all-blank one), or with anything else in it, or outside 32 bits, cannot be read; the caller
// then falls back to the default limits instead of taking 0, which would stop at the first error.
std::optional<std::int32_t> read_limit(std::string_view field) {
  field = field.substr(0, std::min(field.size(), kNumberField));
  std::string s;
  for (char c : field)
    if (c != ' ') s += c;
  std::size_t k = 0;
  bool neg = false;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) neg = s[k++] == '-';
  double v = 0, scale = 1;
  bool digit = false, point = false;
  for (; k < s.size(); ++k) {
    const char c = s[k];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
      if (point) {
        scale /= 10;
        v += (c - '0') * scale;
      } else {
        v = v * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  v = std::round(neg ? -v : v);
  if (v < -2147483648.0 || v > 2147483647.0) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// Takes the limits from the initialisation text; false when they cannot be found or read.
bool read_limits(NerrmsgState& st, std::string_view text) {
  const std::size_t p1 = text.find('/');
  if (p1 == std::string_view::npos) return false;
  const std::size_t p2 = text.find('/', p1 + 1);
  if (p2 == std::string_view::npos) return false;
  const std::string_view between = text.substr(p1 + 1, p2 - p1 - 1);
  const std::size_t till = between.find("till");
  if (till == std::string_view::npos) return false;
  const std::optional<std::int32_t> print = read_limit(between.substr(till + 4));
  if (!print) return false;
  // Positions after the second slash count from 1: "Never" at 7 to 11, the abort limit from 9.
  const std::string_view after = text.substr(p2 + 1);
  if (cols(after, 7, 5) == "Never") {
    st.nPrint = *print;
    st.abort_on = false;
    return true;
  }
  const std::optional<std::int32_t> abort = after.size() >= 9 ? read_limit(after.substr(8)) : std::nullopt;
  if (!abort) return false;
  st.nPrint = *print;
  st.nAbort = *abort;
  return true;
}

std::int32_t initialise(Run& r, std::string_view text, std::int32_t iwhere) {
  NerrmsgState& st = r.nerrmsg;
  if (!read_limits(st, text)) {
    mesag(r, "*Error initializing \"nerrmsg\"; use 50,100", kToFile);
    mesag(r, text, kToBoth);
    st.nPrint = 50;
    st.nAbort = 100;
  }
  const std::size_t p1 = text.find('/');
  const std::string_view name = p1 == std::string_view::npos ? std::string_view() : trimmed(text.substr(0, p1));
  st.appendix = name.empty() ? std::string() : (" (" + std::string(name) + ")").substr(0, kAppendixMax);
  st.count = 0;
  st.stars = 0;
  st.hashes = 0;
  if (iwhere <= -2) show(r.con, FreeForm().t(">>In nerrmsg: nPrint,nAbort=").i(st.nPrint).i(st.nAbort));
  return 0;
}

}  // namespace

// Initialises, queries or counts errors by where-code; see the header. Printed errors always go
// to the screen and the output file.
std::int32_t nerrmsg(Run& r, std::string_view text, std::int32_t iwhere) {
  NerrmsgState& st = r.nerrmsg;
  if (iwhere <= -1) return initialise(r, text, iwhere);
  if (iwhere == kErrQuery) {
    if (!text.empty() && text[0] == '*') return st.stars;
    if (!text.empty() && text[0] == '#') return st.hashes;
    return st.count;
  }

  const std::int32_t c = st.count;
  if (iwhere != kErrCounted) {
    if (c <= st.nPrint || iwhere == kErrFatal) {
      std::string_view body = trimmed(text);
      if (!body.empty() && body[0] == '/') {
        mesag(r, " ", kToBoth);
        body.remove_prefix(1);
      }
      // The text is never cut: a message that names a file or a path would lose the name's end.
      mesag(r, std::string(body) + st.appendix, kToBoth);
    }
    if (c == st.nPrint) {
      mesag(r, "(Reached max no. of error msgs to print (" + right_field(st.nPrint, 3) + "); will stop printing them.)",
            kToBoth);
    }
  }
  if (st.abort_on && c >= st.nAbort) {
    mesag(r, "*nerrmsg: Max number errs exceeded; Terminate", kToBoth);
    end_run(r, " ", Reach::Screen);
  }
  st.count = c + 1;
  const std::string_view head = text.substr(0, std::min<std::size_t>(text.size(), 3));
  if (head.find('*') != std::string_view::npos) ++st.stars;
  if (head.find('#') != std::string_view::npos) ++st.hashes;
  if (iwhere == kErrFatal) {
    mesag(r, "*Terminating*", kToBoth);
    end_run(r, " ", Reach::Screen);
  }
  return st.count;
}

}  // namespace tessaron
