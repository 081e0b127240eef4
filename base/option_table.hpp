// An ordered table of options and their values, as they go on the engine's
// command line: the analysis options, and the model flags. Keys and their order are fixed at
// construction; only values change. Values are held as the texts sent.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velutra {

class OptionTable {
 public:
  using Entry = std::pair<std::string, std::string>;

  OptionTable(std::initializer_list<Entry> entries) : entries_(entries) {}
  explicit OptionTable(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  // Replaces the value under `key`; throws std::out_of_range for a key the
  // table does not hold, since keys are never added.
  void set(std::string_view key, std::string value);
  const std::string& at(std::string_view key) const;

  std::size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const Entry& operator[](std::size_t i) const { return entries_[i]; }
  Entry& operator[](std::size_t i) { return entries_[i]; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace velutra
