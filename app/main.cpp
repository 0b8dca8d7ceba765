// The program's entry: the arguments, joined by blanks, are the command line WinMain sees.
#include "platform/win.h"

#include <string>

int main(int argc, char** argv) {
    std::string cmd;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) cmd += ' ';
        cmd += argv[i];
    }
    return WinMain(nullptr, nullptr, cmd.data(), SW_SHOWNORMAL);
}
