// The command-line tool run as a user runs it: arguments, standard input,
// and exactly what it prints and the status it exits with.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "addin/catalogue.h"
#include "cli_runs.h"
#include "process.h"
#include "reference_formulas.h"
#include "version.h"

namespace {

using test_support::ProcessResult;
using voltaryx_cli_runs::ExpectRuns;
using voltaryx_cli_runs::Lines;
using voltaryx_cli_runs::Repeated;
using voltaryx_cli_runs::SheetFile;
using voltaryx_cli_runs::Voltaryx;

TEST(CommandLine, FormulasPrintTheirValuesAsCellsShowThem) {
    ExpectRuns({
        {{"CR(1,1)"}, "", "159.154943091895\n", "", 0},
        {{"=cr(1, 1)"}, "", "159.154943091895\n", "", 0},
        {{" = CR ( 1 , 1 ) "}, "", "159.154943091895\n", "", 0},
        {{"--raw", "CR(1,1)"}, "", "159.15494309189498\n", "", 0},
        {{"CR(1,1)", "--raw"}, "", "159.15494309189498\n", "", 0},
        {{"--addin", VOLTARYX_MODULE_PATH, "LR(1000,1)"}, "", "6.2831853071796\n", "", 0},
        {{std::string("--addin=") + VOLTARYX_MODULE_PATH, "LR(47,100)"}, "", "29.5309709437441\n", "", 0},
        {{"--raw", "RCDT(10,100,12,6)"}, "", "0.6931471805599453\n", "", 0},
        // Negative zero, infinity and not-a-number.
        {{"RCDT(10,100,12,12)"}, "", "0\n", "", 0},
        {{"--raw", "RCDT(10,100,12,12)"}, "", "-0\n", "", 0},
        {{"RCCT(10,100,12,12)"}, "", "#NUM!\n", "", 0},
        {{"--raw", "RCCT(10,100,12,12)"}, "", "#NUM!\n", "", 0},
        {{"--raw", "RCCT(10,100,12,13)"}, "", "#NUM!\n", "", 0},
        {{"CR(CR(1e-300,1e-300),1)"}, "", "#NUM!\n", "", 0},
        {{"ResistorParallel(1,CR(1e-300,1e-300))"}, "", "#NUM!\n", "", 0},
        // Arguments as Excel passes them.
        {{"CR(#N/A,1)"}, "", "#N/A\n", "", 0},
        {{"CR(1,#div/0!)"}, "", "#DIV/0!\n", "", 0},
        {{"CR(1,)"}, "", "#VALUE!\n", "", 0},
        {{"CR(0,1)"}, "", "#VALUE!\n", "", 0},
        {{"CR(\"1\",1)"}, "", "159.154943091895\n", "", 0},
        {{"CR(\"one\",1)"}, "", "#VALUE!\n", "", 0},
        {{"CR(TRUE,true)"}, "", "159.154943091895\n", "", 0},
        {{"CR({1,2;3,4},1)"}, "", "159.154943091895\n", "", 0},
        {{"--raw", "LR(CR(1,1),1)"}, "", "1\n", "", 0},
        {{"CR(LR(1000,1),1)"}, "", "25.3302959105843\n", "", 0},
        {{"NoSuchFunction(1)"}, "", "#NAME?\n",
         "voltaryx: formula, position 1: the add-in registered no function NoSuchFunction\n", 0},
        {{"CR(NoSuchFunction(),1)"}, "", "#NAME?\n",
         "voltaryx: formula, position 4: the add-in registered no function NoSuchFunction\n", 0},
        // Constants show as they are; texts in arrays in quotes.
        {{"\"电容取值太小！\""}, "", "电容取值太小！\n", "", 0},
        {{"{1,-2.5,\"a\"\"b\";TRUE,#N/A,1E+15}"}, "", "{1,-2.5,\"a\"\"b\";TRUE,#N/A,1E+15}\n", "", 0},
        {{"--raw", "{0.1,1E+15}"}, "", "{0.1,1e+15}\n", "", 0},
    });
}

TEST(CommandLine, TheFunctionFormTakesOneArgumentPerWord) {
    ExpectRuns({
        {{"CR", "1", "1"}, "", "159.154943091895\n", "", 0},
        {{"cr", " 1 ", "1"}, "", "159.154943091895\n", "", 0},
        {{"--raw", "CR", "1", "1"}, "", "159.15494309189498\n", "", 0},
        {{"CR", "-1", "1"}, "", "#VALUE!\n", "", 0},
        {{"CR", "1", ""}, "", "#VALUE!\n", "", 0},
        {{"CR", "\"1\"", "LR(1000, 1)"}, "", "25.3302959105843\n", "", 0},
        {{"CR", "#N/A", "1"}, "", "#N/A\n", "", 0},
        {{"RCDT", "10", "100", "12", "6"}, "", "0.693147180559945\n", "", 0},
        {{"--", "CR", "1", "1"}, "", "159.154943091895\n", "", 0},
        {{"NoSuchFunction", "1"}, "", "#NAME?\n", "voltaryx: the add-in registered no function NoSuchFunction\n", 0},
        {{"CR", "1,", "1"}, "", "\n", "voltaryx: argument 1, position 2: expected the end of the argument\n", 1},
        {{"CR", "1", "LR(1"}, "", "\n", "voltaryx: argument 2, position 5: expected ')'\n", 1},
        {{"C R", "1"}, "", "\n", "voltaryx: 'C R' is not a function name\n", 1},
    });
}

TEST(CommandLine, MalformedFormulasAreReportedWithTheirPosition) {
    ExpectRuns({
        {{"CR(1,1"}, "", "\n", "voltaryx: formula, position 7: expected ')'\n", 1},
        {{"CR(1 1)"}, "", "\n", "voltaryx: formula, position 6: expected ',' or ')'\n", 1},
        {{"CR(1,1))"}, "", "\n", "voltaryx: formula, position 8: expected the end of the formula\n", 1},
        {{"A1"}, "", "\n", "voltaryx: formula, position 1: the cell reference A1 needs a sheet (--sheet FILE.csv)\n", 1},
        {{"CR(\"1,1)"}, "", "\n", "voltaryx: formula, position 9: expected '\"' to end the text\n", 1},
        {{"{1,2;3}"}, "", "\n", "voltaryx: formula, position 7: array rows of different lengths\n", 1},
        {{"#BAD!"}, "", "\n", "voltaryx: formula, position 1: unknown error value\n", 1},
        {{""}, "", "\n", "voltaryx: formula, position 1: empty formula\n", 1},
        {{Repeated("CR(", 65) + "1" + Repeated(")", 65)},
         "",
         "\n",
         "voltaryx: formula, position 193: more than 64 nested calls\n",
         1},
        {{"\"" + Repeated("a", 256) + "\""}, "", "\n", "voltaryx: formula, position 1: text longer than 255 characters\n", 1},
    });
}

TEST(CommandLine, BatchModeAnswersEveryLineInOrder) {
    ExpectRuns({
        {{"-"},
         "CR(1,1)\n=LR(1000, 1)\nCR(1,\n\nNoSuchFunction()\nRCDT(10,100,12,6)\n",
         "159.154943091895\n6.2831853071796\n\n\n#NAME?\n0.693147180559945\n",
         "voltaryx: line 3, position 6: expected ')'\nvoltaryx: line 4, position 1: empty formula\n"
         "voltaryx: line 5, position 1: the add-in registered no function NoSuchFunction\n",
         1},
        // Carriage returns before the line feeds, no line feed at the end, a
        // byte-order mark at the start.
        {{"--raw", "-"},
         "\xEF\xBB\xBF" "CR(1,1)\r\nRCCT(10,100,12,12)\r\nRCDT(10,100,12,6)",
         "159.15494309189498\n#NUM!\n0.6931471805599453\n",
         "",
         0},
        {{"-"}, "", "", "", 0},
        {{"-"}, "\xFF\nCR(1,1)\n", "\n159.154943091895\n", "voltaryx: line 1, position 1: invalid UTF-8\n", 1},
        {{"-"},
         Repeated("CR(", 100000) + "\nCR(1,1)\n",
         "\n159.154943091895\n",
         "voltaryx: line 1, position 8193: formula longer than 8192 characters\n",
         1},
    });
}

TEST(CommandLine, BatchModeKeepsUpWithManyLines) {
    std::string input;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        input += i % 2 == 0 ? "CR(1,1)\n" : "RCCT(10,100,12,12)\n";
        expected += i % 2 == 0 ? "159.154943091895\n" : "#NUM!\n";
    }
    const ProcessResult got = Voltaryx({"-"}, input);
    EXPECT_EQ(got.out, expected);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.exitCode, 0);
}

