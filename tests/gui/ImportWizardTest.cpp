// The text import wizard driven as a user would: formats and separator on the
// first page, the column proposals and choices on the second, Finish.
#include "data/CardList.h"
#include "exchange/ImportPersSheet.h"
#include "exchange/ImportResource.h"
#include "exchange/PropertyListBox.h"
#include "exchange/TextExport.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "tests/gui/DialogStep.h"
#include "tests/support/GbkEdgeTexts.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <span>

namespace {

class ImportWizardTest : public ::testing::Test {
protected:
    void open(const std::string& contents, int family, int kind = 0) {
        writeWholeFile(file, contents);
        sheet = std::make_unique<CImportPersSheet>("导入", nullptr);
        sheet->m_formatFamily = family;
        sheet->SetCardKind(kind);
        sheet->SetFileName(file);
        sheet->m_persCardList = &pers;
        sheet->m_unitCardList = &unit;
        sheet->show();
        QApplication::processEvents();
    }
    QRadioButton* radio(int id) const { return findByResourceId<QRadioButton>(sheet.get(), id); }
    void click(int id) const { findByResourceId<QAbstractButton>(sheet.get(), id)->click(); }
    QAbstractButton* button(int id) const {
        return findByResourceId<QAbstractButton>(sheet.get(), id);
    }
    // The value shown for a mapping row.
    std::string value(const char* title) {
        CImportSetFieldPage& page = sheet->fieldPage();
        for (int r = 0; r < page.itemCount(); ++r)
            if (page.item(r).m_title == title)
                return page.item(r).m_value;
        ADD_FAILURE() << "no row";
        return {};
    }
    int rowOf(const char* title) {
        CImportSetFieldPage& page = sheet->fieldPage();
        for (int r = 0; r < page.itemCount(); ++r)
            if (page.item(r).m_title == title)
                return r;
        return -1;
    }
    // As the user does it: select the row, then pick an entry of its list.
    void choose(const char* title, const char* entry) {
        CPropertyListBox* list = sheet->fieldPage().mappingList();
        const int row = rowOf(title);
        list->EditRow(row);
        auto* combo = qobject_cast<QComboBox*>(list->indexWidget(list->model()->index(row, 0)));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->objectName(), resourceName(IDC_PROPERTY_COMBO));
        const int at = combo->findText(toQString(entry));
        ASSERT_GE(at, 0) << entry;
        combo->setCurrentIndex(at);
        emit combo->activated(at);
        QApplication::processEvents();
    }

    TempDir dir;
    std::filesystem::path file = dir.path() / "名片.csv";
    CPersCardList pers;
    CUnitCardList unit;
    std::unique_ptr<CImportPersSheet> sheet;
};

// The field page of a GBK CSV with its titles in the first line, shown and
// active, walked with the mouse and the keys as a user does.
class FieldListWalk : public ImportWizardTest {
protected:
    void openFields(const std::string& titles) {
        open(titles + "\r\n张三,远华,13800138000,zs@x.cn\r\n", kImportCsv);
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        auto* titlesFirst = findByResourceId<QCheckBox>(sheet.get(), IDC_IMPORT_FIRST_ROW_TITLES);
        QTest::mouseClick(titlesFirst, Qt::LeftButton, {}, QPoint(6, titlesFirst->height() / 2));
        ASSERT_TRUE(titlesFirst->isChecked());
        QTest::mouseClick(button(ID_WIZNEXT), Qt::LeftButton);
        ASSERT_EQ(sheet->currentId(), CImportPersSheet::FieldPage);
        list = sheet->fieldPage().mappingList();
        QApplication::processEvents();
    }
    QPoint rowPoint(int row, bool valuePart) const {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        return {valuePart ? list->ValueRect(row).center().x() : r.left() + 10, r.center().y()};
    }
    void clickRow(int row, bool valuePart) {
        list->scrollTo(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(row, valuePart));
        QApplication::processEvents();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k, modifiers);
        QApplication::processEvents();
    }
    // The drop-down open over the list now, if any.
    QComboBox* openDropDown() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QComboBox* open = nullptr;
        for (QComboBox* c : list->viewport()->findChildren<QComboBox*>())
            if (c->isVisible()) {
                EXPECT_EQ(open, nullptr) << "two drop-downs open";
                open = c;
            }
        return open;
    }
    // The widget that Tab leaves for the list.
    QWidget* widgetBefore() const {
        QWidget* previous = list->previousInFocusChain();
        while (previous != list && !(previous->isVisible() && previous->isEnabled() &&
                                     (previous->focusPolicy() & Qt::TabFocus)))
            previous = previous->previousInFocusChain();
        return previous;
    }
    std::vector<std::string> values() {
        std::vector<std::string> all;
        for (int r = 0; r < sheet->fieldPage().itemCount(); ++r)
            all.push_back(sheet->fieldPage().item(r).m_value);
        return all;
    }

    CPropertyListBox* list = nullptr;
};

// The dropped list shows its chosen entry, the fifth too, and a list longer
// than its 100 pixels shows its scroll bar.
TEST_F(FieldListWalk, TheDroppedListShowsItsChosenEntry) {
    const struct {
        const char* titles;
        const char* row;
        bool byKey;  // Alt+Down, else a click on the arrow
        bool longer; // than the list's room
    } kCases[] = {
        {"姓名,单位名称,移动电话,电子邮件", "移动电话", false, false},
        {"姓名,单位名称,移动电话,电子邮件", "电子邮件", true, false},
        {"姓名,单位名称,移动电话,固定电话,传真,电子邮件,网站,即时通信,家庭电话,备注,部门,职务",
         "职务", false, true},
        {"姓名,单位名称,移动电话,固定电话,传真,电子邮件,网站,即时通信,家庭电话,备注,部门,职务",
         "电子邮件", true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.row);
        openFields(c.titles);
        const int row = rowOf(c.row);
        clickRow(row, true);
        QComboBox* combo = openDropDown();
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->currentText(), toQString(c.row));
        if (c.byKey)
            key(Qt::Key_Down, Qt::AltModifier);
        else
            QTest::mouseClick(combo, Qt::LeftButton, {},
                              QPoint(combo->width() - 6, combo->height() / 2));
        QAbstractItemView* entries = combo->view();
        QWidget* dropped = entries->window();
        ASSERT_TRUE(dropped->isVisible());
        EXPECT_EQ(dropped->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y());
        EXPECT_EQ(dropped->geometry().height(), 100);
        EXPECT_EQ(entries->currentIndex().row(), combo->currentIndex());
        const QRect chosen = entries->visualRect(entries->currentIndex());
        EXPECT_TRUE(entries->viewport()->rect().contains(chosen))
            << chosen.top() << ".." << chosen.bottom() << " in " << entries->viewport()->height();
        const bool longer =
            entries->sizeHintForRow(0) * combo->count() > entries->viewport()->height();
        if (c.longer) {
            ASSERT_TRUE(longer) << "thirteen entries fit in 100 pixels";
        }
        EXPECT_EQ(entries->verticalScrollBar()->isVisible(), longer);
        combo->hidePopup();
        QApplication::processEvents();
        EXPECT_EQ(value(c.row), c.row);
        sheet.reset();
    }
}

