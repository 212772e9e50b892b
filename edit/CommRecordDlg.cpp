#include "edit/CommRecordDlg.h"

#include "Pallix/src/GbkText.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
constexpr int kMaxSubject = 256;
constexpr int kMaxContent = 1024;
} // namespace

CCommRecordDlg::CCommRecordDlg(EditContext context, const std::string& caption, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), date_(new QDateEdit(this)), way_(new QComboBox(this)),
      subject_(new QLineEdit(this)), content_(new QPlainTextEdit(this)),
      ok_(new QPushButton(toQString("确  定"), this)) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString(caption));
    setResourceId(date_, kDateId);
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setResourceId(way_, kWayId);
    setResourceId(subject_, kSubjectId);
    subject_->setMaxLength(kMaxSubject);
    setResourceId(content_, kContentId);
    setResourceId(ok_, 1);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(toQString("取  消"), this);
    setResourceId(cancel, 2);

    auto* form = new QFormLayout;
    form->addRow(toQString("日期:"), date_);
    form->addRow(toQString("方式:"), way_);
    form->addRow(toQString("主题:"), subject_);
    form->addRow(toQString("内容:"), content_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, 300);
    connect(ok_, &QPushButton::clicked, this, &CCommRecordDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CCommRecordDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_ || event->spontaneous())
        return;
    started_ = true;
    way_->clear();
    for (const std::string& way : context_.valueList(VL::MsgType))
        way_->addItem(toQString(way));
    if (m_nMode == 2) {
        date_->setDate(QDate::currentDate());
        way_->setCurrentIndex(way_->count() > 0 ? 0 : -1);
        subject_->clear();
        content_->clear();
        return;
    }
    QDate day = QDate::currentDate();
    if (m_strDate.size() == 8) {
        QDate stored =
            QDate::fromString(QString::fromLatin1(m_strDate.c_str()), QStringLiteral("yyyyMMdd"));
        if (stored.isValid() && stored.year() >= 1970 && stored.year() <= 2038)
            day = stored;
    }
    date_->setDate(day);
    int at = way_->findText(toQString(m_strWay), Qt::MatchExactly);
    if (at < 0) {
        way_->insertItem(0, toQString(m_strWay));
        at = 0;
    }
    way_->setCurrentIndex(at);
    subject_->setText(toQString(m_strSubject));
    content_->setPlainText(toQString(m_strContent));
    if (m_nMode != 1) {
        date_->setEnabled(false);
        way_->setEnabled(false);
        subject_->setReadOnly(true);
        content_->setReadOnly(true);
        ok_->setEnabled(false);
    }
}

void CCommRecordDlg::onOk() {
    if (m_nMode != 1 && m_nMode != 2)
        return;
    m_strDate = date_->date().isValid()
                    ? date_->date().toString(QStringLiteral("yyyyMMdd")).toStdString()
                    : std::string();
    m_strWay = gbk::trim(fromQString(way_->currentText()));
    m_strSubject = gbk::trim(fromQString(subject_->text()));
    m_strContent = gbk::trim(fromQString(content_->toPlainText().left(kMaxContent)));
    subject_->setText(toQString(m_strSubject));
    content_->setPlainText(toQString(m_strContent));
    const char* refusal = m_strDate.empty()      ? "[日期]不能为空!"
                          : m_strWay.empty()     ? "[方式]不能为空!"
                          : m_strSubject.empty() ? "[主题]不能为空!"
                                                 : nullptr;
    if (refusal) {
        showMessageBox(refusal, context_.appTitle, msgbox::Icon::None, msgbox::Buttons::Ok, 0, this);
        return;
    }
    accept();
}
