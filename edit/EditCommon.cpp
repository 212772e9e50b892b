#include "edit/EditCommon.h"

#include "edit/EditResource.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include "Pallix/src/GbkText.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/TextCollator.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>
#include <algorithm>

#include <algorithm>
#include <memory>
#include <utility>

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
    // Only what was just put in is cut, as a character limit of an edit
    // does: typed or pasted text in the middle never pushes the end out, and
    // a longer text set before the limit keeps what it holds.
    struct Change {
        int position = 0;
        int added = 0;
    };
    auto last = std::make_shared<Change>();
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit,
                     [last](int position, int, int added) {
                         *last = {position, added};
                     });
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxBytes, last] {
        const Change change = std::exchange(*last, Change{});
        const QString text = edit->toPlainText();
        const size_t bytes = fromQString(text).size();
        if (bytes <= static_cast<size_t>(maxBytes) || change.added <= 0)
            return;
        const int position = std::clamp(change.position, 0, static_cast<int>(text.size()));
        const int added = std::min(change.added, static_cast<int>(text.size()) - position);
        const QString inserted = text.mid(position, added);
        const size_t insertedBytes = fromQString(inserted).size();
        const size_t others = bytes - insertedBytes;
        size_t room = others < static_cast<size_t>(maxBytes) ? maxBytes - others : 0;
        // Whole characters (a pair of surrogates is one) while they fit.
        int kept = 0;
        while (kept < inserted.size()) {
            const int width =
                inserted[kept].isHighSurrogate() && kept + 1 < inserted.size() ? 2 : 1;
            const size_t size = fromQString(inserted.mid(kept, width)).size();
            if (size > room)
                break;
            room -= size;
            kept += width;
        }
        // Not blocked: whoever counts the text hears of the cut too.
        QTextCursor cut(edit->document());
        cut.setPosition(position + kept);
        cut.setPosition(position + added, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        edit->setTextCursor(cut);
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
    std::stable_sort(items.begin(), items.end(),
                     [&collator](const std::string& a, const std::string& b) {
                         return collator.compare(a, b) < 0;
                     });
}
