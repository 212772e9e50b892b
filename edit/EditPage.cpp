/*
 * Creates a page's listed fields as empty texts and runs its own setup once, when it is first
 * opened.
 */
#include "edit/EditPage.h"

#include "platform/qt/ResourceId.h"

CEditPage::CEditPage(std::string tabCaption, int dialogId, std::vector<int> fieldIndexes,
                     QWidget* parent)
    : QWidget(parent), m_tabCaption(std::move(tabCaption)),
      m_fieldIndexes(std::move(fieldIndexes)) {
    setResourceId(this, dialogId);
    // Each listed index gets an empty text here, so the const field() can find it.
    for (const int index : m_fieldIndexes)
        m_fields[index];
}

void CEditPage::ensureOpened() {
    if (m_opened)
        return;
    m_opened = true;
    OnInitPage();
}
