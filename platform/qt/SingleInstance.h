#pragma once
// One running instance per data folder: a lock file in the folder, and a
// local server through which a second start asks the first to come forward.
#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>

class QLocalServer;
class QLockFile;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // What the running instance shows: its login or its main window.
    enum class Stage { Login, Main };

    explicit CSingleInstance(QObject* parent = nullptr);
    ~CSingleInstance() override;

    // Takes the data folder for this process. Returns false when another
    // process holds it; otherStage() then tells what that process shows,
    // and it has been asked to bring that window forward.
    bool acquire(const std::filesystem::path& dataFolder);

    Stage otherStage() const { return m_otherStage; }
    void setStage(Stage stage) { m_stage = stage; }

    static QString serverName(const std::filesystem::path& dataFolder);

signals:
    void raiseRequested();

private:
    void answer();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    Stage m_stage = Stage::Login;
    Stage m_otherStage = Stage::Main;
};
