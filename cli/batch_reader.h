// Batch input: whole lines taken from a stream in blocks of what is at
// hand, straight into the text that the evaluating threads read, so that no
// read waits for more input than one line needs and the calling thread does
// no work per line.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

#include "formula.h"

namespace voltaryx {

// A line longer than this cannot be a formula: 8193 characters of at most
// four bytes each are kept, enough to tell so.
constexpr size_t kKeptLineBytes = 4 * (kMaxFormulaCharacters + 1);

class BatchReader {
public:
    explicit BatchReader(std::streambuf& in) : in_(in) {}

    // Replaces `text` with whole lines, each ending in a line feed: what
    // the input holds at hand, up to about `limit` bytes. With `mayWait` it
    // waits for input until a first whole line (or the end) has come;
    // without, it takes only what is at hand and may give no line. Of a
    // line longer than kKeptLineBytes, only kKeptLineBytes + 1 bytes are
    // kept; a last line without a line feed gets one; the byte-order mark
    // that may open the input is left out.
    void Read(std::string& text, size_t limit, bool mayWait);
    // Whether the input has ended and every line was handed out.
    bool Ended() const { return ended_ && partial_.empty(); }
    // Whether the input ended because it could not be read: its stream
    // buffer threw std::ios_base::failure.
    bool Failed() const { return failed_; }
    // Whether reading on could wait for input that has not arrived yet (or
    // the input has ended).
    bool WouldWait() { return ended_ || Available() <= 0; }

private:
    // Appends what the input holds at hand, at most `most` bytes, or waits
    // for some; false at the end of the input.
    bool Take(std::string& text, size_t most);
    bool TakeAtHand(std::string& text, size_t most);
    // What the input holds at hand; 0 once it cannot be read.
    std::streamsize Available();

    std::streambuf& in_;
    std::string partial_;   // the start of a line whose end is not read yet
    bool skipping_ = false;  // that line is cut: the rest of it is dropped
    bool ended_ = false;
    bool started_ = false;  // the first line was handed out
    bool failed_ = false;
};

}  // namespace voltaryx
