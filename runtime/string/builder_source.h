// A text argument of a string function that may itself lie in the builder (an intermediate
// result). Its offset is taken before the function reserves output space, and its address is
// recomputed afterwards, because reserving may move the builder's buffer.
#pragma once

#include "runtime/string/str.h"

class BuilderSource {
  public:
    explicit BuilderSource(const char* text)
        : offset_(str_builder_offset(text)), text_(text ? text : "") {}
    const char* get() const { return offset_ ? str_builder_at(offset_) : text_; }

  private:
    intptr_t offset_;
    const char* text_;
};
