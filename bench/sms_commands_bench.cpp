// The SMS commands on one large folder: showing it, select all and delete
// into the recycle bin, and select all and move to another folder, at 10,000
// and 100,000 messages. Each figure is the window-thread work of the command (the
// folder files written included) followed by the repaint it causes, printed
// against the goal: under 1 s at 100,000 messages, growing about 10x per 10x.
// Last, opening an outbox of 160,000 messages (about 42 MB, years of a busy
// outbox): every message shown, the window thread's longest wait between two
// of its timer ticks, and the memory the folder takes; then the quick search
// over every folder with that outbox, and the window thread's longest wait.
#include "data/FolderPathList.h"
#include "data/SMSRecord.h"
#include "lists/SMSFolderTree.h"
#include "lists/SMSListView.h"
#include "mainframe/FrameHost.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/SMSCommands.h"
#include "platform/qt/MessageBox.h"
#include "res/CommandIds.h"
#include "sms/core/SMSFolderFile.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void writeFolder(const SmsFolderRef& folder, int count) {
    CSMSList list;
    CSMSRecord r;
    for (int i = 0; i < count; ++i) {
        r.SetField(CSMSRecord::Mobiles, "138" + std::to_string(10000000 + i));
        r.SetField(CSMSRecord::Names, "名片" + std::to_string(i));
        r.SetField(CSMSRecord::Content, "下午三点在会议室开会,请准时参加。" + std::to_string(i));
        r.SetField(CSMSRecord::Direction, "发送");
        r.SetField(CSMSRecord::Channel, "dub2");
        r.SetField(CSMSRecord::Time, "20110321093000");
        r.SetField(CSMSRecord::Source, "手工");
        list.Add(r, -1);
    }
    if (!saveSMSFolderFile(list, folder).ok())
        std::abort();
}

// Messages of 70 characters to three recipients, as a busy outbox holds.
void writeBusyOutbox(const SmsFolderRef& folder, int count) {
    CSMSRecord r;
    std::string line, text;
    std::string seventy;
    for (int i = 0; i < 7; ++i)
        seventy += "下午三点在会议室开会";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(10000000 + i);
        r.SetField(CSMSRecord::Mobiles, "138" + n + ";139" + n + ";137" + n);
        r.SetField(CSMSRecord::Names, "张三" + n + ";李四" + n + ";王五" + n);
        r.SetField(CSMSRecord::Content, seventy);
        r.SetField(CSMSRecord::Direction, "发送");
        r.SetField(CSMSRecord::Channel, "dub2-" + n);
        r.SetField(CSMSRecord::Time, "20110321093000");
        r.SetField(CSMSRecord::Source, "手工");
        r.FormatLine(line);
        text += line;
        text += "\r\n";
    }
    std::ofstream(folder.file(), std::ios::binary) << text;
}

// The resident memory of the process, in MB.
double residentMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// As a menu runs it: the update handlers first, then the action.
void trigger(CMainFrame& frame, int id) {
    frame.UpdateCommandUI();
    QAction* action = frame.action(id);
    if (!action || !action->isEnabled()) {
        std::fprintf(stderr, "command %d is not enabled\n", id);
        std::abort();
    }
    action->trigger();
}

struct Figure {
    double work = 0, paint = 0;
    double total() const { return work + paint; }
};

template <class Step>
Figure timed(Step step) {
    Figure f;
    const auto t0 = Clock::now();
    step();
    f.work = ms(t0);
    const auto t1 = Clock::now();
    QApplication::processEvents();
    f.paint = ms(t1);
    return f;
}