// Keys that walk the rows walk them from the open drop-down as from the
// list, and change no mapping; nor does the wheel over a drop-down. Only a
// pick does.
TEST_F(FieldListWalk, WalkingKeysNeverChangeAMapping) {
    openFields("姓名,单位名称,移动电话,电子邮件");
    const std::vector<std::string> before = values();
    clickRow(rowOf("个人姓名"), false);
    ASSERT_EQ(list->currentIndex().row(), rowOf("个人姓名"));
    const struct {
        Qt::Key key;
        const char* to;
    } kWalk[] = {
        {Qt::Key_Down, "移动电话"},  {Qt::Key_Down, "固定电话"}, {Qt::Key_Up, "移动电话"},
        {Qt::Key_Right, "固定电话"}, {Qt::Key_Left, "移动电话"}, {Qt::Key_End, "UID"},
        {Qt::Key_PageUp, nullptr},   {Qt::Key_Home, "个人姓名"}, {Qt::Key_PageDown, nullptr},
    };
    for (const auto& w : kWalk) {
        const int from = list->currentIndex().row();
        key(w.key);
        if (w.to)
            EXPECT_EQ(list->currentIndex().row(), rowOf(w.to)) << w.key;
        else
            EXPECT_NE(list->currentIndex().row(), from) << w.key;
        QComboBox* combo = openDropDown();
        ASSERT_NE(combo, nullptr) << w.key;
        EXPECT_EQ(QApplication::focusWidget(), combo) << w.key;
        EXPECT_EQ(combo->geometry().top(), list->ValueRect(list->currentIndex().row()).top());
        EXPECT_EQ(values(), before) << w.key;
    }

    // The wheel over the closed drop-down list changes nothing either.
    clickRow(rowOf("移动电话"), true);
    QComboBox* combo = openDropDown();
    ASSERT_NE(combo, nullptr);
    for (const int turn : {-120, 120, -120}) {
        const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    }
    EXPECT_EQ(values(), before);
    EXPECT_EQ(list->currentIndex().row(), rowOf("移动电话"));

    // A pick: the list dropped by Alt+Down, the next entry, Enter.
    key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(combo->view()->window()->isVisible());
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(value("移动电话"), "电子邮件");
}

// A click on a row chooses it and opens its drop-down, also on the row whose
// drop-down closed when the focus went elsewhere, on either part.
TEST_F(FieldListWalk, EveryClickOnARowOpensItsEditor) {
    openFields("姓名,单位名称,移动电话,电子邮件");
    const int row = rowOf("移动电话");
    QTableView* preview = sheet->fieldPage().preview();
    for (const bool valuePart : {true, false, true}) {
        clickRow(row, true);
        ASSERT_NE(openDropDown(), nullptr);
        // The focus goes to the preview: the drop-down closes.
        QTest::mouseClick(preview->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QApplication::processEvents();
        ASSERT_EQ(openDropDown(), nullptr) << valuePart;
        clickRow(row, valuePart);
        QComboBox* combo = openDropDown();
        ASSERT_NE(combo, nullptr) << valuePart;
        EXPECT_EQ(list->currentIndex().row(), row);
        EXPECT_EQ(QApplication::focusWidget(), combo) << valuePart;
    }
    // A click on the name part of the row whose drop-down is open keeps one open.
    clickRow(row, false);
    ASSERT_NE(openDropDown(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), openDropDown());
    EXPECT_EQ(value("移动电话"), "移动电话");
}

// Entering the list, by Tab from the widget before it or as the page opens,
// chooses no row and opens nothing; the first Down chooses the first row.
TEST_F(FieldListWalk, TabIntoTheListChoosesNoRow) {
    openFields("姓名,单位名称,移动电话,电子邮件");
    const std::vector<std::string> before = values();
    EXPECT_EQ(openDropDown(), nullptr);
    EXPECT_FALSE(list->currentIndex().isValid());
    QWidget* previous = widgetBefore();
    ASSERT_NE(previous, list);
    previous->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), previous);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_FALSE(list->currentIndex().isValid());
    EXPECT_EQ(openDropDown(), nullptr);
    EXPECT_EQ(values(), before);

    key(Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 0);
    QComboBox* combo = openDropDown();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), combo);
    EXPECT_EQ(values(), before);
}

// Tab and Shift+Tab from an open drop-down leave the list, for the preview
// after it and the widget before it, and change nothing.
TEST_F(FieldListWalk, TabLeavesTheListFromAnOpenDropDown) {
    openFields("姓名,单位名称,移动电话,电子邮件");
    const std::vector<std::string> before = values();
    QWidget* previous = widgetBefore();
    const int row = rowOf("移动电话");
    const struct {
        Qt::Key key;
        QWidget* to;
    } kCases[] = {{Qt::Key_Tab, sheet->fieldPage().preview()}, {Qt::Key_Backtab, previous}};
    for (const auto& c : kCases) {
        clickRow(row, true);
        ASSERT_NE(openDropDown(), nullptr);
        key(c.key);
        EXPECT_EQ(QApplication::focusWidget(), c.to) << c.key;
        EXPECT_EQ(openDropDown(), nullptr) << c.key;
        EXPECT_EQ(list->currentIndex().row(), row);
        EXPECT_EQ(values(), before);
    }
}

// The preview is a list as the field list is: Tab leaves it for the next
// control, so the keys reach 上一步, 完成 and 取消; Shift+Tab goes back.
TEST_F(FieldListWalk, TabWalksPastThePreviewToTheButtons) {
    openFields("姓名,单位名称,移动电话,电子邮件");
    QWidget* preview = sheet->fieldPage().preview();
    list->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), preview);
    key(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), list);
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), preview);
    // Round the page back to the list.
    std::set<QWidget*> reached;
    for (int i = 0; i < 10 && QApplication::focusWidget() != list; ++i) {
        key(Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_FALSE(reached.count(preview)) << "Tab stays in the preview";
    for (int id : {ID_WIZBACK, ID_WIZFINISH, IDCANCEL})
        EXPECT_TRUE(reached.count(button(id))) << id;
    // Shift+Tab from the preview's first cell leaves it too.
    preview->setFocus(Qt::TabFocusReason);
    auto* view = static_cast<QAbstractItemView*>(preview);
    view->setCurrentIndex(view->model()->index(0, 0));
    key(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), list);
}

// Escape from a row's open editor is the wizard's: it cancels the wizard
// and changes no mapping.
TEST_F(FieldListWalk, EscapeFromAnEditorCancelsTheWizard) {
    openFields("姓名,单位名称,移动电话,电子邮件");
    const std::vector<std::string> before = values();
    clickRow(rowOf("移动电话"), true);
    QComboBox* dropDown = openDropDown();
    ASSERT_NE(dropDown, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), dropDown);
    key(Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_EQ(values(), before);
}

