#include "app/StartupProgressDlg.h"

#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// A bar with nothing to count (its range empty, as the last card of a
// search has no later card) stands empty; Qt would draw it busy.
class CountingBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (minimum() != maximum()) {
            QProgressBar::paintEvent(event);
            return;
        }
        QStyleOptionProgressBar option;
        initStyleOption(&option);
        option.minimum = 0;
        option.maximum = 1;
        option.progress = 0;
        QStylePainter(this).drawControl(QStyle::CE_ProgressBar, option);
    }
};
} // namespace

CStartupProgressDlg::CStartupProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_upper(new CountingBar(this)), m_lower(new CountingBar(this)) {
    setResourceId(this, IDD_STARTUP_PROGRESS);
    setModal(false);
    setFont(dialogFont());
    setWindowTitle(toQString("[Velmoran]正在启动,请稍侯..."));
    setResourceId(m_upper, IDC_PROGRESS_UPPER);
    setResourceId(m_lower, IDC_PROGRESS_LOWER);
    for (QProgressBar* bar : {m_upper, m_lower}) {
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    m_upper->setMinimumHeight(30);
    m_lower->setMinimumHeight(20);
    // The upper bar fills smoothly, the lower one in blocks.
    m_lower->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid palette(mid); background: palette(base); }"
                       "QProgressBar::chunk { background: palette(highlight);"
                       " width: 8px; margin: 1px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_upper);
    layout->addWidget(m_lower);
    setMinimumWidth(460);
}

void CStartupProgressDlg::SetRange(Bar bar, int lower, int upper) {
    ProgressBar(bar)->setRange(lower, std::max(lower, upper));
}

void CStartupProgressDlg::SetPos(Bar bar, int pos) {
    ProgressBar(bar)->setValue(pos);
    if (isVisible())
        ProgressBar(bar)->repaint();
}

void CStartupProgressDlg::SetStep(Bar bar, int step) {
    m_steps[bar] = step;
}

void CStartupProgressDlg::StepIt(Bar bar) {
    QProgressBar* b = ProgressBar(bar);
    int next = b->value() + m_steps[bar];
    if (next > b->maximum())
        next = b->minimum() + (next - b->maximum());
    SetPos(bar, next);
}

// The work it shows decides when it goes; the user cannot close it.
void CStartupProgressDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
}

namespace {
// How long showing waits for the window system to map the dialog.
constexpr qint64 kExposeWaitMs = 500;
} // namespace

WorkProgress CStartupProgressDlg::AsWorkProgress() {
    auto barOf = [](WorkProgress::Bar bar) { return bar == WorkProgress::Upper ? Upper : Lower; };
    WorkProgress p;
    p.show = [this](const std::string& caption, QWidget* over) {
        setWindowTitle(toQString(caption));
        // Kept above the window it works for, also when that window's own
        // message boxes raise it.
        winId();
        if (QWindow* mine = windowHandle())
            mine->setTransientParent(
                over && over->window()->winId() ? over->window()->windowHandle() : nullptr);
        setWindowModality(Qt::ApplicationModal);
        show();
        raise();
        // The work that follows lets no window messages through: the dialog
        // is drawn once now, so that its bars can repaint as they are set.
        QElapsedTimer waited;
        waited.start();
        while (!windowHandle()->isExposed() && waited.elapsed() < kExposeWaitMs)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        repaint();
    };
    p.setRange = [this, barOf](WorkProgress::Bar bar, int lower, int upper) {
        // A position past the new end would reset the bar and repaint it
        // empty at once; it is brought to the end first.
        QProgressBar* b = ProgressBar(barOf(bar));
        if (b->value() > upper && upper >= b->minimum())
            b->setValue(std::max(lower, upper));
        SetRange(barOf(bar), lower, upper);
    };
    // A bar repaints itself when its picture changes: work that sets it for
    // every item pays for no repaint that shows nothing new.
    p.setPos = [this, barOf](WorkProgress::Bar bar, int pos) {
        ProgressBar(barOf(bar))->setValue(pos);
    };
    p.hide = [this] {
        hide();
        setWindowModality(Qt::NonModal);
        if (QWindow* mine = windowHandle())
            mine->setTransientParent(nullptr);
    };
    return p;
}