void print(const char* what, int count, const Figure& f) {
    std::printf("%-30s %7d msgs %8.1f ms work + %6.1f ms repaint = %8.1f ms  goal < 1 s at "
                "100,000: %s\n",
                what, count, f.work, f.paint, f.total(),
                count < 100000 ? "-" : (f.total() < 1000 ? "met" : "MISSED"));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const fs::path folder = fs::temp_directory_path() / ("sms-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    ScriptedMessageBoxes boxes; // every question answered with its default (Yes)

    CSMSList sms;
    CFolderPathList folders;
    folders.Add("客户");
    FrameSettings settings;
    settings.interval4AutoSave = 0;
    FrameHost host;
    host.sms.sms = &sms;
    host.sms.smsFolders = &folders;
    host.sms.smsFolder = folder;
    CMainFrame frame(settings, host);
    frame.resize(1280, 900);
    frame.show();
    CMainWorkspaceWnd& ws = *frame.workspace();
    ws.setCurrentIndex(CMainWorkspaceWnd::SMSPage);
    CSMSFolderTree& tree = *ws.smsFolderTree();
    CSMSListView& view = *ws.smsListView();
    frame.smsCommands()->chooseMoveTarget = [] { return std::optional<std::string>("客户"); };
    QApplication::processEvents();

    double previous[2] = {0, 0};
    for (int count : {10000, 100000}) {
        for (int kind = 0; kind < 2; ++kind) {
            for (const fs::directory_entry& e : fs::directory_iterator(folder))
                fs::remove(e.path());
            writeFolder(tree.systemFolderRef(SmsOutbox), count);
            const Figure shown = timed([&] { tree.LoadFolder(tree.systemItem(SmsOutbox)); });
            if (kind == 0)
                print("show the folder", count, shown);
            tree.setCurrentItem(tree.systemItem(SmsOutbox));
            view.grid()->selectAll();
            QApplication::processEvents();
            const Figure f =
                timed([&] { trigger(frame, kind == 0 ? ID_DELETE_SMS : ID_MOVE_SMS); });
            if (sms.GetCount() != 0)
                std::abort();
            print(kind == 0 ? "select all, delete to the bin" : "select all, move to a folder",
                  count, f);
            if (previous[kind] > 0)
                std::printf("%-30s growth %.1fx for 10x the messages (goal about 10x)\n", "",
                            f.total() / previous[kind]);
            previous[kind] = f.total();
        }
    }

    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        fs::remove(e.path());
    tree.LoadFolder(tree.systemItem(SmsDrafts));
    QApplication::processEvents();
    const int busy = 160000;
    writeBusyOutbox(tree.systemFolderRef(SmsOutbox), busy);
    const double fileMB =
        static_cast<double>(fs::file_size(tree.systemFolderRef(SmsOutbox).file())) / (1 << 20);
    const double before = residentMB();
    double longestWait = 0;
    auto lastTick = Clock::now();
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestWait = std::max(longestWait, ms(lastTick));
        lastTick = Clock::now();
    });
    ticks.start(10);
    const Figure opened = timed([&] {
        lastTick = Clock::now();
        tree.LoadFolder(tree.systemItem(SmsOutbox));
        longestWait = std::max(longestWait, ms(lastTick));
    });
    ticks.stop();
    if (sms.GetCount() != busy || view.model()->rowCount() != busy) {
        std::fprintf(stderr, "%d of %d messages shown\n", view.model()->rowCount(), busy);
        std::abort();
    }
    std::printf("%-30s %7d msgs %8.1f ms work + %6.1f ms repaint = %8.1f ms  (%.1f MB file, "
                "%.1f MB memory for the folder); window thread waited at most %.0f ms "
                "(goal: a progress dialog past 200 ms)\n",
                "open a busy outbox", busy, opened.work, opened.paint, opened.total(), fileMB,
                residentMB() - before, longestWait);

    // The quick search over every folder, the busy outbox among them: one
    // message matches.
    longestWait = 0;
    ticks.start(10);
    const std::string keyword = "13810001234";
    const Figure searched = timed([&] {
        lastTick = Clock::now();
        frame.smsCommands()->searchFolders(
            [&keyword](const CSMSRecord& r) { return r.MatchKeyword(keyword, 0) == 1; });
        longestWait = std::max(longestWait, ms(lastTick));
    });
    ticks.stop();
    if (sms.GetCount() != 1 || !tree.shows(SmsLastSearch)) {
        std::fprintf(stderr, "the search found %d messages, not 1\n", sms.GetCount());
        std::abort();
    }
    std::printf("%-30s %7d msgs %8.1f ms work + %6.1f ms repaint = %8.1f ms; window thread "
                "waited at most %.0f ms (goal: a progress dialog past 200 ms)\n",
                "search with a busy outbox", busy, searched.work, searched.paint, searched.total(),
                longestWait);
    fs::remove_all(folder);
    return 0;
}
