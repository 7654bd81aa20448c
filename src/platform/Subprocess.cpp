#include "platform/Subprocess.h"

#include "platform/ProcessDescriptor.h"
#include "platform/SystemError.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace orvanta {

struct Subprocess::State {
    pid_t pid = -1;
    int pidfd = -1;  // Linux: signals and exit notices that cannot reach a reused identifier
    Options options;
    // Options::timeLimit from the launch; the monitor kills the child there.
    std::optional<std::chrono::steady_clock::time_point> deadline;

    mutable std::mutex mutex;
    std::condition_variable finishedChanged;
    bool exited = false;
    bool finished = false;  // exited and output drained
    int status = 0;
    bool statusKnown = true;  // false when the child was reaped by someone else
    std::string collectedOutput;
    std::string collectedError;
    std::function<void(std::string)> onOutput;
    bool outputLimitExceeded = false;
    bool timedOut = false;

    ~State() {
        if (pidfd >= 0) ::close(pidfd);
    }
};

namespace {

// Called with the mutex held and before the monitor has recorded the exit, so the child
// has not been reaped and its identifier is still its own.
void signalChild(const Subprocess::State& state, int signalNumber) {
    if (state.pidfd >= 0) {
        ProcessDescriptor::signal(state.pidfd, signalNumber);
        return;
    }
    // Without pidfds: the monitor reaps shortly before it records the exit, a window in
    // which the identifier could in theory be reused; pidfds close it where they exist.
    ::kill(state.pid, signalNumber);
}

struct Pipe {
    int read = -1;
    int write = -1;
    void close() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
        read = write = -1;
    }
};

Pipe makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throwErrno(errno, "pipe");
    return {fds[0], fds[1]};
}

// Reads what one pipe has now. Returns false at end of file or on error.
bool readChunk(int fd, std::string& chunk) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            chunk.assign(buffer, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        chunk.clear();
        if (n < 0 && errno == EAGAIN) return true;
        return false;
    }
}

void deliver(Subprocess::State& state, Subprocess::Output kind, bool isError, std::string chunk) {
    if (kind == Subprocess::Output::collect) {
        std::lock_guard lock(state.mutex);
        if (state.outputLimitExceeded) return;  // the child is being killed: the rest is dropped
        std::string& target = isError ? state.collectedError : state.collectedOutput;
        const std::size_t limit = state.options.outputLimit;
        const std::size_t collected = state.collectedOutput.size() + state.collectedError.size();
        if (limit == 0 || chunk.size() <= limit - collected) {
            target += chunk;
            return;
        }
        target.append(chunk, 0, limit - collected);
        state.outputLimitExceeded = true;
        signalChild(state, SIGKILL);
        return;
    }
    if (kind == Subprocess::Output::stream) {
        std::function<void(std::string)> handler;
        {
            std::lock_guard lock(state.mutex);
            handler = state.onOutput;
        }
        if (handler) handler(std::move(chunk));
    }
}

