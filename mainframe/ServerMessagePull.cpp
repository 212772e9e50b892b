#include "mainframe/ServerMessagePull.h"

#include "data/ServerMessage.h"
#include "mainframe/MessagePopupDlg.h"

#include <memory>
#include <thread>

namespace {

// Carries a worker's result to the UI thread. Its connection goes with the
// pull object, so a late result after the frame has gone is dropped.
class PullRelay : public QObject {
    Q_OBJECT
signals:
    void done(int status, const QByteArray& body, qint64 started);
};

} // namespace

CServerMessagePull::CServerMessagePull(CMessagePopupDlg& popup, ServerMessageSource source,
                                       QObject* parent)
    : QObject(parent), m_popup(popup), m_source(std::move(source)) {
    if (!m_source.clock)
        m_source.clock = [] { return std::time(nullptr); };
    // A notice that names no address links to the home page of the host it
    // came from.
    m_popup.SetHomePage(servermsg::homePage(m_source.host));
}

bool CServerMessagePull::ServerMessageThreadProc() {
    if (m_source.host.empty())
        return false;
    const std::time_t now = m_source.clock();
    const int count = m_popup.seenTable().pullCountFor(now);
    const std::array<char, 8> id = m_source.fileId ? m_source.fileId() : std::array<char, 8>{};
    const std::string path = servermsg::requestPath(id, m_source.startTime, count);

    auto relay = std::make_shared<PullRelay>();
    connect(relay.get(), &PullRelay::done, this, &CServerMessagePull::onReply,
            Qt::QueuedConnection);
    ++m_running;
    std::thread([relay, host = m_source.host, path, now] {
        const servermsg::FetchResult r = servermsg::fetchServerMessage(host, path);
        emit relay->done(r.status, QByteArray::fromStdString(r.body), static_cast<qint64>(now));
    }).detach();
    return true;
}

void CServerMessagePull::onReply(int status, const QByteArray& body, qint64 started) {
    --m_running;
    const auto now = static_cast<std::time_t>(started);
    if (status != 200) {
        emit finished(-1);
        return;
    }
    servermsg::SeenTable& seen = m_popup.seenTable();
    seen.countPull(now);
    const servermsg::Message message = servermsg::parseReply(body.toStdString());
    if (message.mid.empty()) {
        emit finished(-1);
        return;
    }
    m_popup.ShowMessage(message, now);
    emit finished(0);
}

#include "ServerMessagePull.moc"
