#include "diagnostics/case_folding.h"

#include "platform/text/text.h"

namespace tessaron {

// Only the ASCII capitals change; other characters, codes from 128 on included, and the
// trailing blanks are left as they are.
void lower_case(std::string& text) {
  const std::size_t n = sig_len(text);
  for (std::size_t k = 0; k < n; ++k) text[k] = ascii_lower(text[k]);
}

std::int32_t lower_case_fn(std::string& text) {
  lower_case(text);
  return 0;
}

}  // namespace tessaron
