#pragma once
// The application's progress dialog for long work (restore, duplicate search):
// modeless, hidden between uses, two bars that the work sets and steps.
#include "mainframe/WorkProgress.h"

#include <QDialog>

class QProgressBar;

class CStartupProgressDlg : public QDialog {
    Q_OBJECT
public:
    enum Bar { Upper, Lower };

    explicit CStartupProgressDlg(QWidget* parent = nullptr);

    QProgressBar* ProgressBar(Bar bar) const { return bar == Upper ? m_upper : m_lower; }
    void SetRange(Bar bar, int lower, int upper);
    void SetPos(Bar bar, int pos);
    void SetStep(Bar bar, int step);
    // Advances the bar by its step (wrapping to the start past the end, as a
    // stepped bar does) and repaints it at once: the work runs on this thread.
    void StepIt(Bar bar);

    // The dialog as a long command drives it. While it is shown it stands
    // over every window of the program, so no input reaches the work's data.
    WorkProgress AsWorkProgress();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override {} // Escape does not stop the work either

private:
    QProgressBar* m_upper;
    QProgressBar* m_lower;
    int m_steps[2] = {10, 10};
};
