/*
 * Makes update handlers that enable an action only while the host's current page, read anew on
 * each update, is one of the given pages.
 */
#include "mainframe/CommandHost.h"

#include <QAction>
#include <algorithm>

std::function<void(QAction*)> enabledOnPages(const CommandHost& host,
                                             std::initializer_list<int> pages) {
    // The pages are copied out of the initializer_list, which ends with this call; the host is
    // held by reference and must outlive the handler.
    return [&host, list = std::vector<int>(pages)](QAction* a) {
        a->setEnabled(std::ranges::find(list, host.currentPage()) != list.end());
    };
}

std::function<void(QAction*)> enabledOnPage(const CommandHost& host, int page) {
    return enabledOnPages(host, {page});
}

std::function<void(QAction*)> enabledOnCardPages(const CommandHost& host) {
    return enabledOnPages(host, {0, 1});
}
