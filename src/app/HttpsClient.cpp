#include "app/HttpsClient.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <memory>
#include <mutex>

namespace orvanta {
namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Requests run on workers that are never joined. By default OpenSSL frees its state in an
        // exit handler, under any request still running there, which then crashes: the process
        // leaves that state to the kernel instead. This must precede curl's setup of OpenSSL.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
}

struct Sink {
    std::string* body;
    std::size_t limit;
};

size_t appendBody(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<Sink*>(context);
    const size_t bytes = size * count;
    // Returning less than given aborts the transfer with CURLE_WRITE_ERROR.
    if (sink->body->size() + bytes > sink->limit) return 0;
    sink->body->append(data, bytes);
    return bytes;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

HttpsClient::Failure HttpsClient::classify(int curlCode) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_COULDNT_RESOLVE_HOST: return Failure::hostNotFound;
        case CURLE_COULDNT_CONNECT: return Failure::cannotConnect;
        case CURLE_OPERATION_TIMEDOUT: return Failure::timedOut;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING: return Failure::connectionLost;
        case CURLE_SSL_CONNECT_ERROR: return Failure::secureConnectionFailed;
        default: return Failure::other;
    }
}

HttpsClient::Result HttpsClient::get(const std::string& url, const Options& options) {
    initialiseCurlOnce();
    Result result;
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) {
        result.failure = Failure::other;
        result.errorDescription = "could not create a request";
        return result;
    }
    CURL* curl = handle.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Sink sink{&result.body, options.maxBodyBytes};

    std::unique_ptr<curl_slist, ListDeleter> headers;
    if (!options.accept.empty()) {
        const std::string accept = "Accept: " + options.accept;
        headers.reset(curl_slist_append(nullptr, accept.c_str()));
    }

    const long timeoutSeconds = static_cast<long>(options.timeout.count());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
    // Worker threads: no SIGALRM for time-outs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
    // An idle time-out like the platform's request time-out: less than a byte a second for
    // that long ends the request.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (!options.userAgent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        result.failure = classify(code);
        result.errorDescription = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
        result.body.clear();
        return result;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.statusCode);
    return result;
}

}  // namespace orvanta
