/*
 * Hosts the personal and the company card page as tabs of one modal dialog and turns a mode number
 * into a page set and a page mode. SetMode is meant to run before the first show, which labels the
 * OK button from that same number and opens the requested page. OK reads both pages' folder paths
 * and, in the pick modes, the selected card numbers; Cancel clears those numbers. pickPersCards
 * and pickUnitCards wrap the whole sequence for one card kind.
 */
#include "edit/CardImportSheet.h"

#include "edit/EditCommon.h"
#include "edit/EditResource.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ResStrings.h"
#include "res/resource.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

void refuse(const char* text, QWidget* parent) {
    showMessageBox(text, "提示", msgbox::Icon::None, msgbox::Buttons::Ok, 0, parent);
}

} // namespace

CCardImportSheet::CCardImportSheet(const std::string& caption, QWidget* parent, int firstPage,
                                   CardImportSources sources)
    : QDialog(parent), m_firstPage(firstPage) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString(caption));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs, 1);
    m_pagePers = new CPersImportPage(sources, this);
    m_pageUnit = new CUnitImportPage(sources, this);
    m_tabs->addTab(m_pagePers, toQString("个人名片"));
    m_tabs->addTab(m_pageUnit, toQString("单位名片"));

    const SheetButtons buttons = addSheetButtonRow(this, layout);
    m_ok = buttons.ok;
    m_help = buttons.help;
    connect(m_ok, &QPushButton::clicked, this, &CCardImportSheet::onOk);
    resize(820, 520);
}

CCardImportSheet::CCardImportSheet(int captionId, QWidget* parent, int firstPage,
                                   CardImportSources sources)
    : CCardImportSheet(LoadResString(captionId), parent, firstPage, std::move(sources)) {
}

void CCardImportSheet::SetPersCardList(CPersCardList* list) {
    m_pPersCardList = list;
    m_pagePers->SetCardList(list);
}

void CCardImportSheet::SetUnitCardList(CUnitCardList* list) {
    m_pUnitCardList = list;
    m_pageUnit->SetCardList(list);
}

void CCardImportSheet::SetMode(int mode) {
    m_nMode = mode;
    const int pages = mode / 10;
    const int pageMode = mode % 10;
    // Plain numbers 0 to 3 run on both pages. Mode 4 (merge without a tens digit), 15 or 30 is
    // unknown, so both pages browse: 22 gives pages 2 and page mode 2, while 15 gives page mode 0.
    const bool known = (mode >= 0 && mode <= 3) || (pages >= 1 && pages <= 2 && pageMode <= 4);
    const int shown = known ? pages : 0;
    m_pagePers->m_nMode = known ? pageMode : 0;
    m_pageUnit->m_nMode = known ? pageMode : 0;
    // A page the mode leaves out stays a member but is never shown.
    if (shown == 1 || shown == 2) {
        // Page set 1 keeps only the personal page, so the company page is the one removed; page
        // set 2 removes the personal page.
        CCardImportPage* gone = shown == 1 ? static_cast<CCardImportPage*>(m_pageUnit)
                                           : static_cast<CCardImportPage*>(m_pagePers);
        const int at = m_tabs->indexOf(gone);
        if (at >= 0)
            m_tabs->removeTab(at);
        gone->hide();
    }
}

void CCardImportSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs once, on the first show the program itself makes. m_nMode still holds the raw number
    // here, even an unknown one.
    if (m_initialised || event->spontaneous())
        return;
    m_initialised = true;
    m_help->setEnabled(false);
    // Modes 0, 4, 10 and 20, and any unknown number, leave OK without an action, so the sheet can
    // only be closed.
    switch (m_nMode) {
    case 1:
    case 11:
    case 21: m_ok->setText(toQString("导入")); break;
    case 2:
    case 12:
    case 22: m_ok->setText(toQString("选择")); break;
    case 3:
    case 13:
    case 23: m_ok->setText(toQString("导出")); break;
    case 14:
    case 24: m_ok->setText(toQString("合并")); break;
    default: m_ok->setEnabled(false); break;
    }
    if (m_tabs->count() > 0)
        m_tabs->setCurrentIndex(std::clamp(m_firstPage, 0, m_tabs->count() - 1));
}

// A cancelled sheet hands back no card numbers, even ones left by an earlier OK that was refused.
void CCardImportSheet::reject() {
    m_arrPersUID.clear();
    m_arrUnitUID.clear();
    QDialog::reject();
}

// Every mode copies both folder paths. Only modes 2, 12 and 22 collect numbers, and only they
// refuse an empty choice and keep the sheet open; all other modes accept with both lists empty.
void CCardImportSheet::onOk() {
    m_arrPersUID.clear();
    m_arrUnitUID.clear();
    m_strPersFolder = m_pagePers->m_strFolderPath;
    m_strUnitFolder = m_pageUnit->m_strFolderPath;
    switch (m_nMode) {
    case 2:
        // Mode 2 shows both pages, so a choice on either page is enough.
        if (m_pagePers->SelectedCount() + m_pageUnit->SelectedCount() == 0) {
            refuse("您没有选中任何个人名片和单位名片,请重新选择.", this);
            return;
        }
        m_arrPersUID = m_pagePers->SelectedUIDs();
        m_arrUnitUID = m_pageUnit->SelectedUIDs();
        break;
    case 12:
        if (m_pagePers->SelectedCount() == 0) {
            refuse("您没有选中个人名片,请重新选择.", this);
            return;
        }
        m_arrPersUID = m_pagePers->SelectedUIDs();
        break;
    case 22:
        if (m_pageUnit->SelectedCount() == 0) {
            refuse("您没有选中单位名片,请重新选择.", this);
            return;
        }
        m_arrUnitUID = m_pageUnit->SelectedUIDs();
        break;
    default: break;
    }
    accept();
}

std::optional<std::vector<int>> pickPersCards(const std::string& caption, CPersCardList& cards,
                                              const CardImportSources& sources, QWidget* parent) {
    // The sheet lives only for this call. The numbers are returned from it before it is destroyed,
    // so the caller keeps none of its widgets.
    CCardImportSheet sheet(caption, parent, 0, sources);
    sheet.SetPersCardList(&cards);
    sheet.SetMode(12);
    if (sheet.DoModal() != QDialog::Accepted)
        return std::nullopt;
    return sheet.m_arrPersUID;
}

std::optional<std::vector<int>> pickUnitCards(const std::string& caption, CUnitCardList& cards,
                                              const CardImportSources& sources, QWidget* parent) {
    CCardImportSheet sheet(caption, parent, 0, sources);
    sheet.SetUnitCardList(&cards);
    sheet.SetMode(22);
    if (sheet.DoModal() != QDialog::Accepted)
        return std::nullopt;
    return sheet.m_arrUnitUID;
}
