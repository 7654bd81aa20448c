#include "app/UpdateChecker.h"

#include "app/support/PlainPort.h"
#include "platform/BuildInfo.h"
#include "platform/Subprocess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::PlainPort;
using test::TemporaryDirectory;
using test::writeFile;

constexpr const char* kOpenSSL = "/usr/bin/openssl";

void runOpenSSL(const std::vector<std::string>& arguments) {
    auto process = Subprocess::launch(kOpenSSL, arguments, {Subprocess::Output::discard, Subprocess::Output::collect});
    if (process->waitUntilExit() != 0)
        throw std::runtime_error("openssl " + arguments.front() + " failed: " + process->standardError());
}

// A certificate authority made for the test run, a server certificate it signed for
// 127.0.0.1, and a self-signed one for the same address that nobody trusts.
struct Certificates {
    TemporaryDirectory dir;
    std::filesystem::path caFile = dir / "ca.pem";
    std::filesystem::path serverCert = dir / "server.pem";
    std::filesystem::path serverKey = dir / "server.key";
    std::filesystem::path strangerCert = dir / "stranger.pem";
    std::filesystem::path strangerKey = dir / "stranger.key";

    Certificates() {
        const std::vector<std::string> ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        auto args = [&](std::vector<std::string> head, std::vector<std::string> tail) {
            head.insert(head.end(), ecKey.begin(), ecKey.end());
            head.insert(head.end(), tail.begin(), tail.end());
            return head;
        };
        runOpenSSL(
            args({"req", "-x509"}, {"-keyout", (dir / "ca.key").string(), "-out", caFile.string(), "-days", "2",
                                    "-subj", "/CN=Orvanta Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"}));
        runOpenSSL(args({"req", "-new"}, {"-keyout", serverKey.string(), "-out", (dir / "server.csr").string(), "-subj",
                                          "/CN=127.0.0.1"}));
        writeFile(dir / "server.ext",
                  "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n");
        runOpenSSL({"x509", "-req", "-in", (dir / "server.csr").string(), "-CA", caFile.string(), "-CAkey",
                    (dir / "ca.key").string(), "-CAcreateserial", "-out", serverCert.string(), "-days", "2", "-extfile",
                    (dir / "server.ext").string()});
        runOpenSSL(args({"req", "-x509"}, {"-keyout", strangerKey.string(), "-out", strangerCert.string(), "-days", "2",
                                           "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));
    }
};

const Certificates& certificates() {
    static const Certificates instance;
    return instance;
}

// `openssl s_server -HTTP` on 127.0.0.1: every file below its folder is a whole HTTP
// response, served at its path. It prints "FILE:path" for each request it serves.
class TlsServer {
public:
    TlsServer(const std::filesystem::path& cert, const std::filesystem::path& key) {
        Subprocess::Options options;
        options.standardOutput = Subprocess::Output::stream;
        options.onOutput = [this](std::string chunk) {
            std::lock_guard lock(mutex_);
            output_ += chunk;
            changed_.notify_all();
        };
        // s_server reads files relative to its working folder, hence the shell's cd.
        process_ = Subprocess::launch(
            "/bin/sh",
            {"-c", "cd \"$1\" && exec \"$2\" s_server -HTTP -accept 127.0.0.1:0 -cert \"$3\" -key \"$4\" 2>&1", "sh",
             root_.path().string(), kOpenSSL, cert.string(), key.string()},
            std::move(options));
        // "ACCEPT 127.0.0.1:40311"
        std::unique_lock lock(mutex_);
        const bool ready = changed_.wait_for(lock, 30s, [this] {
            const auto at = output_.find("ACCEPT 127.0.0.1:");
            return at != std::string::npos && output_.find('\n', at) != std::string::npos;
        });
        if (!ready) throw std::runtime_error("s_server did not start: " + output_);
        const auto at = output_.find("ACCEPT 127.0.0.1:") + std::string("ACCEPT 127.0.0.1:").size();
        port_ = std::stoi(output_.substr(at));
    }

    ~TlsServer() {
        process_->detachOutputHandler();
        process_->terminate();
        process_->waitUntilExit();
    }

    // Serves the response at the path (relative, no leading slash), replaced atomically.
    void serve(const std::string& path, const std::string& response) {
        const auto file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        writeFile(file.string() + ".new", response);
        std::filesystem::rename(file.string() + ".new", file);
    }

    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + "/" + path; }

    int requests(const std::string& path) const { return count("FILE:" + path + "\n"); }

    int count(const std::string& text) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (auto at = output_.find(text); at != std::string::npos; at = output_.find(text, at + text.size())) ++n;
        return n;
    }

private:
    TemporaryDirectory root_;
    std::unique_ptr<Subprocess> process_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    int port_ = 0;
};

std::string jsonResponse(const std::string& body, const std::string& statusLine = "HTTP/1.0 200 OK") {
    return statusLine + "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + body;
}

std::string latest(const std::string& version, const std::string& download = "https://example.com/get",
                   const std::string& notes = "https://example.com/notes") {
    return R"({"version":")" + version + R"(","download_url":")" + download + R"(","release_notes_url":")" + notes +
           R"(","published":"2024-05-01"})";
}

