#include "batch_reader.h"

#include <algorithm>
#include <cstring>
#include <ios>

namespace voltaryx {

namespace {

// Input taken from the stream at most at once.
constexpr size_t kBlockBytes = size_t{1} << 16;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

}  // namespace

std::streamsize BatchReader::Available() {
    try {
        return in_.in_avail();
    } catch (const std::ios_base::failure&) {
        failed_ = true;
        ended_ = true;
        return 0;
    }
}

bool BatchReader::Take(std::string& text, size_t most) {
    const size_t old = text.size();
    try {
        return TakeAtHand(text, most);
    } catch (const std::ios_base::failure&) {
        text.resize(old);
        // The input cannot be read (closed, a folder, a device error): it
        // ends here, and the batch tells so.
        failed_ = true;
        return false;
    }
}

bool BatchReader::TakeAtHand(std::string& text, size_t most) {
    std::streamsize ready = in_.in_avail();
    if (ready <= 0) {
        if (in_.sgetc() == std::char_traits<char>::eof()) return false;
        ready = std::max<std::streamsize>(1, in_.in_avail());
    }
    const size_t want = std::min(static_cast<size_t>(ready), most);
    const size_t old = text.size();
    text.resize(old + want);
    const std::streamsize got = in_.sgetn(&text[old], static_cast<std::streamsize>(want));
    text.resize(old + static_cast<size_t>(std::max<std::streamsize>(got, 0)));
    return got > 0;
}

void BatchReader::Read(std::string& text, size_t limit, bool mayWait) {
    text.assign(partial_);
    partial_.clear();
    size_t whole = 0;  // bytes of whole lines at the start of `text`
    while (!ended_) {
        const bool atHand = Available() > 0;
        if (whole > 0 ? text.size() >= limit || !atHand : !mayWait && !atHand) break;
        const size_t old = text.size();
        if (!Take(text, kBlockBytes)) {
            ended_ = true;
            break;
        }
        if (skipping_) {
            const auto* feed = static_cast<const char*>(std::memchr(text.data() + old, '\n', text.size() - old));
            if (feed == nullptr) {
                text.resize(old);
                continue;
            }
            text.erase(old, static_cast<size_t>(feed - (text.data() + old)));
            skipping_ = false;
        }
        // Whole lines end at the last line feed read.
        for (size_t i = text.size(); i > std::max(old, whole); --i) {
            if (text[i - 1] == '\n') {
                whole = i;
                break;
            }
        }
        if (text.size() - whole > kKeptLineBytes + 1) {
            text.resize(whole + kKeptLineBytes + 1);
            skipping_ = true;
        }
    }
    // An input that is only the byte-order mark holds no line at all.
    if (ended_ && !started_ && whole == 0 && text == kByteOrderMark) text.clear();
    if (ended_ && text.size() > whole) {
        text.push_back('\n');
        whole = text.size();
        skipping_ = false;
    }
    partial_.assign(text, whole, std::string::npos);
    text.resize(whole);
    if (!started_ && whole > 0) {
        started_ = true;
        if (text.compare(0, 3, kByteOrderMark) == 0) text.erase(0, 3);
    }
}

}  // namespace voltaryx
