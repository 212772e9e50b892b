#pragma once
// The small notice window of the server message pull. The frame owns the one
// window; it stays hidden until a pull brings something to show, then slides
// up at the bottom-right corner of the work area, stays a minute and slides
// away. The seen-message table lives here too, with the window; both are
// touched on the UI thread only (the pull's worker only fetches).
#include "data/ServerMessage.h"

#include <QDialog>
#include <QTimer>
#include <QUrl>
#include <string>

class QPlainTextEdit;
class QPushButton;

class CMessagePopupDlg : public QDialog {
    Q_OBJECT
public:
    // A window of its own, with no parent: it stands at the corner of the
    // screen whether or not the frame is shown.
    CMessagePopupDlg();

    void SetCaption(const std::string& text);
    void SetTitle(const std::string& text);
    void SetContent(const std::string& text);
    void SetMoreText(const std::string& text);
    // Both links go there; only an http or https address is ever opened. An
    // empty address leaves the links without a target.
    void SetLinkUrl(const std::string& address);
    // Where the links of a notice that names no address go: the maker's home
    // page on the configured host; empty (no link) when there is none.
    void SetHomePage(const std::string& address) { m_homePage = address; }
    // Starts the slide-in from below the corner.
    void ShowPopup();

    // Fills the window from a reply and slides it in when the seen-message
    // rules say so; false when the message is not shown.
    bool ShowMessage(const servermsg::Message& message, std::time_t now);

    servermsg::SeenTable& seenTable() { return m_seen; }
    // The address the links open; empty when it is no web address.
    const QUrl& linkUrl() const { return m_url; }
    int step() const { return m_step; }
    bool slidingIn() const { return m_slidingIn; }
    // The popup's own timers: slide in (111), time up (222), slide out (333).
    bool timerActive(int id) const;

    // Defaults for what a reply leaves empty (GBK).
    static const char* const kDefaultCaption;
    static const char* const kDefaultTitle;
    static const char* const kDefaultContent;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void slideInTick();
    void slideOutTick();
    void place();
    void openLink(QPushButton* link);

    QPushButton* m_title = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QPushButton* m_more = nullptr;
    QUrl m_url;
    std::string m_homePage;
    servermsg::SeenTable m_seen;
    QTimer m_slideIn, m_up, m_slideOut;
    bool m_slidingIn = false;
    int m_step = 0;
    int m_height = 0, m_width = 0;
    QRect m_area;
};