// Formulas spread over several threads come out exactly as one thread
// gives them: every line's answer in its place, every message in line order.
TEST(CommandLine, BatchJobsGiveWhatOneJobGives) {
    std::string input;
    for (int round = 0; round < 40; ++round) {
        for (const reference_formulas::Formula& formula : reference_formulas::kFormulas) {
            input += formula.text;
            input += '\n';
        }
        input += "CR(1,\nNoSuchFunction()\n\n";
        // A line longer than a formula may be, over several threads' share
        // of the input.
        if (round % 10 == 0) input += Repeated("CR(1,", 5000) + "\r\n";
    }
    const ProcessResult one = Voltaryx({"--jobs", "1", "-"}, input);
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_EQ(Lines(one.out).size(), Lines(input).size());
    for (const std::vector<std::string>& jobs :
         {std::vector<std::string>{"--jobs", "3", "-"}, {"--jobs=16", "-"}, {"-"}}) {
        const ProcessResult many = Voltaryx(jobs, input);
        EXPECT_EQ(many.out, one.out) << jobs[0];
        EXPECT_EQ(many.err, one.err) << jobs[0];
        EXPECT_EQ(many.exitCode, one.exitCode) << jobs[0];
    }
}

#if !defined(_WIN32)
// A program talking to voltaryx through pipes writes a line and waits for
// its answer before it writes the next: the buffered output must still come
// while the input is open.
TEST(CommandLine, BatchAnswersEachLineBeforeTheNextArrives) {
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        execl(VOLTARYX_CLI_PATH, VOLTARYX_CLI_PATH, "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    // One answer line, or what came before ten seconds passed.
    auto answer = [&] {
        std::string line;
        for (char c = 0; c != '\n';) {
            pollfd ready{fromChild[0], POLLIN, 0};
            if (poll(&ready, 1, 10000) != 1 || read(fromChild[0], &c, 1) != 1) break;
            line += c;
        }
        return line;
    };
    const std::pair<std::string, std::string> exchanges[] = {
        {"CR(1,1)\n", "159.154943091895\n"}, {"CR(1,\n", "\n"}, {"LR(1000, 1)\n", "6.2831853071796\n"}};
    for (const auto& [question, expected] : exchanges) {
        ASSERT_EQ(write(toChild[1], question.data(), question.size()), static_cast<ssize_t>(question.size()));
        EXPECT_EQ(answer(), expected) << question;
    }
    close(toChild[1]);
    EXPECT_EQ(answer(), "");
    close(fromChild[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}
#endif

TEST(CommandLine, JobsMustBeACountOfThreads) {
    const std::string message = "voltaryx: --jobs needs a number of threads from 1 to 1024\nTry 'voltaryx --usage'.\n";
    for (const char* jobs : {"0", "-1", "x", "1025", "99999", ""}) {
        ExpectRuns({{{std::string("--jobs=") + jobs, "-"}, "CR(1,1)\n", "", message, 2}});
    }
    ExpectRuns({{{"-", "--jobs"}, "CR(1,1)\n", "", message, 2}});
}

TEST(CommandLine, ListsWhatTheAddinRegistered) {
    const ProcessResult got = Voltaryx({"--list"});
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.err, "");
    const std::vector<std::string> lines = Lines(got.out);
    // The unit of CR's help is the ohm sign U+2126, as registered. Help
    // topics lie beside the module, in the folder as the platform names it.
#if defined(_WIN32)
    const std::string separator = "\\";
#else
    const std::string separator = "/";
#endif
    const std::string expected[] = {
        "function\tCR(C,f)\tVoltaryxXLL\t计算电容在给定频率下的容抗，单位：\u2126\t",
        "function\tRCDT(R,C,E,Vc)\tVoltaryxXLL\t计算RC放电延时电路放电至电容两端指定剩余电压时的延时时间，单位：秒\t",
        "function\tGetCin(Vin,f,P,Vmin,rec_mode)\tVoltaryxXLL\t计算工频整流电路的滤波电容容量值uF(默认整流二极管压降0.7V)\t",
    };
    const std::string topics[] = {"131", "129", "101"};
    for (size_t k = 0; k < std::size(expected); ++k) {
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return l.rfind(expected[k], 0) == 0; });
        ASSERT_NE(line, lines.end()) << expected[k];
        const std::string topic = line->substr(expected[k].size());
        const std::string tail = separator + "Voltaryx帮助.chm!" + topics[k];
        ASSERT_GT(topic.size(), tail.size()) << *line;
        EXPECT_EQ(topic.substr(topic.size() - tail.size()), tail) << *line;
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "command\tGetVER\tGeneric Add-In\t\t"), lines.end());
    // Every worksheet function of the catalogue and the one command.
    const auto functions = std::count_if(lines.begin(), lines.end(),
                                         [](const std::string& l) { return l.rfind("function\t", 0) == 0; });
    EXPECT_EQ(functions, kWorksheetFuncRows);
    EXPECT_EQ(lines.size(), kWorksheetFuncRows + std::size(CommandFuncTable));
}

