/*
 * Drives three combo boxes (country, province, city) from a three-level region tree. Picking a
 * country refills the provinces and clears the cities, and picking a province refills the cities.
 * select applies a card's values in the order country, province, city, because each step clears
 * and refills the boxes below it. The helper object is parented to the country box.
 */
#include "edit/RegionBoxes.h"

#include "data/ThreeLevelArray.h"
#include "edit/EditCommon.h"
#include "platform/qt/GbkQt.h"

#include <QComboBox>
#include <QSignalBlocker>

// The match is exact and case-sensitive. Otherwise the text is inserted at index 0 and selected,
// so a value the list lacks is shown anyway.
void selectExactOrInsert(QComboBox* box, std::string_view text) {
    const QString q = toQString(std::string(text));
    int index = box->findText(q, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        box->insertItem(0, q);
        index = 0;
    }
    box->setCurrentIndex(index);
}

CRegionBoxes::CRegionBoxes(const C3LArray* regions, QComboBox* country, QComboBox* province,
                           QComboBox* city)
    : QObject(country), m_regions(regions), m_country(country), m_province(province), m_city(city) {
    // activated is emitted only for user choices, so fill and select call the handlers themselves
    // after setting an index from code.
    connect(country, &QComboBox::activated, this, [this] { onCountryChanged(); });
    connect(province, &QComboBox::activated, this, [this] { onProvinceChanged(); });
}

void CRegionBoxes::fill(bool selectHome) {
    // Signals from the country box are blocked while it is cleared and refilled.
    const QSignalBlocker block(m_country);
    m_country->clear();
    m_province->clear();
    m_city->clear();
    // Each box starts with an empty first entry, so no value is also a choice.
    m_country->addItem(QString());
    m_province->addItem(QString());
    m_city->addItem(QString());
    if (m_regions)
        for (const std::string& name : m_regions->GetLevel1List())
            m_country->addItem(toQString(name));
    if (selectHome) {
        const int home =
            m_country->findText(toQString("中国"), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (home >= 0) {
            m_country->setCurrentIndex(home);
            // The province list is filled for the home country here because setCurrentIndex does
            // not emit activated.
            onCountryChanged();
        }
    }
}

void CRegionBoxes::select(const std::string& country, const std::string& province,
                          const std::string& city) {
    // An empty country leaves the boxes as they are, and the province and city steps are then
    // applied to whatever lists the boxes already hold.
    if (!country.empty()) {
        selectExactOrInsert(m_country, country);
        onCountryChanged();
    }
    if (!province.empty()) {
        selectExactOrInsert(m_province, province);
        onProvinceChanged();
    }
    if (!city.empty())
        selectExactOrInsert(m_city, city);
}

void CRegionBoxes::onCountryChanged() {
    m_province->clear();
    m_city->clear();
    const std::string country = textOf(m_country);
    if (country.empty() || !m_regions)
        return;
    // A province list, led by an empty entry, is added only when the tree has a non-empty list for
    // the country. Otherwise the box stays empty.
    if (const C3LArray::StringList* provinces = m_regions->GetLevel2List(country);
        provinces && !provinces->empty()) {
        m_province->addItem(QString());
        for (const std::string& name : *provinces)
            m_province->addItem(toQString(name));
    }
}

void CRegionBoxes::onProvinceChanged() {
    m_city->clear();
    const std::string country = textOf(m_country), province = textOf(m_province);
    if (country.empty() || province.empty() || !m_regions)
        return;
    if (const C3LArray::StringList* cities = m_regions->GetLevel3List(country, province);
        cities && !cities->empty()) {
        m_city->addItem(QString());
        for (const std::string& name : *cities)
            m_city->addItem(toQString(name));
    }
}
