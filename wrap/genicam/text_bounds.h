// Counts given with a text argument ("the first n characters of pc"): the
// text arrives from Python as a NUL-terminated copy, so a count larger than
// the text must stop at its end instead of reading past it.
#pragma once

#include <cstddef>
#include <cstring>

namespace pycorv::text {

// The number of characters of `pc` that `n` may cover: at most up to its NUL.
inline size_t bounded_count(const char* pc, size_t n) {
  return pc ? ::strnlen(pc, n) : 0;
}

}  // namespace pycorv::text
