/*
 * Starts a child program with its three standard streams on pipes, feeds its input, collects its
 * output and errors, and waits for its exit status. There are two bodies of RunProcess, one for
 * Windows and one for POSIX systems, with the same order of work: make the pipes, apply the
 * redirections, start the child, close the child's ends here, move the data, then wait. Closing
 * those ends matters, because a read sees the end of a stream only once no process holds its write
 * end. Windows moves the streams with threads, POSIX with one poll loop.
 */
#include "process.h"

#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// The child is handed this process's environment through this variable, which POSIX leaves to the
// program to declare.
extern char** environ;
#endif

namespace test_support {

std::string WindowsCommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (i > 0) line.push_back(' ');
        // An empty argument has to be quoted, or it would vanish from the line. Without blanks or
        // quotes the text goes in unchanged, backslashes too, since no quote follows them.
        if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += a;
            continue;
        }
        line.push_back('"');
        // Counts the run of backslashes not yet written; how many to write is known only when the
        // character after the run is seen.
        size_t backslashes = 0;
        for (const char c : a) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote are doubled and the quote escaped;
            // elsewhere they stand for themselves.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line.push_back(c);
        }
        // The closing quote comes next, so a trailing run is doubled to keep its last backslash
        // from escaping that quote.
        line.append(2 * backslashes, '\\');
        line.push_back('"');
    }
    return line;
}

#if defined(_WIN32)

namespace {

// The first call measures and the second converts. The length is passed explicitly, so no
// terminator is counted, and the empty string returns early because the conversion call rejects a
// length of zero.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Runs until the last write end of the pipe is closed, when ReadFile fails.
void ReadAll(HANDLE pipe, std::string& out) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
}

// A pipe whose one end the child inherits.
bool MakePipe(HANDLE& read, HANDLE& write, bool childReads) {
    // Both ends are created inheritable, then the parent's end is taken out of inheritance. A
    // child that inherited the write end of its own input would never see that input end.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0)) return false;
    SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
    return true;
}

