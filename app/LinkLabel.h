#pragma once
// A text label that works as a hyperlink: coloured, underlined, with the
// address as its tooltip; a click opens the address in the user's browser
// (or mail program) and marks the link visited.
#include <QColor>
#include <QCursor>
#include <QLabel>
#include <string>

class CLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit CLinkLabel(QWidget* parent = nullptr);

    // address is GBK; an empty address opens the label's own text.
    void SetUrl(const std::string& address);
    const std::string& Url() const { return m_address; }
    void SetColours(const QColor& link, const QColor& visited);
    void SetVisited(bool visited);
    bool Visited() const { return m_visited; }
    void SetUnderline(bool underline);
    void SetAutoSize(bool autoSize);
    void SetLinkCursor(const QCursor& cursor);
    // Replaces the label's text; an empty text shows the address.
    void SetText(const std::string& text);

    // Opens the address as a click does; false (after the warning) on failure.
    bool Open();

    // The reason text of a failed opening, by result code.
    static std::string ErrorText(int result);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void refresh();
    void fitSize();

    QColor m_linkColour{0, 0, 238};
    QColor m_visitedColour{85, 26, 139};
    bool m_visited = false;
    bool m_underline = true;
    bool m_autoSize = true;
    std::string m_address;
};
