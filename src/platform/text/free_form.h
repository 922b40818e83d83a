// Free-form lines: progress, trace and failure lines built from text, integer and logical items.
//
// A line begins with one blank. A text item is written as it is; an integer is right-aligned in
// 11 columns and a logical is T or F, each with one more blank in front when it directly follows
// another number or logical. On the screen the line is shown whole, however long (a terminal
// wraps it by itself, and a pipe or a file gets the name or path in it unbroken). As a file holds
// it, the line keeps 79 characters after its leading blank: a text item that reaches the limit
// runs on into a new line, and a number that does not fit begins a new line.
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
  // The whole line with its leading blank, never broken: the screen's form.
  const std::string& whole() const { return whole_; }
  // The line as a file holds it, in lines of 79 characters after the leading blank.
  std::vector<std::string> lines() const;

 private:
  void break_line();
  FreeForm& number(std::string_view item);
  std::vector<std::string> done_;
  std::string cur_ = " ";
  std::string whole_ = " ";
  bool after_number_ = false;
};

}  // namespace tessaron
