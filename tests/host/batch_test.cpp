// Batch mode through the host: the same answers whatever the jobs, the
// threads the system lets it start, and the memory other threads hold; an
// input that fails to read or an output that fails to write ends the batch.
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>
#include <system_error>
#include <thread>

#include "batch.h"
#include "module_fixture.h"

namespace host_tests {
namespace {

// One batch run: what it wrote and the status it answered.
struct Answer {
    std::string out;
    std::string err;
    int status = 0;
};

Answer RunBatch(vhost::Host& host, std::streambuf& input, const voltaryx::BatchSettings& settings) {
    std::istream in(&input);
    std::ostringstream streams[2];
    const int status = voltaryx::RunBatch(host, settings, in, streams[0], streams[1]);
    return Answer{streams[0].str(), streams[1].str(), status};
}

Answer RunBatch(vhost::Host& host, const std::string& input, unsigned jobs,
                voltaryx::BatchSettings::ThreadStarter start = nullptr) {
    std::stringbuf buffer(input);
    voltaryx::BatchSettings settings;
    settings.jobs = jobs;
    settings.startThread = start;
    settings.references = true;
    return RunBatch(host, buffer, settings);
}

// Each line padded to a 4096-byte run of its own, so that each goes to a
// thread of its own.
std::string OneLineARun(const std::string& line, size_t count) {
    std::string padded = line + std::string(4095 - line.size(), ' ') + "\n";
    std::string text;
    for (size_t i = 0; i < count; ++i) text += padded;
    return text;
}

std::string Repeated(const std::string& line, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += line;
    return text;
}

// A large reference of a one-cell sheet, coerced on every thread at once:
// each coercion holds 640 KB of a 1 MB budget, and so does every other
// thread's.
TEST_F(OpenModule, LargeReferencesGiveTheSameOnEveryJobCount) {
    ASSERT_TRUE(host.SetCell(0, 0, vhost::Value::Number(1)));
    host.SetMemoryBudget(size_t{1} << 20);
    const std::string input = OneLineARun("ResistorParallel(A1:A20000)", 60);
    for (unsigned jobs : {1u, 2u, 3u, 8u}) {
        const Answer got = RunBatch(host, input, jobs);
        EXPECT_EQ(got.out, Repeated("1\n", 60)) << jobs << " jobs";
        EXPECT_EQ(got.err, "") << jobs << " jobs";
        EXPECT_EQ(got.status, 0) << jobs << " jobs";
    }
    EXPECT_EQ(host.GetAccounts().hostBytesOutstanding, 0);
}

// A system that lets the batch start only so many threads.
template <int Allowed>
std::thread StartAtMost(std::function<void()> body) {
    static int started = 0;
    if (started >= Allowed) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    ++started;
    return std::thread(std::move(body));
}

TEST_F(OpenModule, ThreadsThatCannotBeStartedLeaveTheAnswersAsTheyAre) {
    const std::string input = OneLineARun("CR(1,1)", 20) + "CR(1,\n" + OneLineARun("GetVminIc(220,50,10,4.7,1)", 20);
    const Answer one = RunBatch(host, input, 1);
    ASSERT_EQ(one.status, 1);
    for (const voltaryx::BatchSettings::ThreadStarter start : {&StartAtMost<0>, &StartAtMost<2>}) {
        const Answer got = RunBatch(host, input, 8, start);
        EXPECT_EQ(got.out, one.out);
        EXPECT_EQ(got.err, one.err);
        EXPECT_EQ(got.status, one.status);
    }
}

// Input that gives `good` and then fails as a read error does.
class FailingInput : public std::streambuf {
public:
    explicit FailingInput(std::string good) : good_(std::move(good)) {}

protected:
    int_type underflow() override {
        if (!given_) {
            given_ = true;
            setg(good_.data(), good_.data(), good_.data() + good_.size());
            return traits_type::to_int_type(*gptr());
        }
        throw std::ios_base::failure("read error");
    }

private:
    std::string good_;
    bool given_ = false;
};

TEST_F(OpenModule, InputThatFailsToReadEndsTheBatchWithAMessage) {
    for (unsigned jobs : {1u, 4u}) {
        FailingInput input("CR(1,1)\nLR(47,100)\n");
        voltaryx::BatchSettings settings;
        settings.jobs = jobs;
        const Answer got = RunBatch(host, input, settings);
        EXPECT_EQ(got.out, "159.154943091895\n29.5309709437441\n");
        EXPECT_EQ(got.err, "voltaryx: cannot read the formulas from the standard input\n");
        EXPECT_EQ(got.status, voltaryx::kInputFailed);
    }
}

// Input whose first read gives `good` and whose next read finds no memory.
class InputOutOfMemory : public std::streambuf {
public:
    explicit InputOutOfMemory(std::string good) : good_(std::move(good)) {}

protected:
    int_type underflow() override {
        if (given_) throw std::bad_alloc();
        given_ = true;
        setg(good_.data(), good_.data(), good_.data() + good_.size());
        return traits_type::to_int_type(*gptr());
    }
    std::streamsize showmanyc() override { return given_ ? 1 : static_cast<std::streamsize>(good_.size()); }

private:
    std::string good_;
    bool given_ = false;
};

// The calling thread reads the next chunk while the helpers evaluate this
// one: when that read runs out of memory, the failure waits for the
// helpers before it leaves the batch (to the program, which reports it).
TEST_F(OpenModule, ReadingOutOfMemoryWaitsForTheHelpers) {
    InputOutOfMemory input(OneLineARun("GetVminIc(220,50,10,4.7,1)", 40));
    std::istream in(&input);
    std::ostringstream out;
    std::ostringstream err;
    voltaryx::BatchSettings settings;
    settings.jobs = 8;
    EXPECT_THROW(voltaryx::RunBatch(host, settings, in, out, err), std::bad_alloc);
}

// Input of `lines` lines that counts how much of it was read.
class CountedInput : public std::streambuf {
public:
    explicit CountedInput(size_t lines) : line_("CR(1,1)\n"), left_(lines) {}
    size_t LinesRead() const { return read_; }

protected:
    int_type underflow() override {
        if (left_ == 0) return traits_type::eof();
        --left_;
        ++read_;
        setg(line_.data(), line_.data(), line_.data() + line_.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string line_;
    size_t left_;
    size_t read_ = 0;
};

// Output that takes `room` bytes and then fails, as a pipe whose reader
// has gone.
class ClosingOutput : public std::streambuf {
public:
    explicit ClosingOutput(size_t room) : room_(room) {}

protected:
    int_type overflow(int_type c) override {
        if (room_ == 0) return traits_type::eof();
        --room_;
        return c;
    }

private:
    size_t room_;
};

TEST_F(OpenModule, OutputThatFailsEndsTheBatchAtOnce) {
    constexpr size_t kLines = 2000000;
    for (unsigned jobs : {1u, 4u}) {
        CountedInput input(kLines);
        ClosingOutput closing(100);
        std::istream in(&input);
        std::ostream out(&closing);
        std::ostringstream err;
        voltaryx::BatchSettings settings;
        settings.jobs = jobs;
        voltaryx::RunBatch(host, settings, in, out, err);
        EXPECT_TRUE(out.fail()) << jobs << " jobs";
        // A few chunks at most, not the two million lines.
        EXPECT_LT(input.LinesRead(), kLines / 10) << jobs << " jobs";
    }
}

}  // namespace
}  // namespace host_tests
