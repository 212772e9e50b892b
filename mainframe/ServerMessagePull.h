#pragma once
// One pull of the server messages at a time of the frame's timers: the
// request is built and the reply applied on the UI thread, and only the GET
// runs on a worker, which hands its result back by a queued signal. A worker
// still running when the frame goes ends without touching anything.
#include <QObject>
#include <array>
#include <ctime>
#include <functional>
#include <string>

class CMessagePopupDlg;

// What a request is built from.
struct ServerMessageSource {
    std::string host; // "name" or "name:port"; empty: no pulls
    std::function<std::array<char, 8>()> fileId;
    std::time_t startTime = 0;
    std::function<std::time_t()> clock;
};

class CServerMessagePull : public QObject {
    Q_OBJECT
public:
    CServerMessagePull(CMessagePopupDlg& popup, ServerMessageSource source,
                       QObject* parent = nullptr);

    // Starts a pull; does not wait for it. False when there is no host.
    bool ServerMessageThreadProc();
    // Pulls whose reply has not come back yet.
    int running() const { return m_running; }

signals:
    // A pull ended: 0 after a reply with a message id, -1 on every failure.
    void finished(int exitCode);

private slots:
    void onReply(int status, const QByteArray& body, qint64 started);

private:
    CMessagePopupDlg& m_popup;
    ServerMessageSource m_source;
    int m_running = 0;
};
