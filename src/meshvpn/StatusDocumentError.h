#pragma once

#include <stdexcept>
#include <string>

namespace orvanta {

// A tool's status document could not be read: not JSON, a required key missing, or a
// value of the wrong type. what() says which and where.
class StatusDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orvanta
