// The pre-game screens: the frame that draws the logo, login, server-list and character
// screens, and the button pressed on the current one.
#pragma once

#include "ui/ui.h"

// The button pressed on the current pre-game screen, 0 none; the release acts on it. The
// state machine clears it at every change of screen, so a release never lands on a button
// of the screen that came after the press.
extern int iLobbyButton;

// The game draws its own pointer over every screen (the system cursor stays hidden for the
// whole run), so it is shown from start-up on.
extern DWORD bCursorShown;
constexpr int kLobbyCursor = 4; // the pointer's entry of the cursor table

// Where the server list's thumb was taken: the cursor's x and its y less the thumb offset.
extern int iGrabX, iGrabY;
extern DWORD bGrabWarped; // 1 while the echo of a cursor warp is still to come

void LobbyFrameRender(); // draws and presents one pre-game frame by phase and state

// ---- Login dialog, message and wait boxes ------------------------------------------------
// Presses (they read iMouseX and iMouseY) record the button hit; releases act on it.
void LoginDialogDown();
void OkButtonDown();     // the OK of a message box: button 1
void CancelButtonDown(); // the Cancel of a wait box: button 2
void LoginDialogUp();
void LoginMessageUp();
void LoginWaitUp();
// The page the web-page button opens: the "Address" of section "WebPage" in "IPData.ini",
// else kWebPageDefault. Only an http or https address without blanks, quotes or control
// characters is opened.
constexpr char kWebPageDefault[] = "https://orvane.example/";
void WebPageOpen();

// ---- Server list ----------------------------------------------------------------------
constexpr int kServerRowsShown = 6;
void ServerListDown();
void ServerListUp();
void ServerWaitUp();
// The first row shown moves by rows (not past either end) and the thumb follows; nothing
// moves while the list fits its six rows.
void ServerListScroll(int rows);
// The thumb dragged by dy pixels (not past either end of its track) and the rows with it.
void ServerThumbDrag(int dy);

// ---- The character screens' own parts (their screens are drawn inside this frame) --------
void CharSelectDown();
void CharDeleteDown();
void CharCreateDown();
void CharSelectDblClk();
void CharListWaitUp();
void CharSelectUp();
void CharDeleteUp();
void CharMessageUp();
void CharCreateMessageUp();
void CharCreateUp();
void CharCreateWaitUp();
// Painters inside the frame: the select screen, the delete question and the creation
// screen, each with the login dialog atlas bound; the creation screen's class picture comes
// before that atlas.
void CharSelectDraw();
void CharDeleteAskDraw();
void CharCreateDraw();
void CharClassPictureDraw();

// ---- Character creation ------------------------------------------------------------------
// One class option of the creation screen: whether it can be chosen, its class and the body
// model it gives.
struct CreateOptionRecord {
    int32_t m_bSelectable;
    int32_t m_iJob;
    int32_t m_iBodySet;
};
constexpr int kCreateBodyTypes = 5;       // body types 0..4
constexpr int kCreateOptionRows = 10;     // row = body type x 2 + sex - 1
constexpr int kCreateOptionPositions = 7; // positions 1..6; 0 is never offered
extern const CreateOptionRecord aCreateOptions[kCreateOptionRows][kCreateOptionPositions];
// The option at a position for a body type and a sex byte (1 male, 2 female); null for any
// value outside the table.
const CreateOptionRecord* CreateOptionAt(int bodyType, int sex, int position);
// The head models a body type and sex offer: CreateHeadBase .. + kHeadModelsPerKind - 1
// (those with a name in the head table).
constexpr int kHeadModelsPerKind = 10;
int CreateHeadBase(int bodyType, int sex);

// The choices of the character being created (in the selected slot's record, which holds its
// sex and stats meanwhile).
extern int iCreateBodyType;   // 0..4
extern int iCreateHead;       // head model
extern int iCreateHeadColor;  // 0..4
extern int iCreateOption;     // 1..6, 0 none
extern int iCreateJob;        // the class of the chosen option, 0 none
extern int iCreateBodySet;    // the body model of the chosen option
extern int iCreateHelmet;     // always 0
extern int iCreatePoints;     // stat points left to place
extern int iCreateHeldButton; // 1..11 while a creation button is held, 0 none
extern DWORD bCreateReady;    // 1 when the create button may act
// bCreateReady from the choices and the name box: no points left, a name typed, and a chosen
// option that the current body type and sex offer.
void CharCreateReadyUpdate();
// One step of a held stat arrow (1..8: minus and plus of the four rows), as a press or the
// held button's repeat makes it; 1 when a stat changed.
int CharCreateStatStep(int button);

// The selected slot's record, or null when iCharIndex names no slot.
struct CharacterRecord;
CharacterRecord* CharSlotSelected();
// Opens the creation screen on the selected slot: its record cleared to a male of body type 0
// with 5 in each stat, the name box emptied (13 bytes at most) and active, no choice made.
void CharCreateEnter();
