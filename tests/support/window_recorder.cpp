/*
 * Registers a window class whose procedure appends each message to one process-wide list before
 * default handling, and filters that list by message.
 */
#include "tests/support/window_recorder.h"

#include <string>

namespace {

LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Recorded first, because DefWindowProcA can send further messages, which then follow their
    // cause.
    RecordedMessages().push_back({msg, wParam, lParam});
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

std::vector<RecordedMessage>& RecordedMessages() {
    static std::vector<RecordedMessage> messages;
    return messages;
}

HWND RecorderWindowCreate(const char* title, DWORD style, UINT classStyle) {
    // The class style is part of the name, so each style gets its own class.
    std::string name = "Recorder" + std::to_string(classStyle);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = classStyle;
    wc.lpfnWndProc = RecorderProc;
    wc.lpszClassName = name.c_str();
    RegisterClassExA(&wc);  // already registered after the first call: fine
    return CreateWindowExA(0, name.c_str(), title, style, 10, 20, 806, 630, nullptr, nullptr, nullptr, nullptr);
}

std::vector<RecordedMessage> RecordedOf(UINT msg) {
    std::vector<RecordedMessage> out;
    for (const RecordedMessage& m : RecordedMessages())
        if (m.msg == msg) out.push_back(m);
    return out;
}
