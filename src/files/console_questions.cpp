#include "files/console_questions.h"

#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::size_t kReplyKept = 40;  // characters of a typed reply that a question keeps

// Shows a question and reads the reply line. Each leading "/" gives one empty line first; the
// question itself is shown up to its last non-blank and one blank, and the cursor stays after it.
// At the end of input the reply is empty and answered is false, so nothing ever waits.
std::string put_question(Run& r, std::string_view question, bool& answered) {
  std::size_t slashes = 0;
  while (slashes < question.size() && question[slashes] == '/') {
    show(r.con, FreeForm());
    ++slashes;
  }
  std::string shown(trimmed(question.substr(slashes)));
  shown += ' ';
  r.con.prompt(shown);
  std::string reply;
  answered = r.con.read_line(reply);
  return reply;
}

}  // namespace

// Asks the file layer, which neither opens nor locks the file; a file open on a unit still exists.
bool file_exists(Run& r, std::string_view name) { return r.files.exists(trimmed(name)); }

bool output_exists(Run& r, std::string_view name) { return r.files.exists_to_write(trimmed(name)); }

// A yes-or-no question: only a reply whose first character is "n" or "N" is a no, so an empty
// reply answers yes. The end of input is no reply at all, and the caller says what it means.
bool ask_yes(Run& r, std::string_view question, bool if_no_reply) {
  bool answered = false;
  const std::string reply = put_question(r, question, answered);
  if (!answered) return if_no_reply;
  const char first = reply.empty() ? ' ' : reply[0];
  return first != 'n' && first != 'N';
}

// A question with a free reply: the first 40 characters typed, then cut or padded to len.
std::string ask_reply(Run& r, std::string_view question, std::size_t len) {
  bool answered = false;
  return fixed(fixed(put_question(r, question, answered), kReplyKept), len);
}

// Folds a-z to capitals up to the last non-blank; every other character, accented letters
// included, and the trailing blanks stay as they are.
void upper_case(std::string& text) {
  const std::size_t n = sig_len(text);
  for (std::size_t k = 0; k < n; ++k) text[k] = ascii_upper(text[k]);
}

}  // namespace tessaron
