#pragma once
// Plays the user at the next open file dialog: the file typed into its name
// box, then Open. The dialog must close; one that stays is rejected and the
// test fails (DialogStep).
//
//   FileDialogPick pick(file);
//   findByResourceId<QPushButton>(page, addId)->click();
#include "tests/gui/DialogStep.h"

#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <filesystem>

class FileDialogPick {
public:
    explicit FileDialogPick(const std::filesystem::path& file)
        : m_step([path = QString::fromStdString(file.string())](QFileDialog* dialog) {
              typeFileName(dialog, path);
              // The dialog's own check of the typed name, as its Open button runs it.
              static_cast<QDialog*>(dialog)->accept();
          }) {}
    bool acted() const { return m_step.acted(); }

private:
    DialogStep<QFileDialog> m_step;
};
