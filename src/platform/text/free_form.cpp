#include "platform/text/free_form.h"

#include "platform/text/fields.h"

namespace tessaron {

namespace {
constexpr std::size_t kLineLimit = 80;  // the leading blank and 79 characters
}

void FreeForm::break_line() {
  done_.push_back(cur_);
  cur_ = " ";
}

FreeForm& FreeForm::t(std::string_view text) {
  whole_ += text;
  for (char c : text) {
    cur_ += c;
    // A text that reaches the limit runs on in a new line, even when this was its last character.
    if (cur_.size() >= kLineLimit) break_line();
  }
  after_number_ = false;
  return *this;
}

FreeForm& FreeForm::i(long long value) { return number(right_field(value, 11)); }

FreeForm& FreeForm::l(bool value) { return number(value ? "T" : "F"); }

FreeForm& FreeForm::number(std::string_view item) {
  if (after_number_) whole_ += ' ';
  whole_ += item;
  const bool sep = after_number_ && cur_.size() > 1;
  if (cur_.size() + item.size() + (sep ? 1 : 0) > kLineLimit) {
    break_line();
  } else if (sep) {
    cur_ += ' ';
  }
  cur_ += item;
  after_number_ = true;
  return *this;
}

std::vector<std::string> FreeForm::lines() const {
  std::vector<std::string> out = done_;
  out.push_back(cur_);
  return out;
}

}  // namespace tessaron
