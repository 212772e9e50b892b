#pragma once
// Mail and web addresses handed to the desktop. A mail is a mailto URL with
// only its recipients, subject and body, each percent-encoded as UTF-8; a web
// address opens only as http or https. The desktop's opener (xdg-open) gets
// the URL as its one argument, never through a shell; whether it found a
// program for the URL is known only when it ends, so a failure is told later,
// through the caller's callback.
#include <QUrl>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shellopen {

struct MailMessage {
    std::vector<std::string> to; // GBK addresses
    std::vector<std::string> cc;
    std::string subject; // GBK
    std::string body;    // GBK; line ends as "\r\n"
};

// The mailto URL of the message; recipients joined by ";".
QUrl mailtoUrl(const MailMessage& mail);
// The http or https URL of a card's web address ("www.x.cn" becomes
// "http://www.x.cn" unless bareHostIsHttp is false); an empty URL for any
// other scheme or a bad scheme, host or port. Characters a strict parse
// refuses after the host ("|", "^", a blank, a lone "%") are percent-encoded,
// as a browser sends them.
QUrl webUrl(std::string_view gbkAddress, bool bareHostIsHttp = true);

// Called on the window thread when the desktop could not open a URL: at
// once (a refused URL, no opener) or when the opener ends with a failure.
using Failure = std::function<void()>;

// False when the desktop could not start a handler.
bool openMail(const MailMessage& mail, Failure onFailure = {});
// False for an address webUrl refuses or a browser that could not start.
bool openWebAddress(std::string_view gbkAddress, Failure onFailure = {});

// A URL the caller built and checked (an instant-messaging link, a local
// file); false when the desktop could not open it.
bool openUrl(const QUrl& url, Failure onFailure = {});

// The program that opens URLs ("xdg-open"); tests put a stand-in in its place.
// Returns the old one.
QString setOpenerProgram(const QString& program);

// Tests record the URLs instead of opening them. Returns the old opener; an
// empty one restores the desktop's.
using Opener = std::function<bool(const QUrl&)>;
Opener setOpener(Opener opener);

} // namespace shellopen
