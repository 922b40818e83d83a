// Interrupts for tests.
#pragma once

#include "platform/interrupts.h"

namespace tessaron {

// For tests: the signal is whatever the test sets, when it likes.
class FakeInterrupts : public Interrupts {
 public:
  void catch_them() override { caught = true; }
  int noted() const override { return caught ? signal : 0; }
  bool caught = false;
  int signal = 0;
};

}  // namespace tessaron
