/*
 * Runs a tabbed dialog that edits one card as field texts by index; the personal and company
 * sheets share it and differ only by their SheetKind data and their pages. Pages come in through
 * addPage, each wrapped in a scroll area, and loadFields and storeFields move texts between a
 * CardFields vector and each page's fields by the indexes that page lists. On its first show the
 * sheet fits itself to the screen, then opens the starting page and, in modes 1 and 2, the name
 * page. OK checks the name in modes 1 and 2, or confirms a batch set in mode 4, then stores only
 * the pages that were opened before it accepts. completeCard then stamps the dates, card ID and
 * source, and trims every field.
 */
#include "edit/CardEditSheet.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "edit/EditCommon.h"
#include "edit/EditPage.h"
#include "edit/EditResource.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

// Shown once, when a mode 4 sheet first appears; the question below is the one asked at OK.
const char kBatchRuleNotice[] =
    "批量设置规则: 对于填写内容的属性,所选名片的相应属性将被新内容完全覆盖,其它属性保持不变!\n"
    "该操作将无法恢复原有内容,请慎重操作!";
const char kBatchRuleQuestion[] =
    "批量设置规则: 对于填写内容的属性,所选名片的相应属性将被新内容完全覆盖,其它属性保持不变!\n"
    "该操作将无法恢复原有内容,请确认是否继续?(Y/N)";

// m_kind is kept as a reference, so the SheetKind must outlive the sheet. The button row is made
// here, before any page exists.
CCardEditSheet::CCardEditSheet(const SheetKind& kind, EditContext context,
                               const std::string& caption, QWidget* parent, int firstPage)
    : QDialog(parent), m_kind(kind), m_context(std::move(context)), m_firstPage(firstPage) {
    setResourceId(this, kind.dialogId);
    setWindowTitle(toQString(caption));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs, 1);
    const SheetButtons buttons = addSheetButtonRow(this, layout);
    m_ok = buttons.ok;
    m_help = buttons.help;
    connect(m_ok, &QPushButton::clicked, this, &CCardEditSheet::onOk);
    // Pages open lazily, when their tab becomes current. Before the first show, m_initialised is
    // false, so the currentChanged that addPage's first tab emits opens nothing.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_initialised && index >= 0)
            static_cast<CEditPage*>(m_tabs->widget(index))->ensureOpened();
    });
}

namespace {

// A page's contents in a scroll area: the sheet opens at the page's full
// size, yet a small screen can make it shorter and scroll the page.
class CPageScroller : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The page's full size plus the frame on both sides, so the sheet opens big enough to show a
    // whole page without scrolling.
    QSize sizeHint() const override {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return inner + QSize(2 * frameWidth(), 2 * frameWidth());
    }
    // The width leaves room for the vertical bar. The height is capped at 200, so the sheet may
    // shrink below the page: a page needing at least 500 asks for only 200 and scrolls.
    QSize minimumSizeHint() const override {
        const QSize inner = widget() ? widget()->minimumSizeHint() : QSize();
        const int bar = verticalScrollBar()->sizeHint().width();
        return {inner.width() + bar + 2 * frameWidth(), std::min(inner.height(), 200)};
    }
};

// Moves the page's layout into an inner widget held by a scroller, then gives the page a new
// layout holding only that scroller. A page without a layout is left as it is.
void makeScrollable(QWidget* page) {
    QLayout* contents = page->layout();
    if (!contents)
        return;
    auto* inner = new QWidget;
    // Takes the layout and the widgets it manages over from the page.
    inner->setLayout(contents);
    auto* scroller = new CPageScroller(page);
    scroller->setFrameShape(QFrame::NoFrame);
    // Only a page's controls are Tab stops, as in a sheet without scrolling.
    scroller->setFocusPolicy(Qt::NoFocus);
    // The inner widget stretches to the viewport's width. The horizontal bar is off because the
    // minimum width already reserves room for the vertical bar.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(inner);
    auto* wrap = new QVBoxLayout(page);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(scroller);
}

} // namespace

// Order matters: namePage() is the first page added, so it must hold the name control.
void CCardEditSheet::addPage(CEditPage* page) {
    m_pages.push_back(page);
    makeScrollable(page);
    m_tabs->addTab(page, toQString(page->tabCaption()));
}

// Pages get the mode and their OnModeSet first, so the sheet's own hook runs with every page
// already in the new mode.
void CCardEditSheet::SetMode(int mode) {
    m_nMode = mode;
    for (CEditPage* page : m_pages) {
        page->m_nMode = mode;
        page->OnModeSet();
    }
    OnModeSet();
}

// Only pages already added receive the picker.
void CCardEditSheet::SetCardPicker(const CardPickSource* picker) {
    for (CEditPage* page : m_pages)
        page->m_picker = picker;
}

// at() makes a page index beyond the card's size throw std::out_of_range instead of writing past
// the end. The card must already hold enough fields.
void CCardEditSheet::loadFields(const CardFields& card) {
    for (CEditPage* page : m_pages) {
        for (const int index : page->fieldIndexes())
            page->field(index) = card.at(static_cast<size_t>(index));
    }
}

// Reads every page's fields, opened or not, into a card that must already be sized.
void CCardEditSheet::storeFields(CardFields& card) const {
    for (const CEditPage* page : m_pages) {
        for (const int index : page->fieldIndexes())
            card.at(static_cast<size_t>(index)) = page->field(index);
    }
}

