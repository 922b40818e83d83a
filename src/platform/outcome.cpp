#include "platform/outcome.h"

namespace tessaron {

// Each name stands for one error number, so that the number an outcome carries is the one the
// system gave; every other number is Other.
Outcome outcome_of_errno(int err) {
  static constexpr Outcome::Name kNamed[] = {
      Outcome::NotOpen,  Outcome::NotFound, Outcome::NotADirectory, Outcome::Exists,       Outcome::IsDirectory,
      Outcome::IsDevice, Outcome::IsLink,   Outcome::HardLink,      Outcome::NoPermission, Outcome::NotPermitted,
      Outcome::ReadOnly, Outcome::NoRoom,   Outcome::TooLarge,      Outcome::TooManyOpen,  Outcome::NoMemory,
  };
  if (err == 0) return Outcome::Ok;
  for (const Outcome::Name n : kNamed)
    if (Outcome::number_of(n) == err) return n;
  return Outcome(Outcome::Other, err);
}

}  // namespace tessaron
