/*
 * Implements a label that shows an address or a text, colours and underlines it as a link, and
 * opens the address through the desktop services when the left button goes down. Each setter
 * changes one field and then either refreshes the palette and font or refits the size. SetText and
 * SetUrl each fill whichever of text and address is empty from the other. A failed opening beeps,
 * marks the link unvisited and shows a warning built by ErrorText.
 */
#include "app/LinkLabel.h"

#include "Pallix/src/GbkText.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "res/ResStrings.h"
#include "res/resource.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace {

// Result codes of a failed opening, as the error texts know them.
constexpr int kResultAccessDenied = 5;
// Both codes are ones ErrorText knows: 5 gives the denied-access text for a refused address, and
// 31 gives the no-associated-application text when the desktop cannot open it.
constexpr int kResultNoAssociation = 31;

// Only web and mail addresses are handed on: a label never starts a program
// or opens a local file, whatever text it was given.
bool isOpenableAddress(const QUrl& url) {
    // The scheme is compared lower-cased, so "HTTPS:" passes as https. A "mailto:" with no
    // recipient, an http address without a host, and every other scheme such as file are refused.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

// A text on the dialog, as a label is: the keyboard never stops on it.
CLinkLabel::CLinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::ArrowCursor);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    // Applies the default colour and underline before any setter is called.
    refresh();
}

void CLinkLabel::SetText(const std::string& text) {
    // Uses the address as it was before this call; an empty address then takes the text, so
    // SetText("x") on a new label shows "x" and makes "x" its address.
    setText(toQString(text.empty() ? m_address : text));
    if (m_address.empty())
        m_address = text;
    setToolTip(toQString(m_address));
    fitSize();
}

void CLinkLabel::SetUrl(const std::string& address) {
    m_address = address;
    // A label that has no text yet shows the address itself.
    if (text().isEmpty())
        setText(toQString(m_address));
    fitSize();
    setToolTip(toQString(m_address));
}

void CLinkLabel::SetColours(const QColor& link, const QColor& visited) {
    m_linkColour = link;
    m_visitedColour = visited;
    refresh();
}

void CLinkLabel::SetVisited(bool visited) {
    m_visited = visited;
    refresh();
}

void CLinkLabel::SetUnderline(bool underline) {
    m_underline = underline;
    refresh();
}

void CLinkLabel::SetAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    fitSize();
}

void CLinkLabel::SetLinkCursor(const QCursor& cursor) {
    setCursor(cursor);
}

void CLinkLabel::refresh() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_visited ? m_visitedColour : m_linkColour);
    setPalette(pal);
    QFont f = font();
    f.setUnderline(m_underline);
    setFont(f);
    update();
}

void CLinkLabel::fitSize() {
    // Without auto size the layout may stretch the label; with it the label is fixed at the size
    // of its text.
    if (!m_autoSize) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        return;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    adjustSize();
}

std::string CLinkLabel::ErrorText(int result) {
    static const struct {
        int result;
        const char* reason;
    } reasons[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE "
             "transactions\nwere being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
    };
    std::string text = "Unable to open hyperlink:\n\n";
    // A code not in the table falls through to a message that names the number.
    for (const auto& r : reasons)
        if (r.result == result)
            return text + r.reason;
    return text + gbk::format("Unknown Error (%d) occurred.", result);
}

bool CLinkLabel::Open() {
    // The address is trimmed and parsed strictly; an address that does not parse is refused the
    // same way as a disallowed scheme.
    const QUrl url(toQString(m_address).trimmed(), QUrl::StrictMode);
    int failure = 0;
    if (!url.isValid() || !isOpenableAddress(url))
        failure = kResultAccessDenied;
    else if (!QDesktopServices::openUrl(url))
        failure = kResultNoAssociation;
    if (failure == 0) {
        SetVisited(true);
        return true;
    }
    // A failure clears the visited mark, so the link shows its unvisited colour again.
    SetVisited(false);
    QApplication::beep();
    showMessageBox(ErrorText(failure), LoadResString(AFX_IDS_APP_TITLE), msgbox::Icon::Warning,
                   msgbox::Buttons::Ok, 0, this);
    return false;
}

// The link opens as the left button goes down on it. The second press of a
// double click is a double click, not another click: one opening.
void CLinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Open();
    QLabel::mousePressEvent(event);
}

void CLinkLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
