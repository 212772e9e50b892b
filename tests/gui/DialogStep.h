#pragma once
// Plays the user at one modal dialog of class T that the code under test
// opens: once a dialog of that class, and the one the step is for, is the
// modal window on top, act runs on it. The step then watches the dialog
// close. Whatever happens, the run goes on within the step's bounds:
// - a dialog that never comes fails the test;
// - another modal that stands on top a while (before the act, or over the
//   dialog after it) is rejected and reported;
// - a dialog still open a while after the act is rejected and reported.
//
//   DialogStep<QColorDialog> pick(&list, [](QColorDialog* d) { d->accept(); });
//   button->click();
//   ASSERT_TRUE(pick.acted());
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

template <class T>
class DialogStep {
public:
    using Which = std::function<bool(T*)>;
    using Act = std::function<void(T*)>;

    // Any dialog of class T.
    explicit DialogStep(Act act) : DialogStep([](T*) { return true; }, std::move(act)) {}
    DialogStep(Which which, Act act) : m_which(std::move(which)), m_act(std::move(act)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_since.start();
        m_otherSince.start();
        m_timer.start();
    }
    // The dialog whose parent is owner.
    DialogStep(QWidget* owner, Act act) : DialogStep(childOf(owner), std::move(act)) {}
    static Which childOf(QWidget* owner) {
        return [owner](T* dialog) { return dialog->parentWidget() == owner; };
    }
    // That very dialog.
    static Which the(T* which) {
        return [which](T* dialog) { return dialog == which; };
    }

    // The act has run.
    bool acted() const { return m_acted && !m_pending; }
    // How long the dialog may stay open after the act (10 s unless set).
    DialogStep& closeWithin(qint64 ms) {
        m_closeMs = ms;
        return *this;
    }

private:
    static constexpr qint64 kComeMs = 30000;
    static constexpr qint64 kOtherModalMs = 2000;

    static std::string name(QWidget* widget) {
        return std::string(widget->metaObject()->className()) + " \"" +
               widget->windowTitle().toStdString() + "\"";
    }
    static void end(QWidget* widget) {
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    }

    T* ours() const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<T*>(widget);
                dialog && dialog->isVisible() && m_which(dialog))
                return dialog;
        return nullptr;
    }

    // A modal other than ours that stays on top is ended; a progress closes
    // with its work.
    void endStray(QWidget* top, const char* where) {
        if (qobject_cast<QProgressDialog*>(top))
            top = nullptr;
        if (top != m_otherTop) {
            m_otherTop = top;
            m_otherSince.start();
        }
        if (top && m_otherSince.elapsed() > kOtherModalMs) {
            ADD_FAILURE() << "a modal " << name(top) << " stood " << where << "; rejected";
            end(top);
            m_otherTop = nullptr;
        }
    }

    void tick() {
        QWidget* top = QApplication::activeModalWidget();
        if (!m_acted) {
            if (T* dialog = ours(); dialog && top == dialog) {
                m_acted = true;
                m_pending = true;
                m_dialog = dialog;
                m_actedAt.start();
                // Run outside the timer: a dialog the act opens would
                // otherwise hold this timer until it closed.
                QTimer::singleShot(0, &m_timer, [this] {
                    if (m_dialog)
                        m_act(m_dialog);
                    m_pending = false;
                });
                return;
            }
            endStray(top,
                     (std::string("where the ") + T::staticMetaObject.className() + " was awaited")
                         .c_str());
            if (m_since.elapsed() > kComeMs) {
                m_timer.stop();
                ADD_FAILURE() << "no " << T::staticMetaObject.className() << " came within "
                              << kComeMs / 1000 << " s";
            }
            return;
        }
        // Played: the watch goes on while the act runs (it may be held in a
        // box of its own) and until the dialog has closed.
        const bool open = m_dialog && m_dialog->isVisible();
        if (!open && !m_pending) {
            m_timer.stop();
            return;
        }
        if (top != m_dialog)
            endStray(top, "over the dialog played");
        if (open && !m_gaveUp && m_actedAt.elapsed() > m_closeMs) {
            m_gaveUp = true;
            ADD_FAILURE() << "the " << name(m_dialog) << " was still open " << m_closeMs
                          << " ms after it was played; rejected";
            end(m_dialog);
        }
    }

    Which m_which;
    Act m_act;
    QTimer m_timer;
    QElapsedTimer m_since;
    QElapsedTimer m_actedAt;
    QPointer<QWidget> m_otherTop;
    QElapsedTimer m_otherSince;
    QPointer<T> m_dialog;
    qint64 m_closeMs = 10000;
    bool m_acted = false;
    bool m_pending = false;
    bool m_gaveUp = false;
};

// Types path into a file dialog's name box, as the user does. The dialog's
// own selectFile() leaves the box as it was while the box has the focus, so
// that Open would take whatever name stood there before.
inline void typeFileName(QFileDialog* dialog, const QString& path) {
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    else
        dialog->selectFile(path);
}
