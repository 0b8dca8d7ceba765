// Where a Big5 character begins, seen from its end: a byte is a trail byte when an odd run of
// lead-byte values stands right before it. Trail bytes can carry lead-byte values themselves,
// so only the parity of the whole run tells.
#include "ui/ime.h"

int ImeIsTrailByte(const char* start, const char* p) {
    if (!start || !p || p <= start) return 0;
    int leads = 0;
    for (const char* q = p; q > start && IsDBCSLeadByte(static_cast<BYTE>(q[-1])); --q)
        ++leads;
    return leads & 1;
}
