#include "platform/SplicePipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace orvanta {

namespace {

// 1 MiB pipes move about half as many times per byte as the default 64 KiB ones; where the
// user's pipe allowance is spent the kernel refuses the size and the default stays.
constexpr int wantedCapacity = 1 << 20;
// Spare pipes kept per thread: enough for the directions that move bytes at once on it.
constexpr std::size_t maxSpares = 4;

thread_local std::vector<std::unique_ptr<SplicePipe>> spares;

}  // namespace

std::unique_ptr<SplicePipe> SplicePipe::take() {
    if (!spares.empty()) {
        auto pipe = std::move(spares.back());
        spares.pop_back();
        return pipe;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    int capacity = ::fcntl(ends[1], F_SETPIPE_SZ, wantedCapacity);
    if (capacity < 0) capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
    if (capacity <= 0) capacity = 65536;
    return std::unique_ptr<SplicePipe>(new SplicePipe(ends[0], ends[1], static_cast<std::size_t>(capacity)));
}

void SplicePipe::giveBack(std::unique_ptr<SplicePipe> pipe) {
    if (pipe && pipe->held_ == 0 && spares.size() < maxSpares) spares.push_back(std::move(pipe));
}

SplicePipe::~SplicePipe() {
    ::close(readEnd_);
    ::close(writeEnd_);
}

long SplicePipe::fill(int socket) {
    const std::size_t room = capacity_ - held_;
    if (room == 0) {
        errno = EAGAIN;
        return -1;
    }
    const ssize_t moved = ::splice(socket, nullptr, writeEnd_, nullptr, room, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (moved > 0) held_ += static_cast<std::size_t>(moved);
    return static_cast<long>(moved);
}

long SplicePipe::drain(int socket) {
    if (held_ == 0) return 0;
    const ssize_t moved = ::splice(readEnd_, nullptr, socket, nullptr, held_, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (moved > 0) held_ -= static_cast<std::size_t>(moved);
    return static_cast<long>(moved);
}

}  // namespace orvanta
