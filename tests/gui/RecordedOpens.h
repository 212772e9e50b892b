#pragma once
// Records what the desktop opener would have been handed instead of handing
// it over; the opener before comes back when the record goes.
#include "platform/qt/ShellOpen.h"

#include <QUrl>

#include <vector>

class RecordedOpens {
public:
    RecordedOpens() {
        m_old = shellopen::setOpener([this](const QUrl& url) {
            urls.push_back(url);
            return true;
        });
    }
    ~RecordedOpens() { shellopen::setOpener(std::move(m_old)); }
    RecordedOpens(const RecordedOpens&) = delete;
    RecordedOpens& operator=(const RecordedOpens&) = delete;
    std::vector<QUrl> urls;

private:
    shellopen::Opener m_old;
};