TEST_F(ImportWizardTest, ACsvImportOffersTheCsvFormatOnly) {
    open("a\r\nb\r\n", kImportCsv);
    EXPECT_TRUE(radio(IDC_IMPORT_CSV)->isEnabled());
    EXPECT_TRUE(radio(IDC_IMPORT_CSV)->isChecked());
    for (int id :
         {IDC_IMPORT_TXT_COMMA, IDC_IMPORT_TXT_CUSTOM, IDC_IMPORT_TXT_TAB, IDC_IMPORT_TXT_BLANK})
        EXPECT_FALSE(radio(id)->isEnabled()) << id;
    EXPECT_FALSE(findByResourceId<QLineEdit>(sheet.get(), IDC_IMPORT_SEPARATOR)->isEnabled());
    // Next only.
    EXPECT_TRUE(button(ID_WIZNEXT)->isEnabled());
    EXPECT_FALSE(button(ID_WIZBACK)->isEnabled());
    EXPECT_FALSE(button(ID_WIZFINISH)->isEnabled());
    // The lines of the file, one per row.
    QTableView* lines = sheet->filePage().preview();
    ASSERT_EQ(lines->model()->rowCount(), 2);
    EXPECT_EQ(lines->model()->index(1, 0).data().toString(), "b");
    EXPECT_EQ(lines->model()->headerData(0, Qt::Horizontal).toString(), toQString("文件每行内容"));
}

// The buttons as the system shows a wizard, left to right: Finish takes
// Next's place on the last page, Help stays disabled.
TEST_F(ImportWizardTest, ButtonsShowAsTheSystemShowsAWizard) {
    struct Shown {
        int id;
        const char* text;
        bool visible;
        bool enabled;
    };
    const Shown kFirst[] = {{ID_WIZBACK, "< 上一步(&B)", true, false},
                            {ID_WIZNEXT, "下一步(&N) >", true, true},
                            {ID_WIZFINISH, "完成", false, false},
                            {IDCANCEL, "取消", true, true},
                            {IDHELP, "帮助", true, false}};
    const Shown kLast[] = {{ID_WIZBACK, "< 上一步(&B)", true, true},
                           {ID_WIZNEXT, "下一步(&N) >", false, false},
                           {ID_WIZFINISH, "完成", true, true},
                           {IDCANCEL, "取消", true, true},
                           {IDHELP, "帮助", true, false}};
    const auto expectRow = [this](std::span<const Shown> row, const char* page) {
        int left = -1;
        for (const Shown& b : row) {
            QAbstractButton* shown = button(b.id);
            ASSERT_NE(shown, nullptr) << b.id;
            EXPECT_EQ(fromQString(shown->text()), b.text) << page << b.id;
            EXPECT_EQ(shown->isVisible(), b.visible) << page << b.id;
            EXPECT_EQ(shown->isEnabled(), b.enabled) << page << b.id;
            if (b.visible) {
                EXPECT_GT(shown->x(), left) << page << b.id;
                left = shown->x();
            }
        }
    };
    open("姓名\r\n张三\r\n", kImportCsv);
    expectRow(kFirst, "first");
    button(ID_WIZNEXT)->click();
    ASSERT_EQ(sheet->currentId(), CImportPersSheet::FieldPage);
    expectRow(kLast, "last");
    button(ID_WIZBACK)->click();
    expectRow(kFirst, "first again");
}

// An empty custom separator is refused with the box alone: the focus stays
// where the user left it (下一步), the separator box does not take it.
TEST_F(ImportWizardTest, AnEmptySeparatorIsRefusedWithoutMovingTheFocus) {
    open("甲\t1\r\n", 0);
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    click(IDC_IMPORT_TXT_CUSTOM);
    QAbstractButton* next = sheet->button(QWizard::NextButton);
    next->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), next);
    ScriptedMessageBoxes boxes;
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "请输入分隔符");
    EXPECT_EQ(sheet->currentId(), CImportPersSheet::FilePage);
    EXPECT_EQ(QApplication::focusWidget(), next);
}

// A file the TXT export wrote with the euro sign (0x80) as its separator:
// the sign typed into the box is taken, and the cells come apart at it, not
// at the second byte of 亐 (81 80).
TEST_F(ImportWizardTest, TheEuroSignTheExportWritesIsACustomSeparator) {
    open("\x81\x80\x80"
         "1\r\n",
         0);
    click(IDC_IMPORT_TXT_CUSTOM);
    auto* separator = findByResourceId<QLineEdit>(sheet.get(), IDC_IMPORT_SEPARATOR);
    separator->setFocus();
    QTest::sendKeyEvent(QTest::Click, separator, Qt::Key_unknown, QString(QChar(0x20AC)),
                        Qt::NoModifier);
    ASSERT_EQ(separator->text(), QString(QChar(0x20AC)));
    ScriptedMessageBoxes boxes;
    sheet->next();
    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_EQ(sheet->currentId(), CImportPersSheet::FieldPage);
    EXPECT_EQ(sheet->fieldPage().table().columnCount(), 2);
    EXPECT_EQ(sheet->fieldPage().table().cell(0, 0), "\x81\x80");
    EXPECT_EQ(sheet->fieldPage().table().cell(0, 1), "1");
}

TEST_F(ImportWizardTest, TxtChoicesStartOverAtTheCommaOnEachVisit) {
    open("甲\t1\r\n", 0);
    EXPECT_TRUE(radio(IDC_IMPORT_TXT_COMMA)->isChecked());
    EXPECT_FALSE(radio(IDC_IMPORT_CSV)->isEnabled());
    click(IDC_IMPORT_TXT_TAB);
    sheet->next();
    ASSERT_EQ(sheet->currentId(), CImportPersSheet::FieldPage);
    EXPECT_EQ(sheet->fieldPage().table().columnCount(), 2);
    EXPECT_TRUE(button(ID_WIZBACK)->isEnabled());
    EXPECT_TRUE(button(ID_WIZFINISH)->isEnabled());
    sheet->back();
    EXPECT_TRUE(radio(IDC_IMPORT_TXT_COMMA)->isChecked());
    EXPECT_EQ(sheet->filePage().m_formatCode, kImportTxtComma);
    EXPECT_FALSE(button(ID_WIZFINISH)->isEnabled());

    // The custom separator wants its character.
    click(IDC_IMPORT_TXT_CUSTOM);
    auto* separator = findByResourceId<QLineEdit>(sheet.get(), IDC_IMPORT_SEPARATOR);
    EXPECT_TRUE(separator->isEnabled());
    {
        ScriptedMessageBoxes boxes;
        sheet->next();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "请输入分隔符");
    }
    EXPECT_EQ(sheet->currentId(), CImportPersSheet::FilePage);
    // Only one ASCII character gets in.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, toQString("東"));
    QApplication::sendEvent(separator, &typed);
    EXPECT_EQ(separator->text(), QString());
    QTest::keyClicks(separator, QStringLiteral("1"));
    EXPECT_EQ(separator->text(), QStringLiteral("1"));
    // A digit is a character of the file's escapes ("\31" for "1"): refused,
    // the page stays with what was typed.
    {
        ScriptedMessageBoxes boxes;
        QTest::mouseClick(sheet->button(QWizard::NextButton), Qt::LeftButton);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, textexport::kEscapeSeparatorRefusal);
    }
    EXPECT_EQ(sheet->currentId(), CImportPersSheet::FilePage);
    EXPECT_EQ(separator->text(), QStringLiteral("1"));
    separator->selectAll();
    QTest::keyClicks(separator, QStringLiteral("|"));
    sheet->next();
    EXPECT_EQ(sheet->currentId(), CImportPersSheet::FieldPage);
    EXPECT_EQ(sheet->fieldPage().table().cell(0, 0), "甲\t1");
}

