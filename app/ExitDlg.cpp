/*
 * Builds a fixed yes/no question box about quitting, with a picture below it. 是(Y) accepts and
 * 否(N) rejects, so the caller reads the answer from the dialog's result. SetQuestion can replace
 * the default question after construction.
 */
#include "app/ExitDlg.h"

#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CExitDlg::CExitDlg(const std::string& caption, QWidget* parent)
    : QDialog(parent), m_question(new QLabel(toQString("您确认要退出[Velmoran]吗?"), this)) {
    setResourceId(this, IDD_EXIT);
    setFont(dialogFont());
    setWindowTitle(toQString(caption));

    setResourceId(m_question, IDC_EXIT_QUESTION);
    m_question->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(toQString("请选择是(Y)或否(N)?"), this);
    setResourceId(hint, IDC_EXIT_HINT);
    hint->setAlignment(Qt::AlignCenter);

    auto* yes = new QPushButton(toQString("是(Y)"), this);
    setResourceId(yes, IDOK);
    // Enter answers yes, and the focus also starts on yes.
    yes->setDefault(true);
    auto* no = new QPushButton(toQString("否(N)"), this);
    setResourceId(no, IDCANCEL);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    auto* frame = new QGroupBox(toQString("信息条"), this);
    auto* picture = new QLabel(frame);
    picture->setPixmap(QPixmap::fromImage(LoadResBitmap(IDB_EXIT_PICTURE)));
    picture->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(frame))->addWidget(picture);

    // The question and hint sit on the left with yes and no beside them, and the picture spans
    // both columns below.
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_question, 0, 0);
    grid->addWidget(yes, 0, 1);
    grid->addWidget(hint, 1, 0);
    grid->addWidget(no, 1, 1);
    grid->addWidget(frame, 2, 0, 1, 2);
    setTabOrder(yes, no);
    yes->setFocus();
}

// Changes only the question label; the hint and the buttons stay as they are.
void CExitDlg::SetQuestion(const std::string& question) {
    m_question->setText(toQString(question));
}
