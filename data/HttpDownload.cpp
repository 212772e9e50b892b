#include "data/DataHelpers.h"

#include "Pallix/src/GbkText.h"
#include "data/FileErrorText.h"
#include "platform/AtomicFile.h"
#include "platform/GbkPath.h"
#include "platform/HttpClient.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

namespace {

using gbk::format;

struct Failure {
    long long code;
    std::string message;
};

// One download's state, filled as the exchange goes.
struct Transfer {
    std::string urlPath;
    std::filesystem::path localFile;
    long long maxBytes = 0;

    long long expected = 0;
    std::optional<Failure> failure;

    // Opened at the first byte of the body; removed again unless committed.
    std::optional<AtomicFile> file;
    long long written = 0;
    // The bytes written reached the Content-Length: the body is not read on.
    bool complete = false;
};

// The messages are GBK: a path in them is converted, and a file error is
// told in the program's own words (the system's are English, or UTF-8 in a
// Chinese session).
std::string localFileFailed(const std::filesystem::path& file) {
    return format("创建本地文件失败(%s)", gbkFromPath(file).c_str());
}

std::string fileWriteFailed(int error) {
    std::string reason = fileErrorText(error);
    if (reason.empty())
        reason = format("错误码%d", error);
    return format("软件运行发生异常(%s)", reason.c_str());
}

// The body is read 4096 bytes at a time, and the read that brings the bytes
// written to the Content-Length is the last: a body that runs on past it (a
// chunked reply) is never read to its end, so the Content-Length, which
// maxBytes bounds, bounds what is taken.
constexpr long long kReadSize = 4096;

// The checks on the response head, in the order the callers expect.
std::optional<Failure> checkHead(Transfer& t, const http::Head& head) {
    if (!head.status)
        return Failure{-3030, "获取响应包头失败(QueryInfoStatusCode)"};
    if (*head.status == 404)
        return Failure{-3031, format("文件不存在(%s-[404])", t.urlPath.c_str())};
    if (*head.status != 200)
        return Failure{-3032, format("服务器内部异常(%d)", static_cast<int>(*head.status))};
    if (!head.contentLength)
        return Failure{-3033, "获取响应包头失败(Congtent-Length)"};
    const long long length = std::strtoll(head.contentLength->c_str(), nullptr, 10);
    if (length < 0)
        return Failure{-3034,
                       format("响应包头错误(Congtent-Length=%s)", head.contentLength->c_str())};
    if (!head.lastModified)
        return Failure{-3033, "获取响应包头失败(Last-Modified-Time)"};
    if (length > t.maxBytes)
        return Failure{-3035, format("文件过大(Content-Length=%lld,上限%lld)", length, t.maxBytes)};
    t.expected = length;
    return std::nullopt;
}

bool startBody(Transfer& t, const http::Head& head) {
    if ((t.failure = checkHead(t, head)))
        return false;
    if (t.expected == 0) {
        t.complete = true; // an empty file: nothing is created
        return false;
    }
    // Replaced as a whole when complete, so a broken download never leaves
    // half a file. Downloads are public files.
    t.file.emplace(t.localFile,
                   AtomicFile::Options{.newFileMode = 0644, .keepExistingMode = false});
    if (!t.file->isOpen()) {
        t.failure = Failure{-3040, localFileFailed(t.localFile)};
        return false;
    }
    return true;
}

bool takeBody(Transfer& t, const char* data, size_t n) {
    const long long lastReadEnd = (t.expected + kReadSize - 1) / kReadSize * kReadSize;
    const auto take = static_cast<size_t>(
        std::min(static_cast<long long>(n), std::max(0LL, lastReadEnd - t.written)));
    if (!t.file->write(data, take)) {
        t.failure = Failure{-3000, fileWriteFailed(t.file->error())};
        return false;
    }
    t.written += static_cast<long long>(take);
    if (t.written >= lastReadEnd) {
        t.complete = true;
        return false;
    }
    return true;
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
                   long long maxBytes, const DownloadLimits& limits,
                   const DownloadProgress& progress) {
    const Failure noConnection{-3010, "与服务器建立连接失败(GetHttpConnection)"};
    if (!http::validHost(host))
        return fail(errorText, noConnection);
    const auto pathPart = urlPath(path);
    if (!pathPart)
        return fail(errorText, {-3011, "与服务器建立连接失败(OpenRequest)"});

    Transfer t;
    t.urlPath = path;
    t.localFile = localFile;
    t.maxBytes = maxBytes;
    http::Request request;
    request.host = host;
    request.path = *pathPart;
    request.userAgent = "Velmoran";
    request.maxRedirects = 5;
    request.redirectProtocols = "http,https";
    http::Limits bounds;
    // takeBody ends the body at the read that reaches the Content-Length.
    bounds.maxBodyBytes = std::numeric_limits<long long>::max();
    bounds.connectMs = limits.connectSeconds * 1000;
    bounds.totalMs = limits.totalSeconds * 1000;
    bounds.minBytesPerSecond = limits.minBytesPerSecond;
    bounds.belowMinSeconds = limits.belowMinSeconds;
    http::Handlers handlers;
    handlers.onHead = [&t](const http::Head& head) { return startBody(t, head); };
    handlers.onBody = [&t](const char* data, size_t n) { return takeBody(t, data, n); };
    handlers.onProgress = progress;
    const http::Result r = http::perform(request, bounds, handlers);

    if (r.setupFailed)
        return fail(errorText, noConnection);
    if (t.complete && t.expected == 0)
        return 0;
    if (!t.complete) {
        if (r.cancelled)
            return fail(errorText, {-3050, "用户取消了下载"});
        if (t.failure)
            return fail(errorText, *t.failure);
        if (r.transport != http::Transport::Ok && !r.head.status) {
            if (r.transport == http::Transport::SendError)
                return fail(errorText, {-3020, "发送请求包失败(SendRequest)."});
            if (r.connected || r.transport == http::Transport::GotNothing ||
                r.transport == http::Transport::ReceiveError ||
                r.transport == http::Transport::WeirdReply)
                return fail(errorText, {-3030, "获取响应包头失败(QueryInfoStatusCode)"});
            return fail(errorText, noConnection);
        }
        if (!r.headChecked) {
            if (const auto f = checkHead(t, r.head))
                return fail(errorText, *f);
            if (t.expected == 0)
                return 0;
        }
        // A connection broken off in the body, or a read given up for time
        // (too slow, too long), is a failed read, not a body the server
        // ended short.
        if (r.transport == http::Transport::ReceiveError ||
            r.transport == http::Transport::TimedOut) {
            const std::string& why = r.errorDetail.empty() ? r.transportText : r.errorDetail;
            return fail(errorText,
                        {-3000, format("软件运行发生异常(%s)", why.substr(0, 4096).c_str())});
        }
    }
    if (t.written < t.expected)
        return fail(errorText,
                    {-3041, format("获取响应包体失败(实际长度[%lld]<Content-Length[%lld])",
                                   t.written, t.expected)});
    if (!t.file->commit()) {
        if (t.file->failedStep() == AtomicFile::Step::Rename)
            return fail(errorText, {-3040, localFileFailed(localFile)});
        return fail(errorText, {-3000, fileWriteFailed(t.file->error())});
    }
    return t.written;
}

} // namespace

long long downloadHttpFile(const std::string& host, const std::string& path,
                           const std::filesystem::path& localFile, std::string& errorText,
                           long long maxBytes, const DownloadLimits& limits,
                           const DownloadProgress& progress) {
    try {
        return download(host, path, localFile, errorText, maxBytes, limits, progress);
    } catch (const std::exception& e) {
        errorText = format("软件运行发生异常(%s)", std::string(e.what()).substr(0, 4096).c_str());
        return -3000;
    }
}