TEST_F(ImportWizardTest, ProposalsChoicesAndFinishBuildTheCards) {
    open("姓名,手机号码,Email,其它\r\n张三,139,zs@x.cn,备\r\n,138,,\r\n李四,137,ls@x.cn,\r\n",
         kImportCsv);
    findByResourceId<QCheckBox>(sheet.get(), IDC_IMPORT_FIRST_ROW_TITLES)->setChecked(true);
    sheet->next();
    CImportSetFieldPage& page = sheet->fieldPage();
    EXPECT_EQ(page.itemCount(), 44);
    EXPECT_EQ(value("个人姓名"), "姓名");
    EXPECT_EQ(value("移动电话"), "手机号码");
    EXPECT_EQ(value("身份证号"), "手机号码");
    EXPECT_EQ(value("电子邮件"), "EMAIL");
    // The preview: one column per file column, one row per record.
    QTableView* preview = page.preview();
    EXPECT_EQ(preview->model()->columnCount(), 4);
    EXPECT_EQ(preview->model()->rowCount(), 3);
    EXPECT_EQ(preview->model()->headerData(1, Qt::Horizontal).toString(), toQString("手机号码"));
    EXPECT_EQ(preview->columnWidth(0), 84);

    // The user drops the wrong proposal and maps the notes.
    choose("身份证号", "");
    choose("备注", "其它");
    EXPECT_EQ(value("身份证号"), "");
    EXPECT_EQ(value("备注"), "其它");

    button(ID_WIZFINISH)->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    ASSERT_EQ(pers.GetCount(), 2); // the nameless record gives no card
    const CPersCard* a = pers.GetAt(0);
    EXPECT_EQ(a->GetField(PF_NAME), "张三");
    EXPECT_EQ(a->GetField(PF_MOBILE), "139");
    EXPECT_EQ(a->GetField(PF_EMAIL), "zs@x.cn");
    EXPECT_EQ(a->GetField(PF_NOTES), "备");
    EXPECT_EQ(a->GetField(PF_ID_NUMBER), "");
    EXPECT_EQ(pers.GetAt(1)->GetField(PF_NAME), "李四");
    EXPECT_EQ(unit.GetCount(), 0);
}

// A title whose characters end in the byte of "|" (東 is 96 7C) is offered
// whole in every drop-down and imports its column.
TEST_F(ImportWizardTest, ATitleHoldingTheByteOfTheBarIsOfferedWhole) {
    const std::string phone = gbkedge::kDong + gbkedge::kQu + "電話";
    open("姓名," + phone + ",手机\r\n甲一,010-1,139\r\n甲二,010-2,138\r\n", kImportCsv);
    findByResourceId<QCheckBox>(sheet.get(), IDC_IMPORT_FIRST_ROW_TITLES)->setChecked(true);
    sheet->next();
    CPropertyListBox* list = sheet->fieldPage().mappingList();
    const int row = rowOf("固定电话");
    ASSERT_GE(row, 0);
    list->EditRow(row);
    auto* combo = qobject_cast<QComboBox*>(list->indexWidget(list->model()->index(row, 0)));
    ASSERT_NE(combo, nullptr);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    EXPECT_EQ(offered,
              (QStringList{QString(), toQString("姓名"), toQString(phone), toQString("手机")}));
    choose("固定电话", phone.c_str());
    button(ID_WIZFINISH)->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    ASSERT_EQ(pers.GetCount(), 2);
    EXPECT_EQ(pers.GetAt(0)->GetField(PF_PHONE), "010-1");
    EXPECT_EQ(pers.GetAt(1)->GetField(PF_PHONE), "010-2");
    EXPECT_EQ(pers.GetAt(1)->GetField(PF_MOBILE), "138");
}

// Both previews are lists of the file's columns alone, without row numbers;
// on the field page each column is 84 wide under its left-aligned title.
TEST_F(ImportWizardTest, TheFieldPageListsTheFileColumnsUnderTheirTitles) {
    open("姓名,电话,地址\r\n张三,1,甲\r\n", kImportCsv);
    EXPECT_FALSE(sheet->filePage().preview()->verticalHeader()->isVisible());
    findByResourceId<QCheckBox>(sheet.get(), IDC_IMPORT_FIRST_ROW_TITLES)->setChecked(true);
    sheet->next();
    CImportSetFieldPage& page = sheet->fieldPage();
    EXPECT_EQ(findByResourceId<CPropertyListBox>(&page, IDC_IMPORT_FIELD_LIST), page.mappingList());
    QTableView* preview = findByResourceId<QTableView>(&page, IDC_IMPORT_FIELD_PREVIEW);
    ASSERT_EQ(preview, page.preview());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->verticalHeader()->isVisible());
    EXPECT_EQ(preview->horizontalHeader()->defaultAlignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    EXPECT_EQ(preview->selectionMode(), QAbstractItemView::SingleSelection);
    ASSERT_EQ(preview->model()->columnCount(), 3);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(preview->columnWidth(c), 84) << c;
    EXPECT_EQ(preview->model()->headerData(2, Qt::Horizontal).toString(), toQString("地址"));
    QStringList boxes;
    for (const QGroupBox* box : page.findChildren<QGroupBox*>())
        boxes << box->title();
    EXPECT_EQ(boxes, (QStringList{toQString("字段设置"), toQString("文本文件字段预览")}));
}