class UpdateCheckerTest : public test::MainQueueTest {
protected:
    static UpdateChecker::Settings settings(std::string endpoint, std::string fallback, std::string running = "1.0.0") {
        UpdateChecker::Settings s;
        s.endpoint = std::move(endpoint);
        s.fallbackEndpoint = std::move(fallback);
        s.caFile = certificates().caFile.string();
        s.runningVersion = std::move(running);
        s.interval = 1h;
        s.timeout = 20s;
        return s;
    }
};

TEST(UpdateCheckerVersionTest, ComparesTheFirstThreeNumbersOfEachVersion) {
    struct Case {
        const char* latest;
        const char* running;
        bool newer;
    };
    const Case cases[] = {
        {"1.2.0", "1.2", false},        {"1.10.0", "1.9.9", true},
        {"2.0.0-beta", "2.0.0", false}, {"v2.0.0", "1.0.0", false},
        {"1.2.3.9", "1.2.3", false},    {"1.2.4", "1.2.3", true},
        {"1.2.3", "1.2.4", false},      {"2", "1.99.99", true},
        {"1..3", "1.2.0", true},  // empty pieces drop
        {"+2.0.0", "1.0.0", true},      {"-1.0.0", "0.0.0", false},
        {"0.0.1", "-1.5.0", true},      {"99999999999999999999.0.0", "1.0.0", false},  // does not fit 64 bits: 0
        {"", "0.0.0", false},           {"1.0.0", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateChecker::isNewer(c.latest, c.running), c.newer) << c.latest << " vs " << c.running;
    }
    EXPECT_EQ(UpdateChecker::components("1.2.x.4"), (std::array<std::int64_t, 3>{1, 2, 0}));
    EXPECT_EQ(UpdateChecker::components(".7.."), (std::array<std::int64_t, 3>{7, 0, 0}));
    EXPECT_EQ(UpdateChecker::components("9223372036854775807.+-1.-0"), (std::array<std::int64_t, 3>{INT64_MAX, 0, 0}));
}

TEST_F(UpdateCheckerTest, PublishesANewerVersionAndWithdrawsItOnceNoLongerNewer) {
    TlsServer server(certificates().serverCert, certificates().serverKey);
    PlainPort fallback(PlainPort::Behaviour::hangUp);
    server.serve("api/latest", jsonResponse(latest("1.10.0")));
    auto s = settings(server.url("api/latest"), fallback.url(), "1.9.9");
    s.interval = 100ms;
    auto checker = std::make_shared<UpdateChecker>(s);
    int changes = 0;
    auto subscription = checker->subscribe([&] { ++changes; });

    EXPECT_FALSE(checker->available());
    EXPECT_FALSE(checker->hasCheckedSuccessfully());
    checker->start();
    ASSERT_TRUE(runUntil([&] { return checker->available().has_value(); }, 30s));
    EXPECT_EQ(*checker->available(),
              (UpdateChecker::Update{"1.10.0", "https://example.com/get", "https://example.com/notes"}));
    EXPECT_TRUE(checker->hasCheckedSuccessfully());
    EXPECT_EQ(changes, 1);

    // The next day's check: the fourth piece does not count, so 1.9.9.5 is not newer.
    server.serve("api/latest", jsonResponse(latest("1.9.9.5")));
    ASSERT_TRUE(runUntil([&] { return !checker->available(); }, 30s));
    EXPECT_TRUE(checker->hasCheckedSuccessfully());
    EXPECT_EQ(changes, 2);
    // Unchanged answers are no change.
    const int served = server.requests("api/latest");
    ASSERT_TRUE(runUntil([&] { return server.requests("api/latest") >= served + 2; }, 30s));
    EXPECT_EQ(changes, 2);

    // A dropped subscription hears nothing more.
    subscription.reset();
    server.serve("api/latest", jsonResponse(latest("2.0.0")));
    ASSERT_TRUE(runUntil([&] { return checker->available().has_value(); }, 30s));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(fallback.accepted(), 0);
}

