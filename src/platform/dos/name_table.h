// The names of one directory, or of one part of it, found by their folded form: the names end to
// end in one text and an open-addressed table of where each begins, so that a directory of many
// thousand names costs two allocations and a few bytes a name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaron {

// Letter-case blind equality of names, declared with the DOS names (dos_names.h), which also
// keep these tables.
bool same_name(std::string_view a, std::string_view b);

class NameTable {
 public:
  // Takes a text of names, each ended by a NUL, as the table's first names.
  void adopt(std::string text);
  void add(std::string_view name);  // unless it is there already
  void remove(std::string_view name);
  bool has(std::string_view name) const;  // as written
  // Calls f(name) for each name equal to `name` without regard to letter case.
  template <class F>
  void each_variant(std::string_view name, F&& f) const {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t hash = fold_hash(name);
    for (std::size_t i = hash & mask; slots_[i].at != 0; i = (i + 1) & mask)
      if (holds(slots_[i]) && slots_[i].hash == hash && same_name(name_of(slots_[i]), name)) f(name_of(slots_[i]));
  }
  template <class F>
  void each(F&& f) const {
    for (const Slot& s : slots_)
      if (holds(s)) f(name_of(s));
  }

 private:
  // A slot: where a name begins in the text, plus one (0 for an empty slot, kGone for a removed
  // name), and its folded hash, so that only names of the same hash are compared.
  struct Slot {
    std::uint32_t at = 0, hash = 0;
  };
  static constexpr std::uint32_t kGone = 0xFFFFFFFF;
  static bool holds(const Slot& s) { return s.at != 0 && s.at != kGone; }
  static std::uint32_t fold_hash(std::string_view s);
  std::string_view name_of(const Slot& s) const {
    return std::string_view(text_.data() + (s.at - 1));  // each name ends in a NUL, which no name holds
  }
  void reserve(std::size_t n);  // room for n names
  // The slot that holds name as written, or else the empty slot where its probe ends.
  std::size_t probe(std::string_view name, std::uint32_t hash) const;
  // Puts the name that begins at `at` of the text into the table, unless it is there already.
  void insert(std::uint32_t at, std::string_view name);

  std::string text_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;  // slots holding a name or a removed mark
};

}  // namespace tessaron