// A pointer resting on a preview cell shows no tip of the cell's own: the
// file page's preview none, the field page's preview the list's own tip.
TEST_F(ImportWizardTest, PreviewCellsShowOnlyTheListsOwnTip) {
    open("姓名,电话\r\n张三,13800138000\r\n", kImportCsv);
    const auto tipAt = [](QTableView* view, int row, int column) {
        QToolTip::hideText();
        QApplication::processEvents();
        const QPoint at = view->visualRect(view->model()->index(row, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QTableView* filePreview = sheet->filePage().preview();
    ASSERT_EQ(filePreview->model()->rowCount(), 2);
    EXPECT_EQ(tipAt(filePreview, 1, 0), QString());
    findByResourceId<QCheckBox>(sheet.get(), IDC_IMPORT_FIRST_ROW_TITLES)->setChecked(true);
    sheet->next();
    QTableView* fieldPreview = sheet->fieldPage().preview();
    ASSERT_EQ(fieldPreview->model()->rowCount(), 1);
    for (int column : {0, 1})
        EXPECT_EQ(tipAt(fieldPreview, 0, column),
                  toQString("待导入文件内容预览窗口,按照列方式排列"))
            << column;
    QToolTip::hideText();
}

// The title bar names the page shown, by that page's caption, as it comes
// and goes; the pages carry no heading of their own above their controls.
TEST_F(ImportWizardTest, TheTitleBarNamesThePageShown) {
    open("姓名\r\n张三\r\n", kImportCsv);
    const QString filePage = toQString("[名片导入]-文本格式导入：文件设置");
    const QString fieldPage = toQString("[名片导入]-文本格式导入：字段设置");
    EXPECT_EQ(sheet->windowTitle(), filePage);
    sheet->next();
    EXPECT_EQ(sheet->windowTitle(), fieldPage);
    sheet->back();
    EXPECT_EQ(sheet->windowTitle(), filePage);
    EXPECT_TRUE(sheet->filePage().title().isEmpty());
    EXPECT_TRUE(sheet->fieldPage().title().isEmpty());
}

TEST_F(ImportWizardTest, BackAndNextReadTheFileAgainAndDropTheChoices) {
    open("名称,电话\r\n远华,020\r\n", kImportCsv, 1);
    sheet->next();
    EXPECT_EQ(sheet->fieldPage().itemCount(), 36);
    // Without titles nothing is proposed and Finish wants the name.
    EXPECT_EQ(value("单位名称"), "");
    EXPECT_EQ(sheet->fieldPage().table().rowCount(), 2);
    {
        ScriptedMessageBoxes boxes;
        button(ID_WIZFINISH)->click();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "字段[名称]不能为空!");
        EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::None);
    }
    EXPECT_TRUE(sheet->isVisible());
    choose("单位名称", "第1列");
    EXPECT_EQ(value("单位名称"), "第1列");
    // Back and Next again: the choice is gone, the proposals come afresh.
    sheet->back();
    sheet->next();
    EXPECT_EQ(value("单位名称"), "");
    EXPECT_EQ(sheet->fieldPage().table().rowCount(), 2);
    sheet->back();
    findByResourceId<QCheckBox>(sheet.get(), IDC_IMPORT_FIRST_ROW_TITLES)->setChecked(true);
    sheet->next();
    EXPECT_EQ(sheet->fieldPage().table().rowCount(), 1);
    EXPECT_EQ(value("单位名称"), "名称");
    EXPECT_EQ(value("固定电话"), "电话");
    button(ID_WIZFINISH)->click();
    ASSERT_EQ(unit.GetCount(), 1);
    EXPECT_EQ(unit.GetAt(0)->GetField(UF_PHONE), "020");
    EXPECT_EQ(pers.GetCount(), 0);
}

// Back and Next read the file as it is then: a file mended meanwhile gives
// the field page its new records.
TEST_F(ImportWizardTest, BackAndNextTakeTheFileAsItIsNow) {
    open("姓名,电话\r\n张三,010\r\n", kImportCsv);
    findByResourceId<QCheckBox>(sheet.get(), IDC_IMPORT_FIRST_ROW_TITLES)->setChecked(true);
    sheet->next();
    EXPECT_EQ(sheet->fieldPage().table().rowCount(), 1);
    sheet->back();
    writeWholeFile(file, "姓名,手机\r\n张三,13800138000\r\n李四,13900139000\r\n");
    sheet->next();
    EXPECT_EQ(sheet->fieldPage().table().rowCount(), 2);
    EXPECT_EQ(value("移动电话"), "手机");
    button(ID_WIZFINISH)->click();
    ASSERT_EQ(pers.GetCount(), 2);
    EXPECT_EQ(pers.GetAt(1)->GetField(PF_MOBILE), "13900139000");
}

// A file whose first line holds a million cells, as a broken export leaves
// it: the file page shows the line cut to what a row shows, the field page
// offers the first kMaxImportColumns columns and says that the rest are left
// out (how long such a file takes is import_bench's part).
TEST_F(ImportWizardTest, AVeryWideFileOffersTheBoundAndSaysSo) {
    constexpr size_t kCells = 1000000;
    open("张三" + std::string(kCells - 1, ',') + "\r\n李四\r\n", kImportCsv);
    // The line is shown as far as a row can show it, not laid out whole.
    const QString shown = sheet->filePage().preview()->model()->index(0, 0).data().toString();
    EXPECT_TRUE(shown.startsWith(toQString("张三,,")));
    EXPECT_LT(shown.size(), 10000);
    {
        ScriptedMessageBoxes boxes;
        sheet->next();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, importColumnsCutNote(kCells));
    }
    ASSERT_EQ(sheet->currentId(), CImportPersSheet::FieldPage);
    EXPECT_EQ(sheet->fieldPage().preview()->model()->columnCount(), kMaxImportColumns);
    CPropertyListBox* list = sheet->fieldPage().mappingList();
    list->EditRow(rowOf("个人姓名"));
    auto* combo =
        qobject_cast<QComboBox*>(list->indexWidget(list->model()->index(rowOf("个人姓名"), 0)));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), kMaxImportColumns + 1); // and the empty choice

    choose("个人姓名", "第1列");
    button(ID_WIZFINISH)->click();
    ASSERT_EQ(pers.GetCount(), 2);
    EXPECT_EQ(pers.GetAt(1)->GetField(PF_NAME), "李四");
}

// An empty file is no failure: the file page shows no rows and says nothing.
TEST_F(ImportWizardTest, AnEmptyFileGivesAnEmptyPreviewAndNoMessage) {
    ScriptedMessageBoxes boxes;
    for (const int family : {static_cast<int>(kImportCsv), 0}) {
        open("", family);
        EXPECT_EQ(sheet->filePage().preview()->model()->rowCount(), 0);
        EXPECT_TRUE(button(ID_WIZNEXT)->isEnabled());
    }
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(ImportWizardTest, AFileThatCannotBeOpenedIsSaidOnEachPage) {
    ScriptedMessageBoxes boxes;
    sheet = std::make_unique<CImportPersSheet>("导入", nullptr);
    sheet->m_formatFamily = kImportCsv;
    sheet->SetFileName(dir.path() / "none.csv");
    sheet->m_persCardList = &pers;
    sheet->show();
    QApplication::processEvents();
    sheet->next();
    button(ID_WIZFINISH)->click();
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(boxes.calls()[0].text, "打开文件时出错,无法预览!!");
    EXPECT_EQ(boxes.calls()[1].text, "打开文件时出错,无法预览!!");
    EXPECT_EQ(boxes.calls()[2].text, "字段[姓名]不能为空!");
    EXPECT_EQ(pers.GetCount(), 0);
}

} // namespace

