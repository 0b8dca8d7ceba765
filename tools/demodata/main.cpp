// demodata DIR: writes the demo data directory into DIR.
#include "tools/demodata/demodata.h"

#include <cstdio>

// Accepts exactly one non-empty argument and turns the outcome into the exit status: 2 for a usage
// mistake, 1 with DemoDataError's text when DemoDataWrite fails, 0 once the directory is written.
int main(int argc, char** argv) {
    if (argc != 2 || !argv[1][0]) {
        fprintf(stderr, "usage: demodata DIR\n"
                        "Writes a demo data directory for the client into DIR (created if "
                        "missing):\nData/Message.txt, IPData.ini, Patch.ver and Texture/*.txb.\n");
        return 2;
    }
    if (!DemoDataWrite(argv[1])) {
        fprintf(stderr, "demodata: %s\n", DemoDataError());
        return 1;
    }
    printf("demodata: wrote the demo data into %s\n", argv[1]);
    return 0;
}
