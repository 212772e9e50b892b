#pragma once
// The start-up splash: the splash picture, borderless and centred on the
// parent's screen, with one line of progress text along its bottom.
#include <QImage>
#include <QWidget>
#include <string>

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    // Shows the splash at once. When the picture is missing no window shows.
    CSplashWnd(QWidget* parent, int bitmapId);
    ~CSplashWnd() override;

    bool IsCreated() const { return !m_picture.isNull(); }
    // GBK text; an unchanged text does not repaint.
    void SetText(const std::string& text);
    const std::string& Text() const { return m_text; }
    // Waits ms milliseconds while the program's events are handled, so the
    // splash paints whatever uncovers it; input waits until after.
    void Pause(int ms);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QImage m_picture;
    std::string m_text;
};