namespace {

// A list of these rows, shown at a fixed size.
void showRows(CPropertyListBox& list, std::initializer_list<CImportFieldItem*> items) {
    list.resize(400, 200);
    for (CImportFieldItem* item : items)
        list.AddItem(item);
    list.show();
    QApplication::processEvents();
}

struct PropertyRows : ::testing::Test {
    PropertyRows() { showRows(list, {&colour, &font, &file, &plain}); }
    // The button shown now; a closed editor's button is gone.
    QPushButton* buttonOf(int row) {
        list.EditRow(row);
        QApplication::processEvents();
        return shownButton();
    }
    QPushButton* shownButton() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QPushButton* b :
             list.viewport()->findChildren<QPushButton*>(resourceName(IDC_PROPERTY_BUTTON)))
            if (b->isVisible())
                return b;
        return nullptr;
    }
    CImportFieldItem colour{"颜色", "RGB(255,0,128)", CImportFieldItem::Colour, ""};
    CImportFieldItem font{"字体", "", CImportFieldItem::Font, ""};
    CImportFieldItem file{"文件", "", CImportFieldItem::File, ""};
    CImportFieldItem plain{"颜色2", "蓝色", CImportFieldItem::Colour, ""};
    CPropertyListBox list;
};

TEST(PropertyColour, ReadsWhatAColourRowWrites) {
    EXPECT_EQ(propertyColour("RGB(255,0,128)"), QColor(255, 0, 128));
    EXPECT_EQ(propertyColour("RGB(1,2,3)"), QColor(1, 2, 3));
    EXPECT_EQ(propertyColour("蓝色"), QColor(0, 0, 0));
    EXPECT_EQ(propertyColour("RGB("), QColor(0, 0, 0));
    EXPECT_EQ(propertyColourText(QColor(10, 20, 30)), "RGB(10,20,30)");
}

// The "..." button sits at the right of the value part; its dialog starts at
// the row's colour and OK writes the choice; Cancel changes nothing.
TEST_F(PropertyRows, ColourRowsOpenTheColourDialog) {
    QPushButton* button = buttonOf(0);
    ASSERT_NE(button, nullptr);
    const QRect cell = list.ValueRect(0);
    EXPECT_EQ(button->width(), 25);
    EXPECT_EQ(button->mapTo(list.viewport(), QPoint(button->width(), 0)).x(), cell.right() + 1);
    QColor started;
    DialogStep<QColorDialog> pick(&list, [&started](QColorDialog* d) {
        started = d->currentColor();
        d->setCurrentColor(QColor(1, 2, 3));
        d->accept();
    });
    button->click();
    ASSERT_TRUE(pick.acted());
    EXPECT_EQ(started, QColor(255, 0, 128));
    EXPECT_EQ(colour.m_value, "RGB(1,2,3)");
    QApplication::processEvents();
    EXPECT_EQ(shownButton(), nullptr);

    button = buttonOf(3);
    ASSERT_NE(button, nullptr);
    DialogStep<QColorDialog> cancel(&list, [&started](QColorDialog* d) {
        started = d->currentColor();
        d->reject();
    });
    button->click();
    ASSERT_TRUE(cancel.acted());
    EXPECT_EQ(started, QColor(0, 0, 0));
    EXPECT_EQ(plain.m_value, "蓝色");
}

TEST_F(PropertyRows, FontAndFileRowsTakeTheChosenFaceAndPath) {
    QString family;
    DialogStep<QFontDialog> face(&list, [&family](QFontDialog* d) {
        family = d->currentFont().family();
        d->accept();
    });
    QPushButton* button = buttonOf(1);
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(face.acted());
    EXPECT_FALSE(family.isEmpty());
    EXPECT_EQ(font.m_value, fromQString(family.remove(QRegularExpression(" \\[[^]]*\\]$"))));

    // A family that two foundries make shows in the dialog as "Family
    // [Foundry]"; the row keeps the face name only.
    QString tagged;
    DialogStep<QFontDialog> taggedFace(&list, [&tagged](QFontDialog* d) {
        const QRegularExpression foundryTagged(QStringLiteral("^.+ \\[.+\\]$"));
        for (QListView* view : d->findChildren<QListView*>()) {
            QAbstractItemModel* families = view->model();
            for (int r = 0; r < families->rowCount() && tagged.isEmpty(); ++r) {
                const QModelIndex at = families->index(r, 0);
                if (!foundryTagged.match(at.data().toString()).hasMatch())
                    continue;
                tagged = at.data().toString();
                view->scrollTo(at);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(at).center());
            }
            if (!tagged.isEmpty())
                break;
        }
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    font.m_value.clear();
    button = buttonOf(1);
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(taggedFace.acted());
    if (tagged.isEmpty()) {
        ADD_FAILURE() << "no font family here is made by two foundries";
    } else {
        EXPECT_EQ(font.m_value, fromQString(tagged.left(tagged.lastIndexOf(QStringLiteral(" [")))))
            << "picked " << tagged.toStdString();
    }

    TempDir dir;
    const QString gif = QString::fromStdString((dir / "a.gif").string());
    QFile(gif).open(QIODevice::WriteOnly);
    file.m_value = (dir / "old.gif").string();
    QString title, folder;
    DialogStep<QFileDialog> path(&list, [&](QFileDialog* d) {
        title = d->windowTitle();
        folder = d->directory().absolutePath();
        typeFileName(d, gif);
        static_cast<QDialog*>(d)->accept();
    });
    button = buttonOf(2);
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(path.acted());
    EXPECT_EQ(title, QStringLiteral("Select file"));
    EXPECT_EQ(folder, QString::fromStdString(dir.path().string()));
    EXPECT_EQ(file.m_value, gif.toStdString());
}

// A drop-down row offers an empty entry and each piece a "|" follows; a value
// found among them (whatever its case) is selected, any other shows the empty
// entry, and picking that empties the value; only a pick changes it; the
// list drops 100 pixels below the row. An edit row's box leaves the row's
// bottom 3 pixels; the list has no column titles.
TEST(PropertyRowEditors, DropDownAndEditRowsOpenOnTheirValues) {
    CImportFieldItem known{"姓名", "email", CImportFieldItem::DropDown, "姓名|EMAIL|手机"};
    CImportFieldItem unknown{"电话", "传真", CImportFieldItem::DropDown, "姓名|电话|手机"};
    CImportFieldItem note{"备注", "text", CImportFieldItem::Edit, ""};
    CPropertyListBox list;
    showRows(list, {&known, &unknown, &note});
    EXPECT_EQ(list.viewport()->geometry().top(), list.frameWidth()); // nothing above the rows
    EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).top(), 0);

    auto editorOf = [&list](int row) {
        list.EditRow(row);
        QApplication::processEvents();
        return list.indexWidget(list.model()->index(row, 0));
    };
    auto entries = [](QComboBox* combo) {
        QStringList all;
        for (int i = 0; i < combo->count(); ++i)
            all << combo->itemText(i);
        return all;
    };
    auto* combo = qobject_cast<QComboBox*>(editorOf(0));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(entries(combo), QStringList({"", toQString("姓名"), "EMAIL"}));
    EXPECT_EQ(combo->currentText(), "EMAIL");

    combo = qobject_cast<QComboBox*>(editorOf(1));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(known.m_value, "email"); // left without a pick
    EXPECT_EQ(entries(combo), QStringList({"", toQString("姓名"), toQString("电话")}));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->font().pointSize(), 8);
    emit combo->activated(0);
    EXPECT_EQ(unknown.m_value, "");

    auto* edit = qobject_cast<QLineEdit*>(editorOf(2));
    ASSERT_NE(edit, nullptr);
    const QRect cell = list.ValueRect(2);
    EXPECT_EQ(edit->geometry().left(), cell.left());
    EXPECT_EQ(edit->geometry().height(), cell.height() - 3);
    EXPECT_EQ(edit->text(), "text");
    // The editors write in 8 points.
    EXPECT_EQ(edit->font().pointSize(), 8);

    // A drop-down's list drops below its row and reaches 100 pixels below it.
    combo = qobject_cast<QComboBox*>(editorOf(0));
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    QWidget* dropped = combo->view()->window();
    ASSERT_NE(dropped, combo->window());
    EXPECT_TRUE(dropped->isVisible());
    EXPECT_EQ(dropped->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y());
    EXPECT_EQ(dropped->geometry().height(), 100);
    combo->hidePopup();
}

