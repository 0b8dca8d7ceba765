// The seven text-entry buffers. Every text and display copy has room for the largest limit
// and its terminator, so a full box never writes past its own bytes.
#include "ui/edit_box.h"
#include "ui/ime.h"

#include <cstring>

char szEditText[kEditBoxes][kEditBoxBytes];
int aEditBytes[kEditBoxes];
int aEditLimit[kEditBoxes] = {kEditBoxSize, kEditBoxSize, kEditBoxSize, kEditBoxSize,
                              kEditBoxSize, kEditBoxSize, kEditBoxSize};
char szEditShow[kEditBoxes][kEditBoxBytes];
int aEditShowLen[kEditBoxes];
int iEditActive;
DWORD bEditEnable;
const char szCaret[] = "_";

namespace {

bool EditBoxValid(int id) {
    return id >= 0 && id < kEditBoxes;
}

// The display copy: cleared, the text, and the caret when asked for and there is room.
void ShowCopySet(int id, bool caret) {
    memset(szEditShow[id], 0, kEditBoxBytes);
    const size_t n = strnlen(szEditText[id], kEditBoxSize);
    memcpy(szEditShow[id], szEditText[id], n);
    if (caret && aEditShowLen[id] < kEditBoxSize && n < static_cast<size_t>(kEditBoxSize))
        szEditShow[id][n] = szCaret[0];
}

} // namespace

void EditBoxInit() {
    for (int id = 0; id < kEditBoxes; ++id) {
        aEditLimit[id] = kEditBoxSize;
        EditBoxClear(id);
    }
}

void EditBoxClear(int id) {
    if (!EditBoxValid(id)) return;
    memset(szEditText[id], 0, kEditBoxBytes);
    aEditBytes[id] = 0;
}

void EditBoxSetLimit(int id, int bytes) {
    if (!EditBoxValid(id)) return;
    aEditLimit[id] = bytes >= 0 && bytes <= kEditBoxSize ? bytes : kEditBoxSize;
}

int EditBoxGetText(int id, char* out) {
    if (!out) return 0;
    if (!EditBoxValid(id)) return out[0] = 0;
    memcpy(out, szEditText[id], kEditBoxBytes);
    out[kEditBoxSize] = 0;
    return static_cast<int>(strlen(out));
}

int EditBoxAppend(int id, const char* text) {
    if (!EditBoxValid(id) || !text) return -1;
    const size_t n = strlen(text);
    const size_t have = static_cast<size_t>(aEditBytes[id]);
    // The limit is at most the buffer's size, so what passes it always fits.
    if (have + n > static_cast<size_t>(aEditLimit[id])) return -1;
    memcpy(szEditText[id] + have, text, n);
    aEditBytes[id] = static_cast<int>(have + n);
    szEditText[id][aEditBytes[id]] = 0;
    return aEditBytes[id];
}

int EditBoxBackspace(int id) {
    if (!EditBoxValid(id)) return -1;
    const int len = aEditBytes[id];
    if (len <= 0) return -1;
    if (len == 1) {
        EditBoxClear(id);
        return 0;
    }
    char* text = szEditText[id];
    const int cut = ImeIsTrailByte(text, text + len - 1) ? 2 : 1;
    memset(text + len - cut, 0, static_cast<size_t>(cut));
    aEditBytes[id] = len - cut;
    return aEditBytes[id];
}

void EditBoxActivate(int id, int clear) {
    if (!EditBoxValid(id)) return;
    if (EditBoxValid(iEditActive)) ShowCopySet(iEditActive, false);
    iEditActive = id;
    if (clear == 1) {
        EditBoxClear(id);
        aEditShowLen[id] = 0;
        memset(szEditShow[id], 0, kEditBoxBytes);
        szEditShow[id][0] = szCaret[0];
        return;
    }
    aEditShowLen[id] = aEditBytes[id];
    ShowCopySet(id, true);
}

void EditBoxShowRebuild(int id, int caret) {
    if (EditBoxValid(id)) ShowCopySet(id, caret == 1);
}
