#include "data/DataHelpers.h"

#include "Pallix/src/GbkText.h"
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include <curl/curl.h>

namespace {

using gbk::format;

struct Failure {
    long long code;
    std::string message;
};

// One transfer's state, filled by libcurl's callbacks.
struct Transfer {
    std::string urlPath;
    std::filesystem::path localFile;
    long long maxBytes = 0;

    std::optional<long> status;
    std::optional<std::string> contentLength;
    bool lastModified = false;

    bool checked = false;
    long long expected = 0;
    std::optional<Failure> failure;

    // Opened at the first byte of the body; removed again unless committed.
    std::optional<AtomicFile> file;
    long long written = 0;
};

bool startsWithNoCase(std::string_view line, std::string_view head) {
    return line.size() >= head.size() && gbk::equalsNoCase(line.substr(0, head.size()), head);
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (startsWithNoCase(line, "HTTP/")) {
        // A new response (after a redirect or "100 Continue") starts afresh.
        t.status.reset();
        t.contentLength.reset();
        t.lastModified = false;
        const size_t blank = line.find(' ');
        if (blank != std::string_view::npos)
            t.status = std::strtol(std::string(line.substr(blank + 1)).c_str(), nullptr, 10);
    } else if (startsWithNoCase(line, "Content-Length:")) {
        t.contentLength = gbk::trim(line.substr(15));
    } else if (startsWithNoCase(line, "Last-Modified:")) {
        t.lastModified = true;
    }
    return size * count;
}

// The checks on the response head, in the order the callers expect.
std::optional<Failure> checkHead(Transfer& t) {
    if (!t.status)
        return Failure{-3030, "获取响应包头失败(QueryInfoStatusCode)"};
    if (*t.status == 404)
        return Failure{-3031, format("文件不存在(%s-[404])", t.urlPath.c_str())};
    if (*t.status != 200)
        return Failure{-3032, format("服务器内部异常(%d)", static_cast<int>(*t.status))};
    if (!t.contentLength)
        return Failure{-3033, "获取响应包头失败(Congtent-Length)"};
    const long long length = std::strtoll(t.contentLength->c_str(), nullptr, 10);
    if (length < 0)
        return Failure{-3034, format("响应包头错误(Congtent-Length=%s)", t.contentLength->c_str())};
    if (!t.lastModified)
        return Failure{-3033, "获取响应包头失败(Last-Modified-Time)"};
    if (length > t.maxBytes)
        return Failure{-3035, format("文件过大(Content-Length=%lld,上限%lld)", length, t.maxBytes)};
    t.expected = length;
    return std::nullopt;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (!t.checked) {
        t.checked = true;
        if ((t.failure = checkHead(t)))
            return 0;
        // Replaced as a whole when complete, so a broken download never
        // leaves half a file. Downloads are public files.
        t.file.emplace(t.localFile,
                       AtomicFile::Options{.newFileMode = 0644, .keepExistingMode = false});
        if (!t.file->isOpen()) {
            t.failure = Failure{-3040, format("创建本地文件失败(%s)", t.localFile.c_str())};
            return 0;
        }
    }
    if (t.written + static_cast<long long>(n) > t.expected) {
        t.failure = Failure{
            -3035, format("文件过大(Content-Length=%lld,上限%lld)", t.expected, t.maxBytes)};
        return 0;
    }
    if (!t.file->write(data, n)) {
        t.failure = Failure{-3000, format("软件运行发生异常(%s)", std::strerror(t.file->error()))};
        return 0;
    }
    t.written += static_cast<long long>(n);
    return n;
}

bool validHost(std::string_view host) {
    if (host.empty())
        return false;
    const size_t colon = host.find(':');
    const std::string_view name = host.substr(0, colon);
    if (name.empty() ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                               "0123456789.-") != std::string_view::npos)
        return false;
    if (colon == std::string_view::npos)
        return true;
    const std::string_view port = host.substr(colon + 1);
    return !port.empty() && port.size() <= 5 &&
           port.find_first_not_of("0123456789") == std::string_view::npos;
}

// The path as a URL: bytes a URL cannot carry are percent-escaped; control
// characters are refused, since they could forge request lines.
std::optional<std::string> urlPath(std::string_view path) {
    std::string out;
    if (path.empty() || path.front() != '/')
        out += '/';
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
        if (c >= 0x80 || c == ' ' || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
            c == '`' || c == '{' || c == '|' || c == '}' || c == '#') {
            out += format("%%%02X", c);
        } else {
            out += ch;
        }
    }
    return out;
}

long long fail(std::string& errorText, const Failure& f) {
    errorText = f.message;
    return f.code;
}

long long download(const std::string& host, const std::string& path,
                   const std::filesystem::path& localFile, std::string& errorText,
                   long long maxBytes, const DownloadLimits& limits) {
    if (!validHost(host))
        return fail(errorText, {-3010, "与服务器建立连接失败(GetHttpConnection)"});
    const auto pathPart = urlPath(path);
    if (!pathPart)
        return fail(errorText, {-3011, "与服务器建立连接失败(OpenRequest)"});

    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return fail(errorText, {-3010, "与服务器建立连接失败(GetHttpConnection)"});

    Transfer t;
    t.urlPath = path;
    t.localFile = localFile;
    t.maxBytes = maxBytes;
    const std::string url = "http://" + host + *pathPart;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Velmoran");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Never hang: give up on a dead host, a stalled body or an endless one.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.minBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.belowMinSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.totalSeconds);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    const CURLcode res = curl_easy_perform(c);

    if (t.failure)
        return fail(errorText, *t.failure);
    if (res != CURLE_OK && !t.status) {
        curl_off_t connected = 0;
        curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connected);
        if (res == CURLE_SEND_ERROR)
            return fail(errorText, {-3020, "发送请求包失败(SendRequest)."});
        if (connected > 0 || res == CURLE_GOT_NOTHING || res == CURLE_RECV_ERROR ||
            res == CURLE_WEIRD_SERVER_REPLY)
            return fail(errorText, {-3030, "获取响应包头失败(QueryInfoStatusCode)"});
        return fail(errorText, {-3010, "与服务器建立连接失败(GetHttpConnection)"});
    }
    if (!t.checked) {
        if (const auto f = checkHead(t))
            return fail(errorText, *f);
        if (t.expected == 0)
            return 0;
    }
    if (t.written < t.expected)
        return fail(errorText,
                    {-3041, format("获取响应包体失败(实际长度[%lld]<Content-Length[%lld])",
                                   t.written, t.expected)});
    if (!t.file->commit()) {
        if (t.file->failedStep() == AtomicFile::Step::Rename)
            return fail(errorText, {-3040, format("创建本地文件失败(%s)", localFile.c_str())});
        return fail(errorText,
                    {-3000, format("软件运行发生异常(%s)", std::strerror(t.file->error()))});
    }
    return t.written;
}

} // namespace

long long downloadHttpFile(const std::string& host, const std::string& path,
                           const std::filesystem::path& localFile, std::string& errorText,
                           long long maxBytes, const DownloadLimits& limits) {
    try {
        return download(host, path, localFile, errorText, maxBytes, limits);
    } catch (const std::exception& e) {
        errorText = format("软件运行发生异常(%s)", std::string(e.what()).substr(0, 4096).c_str());
        return -3000;
    }
}