TEST(CommandLine, HelpShowsWhatTheFunctionWizardShows) {
    const ProcessResult got = Voltaryx({"--help", "cr"});
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.err, "");
    const std::vector<std::string> lines = Lines(got.out);
    ASSERT_EQ(lines.size(), 7u) << got.out;
    EXPECT_EQ(lines[0], "CR(C,f)");
    EXPECT_EQ(lines[1], "计算电容在给定频率下的容抗，单位：\u2126");
    EXPECT_EQ(lines[2], "  C: 电容容量值，单位：μF");
    EXPECT_EQ(lines[3], "  f: 给定频率，单位：KHz");
    EXPECT_EQ(lines[4], "Category: VoltaryxXLL");
    // The topic names the help file beside the module, wherever it is.
    const std::string prefix = "Help topic: ";
    const std::string suffix = "Voltaryx帮助.chm!131";
    EXPECT_EQ(lines[5].rfind(prefix, 0), 0u) << lines[5];
    ASSERT_GE(lines[5].size(), prefix.size() + suffix.size());
    EXPECT_EQ(lines[5].substr(lines[5].size() - suffix.size()), suffix);
    EXPECT_EQ(lines[6], "Type text: UBB");

    ExpectRuns({
        {{"--help", "GetVER"}, "", "GetVER (command)\nCategory: Generic Add-In\nType text: F%F%\n", "", 0},
        {{"--help", "NoSuchFunction"},
         "",
         "",
         "voltaryx: the add-in registered no function or command NoSuchFunction\n",
         2},
    });
}

