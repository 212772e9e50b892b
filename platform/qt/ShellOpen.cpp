#include "platform/qt/ShellOpen.h"

#include "platform/qt/GbkQt.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace shellopen {
namespace {

Opener& opener() {
    static Opener current;
    return current;
}

QString& openerProgram() {
    static QString program = QStringLiteral("xdg-open");
    return program;
}

// An opener that fails after this long has handed the URL to a program
// already; what that program does later is not the opener's failure.
constexpr qint64 kOpenerVerdictMs = 15000;

bool open(const QUrl& url, const Failure& onFailure) {
    const auto failed = [&onFailure] {
        if (onFailure)
            onFailure();
        return false;
    };
    if (!url.isValid() || url.isEmpty())
        return failed();
    if (opener())
        return opener()(url) || failed();
    const QString program = QStandardPaths::findExecutable(openerProgram()).isEmpty() &&
                                    !QFileInfo(openerProgram()).isExecutable()
                                ? QString()
                                : openerProgram();
    if (program.isEmpty())
        return QDesktopServices::openUrl(url) || failed();
    // xdg-open answers 0 when a program took the URL, and 1 to 4 when none
    // could (no handler, no such file, no tool, the action failed).
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(
        {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer started;
    started.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, started, onFailure](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || code != 0) &&
                             started.elapsed() < kOpenerVerdictMs && onFailure)
                             onFailure();
                     });
    process->start();
    if (!process->waitForStarted(2000)) {
        process->disconnect();
        delete process;
        return failed();
    }
    return true;
}

// Every byte outside the unreserved set is escaped, so no text of a card can
// add a header or end the field it stands in.
QByteArray encoded(const std::string& gbk, const QByteArray& keep = {}) {
    return QUrl::toPercentEncoding(toQString(gbk), keep);
}

QByteArray joinedAddresses(const std::vector<std::string>& addresses) {
    QByteArray out;
    for (const std::string& a : addresses) {
        if (a.empty())
            continue;
        // A ";" inside an address is escaped with the rest, so it cannot
        // split one address into two.
        if (!out.isEmpty())
            out += ';';
        out += encoded(a, "@");
    }
    return out;
}

} // namespace

QUrl mailtoUrl(const MailMessage& mail) {
    QByteArray text = "mailto:" + joinedAddresses(mail.to);
    char sep = '?';
    auto add = [&](const char* key, const QByteArray& value) {
        if (value.isEmpty())
            return;
        text += sep;
        text += key;
        text += '=';
        text += value;
        sep = '&';
    };
    add("cc", joinedAddresses(mail.cc));
    add("subject", encoded(mail.subject));
    add("body", encoded(mail.body));
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

namespace {

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// What a URL's path, query and fragment hold as they are.
bool keptInTail(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           QStringView(u"-._~!$&'()*+,;=:@/?").contains(c);
}

// The path, query and fragment of a web address as a browser sends them: a
// "\" of the path is a "/", and each character a strict parse refuses (a
// blank, " < > \ ^ ` { | } [ ], a "%" that starts no escape, a second "#",
// any character beyond ASCII) is percent-encoded from its UTF-8 bytes.
QByteArray encodedTail(QStringView tail) {
    QByteArray out;
    bool inPath = true;
    bool inFragment = false;
    for (qsizetype i = 0; i < tail.size(); ++i) {
        QChar c = tail[i];
        if (c == u'\\' && inPath)
            c = u'/';
        if (c == u'?')
            inPath = false;
        if (c == u'#' && !inFragment) {
            inPath = false;
            inFragment = true;
            out += '#';
            continue;
        }
        const bool escape =
            c == u'%' && i + 2 < tail.size() && isHexDigit(tail[i + 1]) && isHexDigit(tail[i + 2]);
        if (escape || keptInTail(c)) {
            out += static_cast<char>(c.unicode());
            continue;
        }
        const qsizetype width =
            c.isHighSurrogate() && i + 1 < tail.size() && tail[i + 1].isLowSurrogate() ? 2 : 1;
        out += tail.sliced(i, width).toUtf8().toPercentEncoding();
        i += width - 1;
    }
    return out;
}

} // namespace

QUrl webUrl(std::string_view gbkAddress, bool bareHostIsHttp) {
    QString text = toQString(gbkAddress).trimmed();
    if (text.isEmpty())
        return {};
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return {};
    int colon = text.indexOf(QStringLiteral("://"));
    if (colon < 0) {
        if (!bareHostIsHttp)
            return {};
        // A bare host, or something with a scheme of its own ("mailto:",
        // "javascript:"), which is not a web address.
        int firstColon = text.indexOf(':');
        int firstSlash = text.indexOf('/');
        if (firstColon >= 0 && (firstSlash < 0 || firstColon < firstSlash)) {
            // "host:8080/x" keeps its port.
            QString after = text.mid(firstColon + 1);
            int end = after.indexOf('/');
            QString port = end < 0 ? after : after.left(end);
            bool digits = !port.isEmpty();
            for (QChar c : port)
                digits = digits && c.isDigit();
            if (!digits)
                return {};
        }
        text.prepend(QStringLiteral("http://"));
        colon = 4;
    }
    // The scheme and the host are read strictly, from the text up to where
    // a browser ends the host ("/", "\", "?" or "#"); nothing after it can
    // change them, however it is written.
    const QStringView rest = QStringView(text).sliced(colon + 3);
    qsizetype hostEnd = 0;
    while (hostEnd < rest.size() && !QStringView(u"/\\?#").contains(rest[hostEnd]))
        ++hostEnd;
    const QUrl site(text.left(colon + 3) + rest.first(hostEnd).toString(), QUrl::StrictMode);
    const QString scheme = site.scheme().toLower();
    if (!site.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        site.host().isEmpty() || !site.path().isEmpty())
        return {};
    const QUrl url =
        QUrl::fromEncoded(site.toEncoded() + encodedTail(rest.sliced(hostEnd)), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != site.scheme() || url.host() != site.host() ||
        url.port() != site.port() || url.userInfo() != site.userInfo())
        return {};
    return url;
}

bool openMail(const MailMessage& mail, Failure onFailure) {
    return open(mailtoUrl(mail), onFailure);
}

bool openWebAddress(std::string_view gbkAddress, Failure onFailure) {
    return open(webUrl(gbkAddress), onFailure);
}

bool openUrl(const QUrl& url, Failure onFailure) {
    return open(url, onFailure);
}

QString setOpenerProgram(const QString& program) {
    return std::exchange(openerProgram(), program);
}

Opener setOpener(Opener next) {
    Opener old = std::move(opener());
    opener() = std::move(next);
    return old;
}

} // namespace shellopen
