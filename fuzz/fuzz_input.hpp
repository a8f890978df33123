#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace mirzu::fuzz {

// A property that holds for every input; a broken one is a finding, reported as a crash.
inline void expect(bool holds) {
  if (!holds) std::abort();
}

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The next NUL-separated field of `input`, or nothing once it is used up; advances `input`.
inline bool nextField(std::string_view& input, std::string_view& field) {
  if (input.data() == nullptr) return false;
  const std::size_t end = input.find('\0');
  field = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
  return true;
}

}  // namespace mirzu::fuzz
