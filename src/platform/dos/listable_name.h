// Names that can stand in a listing of one name a line. A file name on this system may hold any
// byte but "/" and NUL, a line end among them; written into a list file, such a name would read
// back as two names (or, with a CR at its end, as another name), so that files it does not name
// would be split in its place. So would a name that ends in a blank: a line's trailing blanks
// are no part of it, and "a.v2 " would read back as "a.v2". Such names are passed over, never
// read as something else.
#pragma once

#include <string>
#include <string_view>

namespace tessaron {

// Whether name holds no control character (a byte below 0x20, a line end among them, or DEL)
// and does not end in a blank: only such a name reads back from a line as it was written.
bool listable_name(std::string_view name);

// The name as a line of text may show it: each control character as "?", so that it neither
// breaks the line nor moves a terminal's cursor.
std::string shown_name(std::string_view name);

// The line a bare directory listing writes for a name that cannot stand on a line of its own:
// the name as shown between two "/". No bare name holds a "/", so the reader of the listing can
// tell it from every name and pass it over; the closing "/" keeps the blanks at the name's end.
std::string unlisted_line(std::string_view name);

// Whether a line of a bare directory listing stands for a name that could not be written.
bool is_unlisted_line(std::string_view line);

// The name as shown that an unlisted line stands for, blanks at its end included.
std::string unlisted_name(std::string_view line);

// The message for a name that is passed over for that reason: it names the file as shown, the
// "?" marking where the line end or other control character stands, and a name that ends in a
// blank between double quotes, so that the blank shows.
std::string passed_over_text(std::string_view name);

}  // namespace tessaron