TEST(CommandLine, VersionAndUsage) {
    ExpectRuns({
        {{"--version"}, "", VOLTARYX_VERSION "\n", "", 0},
        {{"--bogus"}, "", "", "voltaryx: unknown option '--bogus'\nTry 'voltaryx --usage'.\n", 2},
        {{"-x"}, "", "", "voltaryx: unknown option '-x'\nTry 'voltaryx --usage'.\n", 2},
        {{}, "", "", "voltaryx: no formula given\nTry 'voltaryx --usage'.\n", 2},
        {{"--addin"}, "", "", "voltaryx: --addin needs the path of an add-in\nTry 'voltaryx --usage'.\n", 2},
        {{"-", "CR(1,1)"},
         "",
         "",
         "voltaryx: give one of: a formula, a function and its arguments, '-', --list, --help NAME, --version\n"
         "Try 'voltaryx --usage'.\n",
         2},
    });
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--usage"}, {"-h"}, {"--help"}, {"--addin", "/no/such/module", "-h"}}) {
        const ProcessResult got = Voltaryx(arguments);
        EXPECT_EQ(got.exitCode, 0) << arguments[0];
        EXPECT_EQ(got.err, "") << arguments[0];
        EXPECT_EQ(got.out.rfind("Usage: voltaryx [OPTION]... FORMULA\n", 0), 0u) << got.out;
    }
}

TEST(CommandLine, AnAddinThatCannotBeLoadedExitsWith2) {
    const std::string missing = std::string(VOLTARYX_MODULE_PATH) + ".missing";
    const ProcessResult got = Voltaryx({"--addin", missing, "CR(1,1)"});
    EXPECT_EQ(got.exitCode, 2);
    EXPECT_EQ(got.out, "");
    const std::string prefix = "voltaryx: cannot load the add-in " + missing + ": ";
    EXPECT_EQ(got.err.rfind(prefix, 0), 0u) << got.err;
}