TEST_F(UpdateCheckerTest, AskTheFallbackOnceWhenThePrimaryCannotBeReached) {
    const PlainPort::Behaviour primaries[] = {PlainPort::Behaviour::refuse, PlainPort::Behaviour::hangUp,
                                              PlainPort::Behaviour::stallSilently};
    TlsServer fallback(certificates().serverCert, certificates().serverKey);
    fallback.serve("api/latest", jsonResponse(latest("3.0.0")));
    int expectedRequests = 0;
    for (auto behaviour : primaries) {
        SCOPED_TRACE(static_cast<int>(behaviour));
        PlainPort primary(behaviour);
        auto s = settings(primary.url(), fallback.url("api/latest"));
        s.timeout = 1s;  // for the silent one
        auto checker = std::make_shared<UpdateChecker>(s);
        checker->start();
        ASSERT_TRUE(runUntil([&] { return checker->available().has_value(); }, 30s));
        EXPECT_EQ(checker->available()->version, "3.0.0");
        ++expectedRequests;
        EXPECT_TRUE(runUntil([&] { return fallback.requests("api/latest") == expectedRequests; }));
    }
}

TEST_F(UpdateCheckerTest, OneFallbackRequestPerCheckAndOnePollPerChecker) {
    PlainPort primary(PlainPort::Behaviour::hangUp);
    PlainPort fallback(PlainPort::Behaviour::hangUp);
    auto checker = std::make_shared<UpdateChecker>(settings(primary.url(), fallback.url()));
    checker->start();
    checker->start();
    ASSERT_TRUE(runUntil([&] { return fallback.accepted() >= 1; }, 30s));
    checker->start();
    runFor(500ms);
    EXPECT_EQ(primary.accepted(), 1);
    EXPECT_EQ(fallback.accepted(), 1);
    EXPECT_FALSE(checker->hasCheckedSuccessfully());
    EXPECT_FALSE(checker->available());
}

