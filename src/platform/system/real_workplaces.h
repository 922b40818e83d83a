// The real directories of runs into a directory, and runs side by side as processes: each run is
// a fork of this process (no program started anew) that enters its directory and runs there on a
// platform of its own, so that runs, locks and the working directory stay apart.
#pragma once

#include "platform/workplaces.h"

namespace tessaron {

class RealWorkplaces : public Workplaces {
 public:
  std::string here() override;
  int make(const std::string& dir, std::vector<std::string>& made) override;
  int make_for_many(const std::string& dir, std::vector<std::string>& made) override;
  void unmake(const std::vector<std::string>& made) override;
  int enter(const std::string& dir) override;
  unsigned cores() override;
  void side_by_side(std::size_t count, unsigned width, Interrupts* interrupts,
                    const std::function<int(std::size_t, Platform&)>& body,
                    const std::function<std::string(std::size_t, const PlaceOutcome&)>& done) override;
};

}  // namespace tessaron
