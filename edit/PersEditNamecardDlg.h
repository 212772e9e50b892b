#pragma once
// The "名片信息" page of the personal card sheet: names, company, position,
// phones, the mobile / e-mail / IM lists and the photo.
#include "edit/EditContext.h"
#include "edit/EditPage.h"
#include "platform/RegularFile.h"

#include <QImage>
#include <filesystem>
#include <memory>

class CValueListEditor;
class PictureReader;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class CPersEditNamecardDlg : public CEditPage {
    Q_OBJECT
public:
    enum PhotoState { PhotoStored = 0, PhotoChosen = 1, PhotoRemoved = 99 };

    CPersEditNamecardDlg(const EditContext& context, QWidget* parent = nullptr);
    ~CPersEditNamecardDlg() override;

    void StoreControls() override;

    // The user chose a picture file: it becomes the photo to store. False
    // when it cannot be drawn (the frame stays empty, and OK then empties the
    // photo), and when the user cancelled its reading (nothing changes).
    bool choosePhotoFile(const std::filesystem::path& file);
    void removePhoto();
    void restorePhoto();
    int photoState() const { return m_photoState; }
    bool pictureShown() const { return !m_photo.isNull(); }
    const QImage& photo() const { return m_photo; }
    // The stored photo is still being read; the frame shows it once read.
    bool photoReading() const { return m_photoReading; }
    // Told as a picture file is read (on a reading thread), with the bytes so
    // far and its size; tests change the file or hold the read here.
    ReadProgress photoReadSeen;

signals:
    // The stored photo was read (or could not be); the frame shows it.
    void photoRead();

public:
    std::string m_loadedName;
    std::string m_loadedCompany;
    std::string m_loadedDepartment;
    std::string m_loadedPosition;

protected:
    void OnInitPage() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void updateFieldsFromEdits();
    void refreshEdits();
    void onNameLeft();
    void onCopyCompany();
    // The company, or with otherTitles the other titles, from chosen company cards.
    void onPickCompany(bool otherTitles);
    void onChoosePhoto();
    void onPreviewPhoto();
    // Reads the photo of the current state off the window thread.
    void refreshPhoto();
    // A read still running is not shown.
    void forgetPhotoRead();
    std::filesystem::path currentPhotoPath() const;

    const EditContext& m_context;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_alias = nullptr;
    QComboBox* m_sex = nullptr;
    QLineEdit* m_company = nullptr;
    QComboBox* m_department = nullptr;
    QComboBox* m_position = nullptr;
    QComboBox* m_title = nullptr;
    QPlainTextEdit* m_otherTitles = nullptr;
    QPlainTextEdit* m_phone = nullptr;
    QLineEdit* m_fax = nullptr;
    QLineEdit* m_website = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QLineEdit* m_postcode = nullptr;
    QWidget* m_photoView = nullptr;
    CValueListEditor* m_mobiles = nullptr;
    CValueListEditor* m_emails = nullptr;
    CValueListEditor* m_ims = nullptr;

    int m_photoState = PhotoStored;
    std::filesystem::path m_chosenPath;
    std::string m_chosenExt;
    // The chosen file as it was read and shown: what OK stores.
    std::string m_chosenBytes;
    QImage m_photo;
    bool m_photoReading = false;
    unsigned m_photoRequest = 0;
    // Last: its threads stop before the page's members go.
    std::unique_ptr<PictureReader> m_photoReader;
};