// The modification date is always today. An ID is made only when the card has none, from the
// trimmed name, cardNumber and the kind. In mode 1 the entry date and source "1" are set as well.
// Trimming comes last, so the texts set here are trimmed too.
void CCardEditSheet::completeCard(CardFields& card, int cardNumber) const {
    const std::string today = getDateText(0);
    card[m_kind.modifiedDateField] = today;
    if (card[m_kind.cardIdField].empty())
        card[m_kind.cardIdField] =
            makeCardID(gbk::trim(card[m_kind.nameField]), cardNumber, m_kind.cardKind);
    if (m_nMode == 1) {
        card[m_kind.entryDateField] = today;
        card[m_kind.sourceField] = "1";
    }
    for (std::string& text : card)
        text = gbk::trim(text);
}

// Only the first non-spontaneous show sets the sheet up; later shows, and those the window system
// causes, stop here.
void CCardEditSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_initialised || event->spontaneous())
        return;
    // Never taller or wider than the screen's free area: the pages scroll.
    if (const QScreen* s = screen()) {
        // frame is the window decoration. With an available area of 1280x720, a frame of 16x39 and
        // a sheet of 900x800, the sheet becomes 900x681.
        const QSize frame = frameGeometry().size() - size();
        const QSize most = s->availableGeometry().size() - frame;
        if (width() > most.width() || height() > most.height())
            resize(size().boundedTo(most));
    }
    m_initialised = true;
    m_help->setEnabled(false);
    // Modes outside 1 to lastEditMode only view: OK stays disabled, and onOk refuses them as well.
    if (m_nMode < 1 || m_nMode > m_kind.lastEditMode)
        m_ok->setEnabled(false);
    if (m_tabs->count() > 0) {
        // A first page of 7 with 4 tabs gives 3; a negative one gives 0.
        const int first = std::clamp(m_firstPage, 0, m_tabs->count() - 1);
        m_tabs->setCurrentIndex(first);
        // When index 0 is already current, setCurrentIndex emits nothing, so the page is opened
        // explicitly.
        static_cast<CEditPage*>(m_tabs->widget(first))->ensureOpened();
    }
    // The name check reads the name control, so the name page always opens.
    if (m_nMode == 1 || m_nMode == 2)
        namePage()->ensureOpened();
    // The focus starts in the page shown, not on OK (which the button row,
    // made before the pages, would take): typing goes into the name at once.
    if (m_tabs->count() > 0)
        focusFirstControl(m_tabs->currentWidget());
    if (m_nMode == 4)
        showMessageBox(kBatchRuleNotice, "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0,
                       this);
}

// A missing name control counts as an empty name. The name passes if it is unchanged in mode 2
// (case ignored) or if no card of this kind has it. Otherwise the user must answer Yes, with No as
// the default.
bool CCardEditSheet::checkName() {
    auto* nameEdit = findByResourceId<QLineEdit>(namePage(), m_kind.nameControl);
    const std::string name = nameEdit ? gbk::trim(fromQString(nameEdit->text())) : std::string();
    if (name.empty()) {
        showMessageBox(m_kind.emptyNameText, "提示", msgbox::Icon::Information, msgbox::Buttons::Ok,
                       0, this);
        if (nameEdit) {
            m_tabs->setCurrentWidget(namePage());
            nameEdit->setFocus();
        }
        return false;
    }
    if (m_nMode == 2 && gbk::equalsNoCase(name, loadedName()))
        return true;
    if (m_context.findCardByName(m_kind.cardKind, name) < 0)
        return true;
    std::string question = m_kind.duplicateNameQuestion;
    // Only the first "%s" is replaced by the trimmed name.
    question.replace(question.find("%s"), 2, name);
    return showMessageBox(question, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                          msgbox::IdNo, this) == msgbox::IdYes;
}

// Pages never opened are not stored, so their fields keep whatever was loaded into them.
void CCardEditSheet::onOk() {
    if (m_nMode < 1 || m_nMode > m_kind.lastEditMode)
        return;
    if ((m_nMode == 1 || m_nMode == 2) && !checkName())
        return;
    if (m_nMode == 4 && showMessageBox(kBatchRuleQuestion, "请选择", msgbox::Icon::Question,
                                       msgbox::Buttons::YesNo, msgbox::IdNo, this) != msgbox::IdYes)
        return;
    for (CEditPage* page : m_pages) {
        if (page->isOpened())
            page->StoreControls();
    }
    accept();
}

// With sheetFields {3,5,7}, notBatchApplied {5}, scratch[3]="A" and scratch[7]="", only card[3]
// becomes "A". The modification date is then copied whatever it holds.
void applyBatchFields(const SheetKind& kind, const std::vector<int>& sheetFields,
                      const CardFields& scratch, CardFields& card) {
    for (const int index : sheetFields) {
        if (std::find(kind.notBatchApplied.begin(), kind.notBatchApplied.end(), index) !=
            kind.notBatchApplied.end())
            continue;
        if (!scratch.at(static_cast<size_t>(index)).empty())
            card.at(static_cast<size_t>(index)) = scratch[static_cast<size_t>(index)];
    }
    card.at(static_cast<size_t>(kind.modifiedDateField)) =
        scratch.at(static_cast<size_t>(kind.modifiedDateField));
}
