// The channel choices the split tests hand the splitter: every channel, or the channels asked
// for, the first of them the one wanted first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/split_state.h"

namespace tessaron::testing {

inline ChannelChoice all_channels() {
  ChannelChoice c;
  c.all_channels = true;
  return c;
}

inline ChannelChoice selected(const std::vector<std::int32_t>& chans) {
  ChannelChoice c;
  for (std::int32_t n : chans) c.requested[static_cast<std::size_t>(c.n_requested++)] = n;
  c.wanted = c.requested[0];
  return c;
}

}  // namespace tessaron::testing
