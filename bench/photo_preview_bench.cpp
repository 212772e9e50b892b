// The preview of the photo chooser as the selection moves onto a file: a
// camera photo, a large screenshot, a picture claiming many pixels in a small
// file, and a 500 MB file (a picture followed by padding, as a damaged copy or
// a hostile file comes). Prints, for each selection, the longest the window
// was busy at a time, with its goal, how long the preview took to come, and
// the peak memory above what the process held.
// Then the photo view beside the card details, as a card with the 12 MP PNG
// comes up: the longest the window was busy at a time, and how long until the
// photo shows; and a quick move from that card onto one with a small photo.
// Then the edit sheet (改) of a card whose photo is that PNG, 8 and 16 bits a channel: the
// longest the window was busy at a time while the sheet opens, and how long
// until the photo shows in it.
// A number argument sets the size of the large file in MB.
#include "Pallix/src/GbkText.h"
#include "app/CardStoreSession.h"
#include "bench/BenchProcess.h"
#include "data/PersCard.h"
#include "edit/PersEditNamecardDlg.h"
#include "edit/PersEditSheet.h"
#include "edit/PreviewFileDialog.h"
#include "panes/PaneHost.h"
#include "panes/PhotoView.h"
#include "platform/qt/GbkQt.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kWindowGoalMs = 200; // the longest the window may stay busy

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using benchprocess::resetPeak;
using benchprocess::statusKb;

// A picture with detail everywhere, so that it compresses as a photo does.
QImage noisyPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 rng(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(static_cast<int>((x + rng() % 64) & 255),
                           static_cast<int>((y + rng() % 64) & 255), static_cast<int>(rng() & 255));
    }
    return image;
}

void save(const QImage& image, const fs::path& file, const char* format, int quality = -1) {
    image.save(QString::fromStdString(file.string()), format, quality);
}

} // namespace

