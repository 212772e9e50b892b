#include "app/AboutDlg.h"

#include "platform/qt/GbkQt.h"
#include "app/LinkLabel.h"
#include "res/ResImages.h"
#include "res/ResStrings.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(const std::string& caption, QWidget* parent)
    : QDialog(parent), forum_(new CLinkLabel(this)), website_(new CLinkLabel(this)),
      mail_(new CLinkLabel(this)), notes_(new QPlainTextEdit(this)), version_(new QLabel(this)),
      title_(new QLabel(this)) {
    setResourceId(this, IDD_ABOUTBOX);
    setFont(dialogFont());
    setWindowTitle(toQString(caption));

    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap::fromImage(LoadResBitmap(IDB_ABOUT_LOGO)));
    setResourceId(title_, IDC_ABOUT_TITLE);
    setResourceId(version_, IDC_ABOUT_VERSION);

    auto* close = new QPushButton(toQString("关  闭"), this);
    setResourceId(close, IDCANCEL);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    const struct {
        CLinkLabel* label;
        int id;
        const char* text;
    } links[] = {
        {website_, IDC_ABOUT_WEBSITE, "需要信息,访问网站"},
        {forum_, IDC_ABOUT_FORUM, "如有疑问,进入论坛"},
        {mail_, IDC_ABOUT_MAIL, "如有疑问,请发邮件"},
    };
    for (const auto& link : links) {
        setResourceId(link.label, link.id);
        link.label->setAlignment(Qt::AlignCenter);
        link.label->SetText(link.text);
    }
    // Set up in the order mail, forum, website, as the box always has.
    const struct {
        CLinkLabel* label;
        const char* address;
    } addresses[] = {{mail_, kMakerMail}, {forum_, kMakerForum}, {website_, kMakerWebsite}};
    for (const auto& link : addresses) {
        link.label->SetAutoSize(false);
        link.label->SetUrl(link.address);
        link.label->SetUnderline(true);
        link.label->SetLinkCursor(LoadResCursor(IDC_HAND_CURSOR));
    }

    auto* notesFrame = new QGroupBox(toQString("特殊说明"), this);
    setResourceId(notes_, IDC_ABOUT_NOTES);
    notes_->setReadOnly(true);
    notes_->setMinimumHeight(60);
    (new QVBoxLayout(notesFrame))->addWidget(notes_);

    auto* grid = new QGridLayout(this);
    grid->addWidget(logo, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(title_, 0, 1);
    grid->addWidget(version_, 1, 1);
    grid->addWidget(close, 0, 2);
    grid->addWidget(website_, 1, 2);
    grid->addWidget(forum_, 2, 2);
    grid->addWidget(mail_, 3, 2);
    grid->addWidget(notesFrame, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    setTabOrder(close, website_);
    setTabOrder(website_, forum_);
    setTabOrder(forum_, mail_);
    setTabOrder(mail_, notes_);
    setMinimumWidth(420);
}

void CAboutDlg::SetTitle(const std::string& title) {
    title_->setText(toQString(title));
}

void CAboutDlg::SetVersion(const std::string& version) {
    version_->setText(toQString(version));
}

void CAboutDlg::SetNotes(const std::string& notes) {
    QString text = toQString(notes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    notes_->setPlainText(text);
}
