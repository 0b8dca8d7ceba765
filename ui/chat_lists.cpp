// The recent whisper names (szSecretIDList, kept with the character's settings) and the
// recently typed chat lines, newest first; UP/DOWN and CONTROL+UP/DOWN walk them.
#include "ui/chat.h"
#include "ui/ui_state.h"

#include <cstring>

int iSecretCursor = -1;
char szChatHistory[kChatHistoryCount][kChatHistoryBytes];
int iChatHistoryCursor = -1;

namespace {

// Entry index moves to the front; the entries before it move down one place.
template <size_t kCount, size_t kBytes> void MoveToFront(char (&list)[kCount][kBytes], int index) {
    if (index <= 0 || index >= static_cast<int>(kCount)) return;
    char chosen[kBytes];
    memcpy(chosen, list[index], kBytes);
    memmove(list[1], list[0], static_cast<size_t>(index) * kBytes);
    memcpy(list[0], chosen, kBytes);
}

// A new entry 0: the others move down one place and the last is dropped.
template <size_t kCount, size_t kBytes>
void PushFront(char (&list)[kCount][kBytes], const char* text, size_t len) {
    memmove(list[1], list[0], (kCount - 1) * kBytes);
    memset(list[0], 0, kBytes);
    memcpy(list[0], text, len < kBytes - 1 ? len : kBytes - 1);
}

} // namespace

void SecretNameAdd(const char* name) {
    if (!name) return;
    const size_t len = strnlen(name, kSecretIDSize);
    // A cut name would whisper to somebody else.
    if (len == 0 || len > static_cast<size_t>(kSecretIDSize - 1)) return;
    for (const auto& entry : szSecretIDList)
        if (strncmp(entry, name, kSecretIDSize) == 0) return;
    PushFront(szSecretIDList, name, len);
}

void SecretNameSelect(int index) {
    MoveToFront(szSecretIDList, index);
}

void ChatHistoryAdd(const char* text) {
    if (!text || !text[0]) return;
    const size_t len = strnlen(text, kChatHistoryBytes - 1);
    for (const auto& entry : szChatHistory)
        if (strncmp(entry, text, len) == 0) return;
    PushFront(szChatHistory, text, len);
}

void ChatHistoryRecall(int index) {
    MoveToFront(szChatHistory, index);
}
