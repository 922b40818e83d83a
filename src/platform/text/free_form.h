// Free-form lines: progress, trace and failure lines built from text, integer and logical items.
//
// A line begins with one blank and holds 79 characters after it. A text item is written as it
// is and runs on into a new line when it reaches the limit; an integer is right-aligned in 11
// columns and a logical is T or F, each with one more blank in front when it directly follows
// another number or logical; a number that does not fit begins a new line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaron {

class FreeForm {
 public:
  FreeForm& t(std::string_view text);  // a text item, trailing blanks included
  FreeForm& i(long long value);        // an integer item
  FreeForm& l(bool value);             // a logical item
  // The finished lines, each with its leading blank.
  std::vector<std::string> lines() const;

 private:
  void break_line();
  FreeForm& number(std::string_view item);
  std::vector<std::string> done_;
  std::string cur_ = " ";
  bool after_number_ = false;
};

}  // namespace tessaron
