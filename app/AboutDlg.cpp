/*
 * Builds the about box: a logo, title and version labels, a close button, three link labels and a
 * read-only notes box, all created as children of the dialog so it owns them. The constructor
 * fixes the texts, link addresses, layout and tab order. The caller fills in title, version and
 * notes through the setters before showing the box.
 */
#include "app/AboutDlg.h"

#include "app/LinkLabel.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextBox.h"
#include "res/ResImages.h"
#include "res/ResStrings.h"
#include "res/resource.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(const std::string& caption, QWidget* parent)
    : QDialog(parent), m_forum(new CLinkLabel(this)), m_website(new CLinkLabel(this)),
      m_mail(new CLinkLabel(this)), m_notes(new CTextBox(this)), m_version(new QLabel(this)),
      m_title(new QLabel(this)) {
    setResourceId(this, IDD_ABOUTBOX);
    setFont(dialogFont());
    setWindowTitle(toQString(caption));

    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap::fromImage(LoadResBitmap(IDB_ABOUT_LOGO)));
    setResourceId(m_title, IDC_ABOUT_TITLE);
    setResourceId(m_version, IDC_ABOUT_VERSION);

    auto* close = new QPushButton(toQString("关  闭"), this);
    setResourceId(close, IDCANCEL);
    close->setDefault(true);
    // Close is the default button and rejects the dialog, so both Enter and Escape close it.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    const struct {
        CLinkLabel* label;
        int id;
        const char* text;
    } links[] = {
        {m_website, IDC_ABOUT_WEBSITE, "需要信息,访问网站"},
        {m_forum, IDC_ABOUT_FORUM, "如有疑问,进入论坛"},
        {m_mail, IDC_ABOUT_MAIL, "如有疑问,请发邮件"},
    };
    // Each link gets its resource id, centred alignment and display text; its address is set in
    // the next loop.
    for (const auto& link : links) {
        setResourceId(link.label, link.id);
        link.label->setAlignment(Qt::AlignCenter);
        link.label->SetText(link.text);
    }
    // Set up in the order mail, forum, website, as the box always has.
    const struct {
        CLinkLabel* label;
        const char* address;
    } addresses[] = {{m_mail, kMakerMail}, {m_forum, kMakerForum}, {m_website, kMakerWebsite}};
    for (const auto& link : addresses) {
        link.label->SetAutoSize(false);
        link.label->SetUrl(link.address);
        link.label->SetUnderline(true);
        link.label->SetLinkCursor(LoadResCursor(IDC_HAND_CURSOR));
    }

    auto* notesFrame = new QGroupBox(toQString("特殊说明"), this);
    setResourceId(m_notes, IDC_ABOUT_NOTES);
    m_notes->setReadOnly(true);
    m_notes->setMinimumHeight(60);
    (new QVBoxLayout(notesFrame))->addWidget(m_notes);

    auto* grid = new QGridLayout(this);
    // The logo spans rows 0 to 2 of column 0, column 1 takes the spare width, and the notes span
    // all three columns of the last row.
    grid->addWidget(logo, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(m_version, 1, 1);
    grid->addWidget(close, 0, 2);
    grid->addWidget(m_website, 1, 2);
    grid->addWidget(m_forum, 2, 2);
    grid->addWidget(m_mail, 3, 2);
    grid->addWidget(notesFrame, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // Tab moves from close through website, forum and mail to the notes.
    setTabOrder(close, m_website);
    setTabOrder(m_website, m_forum);
    setTabOrder(m_forum, m_mail);
    setTabOrder(m_mail, m_notes);
    setMinimumWidth(420);
}

void CAboutDlg::SetTitle(const std::string& title) {
    m_title->setText(toQString(title));
}

void CAboutDlg::SetVersion(const std::string& version) {
    m_version->setText(toQString(version));
}

void CAboutDlg::SetNotes(const std::string& notes) {
    QString text = toQString(notes);
    // Windows line ends become single newlines before the text is shown.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_notes->setPlainText(text);
}
