// Folding texts to lower case in place, so that words can be compared without regard to case.
#pragma once

#include <cstdint>
#include <string>

namespace tessaron {

// Folds the capitals A-Z up to the last non-blank character to lower case; nothing else changes.
void lower_case(std::string& text);
// The same, returning 0 so that it can stand where a value is expected.
std::int32_t lower_case_fn(std::string& text);

}  // namespace tessaron
