// The fuzz input read as a stream of choices: bytes, integers and raw
// double bits. Past the end every read answers zero, so any input is a
// complete script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzzing {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    uint32_t U32() { return U16() | (static_cast<uint32_t>(U16()) << 16); }
    uint64_t U64() { return U32() | (static_cast<uint64_t>(U32()) << 32); }
    double Double() {
        const uint64_t bits = U64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // One of `n` choices.
    unsigned Choice(unsigned n) { return n == 0 ? 0 : Byte() % n; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A property that does not hold: says which and stops, so that libFuzzer
// keeps the input as a crash.
[[noreturn]] inline void Violated(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

#define FUZZ_CHECK(condition, what) \
    do {                            \
        if (!(condition)) ::fuzzing::Violated(what); \
    } while (0)

}  // namespace fuzzing