int main(int argc, char** argv) {
    benchprocess::startWindowBench();
    QApplication app(argc, argv);
    const long largeMb = argc > 1 ? std::atol(argv[1]) : 500;

    const fs::path dir = benchprocess::makeFolder("photo_preview_bench");
    struct Case {
        const char* what;
        fs::path file;
    };
    std::vector<Case> cases;
    {
        const QImage photo = noisyPicture(4000, 3000);
        cases.push_back({"12 MP camera JPEG", dir / "camera.jpg"});
        save(photo, cases.back().file, "JPG", 90);
        cases.push_back({"12 MP PNG", dir / "screen.png"});
        save(photo, cases.back().file, "PNG");
    }
    {
        QImage plain(12000, 8000, QImage::Format_RGB32);
        plain.fill(Qt::white);
        cases.push_back({"96 MP plain PNG", dir / "plain.png"});
        save(plain, cases.back().file, "PNG");
    }
    {
        cases.push_back({"picture + padding", dir / "large.jpg"});
        save(noisyPicture(640, 480), cases.back().file, "JPG", 90);
        std::ofstream out(cases.back().file, std::ios::binary | std::ios::app);
        const std::string block(1 << 20, '\0');
        const auto size = static_cast<long>(fs::file_size(cases.back().file) >> 20);
        for (long i = size; i < largeMb; ++i)
            out << block;
    }

    CPreviewFileDialog dialog(nullptr, QStringLiteral("*.*"));
    dialog.setDirectory(QString::fromStdString(dir.string()));
    dialog.show();
    QApplication::processEvents();
    for (const Case& c : cases) {
        const QString path = QString::fromStdString(c.file.string());
        const double mb = static_cast<double>(fs::file_size(c.file)) / 1048576.0;
        const auto answered = [&] { return dialog.previewSettled(); };
        // The selection moves onto the file, then the window runs on until
        // the preview is in; the longest single step is how long the window
        // was busy at a time.
        const auto select = [&] {
            double busy = 0;
            auto step = Clock::now();
            emit dialog.currentChanged(path);
            while (!answered() && msSince(step) < 20000) {
                busy = std::max(busy, msSince(step));
                step = Clock::now();
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            return std::max(busy, msSince(step));
        };
        // Once to have the file in the page cache, then measured.
        select();
        emit dialog.currentChanged(QString::fromStdString(dir.string()));
        dialog.findChild<QCheckBox*>()->setChecked(false);
        dialog.findChild<QCheckBox*>()->setChecked(true);
        const long held = statusKb("VmRSS:");
        resetPeak();
        const auto start = Clock::now();
        const double busy = select();
        const double shown = msSince(start);
        const double peakMb = static_cast<double>(statusKb("VmHWM:") - held) / 1024.0;
        std::printf("%-18s %6.1f MB: window busy at most %6.1f ms (goal < %.0f ms) %s, "
                    "preview in %6.1f ms, peak %4.0f MB above, %s\n",
                    c.what, mb, busy, kWindowGoalMs, busy < kWindowGoalMs ? "ok" : "OVER", shown,
                    peakMb, dialog.previewFrame()->hasPicture() ? "shown" : "not shown");
    }
    dialog.hide();

    // The photo view: the card with the PNG, then a card with a small photo,
    // so that the PNG is read anew each time.
    save(noisyPicture(320, 240), dir / "small.png", "PNG");
    save(noisyPicture(4000, 3000).convertToFormat(QImage::Format_RGBX64), dir / "deep.png", "PNG");
    save(noisyPicture(240, 320), dir / "next.png", "PNG");
    PaneHost host;
    host.photoFolder = dir;
    host.attachmentFolder = dir;
    CPersCard large;
    large.SetField(PF_PHOTO, "screen.png");
    CPersCard small;
    small.SetField(PF_PHOTO, "small.png");
    CPersCard next;
    next.SetField(PF_PHOTO, "next.png");
    CViewPersDetailPhoto view;
    view.setHost(&host);
    view.resize(300, 400);
    view.show();
    QApplication::processEvents();
    // Shows the card and runs the window until its photo is shown; returns
    // the longest single step.
    const auto showCard = [&](const CPersCard& card, const fs::path& photo) {
        double busy = 0;
        auto step = Clock::now();
        view.SetCard(&card);
        const auto shown = [&] {
            return view.isShown() &&
                   view.toolTip().contains(QString::fromStdString(photo.filename().string()));
        };
        while (!shown() && msSince(step) < 20000) {
            busy = std::max(busy, msSince(step));
            step = Clock::now();
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return std::max(busy, msSince(step));
    };
    for (int round = 0; round < 3; ++round) {
        showCard(small, dir / "small.png");
        const auto start = Clock::now();
        const double busy = showCard(large, dir / "screen.png");
        std::printf("photo view, card with 12 MP PNG: window busy at most %6.1f ms (goal < %.0f "
                    "ms) %s, photo in %6.1f ms\n",
                    busy, kWindowGoalMs, busy < kWindowGoalMs ? "ok" : "OVER", msSince(start));
    }
    CPersCard deep;
    deep.SetField(PF_PHOTO, "deep.png");
    for (const CPersCard* past : {&large, &deep}) {
        for (int round = 0; round < 3; ++round) {
            // Onto the card with the PNG and, while its photo is decoded, on
            // to the next card.
            showCard(small, dir / "small.png");
            view.SetCard(past);
            view.repaint();
            const auto reading = Clock::now();
            while (msSince(reading) < 150)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            const auto start = Clock::now();
            const double busy = showCard(next, dir / "next.png");
            std::printf("photo view, past the %s card onto the next: window busy at most "
                        "%6.1f ms %s, next card's photo in %6.1f ms\n",
                        past == &deep ? "16-bit PNG" : "PNG", busy,
                        busy < kWindowGoalMs ? "ok" : "OVER", msSince(start));
        }
    }
    // 改 on a card with a large photo: the sheet opens, then the photo comes.
    view.hide();
    CCardStoreSession session;
    session.paths().photoFolder = dir;
    const struct {
        const char* what;
        const char* photo;
    } sheets[] = {{"8-bit 12 MP PNG", "screen.png"}, {"16-bit 12 MP PNG", "deep.png"}};
    for (const auto& c : sheets) {
        for (int round = 0; round < 3; ++round) {
            CPersCard card;
            card.SetField(PF_NAME, "bench");
            card.SetField(PF_PHOTO, c.photo);
            const auto start = Clock::now();
            CPersEditSheet sheet(session.editContext(), "修改个人名片");
            sheet.SetMode(2);
            sheet.LoadFromCard(card);
            sheet.show();
            const double opened = msSince(start);
            double busy = opened;
            auto step = Clock::now();
            const CPersEditNamecardDlg& page = *sheet.namecardPage();
            while (!page.pictureShown() && msSince(start) < 20000) {
                busy = std::max(busy, msSince(step));
                step = Clock::now();
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            busy = std::max(busy, msSince(step));
            std::printf("edit sheet, card with a %s of %.0f MB: sheet open in %6.1f ms, window "
                        "busy at most %6.1f ms (goal < %.0f ms) %s, photo in %6.1f ms\n",
                        c.what, static_cast<double>(fs::file_size(dir / c.photo)) / 1048576.0,
                        opened, busy, kWindowGoalMs, busy < kWindowGoalMs ? "ok" : "OVER",
                        msSince(start));
        }
    }
    fs::remove_all(dir);
    return 0;
}