TEST(CommandLine, WindowsCommandLinesQuoteWhatWindowsWouldSplit) {
    const struct {
        std::vector<std::string> argv;
        std::string line;
    } cases[] = {
        {{"voltaryx.exe", "CR(1,1)"}, "voltaryx.exe CR(1,1)"},
        {{"a b", "CR(1, 1)"}, "\"a b\" \"CR(1, 1)\""},
        {{"x", ""}, "x \"\""},
        {{"x", "CR(\"1\",1)"}, "x \"CR(\\\"1\\\",1)\""},
        {{"x", "a\\b"}, "x a\\b"},
        {{"x", "a\\ b\\"}, "x \"a\\ b\\\\\""},
        {{"x", "a\\\"b"}, "x \"a\\\\\\\"b\""},
    };
    for (const auto& c : cases) EXPECT_EQ(test_support::WindowsCommandLine(c.argv), c.line);
}

TEST(CommandLine, EveryFunctionGivesItsReferenceValuesInOneBatch) {
    std::string input;
    std::string shown;
    std::string raw;
    for (const auto& f : reference_formulas::kFormulas) {
        input += std::string(f.text) + "\n";
        shown += std::string(f.shown) + "\n";
        raw += std::string(f.raw) + "\n";
    }
    ExpectRuns({
        {{"-"}, input, shown, "", 0},
        {{"--raw", "-"}, input, raw, "", 0},
    });
}

TEST(CommandLine, SheetsLetFormulasReferToCells) {
    const SheetFile resistors("1000\n2200\n\n4700\n\"4k7\",TRUE,#DIV/0!,-1\n");
    const std::string& csv = resistors.Path();
    ExpectRuns({
        {{"--sheet", csv, "ResistorParallel(A1:A4)"}, "", "599.767981438515\n", "", 0},
        {{"--sheet=" + csv, "--raw", "ResistorParallel(A1:A4, 4700)"}, "", "531.8930041152264\n", "", 0},
        {{"--sheet", csv, "ResistorParallel", "A1:A2", "A4"}, "", "599.767981438515\n", "", 0},
        {{"--sheet", csv, "-"}, "ResistorParallel(A5)\nResistorParallel(A1,B5)\nResistorParallel(A1:C5)\nA4\nA3\n",
         "#VALUE!\n#VALUE!\n#DIV/0!\n4700\n0\n", "", 0},
        {{"--sheet", csv, "CR(A3, 1)"}, "", "#VALUE!\n", "", 0},
        {{"ResistorParallel(A1:A4)"}, "", "\n",
         "voltaryx: formula, position 18: the cell reference A1 needs a sheet (--sheet FILE.csv)\n", 1},
        {{"--sheet", csv + ".missing", "A1"}, "", "", "voltaryx: cannot read the sheet " + csv + ".missing: cannot open it\n", 2},
        {{"--sheet"}, "", "", "voltaryx: --sheet needs the path of a CSV file\nTry 'voltaryx --usage'.\n", 2},
    });
    const SheetFile broken("1\n\"2\n");
    ExpectRuns({
        {{"--sheet", broken.Path(), "A1"}, "", "",
         "voltaryx: the sheet " + broken.Path() + ", line 2: a quoted field is not closed\n", 2},
    });
}

// References far larger than the host can hold: each such formula answers
// #VALUE!, as Excel answers a coercion it cannot do, and the next line is
// answered as usual, on every target (the 32-bit one included).
// Each thread has the whole host memory budget: three full columns (100 MB
// of coerced records) on several threads at once give what one thread
// gives, each line in a run of its own.
TEST(CommandLine, BatchJobsGiveWhatOneJobGivesOverLargeReferences) {
    const SheetFile one("1\n");
    const std::string line = "ResistorParallel(A1:C1048576)";
    const std::string input = Repeated(line + std::string(4095 - line.size(), ' ') + "\n", 9);
    for (const char* jobs : {"1", "3"}) {
        ExpectRuns({{{"--sheet", one.Path(), "--jobs", jobs, "-"}, input, Repeated("1\n", 9), "", 0}});
    }
}

TEST(CommandLine, ReferencesTooLargeToHoldFailOnlyTheirFormula) {
    const SheetFile one("1\n");
    ExpectRuns({
        {{"--sheet", one.Path(), "-"},
         "ResistorParallel(A1:J1000000)\nA1:J1000000\nCR(1,1)\nResistorParallel(A1:XFD1048576)\nA1\nA1:C1000000\n",
         "#VALUE!\n#VALUE!\n159.154943091895\n#VALUE!\n1\n#VALUE!\n", "", 0},
    });
}

}  // namespace
