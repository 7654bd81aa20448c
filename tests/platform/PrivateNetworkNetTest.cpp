#include "netsupport/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <string>

using namespace orvanta;

// The ground every net test stands on: a private namespace with an en0 of its own.
TEST(PrivateNetworkNetTest, En0IsUpRunningAndHasItsAddress) {
    if (!test::isolated()) GTEST_SKIP() << test::isolationError();
    test::addEn0("192.0.2.10/24");
    ifaddrs* list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    std::string address;
    unsigned flags = 0;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (std::string(entry->ifa_name) != "en0" || !entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
        address = text;
        flags = entry->ifa_flags;
    }
    ::freeifaddrs(list);
    EXPECT_EQ(address, "192.0.2.10");
    EXPECT_TRUE(flags & IFF_UP);
    EXPECT_TRUE(flags & IFF_RUNNING);
    EXPECT_TRUE(flags & IFF_MULTICAST);
    EXPECT_FALSE(flags & IFF_LOOPBACK);
}
