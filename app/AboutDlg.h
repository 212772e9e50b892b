#pragma once
// The about box: logo, product title and version, the maker's web site,
// forum and mail links, and the notes.
#include <QDialog>
#include <string>

class CLinkLabel;
class QLabel;
class QPlainTextEdit;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(const std::string& caption, QWidget* parent = nullptr);

    // GBK texts the caller sets before running the box.
    void SetTitle(const std::string& title);
    void SetVersion(const std::string& version);
    void SetNotes(const std::string& notes);

    CLinkLabel* WebsiteLink() const { return m_website; }
    CLinkLabel* ForumLink() const { return m_forum; }
    CLinkLabel* MailLink() const { return m_mail; }

private:
    CLinkLabel* m_forum;
    CLinkLabel* m_website;
    CLinkLabel* m_mail;
    QPlainTextEdit* m_notes;
    QLabel* m_version;
    QLabel* m_title;
};
