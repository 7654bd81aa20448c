#pragma once

#include <asio/io_context.hpp>

namespace orvanta {

// The one io_context that every SerialQueue's strand and every relay socket runs on,
// served by a few threads that start on first use and live for the whole process.
class IoThreads {
public:
    static asio::io_context& context();
    static unsigned threadCount();
};

}  // namespace orvanta
