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

QUrl webUrl(std::string_view gbkAddress) {
    QString text = toQString(gbkAddress).trimmed();
    if (text.isEmpty())
        return {};
    for (QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return {};
    int colon = text.indexOf(QStringLiteral("://"));
    if (colon < 0) {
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
    }
    QUrl url(text, QUrl::StrictMode);
    QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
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
