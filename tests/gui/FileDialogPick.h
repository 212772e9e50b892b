#pragma once
// Plays the user at the next open dialog: the file chosen in it, then Open.
//
//   FileDialogPick pick(file);
//   findByResourceId<QPushButton>(page, addId)->click();
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <utility>

class FileDialogPick {
public:
    explicit FileDialogPick(std::filesystem::path file) : m_file(std::move(file)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            dialog->selectFile(QString::fromStdString(m_file.string()));
            // The dialog's own check of the typed name, as its Open button runs it.
            static_cast<QDialog*>(dialog)->accept();
        });
        m_timer.start();
    }

private:
    std::filesystem::path m_file;
    QTimer m_timer;
};