// The monitor thread: reads both pipes until the child exits, reaps it, then drains what
// the pipes still hold (a grandchild keeping a pipe open cannot hold us up).
void monitor(std::shared_ptr<Subprocess::State> state, int outFd, int errFd) {
    const auto outKind = state->options.standardOutput;
    const auto errKind = state->options.standardError;
    bool reaped = false;
    int status = 0;
    bool statusKnown = true;
    auto reap = [&](bool block) {
        for (;;) {
            const pid_t r = ::waitpid(state->pid, &status, block ? 0 : WNOHANG);
            if (r == state->pid) return true;
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                // ECHILD: the child is gone but its status went elsewhere (SIGCHLD ignored, or
                // another waiter took it). It has exited; how is unknown, which is no success.
                statusKnown = false;
                return true;
            }
            return false;
        }
    };

    while (!reaped) {
        pollfd fds[3];
        int count = 0;
        int outIndex = -1, errIndex = -1, pidIndex = -1;
        if (outFd >= 0) {
            outIndex = count;
            fds[count++] = {outFd, POLLIN, 0};
        }
        if (errFd >= 0) {
            errIndex = count;
            fds[count++] = {errFd, POLLIN, 0};
        }
        if (state->pidfd >= 0) {
            pidIndex = count;
            fds[count++] = {state->pidfd, POLLIN, 0};
        }
        int timeout = state->pidfd >= 0 ? -1 : 50;
        if (state->deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*state->deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                std::lock_guard lock(state->mutex);
                state->timedOut = true;
                signalChild(*state, SIGKILL);
                state->deadline.reset();  // only the monitor reads it
            } else {
                const int leftMs = static_cast<int>(std::min<std::int64_t>(left.count(), 60'000));
                timeout = timeout < 0 ? leftMs : std::min(timeout, leftMs);
            }
        }
        const int ready = ::poll(fds, static_cast<nfds_t>(count), timeout);
        if (ready < 0 && errno != EINTR) break;
        std::string chunk;
        if (outIndex >= 0 && (fds[outIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (readChunk(outFd, chunk)) {
                if (!chunk.empty()) deliver(*state, outKind, false, std::move(chunk));
            } else {
                ::close(outFd);
                outFd = -1;
                if (outKind == Subprocess::Output::stream) deliver(*state, outKind, false, {});
            }
        }
        if (errIndex >= 0 && (fds[errIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (readChunk(errFd, chunk)) {
                if (!chunk.empty()) deliver(*state, errKind, true, std::move(chunk));
            } else {
                ::close(errFd);
                errFd = -1;
            }
        }
        if (pidIndex >= 0 ? (fds[pidIndex].revents != 0) : true) reaped = reap(pidIndex >= 0);
    }
    if (!reaped) reap(true);
    {
        std::lock_guard lock(state->mutex);
        state->exited = true;
        state->status = status;
        state->statusKnown = statusKnown;
    }

    // Everything the child wrote is in the pipes now; take it without waiting for others.
    // Past the output bound nothing more is kept, and a grandchild that goes on printing
    // must not hold us here.
    auto overLimit = [&] {
        std::lock_guard lock(state->mutex);
        return state->outputLimitExceeded;
    };
    auto drain = [&](int& fd, Subprocess::Output kind, bool isError) {
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        std::string chunk;
        while (!overLimit() && readChunk(fd, chunk) && !chunk.empty()) deliver(*state, kind, isError, std::move(chunk));
        ::close(fd);
        fd = -1;
        if (!isError && kind == Subprocess::Output::stream) deliver(*state, kind, false, {});
    };
    drain(outFd, outKind, false);
    drain(errFd, errKind, true);

    {
        std::lock_guard lock(state->mutex);
        state->finished = true;
    }
    state->finishedChanged.notify_all();
}

}  // namespace

std::unique_ptr<Subprocess> Subprocess::launch(const std::string& executable,
                                               const std::vector<std::string>& arguments) {
    return launch(executable, arguments, Options{});
}

std::unique_ptr<Subprocess> Subprocess::launch(const std::string& executable, const std::vector<std::string>& arguments,
                                               Options options) {
    if (executable.empty() || executable.front() != '/')
        throw std::invalid_argument("Subprocess needs an absolute path, got \"" + executable + "\"");
    if (options.standardError == Output::stream) throw std::invalid_argument("Subprocess streams standard output only");

    Pipe out, err;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    auto cleanup = [&] {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    };

    try {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (options.standardOutput == Output::discard) {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        } else {
            out = makePipe();
            posix_spawn_file_actions_adddup2(&actions, out.write, 1);
        }
        if (options.standardError == Output::discard) {
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        } else {
            err = makePipe();
            posix_spawn_file_actions_adddup2(&actions, err.write, 2);
        }
        // Relay sockets and other descriptors stay with us: a dns-sd child outlives the
        // app and must not keep a port bound.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);

        // We ignore SIGPIPE; the child starts with the default dispositions and no mask.
        sigset_t defaults, mask;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigemptyset(&mask);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &mask);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    } catch (...) {
        out.close();
        err.close();
        cleanup();
        throw;
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawnError = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
    cleanup();
    if (out.write >= 0) {
        ::close(out.write);
        out.write = -1;
    }
    if (err.write >= 0) {
        ::close(err.write);
        err.write = -1;
    }
    if (spawnError != 0) {
        out.close();
        err.close();
        throwErrno(spawnError, "launch " + executable);
    }

    auto state = std::make_shared<State>();
    if (options.timeLimit.count() > 0) state->deadline = std::chrono::steady_clock::now() + options.timeLimit;
    state->pid = pid;
    state->pidfd = ProcessDescriptor::open(pid);
    state->onOutput = options.onOutput;
    state->options = std::move(options);
    std::thread(monitor, state, out.read, err.read).detach();
    return std::unique_ptr<Subprocess>(new Subprocess(std::move(state)));
}

Subprocess::Subprocess(std::shared_ptr<State> state) : state_(std::move(state)) {}

Subprocess::~Subprocess() = default;

pid_t Subprocess::pid() const noexcept { return state_->pid; }

bool Subprocess::isRunning() const {
    std::lock_guard lock(state_->mutex);
    return !state_->exited;
}

void Subprocess::terminate() {
    std::lock_guard lock(state_->mutex);
    if (!state_->exited) signalChild(*state_, SIGTERM);
}

void Subprocess::kill() {
    std::lock_guard lock(state_->mutex);
    if (!state_->exited) signalChild(*state_, SIGKILL);
}

int Subprocess::waitUntilExit() {
    std::unique_lock lock(state_->mutex);
    state_->finishedChanged.wait(lock, [&] { return state_->finished; });
    lock.unlock();
    return terminationStatus();
}

bool Subprocess::waitUntilExit(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    return state_->finishedChanged.wait_for(lock, timeout, [&] { return state_->finished; });
}

int Subprocess::terminationStatus() const {
    std::lock_guard lock(state_->mutex);
    if (!state_->statusKnown) return unknownStatus;
    const int status = state_->status;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return WTERMSIG(status);
    return status;
}

bool Subprocess::terminatedBySignal() const {
    std::lock_guard lock(state_->mutex);
    return state_->exited && state_->statusKnown && WIFSIGNALED(state_->status);
}

bool Subprocess::exitStatusKnown() const {
    std::lock_guard lock(state_->mutex);
    return state_->statusKnown;
}

bool Subprocess::outputLimitExceeded() const {
    std::lock_guard lock(state_->mutex);
    return state_->outputLimitExceeded;
}

bool Subprocess::timedOut() const {
    std::lock_guard lock(state_->mutex);
    return state_->timedOut;
}

std::string Subprocess::standardOutput() const {
    std::lock_guard lock(state_->mutex);
    return state_->collectedOutput;
}

std::string Subprocess::standardError() const {
    std::lock_guard lock(state_->mutex);
    return state_->collectedError;
}

void Subprocess::detachOutputHandler() {
    std::lock_guard lock(state_->mutex);
    state_->onOutput = nullptr;
}

}  // namespace orvanta
