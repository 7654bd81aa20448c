#include "network/RemotePairingProbe.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

using namespace orvanta;

TEST(RemotePairingProbeTest, FrameHeaderCarriesTheBodyLengthBigEndian) {
    const auto header = RemotePairingProbe::frameHeader(300);
    const std::vector<std::uint8_t> expected = {'R', 'P', 'P', 'a', 'i', 'r', 'i', 'n', 'g', 0x01, 0x2C};
    EXPECT_EQ(header, expected);
}

TEST(RemotePairingProbeTest, HelloMessageIsTheHandshakeRequestWrittenCompactly) {
    const auto frame = RemotePairingProbe::helloMessage(19);
    ASSERT_TRUE(frame);
    ASSERT_GT(frame->size(), 11u);
    const std::string body(frame->begin() + 11, frame->end());
    EXPECT_EQ(std::string(frame->begin(), frame->begin() + 9), "RPPairing");
    EXPECT_EQ(((*frame)[9] << 8) | (*frame)[10], static_cast<int>(body.size()));
    EXPECT_EQ(body.find_first_of(" \n"), std::string::npos) << body;

    const auto document = nlohmann::json::parse(body);
    EXPECT_EQ(document.size(), 3u);
    EXPECT_EQ(document.at("originatedBy"), "host");
    EXPECT_EQ(document.at("sequenceNumber"), 0);
    const auto& plain = document.at("message");
    ASSERT_EQ(plain.size(), 1u);
    const auto& handshake = plain.at("plain").at("_0").at("request").at("_0").at("handshake").at("_0");
    EXPECT_EQ(plain.at("plain").size(), 1u);
    EXPECT_EQ(handshake.size(), 3u);
    EXPECT_EQ(handshake.at("hostOptions"), nlohmann::json({{"attemptPairVerify", false}}));
    EXPECT_EQ(handshake.at("wireProtocolVersion"), 19);
    EXPECT_TRUE(handshake.at("correlationIdentifier").at("value").is_string());

    // The version is the caller's, whatever its size.
    const auto large = RemotePairingProbe::helloMessage(9'000'000'000LL);
    ASSERT_TRUE(large);
    const auto largeBody = nlohmann::json::parse(std::string(large->begin() + 11, large->end()));
    EXPECT_EQ(largeBody["message"]["plain"]["_0"]["request"]["_0"]["handshake"]["_0"]["wireProtocolVersion"],
              9'000'000'000LL);
}

TEST(RemotePairingProbeTest, EveryFrameCarriesAFreshSixCharacterIdentifier) {
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::set<std::string> seen;
    std::set<char> characters;
    for (int i = 0; i < 200; ++i) {
        const auto frame = RemotePairingProbe::helloMessage(19);
        ASSERT_TRUE(frame);
        const auto body = nlohmann::json::parse(std::string(frame->begin() + 11, frame->end()));
        const std::string id =
            body["message"]["plain"]["_0"]["request"]["_0"]["handshake"]["_0"]["correlationIdentifier"]["value"];
        ASSERT_EQ(id.size(), 6u);
        for (char c : id) {
            EXPECT_NE(alphabet.find(c), std::string::npos) << id;
            characters.insert(c);
        }
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
    // 1200 draws reach nearly all 62 characters; a biased or narrow source would not.
    EXPECT_GT(characters.size(), 55u);
}