TEST_F(UpdateCheckerTest, AnswersThatCannotBeUsedChangeNothingAndNeverLeadToTheFallback) {
    struct Case {
        const char* what;
        std::string response;
    };
    const std::string big = R"({"version":"9.0.0","download_url":"https://example.com/get",)"
                            R"("release_notes_url":"https://example.com/notes","padding":")" +
                            std::string(70 * 1024, 'x') + R"("})";
    const Case cases[] = {
        {"server error page",
         "HTTP/1.0 500 Internal Server Error\r\nContent-Type: text/html\r\n\r\n"
         "<html><body><h1>500 Internal Server Error</h1></body></html>"},
        {"empty download link", jsonResponse(latest("9.0.0", ""))},
        {"file link", jsonResponse(latest("9.0.0", "file:///etc/passwd"))},
        {"plain http link", jsonResponse(latest("9.0.0", "http://example.com/get"))},
        {"custom scheme", jsonResponse(latest("9.0.0", "orvanta://install"))},
        {"user information", jsonResponse(latest("9.0.0", "https://user:secret@example.com/get"))},
        {"no host", jsonResponse(latest("9.0.0", "https:///get"))},
        {"one slash", jsonResponse(latest("9.0.0", "https:/example.com/get"))},
        {"relative notes", jsonResponse(latest("9.0.0", "https://example.com/get", "/notes"))},
        {"space in link", jsonResponse(latest("9.0.0", "https://example.com/a b"))},
        {"missing member", jsonResponse(R"({"version":"9.0.0","download_url":"https://example.com/get"})")},
        {"version not a string",
         jsonResponse(R"({"version":9,"download_url":"https://a.example/","release_notes_url":"https://a.example/"})")},
        {"not an object", jsonResponse(R"(["9.0.0"])")},
        {"nested deeper than 64 levels", jsonResponse(R"({"version":"9.0.0","download_url":"https://example.com/get",)"
                                                      R"("release_notes_url":"https://example.com/notes","extra":)" +
                                                      std::string(64, '[') + std::string(64, ']') + "}")},
        {"larger than 64 KiB", jsonResponse(big)},
    };
    TlsServer server(certificates().serverCert, certificates().serverKey);
    PlainPort fallback(PlainPort::Behaviour::hangUp);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string path = "case" + std::to_string(i) + "/api/latest";
        server.serve(path, cases[i].response);
        auto s = settings(server.url(path), fallback.url());
        s.interval = 20ms;
        auto checker = std::make_shared<UpdateChecker>(s);
        checker->start();
        // A second request means the first answer has been applied.
        ASSERT_TRUE(runUntil([&] { return server.requests(path) >= 2; }, 30s));
        EXPECT_FALSE(checker->hasCheckedSuccessfully());
        EXPECT_FALSE(checker->available());
    }
    EXPECT_EQ(fallback.accepted(), 0);
}

TEST_F(UpdateCheckerTest, AnUntrustedCertificateIsNotUnreachable) {
    TlsServer primary(certificates().strangerCert, certificates().strangerKey);
    TlsServer fallback(certificates().serverCert, certificates().serverKey);
    primary.serve("api/latest", jsonResponse(latest("9.0.0")));
    fallback.serve("api/latest", jsonResponse(latest("9.0.0")));
    auto s = settings(primary.url("api/latest"), fallback.url("api/latest"));
    s.interval = 20ms;
    auto checker = std::make_shared<UpdateChecker>(s);
    checker->start();
    // The client refuses the certificate with an "unknown ca" alert, which the server reports.
    ASSERT_TRUE(runUntil([&] { return primary.count("unknown ca") >= 2; }, 30s));
    EXPECT_EQ(primary.requests("api/latest"), 0);
    EXPECT_EQ(fallback.requests("api/latest"), 0);
    EXPECT_FALSE(checker->hasCheckedSuccessfully());
}

TEST_F(UpdateCheckerTest, AnUnknownRunningVersionNeverPolls) {
    PlainPort primary(PlainPort::Behaviour::hangUp);
    for (const char* running : {"0.0.0", ""}) {
        auto checker = std::make_shared<UpdateChecker>(settings(primary.url(), primary.url(), running));
        checker->start();
        checker->start();
    }
    runFor(300ms);
    EXPECT_EQ(primary.accepted(), 0);
}

TEST_F(UpdateCheckerTest, ARequestInFlightDoesNotKeepTheCheckerAlive) {
    PlainPort primary(PlainPort::Behaviour::stallSilently);
    auto s = settings(primary.url(), primary.url());
    s.timeout = 1s;
    auto checker = std::make_shared<UpdateChecker>(s);
    std::weak_ptr<UpdateChecker> weak = checker;
    checker->start();
    checker.reset();
    EXPECT_TRUE(weak.expired());
    runFor(1500ms);  // the answer, when it comes, finds nobody
}

TEST(UpdateCheckerBuildTest, DefaultsComeFromTheBuild) {
    EXPECT_EQ(UpdateChecker::currentVersion(), std::string(buildinfo::version).empty() ? "0.0.0" : buildinfo::version);
    for (const auto& endpoint : {UpdateChecker::defaultEndpoint(), UpdateChecker::defaultFallbackEndpoint()}) {
        EXPECT_TRUE(UpdateChecker::isAcceptableLink(endpoint)) << endpoint;
        EXPECT_TRUE(endpoint.starts_with("https://")) << endpoint;
        EXPECT_TRUE(endpoint.ends_with("/api/latest")) << endpoint;
        // Nobody can register a name under .example and choose the links users are offered.
        const std::string host = endpoint.substr(8, endpoint.size() - 8 - std::string("/api/latest").size());
        const std::string authority = host.substr(0, host.find(':'));
        EXPECT_TRUE(authority.ends_with(".example")) << endpoint;
    }
    EXPECT_NE(UpdateChecker::defaultEndpoint(), UpdateChecker::defaultFallbackEndpoint());
}

}  // namespace
}  // namespace orvanta
