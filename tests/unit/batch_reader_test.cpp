// Batch input: whole lines from input that arrives in pieces, as from a
// pipe, where reading past the piece at hand waits for the next.
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch_reader.h"

namespace {

using voltaryx::BatchReader;
using voltaryx::kKeptLineBytes;

// Input that holds one piece at hand at a time: the next comes only when a
// read asks for more than is at hand, as a pipe's next write does.
class Pieces : public std::streambuf {
public:
    explicit Pieces(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
    size_t Delivered() const { return next_; }

protected:
    int_type underflow() override {
        while (gptr() == egptr() && next_ < pieces_.size()) {
            std::string& piece = pieces_[next_++];
            setg(piece.data(), piece.data(), piece.data() + piece.size());
        }
        return gptr() == egptr() ? traits_type::eof() : traits_type::to_int_type(*gptr());
    }
    std::streamsize showmanyc() override { return 0; }

private:
    std::vector<std::string> pieces_;
    size_t next_ = 0;
};

// Everything the reader hands out, a Read at a time, waiting as a batch
// does when nothing is read ahead.
std::vector<std::string> ReadAll(BatchReader& reader, size_t limit) {
    std::vector<std::string> reads;
    std::string text;
    for (reader.Read(text, limit, true); !text.empty(); reader.Read(text, limit, true)) reads.push_back(text);
    EXPECT_TRUE(reader.Ended());
    return reads;
}

TEST(BatchInput, WholeLinesAsTheyArrive) {
    const struct {
        std::vector<std::string> pieces;
        std::vector<std::string> reads;
    } cases[] = {
        // A line split over pieces waits for its end; lines at hand come
        // together.
        {{"CR(1", ",1)\nLR(", "2,3)\nCR(4,5)\nRC"}, {"CR(1,1)\n", "LR(2,3)\nCR(4,5)\n", "RC\n"}},
        {{"a\r\n", "\r\n", "\n"}, {"a\r\n", "\r\n", "\n"}},
        // The byte-order mark opening the input is left out, even in
        // pieces; one later is the line's own.
        {{"\xEF", "\xBB\xBF" "CR(1,1)\n\xEF\xBB\xBF\n"}, {"CR(1,1)\n\xEF\xBB\xBF\n"}},
        // An input of the mark alone is an empty one; a line after it
        // is a line.
        {{"\xEF\xBB\xBF"}, {}},
        {{"\xEF\xBB", "\xBF"}, {}},
        {{"\xEF\xBB\xBF\n"}, {"\n"}},
        {{"\xEF\xBB"}, {"\xEF\xBB\n"}},
        {{}, {}},
        {{"", "x"}, {"x\n"}},
    };
    for (const auto& c : cases) {
        Pieces in(c.pieces);
        BatchReader reader(in);
        EXPECT_EQ(ReadAll(reader, 1 << 20), c.reads) << ::testing::PrintToString(c.pieces);
    }
}

TEST(BatchInput, WithoutWaitingOnlyWhatIsAtHand) {
    Pieces in({"CR(1,1)\nCR(", "2,2)\n"});
    BatchReader reader(in);
    std::string text;
    reader.Read(text, 1 << 20, false);
    EXPECT_EQ(text, "");  // nothing at hand before the first read
    reader.Read(text, 1 << 20, true);
    EXPECT_EQ(text, "CR(1,1)\n");
    reader.Read(text, 1 << 20, false);
    EXPECT_EQ(text, "");  // the rest of the line is not at hand
    EXPECT_EQ(in.Delivered(), 1u);
    reader.Read(text, 1 << 20, true);
    EXPECT_EQ(text, "CR(2,2)\n");
}

TEST(BatchInput, AReadStopsAtItsLimitOnALineEnd) {
    std::string lines;
    for (int i = 0; i < 100000; ++i) lines += "CR(" + std::to_string(i) + ",1)\n";
    Pieces in({lines});
    BatchReader reader(in);
    const std::vector<std::string> reads = ReadAll(reader, 10000);
    std::string joined;
    for (const std::string& read : reads) {
        if (&read != &reads.back()) {
            EXPECT_GE(read.size(), 10000u);
        }
        EXPECT_LE(read.size(), 10000u + (1u << 16));
        EXPECT_EQ(read.back(), '\n');
        joined += read;
    }
    EXPECT_EQ(joined, lines);
}

// Of a line too long to be a formula, enough is kept to tell so, however it
// arrives; the lines after it are whole.
TEST(BatchInput, LongLinesAreCutAfterEnoughToTell) {
    const std::string longLine(3 * kKeptLineBytes, 'x');
    const std::string kept = std::string(kKeptLineBytes + 1, 'x') + "\n";
    for (const size_t piece : {size_t{1000}, size_t{1} << 16, 3 * kKeptLineBytes + 20}) {
        const std::string input = "CR(1,1)\n" + longLine + "\nLR(1,1)\n" + longLine;
        std::vector<std::string> pieces;
        for (size_t at = 0; at < input.size(); at += piece) pieces.push_back(input.substr(at, piece));
        Pieces in(pieces);
        BatchReader reader(in);
        std::string joined;
        for (const std::string& read : ReadAll(reader, 1 << 20)) joined += read;
        EXPECT_EQ(joined, "CR(1,1)\n" + kept + "LR(1,1)\n" + kept) << piece;
    }
}

}  // namespace
