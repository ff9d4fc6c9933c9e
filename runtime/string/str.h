// Strings: NUL-terminated Windows-1251 byte strings. A string value is a pointer or 0 (0 reads
// as ""). A string variable owns a block of the string heap. Expressions are built in the
// string builder (one per thread) and copied into a variable on assignment.
//
// Every string-producing function takes the builder position `at` last, writes its result and
// NUL there, leaves the position at at + length and returns the result's address (valid until
// the next operation that reserves builder space).
#pragma once

#include <cstdint>

// ---- builder primitives ----
struct StringBuilder {
    char* buffer;
    int32_t capacity;
    int32_t position;
};

void str_init();               // the string heap and a fresh builder for this thread
StringBuilder& str_builder();  // the calling thread's builder (made on first use)
int32_t str_position();        // the calling thread's builder position
void str_set_position(int32_t position);
char* str_reserve(int32_t n, int32_t at);
int32_t str_unreserve(int32_t n);
intptr_t str_builder_offset(const char* address);  // offset + 1 inside the builder text, or 0
char* str_builder_at(intptr_t offset_plus_one);

// ---- expressions and variables ----
void str_push(const char* text);
int32_t str_store(char** variable, int32_t start);
int32_t str_assign(char** variable, const char* text);
void str_assign_new(char** variable, const char* text);
void str_free(char* value);
int32_t str_equal(const char* a, const char* b);

// ---- string functions ----
int32_t str_len(const char* text);
int64_t str_to_int(const char* text);
float str_to_float(const char* text);
char* str_from_int(int64_t value, int32_t at);
char* str_from_int32(int32_t at, int32_t value);
char* str_left(const char* text, int32_t count, int32_t at);
char* str_right(const char* text, int32_t count, int32_t at);
char* str_lower(const char* text, int32_t at);
char* str_rset(const char* text, int32_t width, const char* fill, int32_t at);
char* str_space(int32_t count, int32_t at);
int32_t str_find(const char* text, const char* pattern, int32_t start);

// ---- heap accounting ----
// Calls made on the string heap since the process started, by every thread. Live blocks are
// allocations - frees (the builders' buffers included).
struct StrHeapStats {
    int64_t allocations;
    int64_t reallocations;
    int64_t frees;
};
StrHeapStats str_heap_stats();

// ---- a string expression passed as an argument ----
// Builds an expression in the calling thread's builder for one call that takes a text address
// (a Windows call, a file name), and rewinds the builder when it goes out of scope:
//
//     StrExpr name;
//     name << folder << "\\" << file;
//     CreateFileA(name.text(), ...);
//
// Operands are written with << or with string functions at str_position(). text() ends the
// expression: it steps the position past the NUL, so that string work done during the call
// cannot overwrite the terminator, and returns the address (valid until the builder next
// grows; procedures that take string arguments copy them at entry). store() assigns the
// expression to a variable instead.
class StrExpr {
  public:
    StrExpr() : start_(str_position()) {}
    ~StrExpr() { str_set_position(start_); }
    StrExpr(const StrExpr&) = delete;
    StrExpr& operator=(const StrExpr&) = delete;

    StrExpr& operator<<(const char* text) {
        str_push(text);
        return *this;
    }
    StrExpr& operator<<(int32_t value) {
        str_from_int32(str_position(), value);
        return *this;
    }
    StrExpr& operator<<(int64_t value) {
        str_from_int(value, str_position());
        return *this;
    }
    StrExpr& operator<<(long long value) { return *this << static_cast<int64_t>(value); }
    int32_t start() const { return start_; }
    const char* text() {
        int32_t end = str_position();
        *str_reserve(1, end) = 0;
        return str_builder().buffer + start_;
    }
    void store(char** variable) { str_store(variable, start_); }

  private:
    int32_t start_;
};
