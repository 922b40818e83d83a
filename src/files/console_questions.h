// The file existence test, console questions and folding to upper case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaron {

struct Run;

// Whether a file of that name exists (trailing blanks are not part of the name).
bool file_exists(Run& r, std::string_view name);
// file_exists, for a file about to be written or made under that name (an output file, a log,
// a list file): it looks where the open for writing looks, which in a large directory takes a
// name missing as written for missing without reading all the directory's names.
bool output_exists(Run& r, std::string_view name);
// Puts a question and reads the reply: true unless it begins with "n" or "N". At the end of
// input nobody has answered, and the result is if_no_reply.
bool ask_yes(Run& r, std::string_view question, bool if_no_reply = true);
// Puts a question and returns the first 40 characters of the reply, cut or padded to len.
std::string ask_reply(Run& r, std::string_view question, std::size_t len);
// Folds the letters a-z up to the last non-blank character to capitals.
void upper_case(std::string& text);

}  // namespace tessaron
