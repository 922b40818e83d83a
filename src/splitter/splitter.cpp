/*
 * Takes the channel choice and draws the two units once in begin, then lends them to split_file
 * for each record file, so begin must precede the first split.
 */
#include "splitter/splitter.h"

#include "files/nextlu.h"
#include "run.h"

namespace tessaron {

void Splitter::begin(Run& r, const ChannelChoice& choice) {
  choice_ = choice;
  in_lu_ = nextlu(r);
  chan_lu_ = nextlu(r);
  if (choice_.selective()) choice_.wanted = choice_.requested[0];
}

std::string Splitter::split(Run& r, std::string_view in_name, std::int32_t ktest, bool last_file,
                            std::string_view read_as) {
  return split_file(r, in_name, in_lu_, chan_lu_, ktest, split_, dating_, choice_, last_file, read_as);
}

}  // namespace tessaron
