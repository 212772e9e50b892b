#include "edit/EditCommon.h"

#include "edit/EditResource.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include "platform/qt/GbkQt.h"
#include "platform/qt/TextCollator.h"
#include "Pallix/src/GbkText.h"

#include <QBoxLayout>
#include <algorithm>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>

bool containsAnyChar(std::string_view text, std::string_view set) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (gbk::isLeadByte(c) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (set.find(static_cast<char>(c)) != std::string_view::npos)
            return true;
    }
    return false;
}

namespace {

class GbkByteValidator : public QValidator {
public:
    GbkByteValidator(int maxBytes, QObject* parent) : QValidator(parent), m_maxBytes(maxBytes) {}

    State validate(QString& input, int&) const override {
        return static_cast<int>(fromQString(input).size()) <= m_maxBytes ? Acceptable : Invalid;
    }

private:
    int m_maxBytes;
};

} // namespace

void limitGbkBytes(QLineEdit* edit, int maxBytes) {
    edit->setValidator(new GbkByteValidator(maxBytes, edit));
}

void limitGbkBytes(QComboBox* combo, int maxBytes) {
    if (combo->lineEdit())
        limitGbkBytes(combo->lineEdit(), maxBytes);
}

void limitGbkBytes(QPlainTextEdit* edit, int maxBytes) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxBytes] {
        const std::string text = fromQString(edit->toPlainText());
        if (static_cast<int>(text.size()) <= maxBytes)
            return;
        // Cut on a character boundary and keep the cursor near where it was.
        const int cursor = edit->textCursor().position();
        const QString cut = toQString(gbk::safePrefix(text, static_cast<size_t>(maxBytes)));
        const QSignalBlocker block(edit);
        edit->setPlainText(cut);
        QTextCursor c = edit->textCursor();
        c.setPosition(std::min(cursor, static_cast<int>(cut.size())));
        edit->setTextCursor(c);
    });
}

std::string textOf(const QLineEdit* edit) {
    return fromQString(edit->text());
}
// Stored texts keep the CR LF line ends of the cards; the widget uses LF.
std::string textOf(const QPlainTextEdit* edit) {
    const QString text = edit->toPlainText();
    QString crlf;
    crlf.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\n')
            crlf += u'\r';
        crlf += c;
    }
    return fromQString(crlf);
}
std::string textOf(const QComboBox* combo) {
    return fromQString(combo->currentText());
}

void setTextOf(QLineEdit* edit, std::string_view text) {
    edit->setText(toQString(text));
}
void setTextOf(QPlainTextEdit* edit, std::string_view text) {
    QString shown = toQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edit->setPlainText(shown);
}

QPushButton* addOkCancelRow(QDialog* dialog, QBoxLayout* layout, const char* okText) {
    auto* ok = new QPushButton(toQString(okText), dialog);
    setResourceId(ok, IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取 消"), dialog);
    setResourceId(cancel, IDCANCEL);
    cancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

SheetButtons addSheetButtonRow(QDialog* sheet, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    SheetButtons b;
    b.ok = new QPushButton(toQString("确定"), sheet);
    setResourceId(b.ok, IDOK);
    b.ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取消"), sheet);
    setResourceId(cancel, IDCANCEL);
    b.help = new QPushButton(toQString("帮助"), sheet);
    setResourceId(b.help, IDHELP_SHEET);
    row->addWidget(b.ok);
    row->addWidget(cancel);
    row->addWidget(b.help);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    return b;
}

void sortInTextOrder(std::vector<std::string>& items) {
    const CTextCollator collator;
    std::stable_sort(items.begin(), items.end(), [&collator](const std::string& a, const std::string& b) {
        return collator.compare(a, b) < 0;
    });
}
