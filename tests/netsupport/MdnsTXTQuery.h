#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvanta::test {

// Asks one mDNS responder for a service instance's TXT record by a legacy unicast query
// (from a port other than 5353, straight to its address), from inside a named network
// namespace: the strings as they are on the wire, in their order. Used to check what goes
// out, where a browser's own view might reorder it. None when no answer came within a second.
std::optional<std::vector<std::string>> queryTXT(const std::string& networkNamespace, const std::string& responderIP,
                                                 const std::vector<std::string>& labels);

}  // namespace orvanta::test
