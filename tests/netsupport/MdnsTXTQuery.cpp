#include "netsupport/MdnsTXTQuery.h"

#include "netsupport/LoopbackClient.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace orvanta::test {

namespace {

constexpr std::uint16_t kTypeTXT = 16;
constexpr std::uint16_t kClassIN = 1;

void appendUint16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xff);
}

std::uint16_t readUint16(const std::string& in, std::size_t at) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(in[at]) << 8) |
                                      static_cast<unsigned char>(in[at + 1]));
}

// Past a name, compressed or not; npos when it runs off the end.
std::size_t skipName(const std::string& message, std::size_t at) {
    while (at < message.size()) {
        const auto length = static_cast<unsigned char>(message[at]);
        if (length == 0) return at + 1;
        if ((length & 0xc0) == 0xc0) return at + 2;
        at += 1 + length;
    }
    return std::string::npos;
}

std::optional<std::vector<std::string>> firstTXT(const std::string& message) {
    if (message.size() < 12) return std::nullopt;
    const std::uint16_t questions = readUint16(message, 4);
    const std::uint16_t answers = readUint16(message, 6);
    std::size_t at = 12;
    for (std::uint16_t i = 0; i < questions && at != std::string::npos; ++i) at = skipName(message, at) + 4;
    for (std::uint16_t i = 0; i < answers && at != std::string::npos; ++i) {
        at = skipName(message, at);
        if (at == std::string::npos || at + 10 > message.size()) return std::nullopt;
        const std::uint16_t type = readUint16(message, at);
        const std::uint16_t length = readUint16(message, at + 8);
        at += 10;
        if (at + length > message.size()) return std::nullopt;
        if (type == kTypeTXT) {
            std::vector<std::string> strings;
            std::size_t position = at;
            while (position < at + length) {
                const auto size = static_cast<unsigned char>(message[position]);
                strings.push_back(message.substr(position + 1, size));
                position += 1 + size;
            }
            return strings;
        }
        at += length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> queryTXT(const std::string& networkNamespace, const std::string& responderIP,
                                                 const std::vector<std::string>& labels) {
    std::string query;
    appendUint16(query, 0x4f52);  // id
    appendUint16(query, 0);       // a standard query
    appendUint16(query, 1);
    query.append(6, '\0');
    for (const auto& label : labels) {
        query += static_cast<char>(label.size());
        query += label;
    }
    query += '\0';
    appendUint16(query, kTypeTXT);
    appendUint16(query, kClassIN);

    std::optional<std::vector<std::string>> result;
    // A thread of its own enters the namespace; the test's threads stay where they are.
    std::thread asker([&] {
        const int space = ::open(("/run/netns/" + networkNamespace).c_str(), O_RDONLY | O_CLOEXEC);
        if (space < 0) return;
        const bool entered = ::setns(space, CLONE_NEWNET) == 0;
        ::close(space);
        if (!entered) return;
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        timeval timeout{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        const sockaddr_in responder = endpoint(responderIP, 5353);
        ::sendto(fd, query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&responder), sizeof responder);
        std::string answer(9000, '\0');
        const ssize_t got = ::recv(fd, answer.data(), answer.size(), 0);
        ::close(fd);
        if (got <= 0) return;
        answer.resize(static_cast<std::size_t>(got));
        result = firstTXT(answer);
    });
    asker.join();
    return result;
}

}  // namespace orvanta::test
