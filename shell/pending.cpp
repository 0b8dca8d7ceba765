// Stand-ins for the shell calls whose real versions are not written yet. Each does the least that
// lets start-up go on; the code that builds the real call removes it from here.
#include "shell/errorlog.h"
#include "shell/random.h"
#include "shell/settings.h"
#include "shell/state.h"

// The play frame counts its logic steps here; until it is built every frame is one step.
int iFrameTicks = 1;
// The music table of the play states; until they are built only the pre-game music is named.
char aMapMusic[kMapMusicEntries][64] = {"00.mp3"};
float fFrameTicks = 1.0f;
// The camera's turn inertia, which the play frame decays and adds to the yaw.
float fCameraYawSpeed;
