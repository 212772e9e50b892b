#pragma once
// Every message box of the program goes through showMessageBox. Tests install
// a responder (ScriptedMessageBoxes) that records each call and answers it
// without showing a window.
#include "platform/MessageBoxCall.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace msgbox {

// The answers the buttons give, in the order they are shown.
std::vector<int> answersOf(Buttons buttons);

using Responder = std::function<int(const Call&)>;

// Replaces the responder; an empty one restores the real box. Returns the old.
Responder setResponder(Responder responder);

} // namespace msgbox

// Shows text in a box and returns the answer (msgbox::Answer). defaultButton 0
// makes the first button the default.
int showMessageBox(const std::string& text, const std::string& caption,
                   msgbox::Icon icon = msgbox::Icon::None,
                   msgbox::Buttons buttons = msgbox::Buttons::Ok, int defaultButton = 0,
                   QWidget* parent = nullptr);

// The same box kept above every other window, another process's topmost
// dialogs included (the refusal of a second start).
int showTopmostMessageBox(const std::string& text, const std::string& caption,
                          msgbox::Icon icon = msgbox::Icon::None,
                          msgbox::Buttons buttons = msgbox::Buttons::Ok, int defaultButton = 0);

// For tests: answers boxes from a script (then with the default button) and
// records every call. Restores the previous responder when it goes.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void answer(int reply) { m_script.push_back(reply); }
    const std::vector<msgbox::Call>& calls() const { return m_calls; }

private:
    std::deque<int> m_script;
    std::vector<msgbox::Call> m_calls;
    msgbox::Responder m_previous;
};
