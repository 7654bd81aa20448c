#include "relay/RelayBindError.h"

namespace orvanta {

const char* RelayBindError::what() const noexcept {
    switch (code) {
        case Code::timedOut: return "timedOut";
    }
    return "timedOut";
}

}  // namespace orvanta
