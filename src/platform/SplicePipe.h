#pragma once

#include <cstddef>
#include <memory>

namespace orvanta {

// A kernel pipe that carries one direction of a relayed connection from one socket to
// another without copying the bytes through user memory. Its capacity bounds what the
// direction holds in flight. Pipes are taken from a small per-thread pool only while bytes
// are on their way, so an idle connection holds none.
class SplicePipe {
public:
    // A pipe from the calling thread's spares, else a new one; none when the process has no
    // descriptors to spare.
    static std::unique_ptr<SplicePipe> take();
    // Hands back an empty pipe for the calling thread's next take(); one that still holds
    // bytes, or one beyond the spares kept, is closed.
    static void giveBack(std::unique_ptr<SplicePipe> pipe);

    ~SplicePipe();
    SplicePipe(const SplicePipe&) = delete;
    SplicePipe& operator=(const SplicePipe&) = delete;

    // Moves what a non-blocking socket has, as much as the pipe takes, into the pipe: the
    // bytes moved, 0 at end of stream, -1 with errno (EAGAIN: nothing to read now).
    long fill(int socket);
    // Moves what the pipe holds into a non-blocking socket: the bytes moved, -1 with errno
    // (EAGAIN: the socket takes nothing more now).
    long drain(int socket);

    std::size_t held() const noexcept { return held_; }
    std::size_t capacity() const noexcept { return capacity_; }

private:
    SplicePipe(int readEnd, int writeEnd, std::size_t capacity) noexcept
        : readEnd_(readEnd), writeEnd_(writeEnd), capacity_(capacity) {}

    int readEnd_;
    int writeEnd_;
    std::size_t capacity_;
    std::size_t held_ = 0;
};

}  // namespace orvanta
