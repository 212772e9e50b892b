#include "edit/EditPage.h"

#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QLabel>
#include <QVBoxLayout>

CEditPage::CEditPage(std::string tabCaption, int dialogId, std::vector<int> fieldIndexes,
                     QWidget* parent)
    : QWidget(parent), m_tabCaption(std::move(tabCaption)),
      m_fieldIndexes(std::move(fieldIndexes)) {
    setResourceId(this, dialogId);
    for (const int index : m_fieldIndexes)
        m_fields[index];
}

void CEditPage::ensureOpened() {
    if (m_opened)
        return;
    m_opened = true;
    OnInitPage();
}

CCarryFieldsPage::CCarryFieldsPage(std::string tabCaption, int dialogId,
                                   std::vector<int> fieldIndexes, QWidget* parent)
    : CEditPage(std::move(tabCaption), dialogId, std::move(fieldIndexes), parent) {
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(toQString("本页内容在此处保持不变."), this);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
}
