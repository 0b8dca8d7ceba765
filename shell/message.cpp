// The message table and the checked formatter every message line goes through.
#include "shell/message.h"

#include <cstdio>
#include <cstring>

char* pMessageText = nullptr;
DWORD dwMessageOffset[kMessageEntries];
DWORD dwMessageSize = 0;

void MessageTableSplit(char* block, DWORD size) {
    for (DWORD& o : dwMessageOffset) o = kNoMessageLine;
    int next = 1;
    DWORD lineStart = 0;
    DWORD i = 0;
    // A pair needs both bytes inside the data; the byte after the last is never looked at.
    while (i < size) {
        if (i + 1 < size && block[i] == '\\' && block[i + 1] == 'n') {
            block[i] = '\r';
            block[i + 1] = '\n';
            i += 2;
        } else if (i + 1 < size && block[i] == '\r' && block[i + 1] == '\n') {
            block[i] = 0;
            block[i + 1] = 0;
            if (next < kMessageEntries) dwMessageOffset[next++] = lineStart;
            lineStart = i + 2;
            i += 2;
        } else {
            ++i;
        }
    }
}

const char* MessageLine(int n) {
    if (!pMessageText || n <= 0 || n >= kMessageEntries) return "";
    DWORD off = dwMessageOffset[n];
    if (off == kNoMessageLine || off >= dwMessageSize) return "";
    return pMessageText + off;
}

void MessageTableFree() {
    if (pMessageText) GlobalFree(pMessageText);
    pMessageText = nullptr;
    dwMessageSize = 0;
    for (DWORD& o : dwMessageOffset) o = kNoMessageLine;
}

namespace {

constexpr int kFieldDigitsMax = 2; // widths and precisions of the client's own lines

// Skips at most kFieldDigitsMax decimal digits; false when more follow (a field that large
// is nothing the client's lines ask for, and costs the formatter time and memory).
bool FieldDigitsSkip(const char** p) {
    int n = 0;
    while (**p >= '0' && **p <= '9') {
        if (++n > kFieldDigitsMax) return false;
        ++*p;
    }
    return true;
}

// The kind each conversion of the format takes, or false when the format holds anything the
// arguments cannot be checked against: a '*' width, a field of more than two digits, a
// length modifier other than exactly "h" or "hh", a conversion C does not define for it,
// %n, %p, a positional argument, or a format cut short inside a conversion.
bool ConversionKinds(const char* format, char* kinds, size_t kindsSize, size_t* count) {
    *count = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        // The flags C defines.
        while (*p && strchr("-+ #0", *p))
            ++p;
        if (*p == '*' || !FieldDigitsSkip(&p)) return false;
        if (*p == '.') {
            ++p;
            if (*p == '*' || !FieldDigitsSkip(&p)) return false;
        }
        // "h" and "hh" narrow an int argument; every other modifier (l, ll, j, z, t, L)
        // names an argument wider than the kinds given here.
        int shorts = 0;
        while (*p == 'h' && shorts < 2)
            ++p, ++shorts;
        char kind;
        switch (*p) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            kind = 'i';
            break;
        case 'c':
            kind = shorts ? 0 : 'i';
            break;
        case 's':
            kind = shorts ? 0 : 's';
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            kind = shorts ? 0 : 'f';
            break;
        default: // a third h, l, ll, j, z, t, L, n, p, '$' or the end
            kind = 0;
            break;
        }
        if (!kind) return false;
        if (*count + 1 >= kindsSize) return false;
        kinds[(*count)++] = kind;
    }
    kinds[*count] = 0;
    return true;
}

char ArgumentClass(char k) {
    switch (k) {
    case 'd':
    case 'u':
    case 'x':
    case 'c': return 'i';
    case 's': return 's';
    case 'f': return 'f';
    default: return '?';
    }
}

int CopyPlain(char* out, size_t outSize, const char* text) {
    size_t n = strlen(text);
    if (n > outSize - 1) n = outSize - 1;
    memcpy(out, text, n);
    out[n] = 0;
    return static_cast<int>(n);
}

}  // namespace

int FormatCheckedV(char* out, size_t outSize, const char* format, const char* kinds, va_list args) {
    if (!out || outSize == 0) return 0;
    if (!format) format = "";
    if (!kinds) kinds = "";
    char want[64];
    size_t count = 0;
    bool ok = ConversionKinds(format, want, sizeof want, &count) && count == strlen(kinds);
    for (size_t i = 0; ok && i < count; ++i) ok = ArgumentClass(kinds[i]) == want[i];
    if (!ok) return CopyPlain(out, outSize, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = vsnprintf(out, outSize, format, args);
#pragma GCC diagnostic pop
    if (n < 0) return CopyPlain(out, outSize, "");
    return n >= static_cast<int>(outSize) ? static_cast<int>(outSize - 1) : n;
}

int FormatChecked(char* out, size_t outSize, const char* format, const char* kinds, ...) {
    va_list args;
    va_start(args, kinds);
    int n = FormatCheckedV(out, outSize, format, kinds, args);
    va_end(args);
    return n;
}

int MessageFormat(char* out, size_t outSize, int line, const char* kinds, ...) {
    va_list args;
    va_start(args, kinds);
    int n = FormatCheckedV(out, outSize, MessageLine(line), kinds, args);
    va_end(args);
    return n;
}