// Rows draw as a list box of pairs: the name part grey also in the chosen
// row, a sunken edge at the bottom of both parts and at the name part's right,
// no grid.
TEST(PropertyRowLook, NamePartsStayGreyAndRowsEndInASunkenEdge) {
    CImportFieldItem name{"姓名", "", CImportFieldItem::DropDown, "姓名|"};
    CImportFieldItem note{"备注", "", CImportFieldItem::DropDown, "姓名|"};
    CPropertyListBox list;
    showRows(list, {&name, &note});
    list.EditRow(1); // the second row chosen, its drop-down over its value part
    QApplication::processEvents();
    const QImage shot = list.viewport()->grab().toImage();
    const int split = list.SplitPosition();
    const QColor light = list.palette().color(QPalette::Light);
    const QColor midlight = list.palette().color(QPalette::Midlight);
    for (int row : {0, 1}) {
        const QRect r = list.visualRect(list.model()->index(row, 0));
        const int y = r.center().y();
        const struct {
            QPoint at;
            QColor colour;
        } kPixels[] = {
            {{split - 6, y}, QColor(192, 192, 192)}, // the name part, past its text
            {{split - 1, y}, light},                 // its right edge
            {{split - 2, y}, midlight},
            {{10, r.bottom()}, light}, // the bottom edge of the name part
            {{10, r.bottom() - 1}, midlight},
        };
        for (const auto& p : kPixels)
            EXPECT_EQ(shot.pixelColor(p.at).rgb(), p.colour.rgb())
                << "row " << row << " at " << p.at.x() << "," << p.at.y();
    }
    // The value part of the other row has its bottom edge too.
    const QRect value = list.ValueRect(0);
    EXPECT_EQ(shot.pixelColor(value.center().x(), value.bottom()).rgb(), light.rgb());
    EXPECT_EQ(shot.pixelColor(value.center().x(), value.bottom() - 1).rgb(), midlight.rgb());
}

// The line between names and values moves from any row, within 5 pixels of
// it; the open drop-down list goes, an inverted line follows the pointer, and
// the rows draw at the new place when the button is let go.
TEST(PropertySplit, DragsFromAnyRowAndHidesTheOpenDropDown) {
    CImportFieldItem name{"姓名", "电话", CImportFieldItem::DropDown, "姓名|电话|手机|"};
    CImportFieldItem note{"备注", "text", CImportFieldItem::Edit, ""};
    CImportFieldItem other{"单位", "", CImportFieldItem::DropDown, "姓名|电话|"};
    CPropertyListBox list;
    showRows(list, {&name, &note, &other});
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    QWidget* viewport = list.viewport();
    auto rowY = [&](int row) { return list.visualRect(list.model()->index(row, 0)).center().y(); };
    auto openEditors = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int shown = 0;
        for (QWidget* w : viewport->findChildren<QWidget*>())
            shown += w->isVisible() && (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w));
        return shown;
    };
    // A click on the third row's value opens its drop-down list.
    const int split = list.SplitPosition();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(split + 40, rowY(2)));
    QApplication::processEvents();
    ASSERT_EQ(list.currentIndex().row(), 2);
    ASSERT_EQ(openEditors(), 1);

    // Pressed 4 pixels right of the line on the first row, dragged 60 right.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(split + 4, rowY(0)));
    EXPECT_EQ(openEditors(), 0) << "the drop-down list stays open over the moving line";
    for (int x = split + 4; x <= split + 64; x += 20) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, rowY(0)),
                         viewport->mapToGlobal(QPointF(x, rowY(0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        EXPECT_EQ(list.ValueRect(1).left(), split) << x;
        // Below the rows the line shows as the inverse of the background.
        const QImage shot = viewport->grab().toImage();
        const QRgb below = shot.pixel(x - 5, viewport->height() - 5);
        EXPECT_EQ(shot.pixel(x, viewport->height() - 5) & 0xFFFFFF, ~below & 0xFFFFFF) << x;
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(split + 64, rowY(0)));
    EXPECT_EQ(list.SplitPosition(), split + 64);
    // The press chose no row and the values are as they were.
    EXPECT_EQ(list.currentIndex().row(), 2);
    EXPECT_EQ(name.m_value, "电话");
    EXPECT_EQ(other.m_value, "");
    EXPECT_EQ(openEditors(), 0);

    // Farther than 5 pixels from the line a press is the row's: its editor opens.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(list.SplitPosition() + 6, rowY(1)));
    QApplication::processEvents();
    EXPECT_EQ(list.currentIndex().row(), 1);
    EXPECT_EQ(list.SplitPosition(), split + 64);
    EXPECT_EQ(openEditors(), 1);
}

// While the line is dragged the pointer is held within the list's rectangle,
// frame included, narrowed by 10 pixels at the left and the right; the line
// stops where the pointer is held, and the pointer is free once let go.
TEST(PropertySplit, HoldsThePointerWithinTheListWhileTheLineIsDragged) {
    CImportFieldItem name{"姓名", "", CImportFieldItem::DropDown, "姓名|"};
    CImportFieldItem note{"备注", "", CImportFieldItem::Edit, ""};
    CPropertyListBox list;
    showRows(list, {&name, &note});
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    QWidget* viewport = list.viewport();
    const int y = list.visualRect(list.model()->index(0, 0)).center().y();
    auto moveTo = [&](QPoint global) {
        QMouseEvent move(QEvent::MouseMove, viewport->mapFromGlobal(QPointF(global)),
                         QPointF(global), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    };
    auto release = [&](QPoint global) {
        QMouseEvent up(QEvent::MouseButtonRelease, viewport->mapFromGlobal(QPointF(global)),
                       QPointF(global), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
    };
    const QPoint leftEdge = list.mapToGlobal(QPoint(10, 0));
    const QPoint rightEdge = list.mapToGlobal(QPoint(list.width() - 11, list.height() - 1));

    // Dragged out past the left and below: the pointer stays 10 pixels in
    // and on the list's last line.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(list.SplitPosition() + 2, y));
    moveTo(list.mapToGlobal(QPoint(-40, list.height() + 30)));
    EXPECT_EQ(QCursor::pos(), QPoint(leftEdge.x(), rightEdge.y()));
    release(list.mapToGlobal(QPoint(-40, list.height() + 30)));
    EXPECT_EQ(list.SplitPosition(), viewport->mapFromGlobal(leftEdge).x());

    // Out past the right and above: 10 pixels in from the right edge.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(list.SplitPosition() - 3, y));
    moveTo(list.mapToGlobal(QPoint(list.width() + 50, -20)));
    EXPECT_EQ(QCursor::pos(), QPoint(rightEdge.x(), leftEdge.y()));
    release(list.mapToGlobal(QPoint(list.width() + 50, -20)));
    EXPECT_EQ(list.SplitPosition(), viewport->mapFromGlobal(rightEdge).x());

    // Let go, the pointer moves freely.
    const QPoint free = list.mapToGlobal(QPoint(-40, -40));
    QCursor::setPos(free);
    QApplication::processEvents();
    moveTo(list.mapToGlobal(QPoint(-60, -60)));
    EXPECT_EQ(QCursor::pos(), free);
}

// Only the left button chooses a row: a right or middle click on a value
// chooses nothing and opens no editor, the chosen row's included.
TEST(PropertyPointer, OtherButtonsChooseNoRow) {
    CImportFieldItem name{"姓名", "", CImportFieldItem::DropDown, "姓名|电话|"};
    CImportFieldItem note{"备注", "", CImportFieldItem::Edit, ""};
    CPropertyListBox list;
    showRows(list, {&name, &note});
    QWidget* viewport = list.viewport();
    const auto at = [&](int row) {
        return QPoint(list.ValueRect(row).center().x(), list.ValueRect(row).center().y());
    };
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(viewport, b, {}, at(1));
        QApplication::processEvents();
        EXPECT_FALSE(list.currentIndex().isValid()) << b;
        EXPECT_EQ(list.indexWidget(list.model()->index(1, 0)), nullptr) << b;
    }
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(0));
    QApplication::processEvents();
    ASSERT_EQ(list.currentIndex().row(), 0);
    QTest::mouseClick(viewport, Qt::RightButton, {}, at(1));
    QApplication::processEvents();
    EXPECT_EQ(list.currentIndex().row(), 0);
    EXPECT_EQ(list.indexWidget(list.model()->index(1, 0)), nullptr);
}

// Within 5 pixels of the line the pointer is the sizing arrow also while a
// button is held after a press on a row; elsewhere it is the list's.
TEST(PropertyPointer, TheSizingArrowShowsWithAButtonHeld) {
    CImportFieldItem name{"姓名", "", CImportFieldItem::DropDown, "姓名|"};
    CImportFieldItem note{"备注", "", CImportFieldItem::Edit, ""};
    CPropertyListBox list;
    showRows(list, {&name, &note});
    QWidget* viewport = list.viewport();
    const int y = list.visualRect(list.model()->index(0, 0)).center().y();
    const int split = list.SplitPosition();
    auto moveHeld = [&](int x) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), viewport->mapToGlobal(QPointF(x, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    };
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(10, y));
    moveHeld(split - 3);
    EXPECT_EQ(viewport->cursor().shape(), Qt::SizeHorCursor);
    moveHeld(split + 20);
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(split + 20, y));
    EXPECT_EQ(list.SplitPosition(), split);
}