// A file or folder the child inherits, for reading or writing.
HANDLE OpenInherited(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Backup semantics are what let CreateFileW open a folder. OPEN_ALWAYS creates a missing file
    // but does not empty one that exists.
    return CreateFileW(Wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, write ? OPEN_ALWAYS : OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Each read is capped by what is left of the limit: with 5000 as the limit and 4096 bytes held,
// the next asks for at most 904. The default limit is the largest size_t, which amounts to reading
// to the end.
void ReadSome(HANDLE pipe, std::string& out, size_t most) {
    char buffer[4096];
    DWORD n = 0;
    while (out.size() < most &&
           ReadFile(pipe, buffer, static_cast<DWORD>(std::min(sizeof buffer, most - out.size())), &n, nullptr) &&
           n > 0) {
        out.append(buffer, n);
    }
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinText,
                         const Redirection& redirection) {
    ProcessResult result;
    HANDLE inRead, inWrite, outRead, outWrite, errRead, errWrite;
    if (argv.empty() || !MakePipe(inRead, inWrite, true) || !MakePipe(outRead, outWrite, false) ||
        !MakePipe(errRead, errWrite, false)) {
        result.err = "cannot make pipes";
        return result;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    HANDLE inputFile = INVALID_HANDLE_VALUE;
    HANDLE outputFile = INVALID_HANDLE_VALUE;
    if (redirection.closeInput) startup.hStdInput = INVALID_HANDLE_VALUE;
    // Comes after the close setting, so a path wins when both are given; the output below follows
    // the same order.
    if (!redirection.inputPath.empty()) startup.hStdInput = inputFile = OpenInherited(redirection.inputPath, false);
    if (redirection.closeOutput) startup.hStdOutput = INVALID_HANDLE_VALUE;
    if (!redirection.outputPath.empty()) {
        startup.hStdOutput = outputFile = OpenInherited(redirection.outputPath, true);
    }
    PROCESS_INFORMATION process{};
    const std::wstring application = Wide(argv[0]);
    // Not const, because CreateProcessW may write into the command line buffer.
    std::wstring commandLine = Wide(WindowsCommandLine(argv));
    const BOOL started = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(inRead);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (inputFile != INVALID_HANDLE_VALUE) CloseHandle(inputFile);
    if (outputFile != INVALID_HANDLE_VALUE) CloseHandle(outputFile);
    if (!started) {
        CloseHandle(inWrite);
        CloseHandle(outRead);
        CloseHandle(errRead);
        result.err = "cannot start " + argv[0] + ": error " + std::to_string(GetLastError());
        return result;
    }
    std::thread writer([&] {
        size_t done = 0;
        DWORD n = 0;
        // WriteFile may take part of the text, so the loop goes on from what was accepted. A
        // failed write ends it, and closing the pipe then tells the child that its input is over.
        while (done < stdinText.size() &&
               WriteFile(inWrite, stdinText.data() + done, static_cast<DWORD>(stdinText.size() - done), &n, nullptr)) {
            done += n;
        }
        CloseHandle(inWrite);
    });
    // Errors are drained on a thread of their own while this one reads the output; otherwise a
    // child blocked on a full error pipe would never finish its output.
    std::thread errors([&] { ReadAll(errRead, result.err); });
    ReadSome(outRead, result.out, redirection.outputRead);
    CloseHandle(outRead);
    errors.join();
    CloseHandle(errRead);
    // A child that stopped reading holds the writer up until it ends,
    // which breaks the pipe.
    writer.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // Codes above the range of int turn negative: 0xC0000005 becomes -1073741819.
    result.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

#else

namespace {

void CloseBoth(int pipe[2]) {
    close(pipe[0]);
    close(pipe[1]);
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinText,
                         const Redirection& redirection) {
    ProcessResult result;
    if (argv.empty()) {
        result.err = "no program";
        return result;
    }
    // A child that stops reading its input must not end this process.
    signal(SIGPIPE, SIG_IGN);

    // Element 0 is the read end and 1 the write end. Close-on-exec keeps the originals out of the
    // child, while the copies dup2 puts on 0, 1 and 2 stay open.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) return result;
    if (pipe2(out, O_CLOEXEC) != 0) {
        CloseBoth(in);
        return result;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        CloseBoth(in);
        CloseBoth(out);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order added, so a later close or open replaces the pipe
    // set here, and a path wins over a close.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (redirection.closeInput) posix_spawn_file_actions_addclose(&actions, 0);
    if (!redirection.inputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, 0, redirection.inputPath.c_str(), O_RDONLY, 0);
    }
    if (redirection.closeOutput) posix_spawn_file_actions_addclose(&actions, 1);
    if (!redirection.outputPath.empty()) {
        // Without O_TRUNC, an existing file keeps whatever lies beyond the bytes written.
        posix_spawn_file_actions_addopen(&actions, 1, redirection.outputPath.c_str(), O_WRONLY | O_CREAT, 0644);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // SIGPIPE stays ignored for a child whose output is cut short.
    if (redirection.outputRead == static_cast<size_t>(-1)) sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // An empty mask starts the child with no signal blocked, whatever the calling thread blocks.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // Takes argv[0] as a path, with no search of PATH, and returns the error number itself instead
    // of setting errno.
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        result.err = "cannot start " + argv[0] + ": " + std::strerror(spawned);
        return result;
    }

    // Feed the input and drain both outputs together, so that no pipe fills
    // up while the other end waits.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    int input = in[1];
    size_t written = 0;
    if (stdinText.empty()) {
        close(input);
        input = -1;
    }
    int outputs[2] = {out[0], err[0]};
    std::string* targets[2] = {&result.out, &result.err};
    // A descriptor of -1 marks a stream that is finished; the loop ends when all three are.
    while (input >= 0 || outputs[0] >= 0 || outputs[1] >= 0) {
        pollfd fds[3];
        nfds_t n = 0;
        if (input >= 0) fds[n++] = pollfd{input, POLLOUT, 0};
        for (int fd : outputs) {
            if (fd >= 0) fds[n++] = pollfd{fd, POLLIN, 0};
        }
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t k = 0; k < n; ++k) {
            // Hang-ups and errors also arrive here; the read or write below then reports them and
            // closes the stream.
            if (fds[k].revents == 0) continue;
            if (fds[k].fd == input) {
                // The descriptor does not block, so this takes what fits in the pipe, and the next
                // round goes on from `written`.
                const ssize_t w = write(input, stdinText.data() + written, stdinText.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == stdinText.size()) {
                    close(input);
                    input = -1;
                }
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[k].fd != outputs[i]) continue;
                char buffer[4096];
                // Cannot wrap below zero, because the output is closed as soon as it reaches the
                // limit.
                const size_t most = i == 0 ? redirection.outputRead - result.out.size() : sizeof buffer;
                const ssize_t r = read(outputs[i], buffer, std::min(sizeof buffer, most));
                if (r > 0) {
                    targets[i]->append(buffer, static_cast<size_t>(r));
                }
                if (i == 0 && result.out.size() >= redirection.outputRead) {
                    // From here on the child's writes to this pipe fail, as its reader is gone.
                    close(outputs[i]);
                    outputs[i] = -1;
                } else if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) {
                    close(outputs[i]);
                    outputs[i] = -1;
                }
            }
        }
    }
    // Something is still open here only when poll failed and broke off the loop.
    if (input >= 0) close(input);
    for (int fd : outputs) {
        if (fd >= 0) close(fd);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

#endif

}  // namespace test_support
