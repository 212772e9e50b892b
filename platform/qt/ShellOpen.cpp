#include "platform/qt/ShellOpen.h"

#include "platform/qt/GbkQt.h"

#include <QDesktopServices>

namespace shellopen {
namespace {

Opener& opener() {
    static Opener current;
    return current;
}

bool open(const QUrl& url) {
    if (!url.isValid() || url.isEmpty())
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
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
        if (!out.isEmpty())
            out += ',';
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

bool openMail(const MailMessage& mail) {
    return open(mailtoUrl(mail));
}

bool openWebAddress(std::string_view gbkAddress) {
    return open(webUrl(gbkAddress));
}

bool openUrl(const QUrl& url) {
    return open(url);
}

Opener setOpener(Opener next) {
    Opener old = std::move(opener());
    opener() = std::move(next);
    return old;
}

} // namespace shellopen