// A row chosen before the list is shown, as the field page does, leaves the
// line to the first drawing: it starts in the middle of the shown list.
TEST(PropertySplit, StartsInTheMiddleOfTheListAsShown) {
    CImportFieldItem name{"姓名", "", CImportFieldItem::DropDown, "姓名|"};
    CPropertyListBox list;
    list.resize(100, 100);
    list.AddItem(&name);
    list.EditRow(0);
    list.resize(400, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QImage shot = list.viewport()->grab().toImage();
    const int middle = list.viewport()->width() / 2;
    EXPECT_EQ(list.SplitPosition(), middle);
    EXPECT_EQ(shot.pixelColor(middle - 1, 5).rgb(), list.palette().color(QPalette::Light).rgb());
    QWidget* open = list.indexWidget(list.model()->index(0, 0));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->geometry().left(), middle);
}

// The rows are one list: a key given to it moves the chosen row, Left and
// Right as Up and Down do, and the newly chosen row's drop-down list opens
// over its value part and takes the keys; from there the arrows walk on.
TEST(PropertyKeys, MoveTheChosenRowAndOpenItsDropDown) {
    CImportFieldItem rows[] = {
        {"姓名", "", CImportFieldItem::DropDown, "姓名|电话|"},
        {"电话", "", CImportFieldItem::DropDown, "姓名|电话|"},
        {"手机", "", CImportFieldItem::DropDown, "姓名|电话|"},
        {"备注", "", CImportFieldItem::DropDown, "姓名|电话|"},
    };
    CPropertyListBox list;
    showRows(list, {&rows[0], &rows[1], &rows[2], &rows[3]});
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    const struct {
        int from;
        Qt::Key key;
        int to;
    } kCases[] = {
        {1, Qt::Key_Right, 2},    {2, Qt::Key_Left, 1}, {1, Qt::Key_Down, 2},
        {2, Qt::Key_Up, 1},       {1, Qt::Key_End, 3},  {2, Qt::Key_Home, 0},
        {0, Qt::Key_PageDown, 3}, {0, Qt::Key_Left, 0}, {3, Qt::Key_Right, 3},
    };
    for (const auto& c : kCases) {
        // The row chosen, then the list itself given the focus: the drop-down goes.
        list.EditRow(c.from);
        list.setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), &list);
        QTest::keyClick(&list, c.key);
        QApplication::processEvents();
        EXPECT_EQ(list.currentIndex().row(), c.to) << c.from << " " << c.key;
        EXPECT_EQ(list.selectionModel()->selectedRows().size(), 1) << c.from << " " << c.key;
        if (c.to == c.from)
            continue;
        auto* combo = qobject_cast<QComboBox*>(list.indexWidget(list.model()->index(c.to, 0)));
        ASSERT_NE(combo, nullptr) << c.from << " " << c.key;
        EXPECT_EQ(combo->geometry().left(), list.ValueRect(c.to).left());
        EXPECT_EQ(combo->geometry().top(), list.ValueRect(c.to).top());
        EXPECT_TRUE(combo->hasFocus());
    }
    // From the open drop-down list the next key walks on: the row moves, the
    // value stays.
    list.EditRow(0);
    QApplication::processEvents();
    QWidget* open = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QComboBox*>(open), nullptr);
    QTest::keyClick(open, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex().row(), 1);
    EXPECT_EQ(rows[0].m_value, "");
    EXPECT_EQ(rows[1].m_value, "");
}

} // namespace
