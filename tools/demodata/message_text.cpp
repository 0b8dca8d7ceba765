// The texts of the demo's "Data\Message.txt", one entry per line the client cites.
//
// Player-facing lines are Traditional Chinese in Big5, written as byte escapes so this file
// stays ASCII; the comment above each says what it reads. Log, start-up box and debug lines
// are English.
//
// Rules every text here keeps:
// - A line the client fills with arguments has exactly the conversions of those arguments,
//   in order. A line used without arguments holds no '%' at all: some of those lines go
//   through a formatter (pre-game boxes, some chat lines) and others are shown as they stand,
//   so a "%%" would be wrong in one place or the other.
// - No double-byte character has 0x5C as its second byte: the table's splitter would turn
//   such a byte and a following 'n' into a line break.
// - A "\n" (backslash and n in the file) is where the client breaks the line.
#include "tools/demodata/demodata.h"

const DemoMessageLine kDemoMessageLines[] = {
    // The game title: window text, class name, message-box caption.
    {1, "Orvane"},
    // Log: closing line.
    {2, "Orvane closed."},
    // Box: single instance.
    {3, "Orvane is already running."},
    {4, "The window class could not be registered."},
    {5, "The main window could not be created."},
    {6, "The fonts could not be created."},
    // Box: hidden start or wrong command line.
    {7, "Please start Orvane through its patcher."},
    {8, "Patch.ver cannot be opened. Please reinstall Orvane."},
    // Log.
    {9, "Start-up stopped: there is no main window."},
    {10, "The network library could not be started."},
    {11, "The local network addresses could not be listed."},
    // Log.
    {12, "DirectSound is not used; the game runs without sound."},
    // Log.
    {13, "The mixer could not be opened."},
    // Log.
    {14, "Direct3D could not be started."},
    {15, "Direct3D: there is no memory for the display record."},
    {16, "Direct3D 8 is not available on this system."},
    {17, "Direct3D: the display mode cannot be read."},
    {18, "Direct3D: the device cannot be created."},
    // Not cited; kept for the unused error code 5.
    {19, "Direct3D start-up failed (code 5)."},
    // Not cited; kept for the unused error code 6.
    {20, "Direct3D start-up failed (code 6)."},
    {21, "Direct3D: the render target cannot be used."},
    {22, "To play in a window the desktop needs at least 800 x 600 in 16- or 32-bit colour."},
    // Log header: hour, minute, second.
    {24, "Orvane error log, started at %02d:%02d:%02d"},
    // Log entry: hour, minute, second, text.
    {25, "[%02d:%02d:%02d] %s"},
    // You are not in a party.
    {26, "\xA7\x41\xA4\xA3\xA6\x62\xB6\xA4\xA5\xEE\xA4\xA4\xA1\x43"},
    // Only the party leader can invite.
    {27,
     "\xA5\x75\xA6\xB3\xB6\xA4\xAA\xF8\xA5\x69\xA5\x48\xC1\xDC\xBD\xD0\xB6\xA4\xAD\xFB\xA1\x43"},
    // Lines 29 to 92 are the help text; the client skips the empty ones.
    // Help: Commands:
    {29, "\xAB\xFC\xA5\x4F\xBB\xA1\xA9\xFA\xA1\x47"},
    // Help: /where shows the map and position.
    {30,
     "/where  \xC5\xE3\xA5\xDC\xA5\xD8\xAB\x65\xAA\xBA\xA6\x61\xB9\xCF\xBB\x50\xAE\x79\xBC\xD0"},
    // Help: /savechat saves the chat log.
    {31, "/savechat  \xC0\x78\xA6\x73\xB2\xE1\xA4\xD1\xB0\x4F\xBF\xFD"},
    // Help: /effect toggles particle effects.
    {32, "/effect  \xB6\x7D\xC3\xF6\xB2\xC9\xA4\x6C\xAF\x53\xAE\xC4"},
    // Help: /fog toggles fog.
    {33, "/fog  \xB6\x7D\xC3\xF6\xC3\xFA"},
    // Help: /skip toggles frame skipping.
    {34, "/skip  \xB6\x7D\xC3\xF6\xB8\xF5\xAE\xE6"},
    // Help: /sound toggles sound.
    {35, "/sound  \xB6\x7D\xC3\xF6\xAD\xB5\xAE\xC4"},
    // Help: /music toggles music.
    {36, "/music  \xB6\x7D\xC3\xF6\xAD\xB5\xBC\xD6"},
    // Help: /sell sets up a personal shop.
    {37, "/sell  \xB6\x7D\xB3\x5D\xAD\xD3\xA4\x48\xB0\xD3\xA9\xB1"},
    // Help: +party text, party channel.
    {38, "+party \xA4\xE5\xA6\x72  \xB6\xA4\xA5\xEE\xC0\x57\xB9\x44"},
    // Help: +friend text, friend channel.
    {39, "+friend \xA4\xE5\xA6\x72  \xA6\x6E\xA4\xCD\xC0\x57\xB9\x44"},
    // Help: /name text, whisper.
    {40, "/\xA6\x57\xA6\x72 \xA4\xE5\xA6\x72  \xB1\x4B\xBB\x79"},
    // Help: /help or /h shows this help.
    {41, "/help \xA9\xCE /h  \xC5\xE3\xA5\xDC\xB3\x6F\xA5\xF7\xBB\xA1\xA9\xFA"},
    // Map name, map file, x, z.
    {94, "\xA6\x61\xB9\xCF %s (%s)  \xAE\x79\xBC\xD0 %d, %d"},
    // Chat log header: year, month, day, hour, minute, second.
    {95, "\xB2\xE1\xA4\xD1\xB0\x4F\xBF\xFD %04d/%02d/%02d %02d:%02d:%02d"},
    // Chat log saved: path.
    {96, "\xB2\xE1\xA4\xD1\xB0\x4F\xBF\xFD\xA4\x77\xC0\x78\xA6\x73\xA1\x47%s"},
    // Cannot create the chat log: path.
    {97, "\xB5\x4C\xAA\x6B\xAB\xD8\xA5\xDF\xB2\xE1\xA4\xD1\xB0\x4F\xBF\xFD\xA1\x47%s"},
    // Log.
    {98, "Map: the cell grid cannot be opened."},
    // Log.
    {99, "Map: there is no memory for the cell grid."},
    // Loading caption: reading the map...
    {100, "\xC5\xAA\xA8\xFA\xA6\x61\xB9\xCF..."},
    // Loading caption: reading the cell grid...
    {101, "\xC5\xAA\xA8\xFA\xA6\x61\xB9\xCF\xAE\xE6..."},
    // Log.
    {102, "Map: the terrain could not be loaded."},
    // Loading caption: reading the terrain...
    {103, "\xC5\xAA\xA8\xFA\xA6\x61\xA7\xCE..."},
    // Loading caption: reading the scene...
    {105, "\xC5\xAA\xA8\xFA\xB3\xF5\xB4\xBA..."},
    // This skill cannot be used from the quick bar.
    {106, "\xB3\x6F\xAD\xD3\xA7\xDE\xAF\xE0\xA4\xA3\xAF\xE0\xB1\x71\xA7\xD6\xB1\xB6\xA6\x43\xA8\xCF"
          "\xA5\xCE\xA1\x43"},
    // Log: full path of the set file.
    {107, "Sprite set missing: %s"},
    // The patcher's window title (compared, never shown).
    {108, "Orvane Patcher"},
    // Log.
    {113, "The patcher was updated."},
    // The invitation was withdrawn.
    {114, "\xC1\xDC\xBD\xD0\xA4\x77\xB8\x67\xA8\xFA\xAE\xF8\xA4\x46\xA1\x43"},
    // The party-battle invitation was withdrawn.
    {115, "\xB6\xA4\xA5\xEE\xB9\xEF\xBE\xD4\xAA\xBA\xC1\xDC\xBD\xD0\xA4\x77\xB8\x67\xA8\xFA\xAE\xF8"
          "\xA4\x46\xA1\x43"},
    // The trade invitation was withdrawn.
    {116,
     "\xA5\xE6\xA9\xF6\xAA\xBA\xC1\xDC\xBD\xD0\xA4\x77\xB8\x67\xA8\xFA\xAE\xF8\xA4\x46\xA1\x43"},
    // Particle effects: off
    {117, "\xB2\xC9\xA4\x6C\xAF\x53\xAE\xC4\xA1\x47\xC3\xF6"},
    // Particle effects: on
    {118, "\xB2\xC9\xA4\x6C\xAF\x53\xAE\xC4\xA1\x47\xB6\x7D"},
    // Fog: off
    {119, "\xC3\xFA\xA1\x47\xC3\xF6"},
    // Fog: on
    {120, "\xC3\xFA\xA1\x47\xB6\x7D"},
    // Frame skipping: off
    {121, "\xB8\xF5\xAE\xE6\xA1\x47\xC3\xF6"},
    // Frame skipping: on
    {122, "\xB8\xF5\xAE\xE6\xA1\x47\xB6\x7D"},
    // Sound: off
    {123, "\xAD\xB5\xAE\xC4\xA1\x47\xC3\xF6"},
    // Sound: on
    {124, "\xAD\xB5\xAE\xC4\xA1\x47\xB6\x7D"},
    // You cannot talk now.
    {125, "\xA7\x41\xB2\x7B\xA6\x62\xA4\xA3\xAF\xE0\xBB\xA1\xB8\xDC\xA1\x43"},
    // Please enter the account.
    {126, "\xBD\xD0\xBF\xE9\xA4\x4A\xB1\x62\xB8\xB9\xA1\x43"},
    // Please enter the password.
    {127, "\xBD\xD0\xBF\xE9\xA4\x4A\xB1\x4B\xBD\x58\xA1\x43"},
    // Please wait a moment before logging in again.
    {128, "\xBD\xD0\xB5\x79\xAD\xD4\xA6\x41\xB5\x6E\xA4\x4A\xA1\x43"},
    // Logging in...
    {129, "\xB5\x6E\xA4\x4A\xA4\xA4..."},
    // Connecting to server name...
    {130, "\xB3\x73\xBD\x75\xA8\xEC %s ..."},
    // Cannot connect to the game server.
    {131,
     "\xB5\x4C\xAA\x6B\xB3\x73\xBD\x75\xA8\xEC\xB9\x43\xC0\xB8\xA6\xF8\xAA\x41\xBE\xB9\xA1\x43"},
    // Reading the character list again...
    {132, "\xAD\xAB\xB7\x73\xC5\xAA\xA8\xFA\xA8\xA4\xA6\xE2\xA6\x43\xAA\xED..."},
    // Delete this character? (two lines)
    {133,
     "\xBD\x54\xA9\x77\xAD\x6E\xA7\x52\xB0\xA3\\n\xB3\x6F\xAD\xD3\xA8\xA4\xA6\xE2\xB6\xDC\xA1\x48"},
    // Deleting the character...
    {134, "\xA7\x52\xB0\xA3\xA8\xA4\xA6\xE2\xA4\xA4..."},
    // Creating the character...
    {135, "\xAB\xD8\xA5\xDF\xA8\xA4\xA6\xE2\xA4\xA4..."},
    // This name cannot be used.
    {136, "\xB3\x6F\xAD\xD3\xA6\x57\xA6\x72\xA4\xA3\xAF\xE0\xA8\xCF\xA5\xCE\xA1\x43"},
    // Creation cancelled, reading the character list...
    {137,
     "\xA8\xFA\xAE\xF8\xAB\xD8\xA5\xDF\xA1\x41\xC5\xAA\xA8\xFA\xA8\xA4\xA6\xE2\xA6\x43\xAA\xED..."},
    // Version line: the three version bytes.
    {138, "Ver %d.%d.%d"},
    // Connecting to the login server...
    {139, "\xB3\x73\xBD\x75\xA8\xEC\xB5\x6E\xA4\x4A\xA6\xF8\xAA\x41\xBE\xB9..."},
    // Cannot connect to the server.
    {140, "\xB5\x4C\xAA\x6B\xB3\x73\xBD\x75\xA8\xEC\xA6\xF8\xAA\x41\xBE\xB9\xA1\x43"},
    // The server list is wrong.
    {141, "\xA6\xF8\xAA\x41\xBE\xB9\xA6\x43\xAA\xED\xBF\xF9\xBB\x7E\xA1\x43"},
    // Wrong account or password.
    {142, "\xB1\x62\xB8\xB9\xA9\xCE\xB1\x4B\xBD\x58\xBF\xF9\xBB\x7E\xA1\x43"},
    // This account is already in use.
    {143,
     "\xB3\x6F\xAD\xD3\xB1\x62\xB8\xB9\xA4\x77\xB8\x67\xA6\x62\xA8\xCF\xA5\xCE\xA4\xA4\xA1\x43"},
    // The server refused the connection.
    {144, "\xA6\xF8\xAA\x41\xBE\xB9\xA9\xDA\xB5\xB4\xB3\x73\xBD\x75\xA1\x43"},
    // This account is suspended.
    {145, "\xB3\x6F\xAD\xD3\xB1\x62\xB8\xB9\xA4\x77\xB8\x67\xB0\xB1\xA5\xCE\xA1\x43"},
    // Wrong version, please update the game.
    {146,
     "\xAA\xA9\xA5\xBB\xA4\xA3\xB2\xC5\xA1\x41\xBD\xD0\xA7\xF3\xB7\x73\xB9\x43\xC0\xB8\xA1\x43"},
    // The server is full.
    {147, "\xA6\xF8\xAA\x41\xBE\xB9\xA4\x48\xBC\xC6\xA4\x77\xBA\xA1\xA1\x43"},
    // The server refused the request.
    {148, "\xA6\xF8\xAA\x41\xBE\xB9\xA9\xDA\xB5\xB4\xA4\x46\xAD\x6E\xA8\x44\xA1\x43"},
    // The server is under maintenance.
    {149, "\xA6\xF8\xAA\x41\xBE\xB9\xBA\xFB\xC5\x40\xA4\xA4\xA1\x43"},
    // Login failed.
    {150, "\xB5\x6E\xA4\x4A\xA5\xA2\xB1\xD1\xA1\x43"},
    // The server closed the connection.
    {151, "\xA6\xF8\xAA\x41\xBE\xB9\xA4\xA4\xC2\x5F\xA4\x46\xB3\x73\xBD\x75\xA1\x43"},
    // The server does not answer.
    {152, "\xA6\xF8\xAA\x41\xBE\xB9\xA8\x53\xA6\xB3\xA6\x5E\xC0\xB3\xA1\x43"},
    // Reading the character list...
    {153, "\xC5\xAA\xA8\xFA\xA8\xA4\xA6\xE2\xA6\x43\xAA\xED..."},
    // Connecting again to server name...
    {156, "\xAD\xAB\xB7\x73\xB3\x73\xBD\x75\xA8\xEC %s ..."},
    // The connection to the server was lost.
    {157,
     "\xBB\x50\xA6\xF8\xAA\x41\xBE\xB9\xAA\xBA\xB3\x73\xBD\x75\xA4\xA4\xC2\x5F\xA4\x46\xA1\x43"},
    // The character cannot be deleted.
    {158, "\xB5\x4C\xAA\x6B\xA7\x52\xB0\xA3\xA8\xA4\xA6\xE2\xA1\x43"},
    // The character cannot be created.
    {159, "\xB5\x4C\xAA\x6B\xAB\xD8\xA5\xDF\xA8\xA4\xA6\xE2\xA1\x43"},
    // This name is taken.
    {160,
     "\xB3\x6F\xAD\xD3\xA6\x57\xA6\x72\xA4\x77\xB8\x67\xA6\xB3\xA4\x48\xA8\xCF\xA5\xCE\xA1\x43"},
    // Wrong character data, please choose again.
    {161, "\xA8\xA4\xA6\xE2\xB8\xEA\xAE\xC6\xBF\xF9\xBB\x7E\xA1\x41\xBD\xD0\xAD\xAB\xB7\x73\xBF\xEF"
          "\xBE\xDC\xA1\x43"},
    // Entering the world...
    {162, "\xB6\x69\xA4\x4A\xB9\x43\xC0\xB8\xA5\x40\xAC\xC9..."},
    // Preparing the map...
    {163, "\xB7\xC7\xB3\xC6\xA6\x61\xB9\xCF..."},
    // Reading the characters...
    {164, "\xC5\xAA\xA8\xFA\xA8\xA4\xA6\xE2..."},
    // Reading the items...
    {165, "\xC5\xAA\xA8\xFA\xAA\xAB\xAB\x7E..."},
    // Almost done...
    {166, "\xA7\x59\xB1\x4E\xA7\xB9\xA6\xA8..."},
    // Skill window: capacity cost.
    {167, "%d"},
    // Shop row: price, gold.
    {168, "%d \xAA\xF7"},
    // Item row: count.
    {169, "x%d"},
    // NPC store menu.
    {170, "\xB0\xD3\xA9\xB1"},
    // Wrong dialogue data.
    {171, "\xB9\xEF\xB8\xDC\xB8\xEA\xAE\xC6\xBF\xF9\xBB\x7E\xA1\x43"},
    // Inviter invites you to a party.
    {172, "%s \xC1\xDC\xBD\xD0\xA7\x41\xA5\x5B\xA4\x4A\xB6\xA4\xA5\xEE\xA1\x43"},
    // Inviter wants to trade with you.
    {173, "%s \xB7\x51\xAD\x6E\xA9\x4D\xA7\x41\xA5\xE6\xA9\xF6\xA1\x43"},
    // Composite value.
    {174, "\xA6\x58\xA6\xA8\xAD\xC8 %d"},
    // How many? (at most n)
    {175, "\xAD\x6E\xB2\xBE\xB0\xCA\xA6\x68\xA4\xD6\xAD\xD3\xA1\x48(\xB3\xCC\xA6\x68 %d)"},
    // Invites you to a party battle.
    {176, "\xC1\xDC\xBD\xD0\xA7\x41\xB6\x69\xA6\xE6\xB6\xA4\xA5\xEE\xB9\xEF\xBE\xD4\xA1\x43"},
    // A monster cannot join a party.
    {178,
     "\xA4\xA3\xAF\xE0\xC1\xDC\xBD\xD0\xA9\xC7\xAA\xAB\xA5\x5B\xA4\x4A\xB6\xA4\xA5\xEE\xA1\x43"},
    // You cannot trade with a monster.
    {179, "\xA4\xA3\xAF\xE0\xA9\x4D\xA9\xC7\xAA\xAB\xA5\xE6\xA9\xF6\xA1\x43"},
    // Just fought, wait a moment before leaving.
    {180, "\xAD\xE8\xBE\xD4\xB0\xAB\xB9\x4C\xA1\x41\xBD\xD0\xB5\x79\xAD\xD4\xA6\x41\xC2\xF7\xB6\x7D"
          "\xA1\x43"},
    // Cannot create the socket.
    {181, "\xB5\x4C\xAA\x6B\xAB\xD8\xA5\xDF\xBA\xF4\xB8\xF4\xB3\x73\xBD\x75\xA1\x43"},
    // The network notification failed.
    {182, "\xBA\xF4\xB8\xF4\xB3\x5D\xA9\x77\xA5\xA2\xB1\xD1\xA1\x43"},
    // Connect failed: error text.
    {183, "\xB3\x73\xBD\x75\xA5\xA2\xB1\xD1\xA1\x47%s"},
    // Read error: error text.
    {184, "\xBA\xF4\xB8\xF4\xC5\xAA\xA8\xFA\xBF\xF9\xBB\x7E\xA1\x47%s"},
    // Debug: read error text.
    {185, "Game connection read error: %s"},
    // The server refused the login.
    {186, "\xA6\xF8\xAA\x41\xBE\xB9\xA9\xDA\xB5\xB4\xB5\x6E\xA4\x4A\xA1\x43"},
    // This account is already in the game.
    {187,
     "\xB3\x6F\xAD\xD3\xB1\x62\xB8\xB9\xA4\x77\xB8\x67\xA6\x62\xB9\x43\xC0\xB8\xA4\xA4\xA1\x43"},
    // Debug.
    {188, "Game server refusal 17."},
    // The character data could not be read.
    {189, "\xA8\xA4\xA6\xE2\xB8\xEA\xAE\xC6\xC5\xAA\xA8\xFA\xA5\xA2\xB1\xD1\xA1\x43"},
    // The server refused the character.
    {190, "\xA6\xF8\xAA\x41\xBE\xB9\xA9\xDA\xB5\xB4\xA4\x46\xA8\xA4\xA6\xE2\xA1\x43"},
    // The server refused the request.
    {191, "\xA6\xF8\xAA\x41\xBE\xB9\xA9\xDA\xB5\xB4\xA4\x46\xAD\x6E\xA8\x44\xA1\x43"},
    // Debug.
    {192, "Game server refusal 22."},
    // The server is under maintenance.
    {193, "\xA6\xF8\xAA\x41\xBE\xB9\xBA\xFB\xC5\x40\xA4\xA4\xA1\x43"},
    // Wrong version, please update the game.
    {194,
     "\xAA\xA9\xA5\xBB\xA4\xA3\xB2\xC5\xA1\x41\xBD\xD0\xA7\xF3\xB7\x73\xB9\x43\xC0\xB8\xA1\x43"},
    // Debug.
    {195, "Game server refusal 24."},
    // The server is busy, please wait.
    {196,
     "\xA6\xF8\xAA\x41\xBE\xB9\xA6\xA3\xB8\x4C\xA4\xA4\xA1\x41\xBD\xD0\xB5\x79\xAD\xD4\xA1\x43"},
    // Debug.
    {197, "Game server refusal 25."},
    // The server is full.
    {198, "\xA6\xF8\xAA\x41\xBE\xB9\xA4\x48\xBC\xC6\xA4\x77\xBA\xA1\xA1\x43"},
    // Login failed.
    {199, "\xB5\x6E\xA4\x4A\xA5\xA2\xB1\xD1\xA1\x43"},
    // Debug.
    {200, "Game server closed the session."},
    // Debug.
    {201, "Character deleted."},
    // Debug.
    {202, "Character deletion refused."},
    // Debug.
    {203, "Send queue full: request dropped."},
    // Debug.
    {204, "Send error: connection closed."},
    // Debug.
    {205, "Nothing was sent: connection closed."},
    // Log.
    {206, "The socket library is not version 1.1."},
    // Log: error number, error text.
    {207, "The socket library did not start: error %d (%s)"},
    // You are already in a party.
    {208, "\xA7\x41\xA4\x77\xB8\x67\xA6\x62\xB6\xA4\xA5\xEE\xA4\xA4\xA1\x43"},
    // No skills while running a personal shop.
    {355, "\xB6\x7D\xA9\xB1\xAE\xC9\xA4\xA3\xAF\xE0\xA8\xCF\xA5\xCE\xA7\xDE\xAF\xE0\xA1\x43"},
    // Race 0: human.
    {656, "\xA4\x48\xC3\xFE"},
    // Race 1: elf.
    {657, "\xBA\xEB\xC6\x46"},
    // Race 2: dwarf.
    {658, "\xB8\x47\xA4\x48"},
    // Race 3: orc.
    {659, "\xC3\x7E\xA4\x48"},
    // Race 4: giant.
    {660, "\xA5\xA8\xA4\x48"},
    // A monster cannot be a friend.
    {713, "\xA4\xA3\xAF\xE0\xA7\xE2\xA9\xC7\xAA\xAB\xA5\x5B\xAC\xB0\xA6\x6E\xA4\xCD\xA1\x43"},
    // Disconnected, please log in again.
    {747, "\xB3\x73\xBD\x75\xA4\x77\xA4\xA4\xC2\x5F\xA1\x41\xBD\xD0\xAD\xAB\xB7\x73\xB5\x6E\xA4\x4A"
          "\xA1\x43"},
    // A monster cannot join a guild.
    {776,
     "\xA4\xA3\xAF\xE0\xC1\xDC\xBD\xD0\xA9\xC7\xAA\xAB\xA5\x5B\xA4\x4A\xA4\xBD\xB7\x7C\xA1\x43"},
    // You cannot invite to a guild now.
    {777,
     "\xB2\x7B\xA6\x62\xA4\xA3\xAF\xE0\xC1\xDC\xBD\xD0\xA5\x5B\xA4\x4A\xA4\xBD\xB7\x7C\xA1\x43"},
    // Only the guild master can invite.
    {778,
     "\xA5\x75\xA6\xB3\xB7\x7C\xAA\xF8\xA5\x69\xA5\x48\xC1\xDC\xBD\xD0\xB7\x7C\xAD\xFB\xA1\x43"},
    // Inviter invites you to a guild.
    {779, "%s \xC1\xDC\xBD\xD0\xA7\x41\xA5\x5B\xA4\x4A\xA4\xBD\xB7\x7C\xA1\x43"},
    // Personal shop row: price, gold.
    {801, "%d \xAA\xF7"},
    // Music: off
    {805, "\xAD\xB5\xBC\xD6\xA1\x47\xC3\xF6"},
    // Music: on
    {806, "\xAD\xB5\xBC\xD6\xA1\x47\xB6\x7D"},
    // At what price?
    {807, "\xAD\x6E\xA5\xCE\xA6\x68\xA4\xD6\xBF\xFA\xA5\x58\xB0\xE2\xA1\x48"},
};

const size_t kDemoMessageLineCount = sizeof kDemoMessageLines / sizeof kDemoMessageLines[0];
