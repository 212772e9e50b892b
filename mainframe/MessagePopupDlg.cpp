#include "mainframe/MessagePopupDlg.h"

#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/ShellOpen.h"
#include "platform/qt/TextBox.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kTitleLink = 1018;
constexpr int kContentBox = 1015;
constexpr int kMoreLink = 1016;
constexpr int kSlideMs = 10;
constexpr int kUpMs = 60000;
const QColor kPopupGround(224, 224, 255);
} // namespace

const char* const CMessagePopupDlg::kDefaultCaption = "Velmoran消息";
const char* const CMessagePopupDlg::kDefaultTitle = "Velmoran";
const char* const CMessagePopupDlg::kDefaultContent = "欢迎使用Velmoran!";

// A window of its own with a caption and a close box only: no owner (so the
// task bar lists it while it is up), no minimise or maximise button, and
// above the other windows whenever it shows.
CMessagePopupDlg::CMessagePopupDlg()
    : QDialog(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setResourceId(this, IDD_MESSAGE_POPUP);
    setModal(false);
    setWindowTitle(toQString(kDefaultCaption));
    QFont popupFont = dialogFont();
    popupFont.setPointSize(11);
    setFont(popupFont);
    setFixedSize(240, 170);

    m_title = new QPushButton(toQString("标题"), this);
    setResourceId(m_title, kTitleLink);
    m_title->setFlat(true);
    m_title->setCursor(Qt::PointingHandCursor);
    QFont bold = m_title->font();
    bold.setWeight(QFont::Bold);
    bold.setUnderline(true);
    m_title->setFont(bold);
    m_title->setStyleSheet(QStringLiteral("QPushButton { color: rgb(255,0,0); border: none;"
                                          " background: rgb(224,224,255); }"));

    m_content = new CTextBox(this);
    setResourceId(m_content, kContentBox);
    m_content->setReadOnly(true);
    // A multi-line box that scrolls with the caret, without scroll bars.
    m_content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Black text on the dialog's own ground, not on a white field.
    QPalette ground = m_content->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        ground.setColor(group, QPalette::Base, kPopupGround);
        ground.setColor(group, QPalette::Text, Qt::black);
    }
    m_content->setPalette(ground);

    m_more = new QPushButton(toQString("了解详情"), this);
    setResourceId(m_more, kMoreLink);
    m_more->setFlat(true);
    m_more->setCursor(Qt::PointingHandCursor);
    QFont underlined = m_more->font();
    underlined.setUnderline(true);
    m_more->setFont(underlined);
    m_more->setStyleSheet(QStringLiteral("QPushButton { color: blue; border: none;"
                                         " background: rgb(224,224,255); }"
                                         "QPushButton:hover { color: red; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    layout->addWidget(m_title);
    layout->addWidget(m_content, 1);
    layout->addWidget(m_more, 0, Qt::AlignRight);

    connect(m_title, &QPushButton::clicked, this, [this] { openLink(m_title); });
    connect(m_more, &QPushButton::clicked, this, [this] { openLink(m_more); });

    m_slideIn.setInterval(kSlideMs);
    m_up.setInterval(kUpMs);
    m_up.setSingleShot(true);
    m_slideOut.setInterval(kSlideMs);
    connect(&m_slideIn, &QTimer::timeout, this, &CMessagePopupDlg::slideInTick);
    connect(&m_up, &QTimer::timeout, this, [this] { m_slideOut.start(); });
    connect(&m_slideOut, &QTimer::timeout, this, &CMessagePopupDlg::slideOutTick);
    SetLinkUrl({});
    hide();
}

void CMessagePopupDlg::SetCaption(const std::string& text) {
    setWindowTitle(toQString(text));
}

void CMessagePopupDlg::SetTitle(const std::string& text) {
    m_title->setText(toQString(text));
}

void CMessagePopupDlg::SetContent(const std::string& text) {
    m_content->setPlainText(toQString(text));
}

void CMessagePopupDlg::SetMoreText(const std::string& text) {
    m_more->setText(toQString(text));
}

void CMessagePopupDlg::SetLinkUrl(const std::string& address) {
    // The address comes from the network: only a web address is ever handed
    // to the desktop to open; a click on any other does nothing.
    m_url = shellopen::webUrl(address, false);
    for (QPushButton* link : {m_title, m_more})
        link->setProperty("visited", false);
}

void CMessagePopupDlg::openLink(QPushButton* link) {
    if (m_url.isEmpty())
        return;
    if (shellopen::openUrl(m_url))
        link->setProperty("visited", true);
}

bool CMessagePopupDlg::ShowMessage(const servermsg::Message& m, std::time_t now) {
    if (m.mid.empty() || !m_seen.decide(m, now))
        return false;
    auto orDefault = [](const std::string& text, const char* fallback) {
        return text.empty() ? std::string(fallback) : text;
    };
    SetCaption(orDefault(m.mtype, kDefaultCaption));
    SetTitle(orDefault(m.mtitle, kDefaultTitle));
    SetContent(orDefault(m.mcontent, kDefaultContent));
    SetMoreText(orDefault(m.mmore, "了解详情"));
    SetLinkUrl(m.murl.empty() ? m_homePage : m.murl);
    ShowPopup();
    return true;
}

void CMessagePopupDlg::place() {
    // The window manager's frame counts too: the popup rests with its whole
    // frame inside the work area. It is known only once the window is framed.
    m_width = std::max(width(), frameGeometry().width());
    m_height = std::max(height(), frameGeometry().height());
    move(m_area.left() + m_area.width() - m_width, m_area.top() + m_area.height() - m_step);
}

void CMessagePopupDlg::ShowPopup() {
    m_slideIn.stop();
    m_up.stop();
    m_slideOut.stop();
    m_width = width();
    m_height = height();
    QScreen* screen = QGuiApplication::primaryScreen();
    m_area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    for (QPushButton* link : {m_title, m_more})
        link->setProperty("visited", false);
    // Wholly beyond the bottom-right corner, then shown on top of the other
    // windows and made the active one.
    move(m_area.left() + m_area.width(), m_area.top() + m_area.height());
    show();
    raise();
    activateWindow();
    m_step = 0;
    m_slidingIn = true;
    m_slideIn.start();
}

void CMessagePopupDlg::slideInTick() {
    if (m_step > m_height) {
        m_slideIn.stop();
        m_slidingIn = false;
        m_up.start();
        return;
    }
    ++m_step;
    place();
}

void CMessagePopupDlg::slideOutTick() {
    if (m_step < 0) {
        m_slideOut.stop();
        hide();
        return;
    }
    --m_step;
    place();
}

bool CMessagePopupDlg::timerActive(int id) const {
    switch (id) {
    case 111: return m_slideIn.isActive();
    case 222: return m_up.isActive();
    case 333: return m_slideOut.isActive();
    default: return false;
    }
}

void CMessagePopupDlg::closeEvent(QCloseEvent* event) {
    // Never destroyed: the window lives as long as the frame. While it rises
    // the close box does nothing; afterwards it slides away at once.
    event->ignore();
    if (m_slidingIn)
        return;
    m_slideIn.stop();
    m_up.stop();
    m_slideOut.start();
}

void CMessagePopupDlg::reject() {
    close();
}
