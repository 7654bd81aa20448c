#include "meshvpn/StatusCommandError.h"

#include <utility>

namespace orvanta {

StatusCommandError::StatusCommandError(Kind kind, std::string description, Values values)
    : kind_(kind),
      status_(values.status),
      standardError_(std::move(values.standardError)),
      underlyingError_(std::move(values.underlyingError)),
      description_(std::move(description)) {}

}  // namespace orvanta
