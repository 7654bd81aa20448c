#pragma once

namespace orvanta {

// SIGTERM and SIGINT turned into a readable descriptor, so that the poll loop that serves
// Avahi sees them as one more event and the handler itself does nothing but write a byte.
// SIGPIPE is ignored: a closed output is an error the writer sees. One per process.
class SignalPipe {
public:
    SignalPipe();
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // Readable once a signal has come; throws std::system_error when the pipe cannot be made.
    int descriptor() const noexcept { return readEnd_; }

private:
    int readEnd_ = -1;
};

}  // namespace orvanta
