#pragma once
// Shared by the privacy pages: the country / province / city boxes filled from
// the region tree, and picking a text in a box (inserted at the top when the
// box does not hold it, so a value the lists lack is kept).
#include <QObject>
#include <string>
#include <string_view>

class QComboBox;
class C3LArray;

void selectExactOrInsert(QComboBox* box, std::string_view text);

class CRegionBoxes : public QObject {
public:
    // regions may be null: no countries to offer.
    CRegionBoxes(const C3LArray* regions, QComboBox* country, QComboBox* province, QComboBox* city);

    // Fills the countries; "中国" selected when selectHome (not in batch mode).
    void fill(bool selectHome);
    // The card's texts, each kept even when the tree lacks it.
    void select(const std::string& country, const std::string& province, const std::string& city);
    void onCountryChanged();
    void onProvinceChanged();

private:
    const C3LArray* m_regions;
    QComboBox* m_country;
    QComboBox* m_province;
    QComboBox* m_city;
};
