// The reference play scene: one moment of play in the demo village, as the client itself sets
// it up (the game initialisation, the common sprites, MapLoad and the map's fog), on an
// 800 x 600 16-bit software device. 399 actors fill the actor table, spread over the view of
// the follow camera: player characters with all their layers (body, head, tail, weapon,
// helmet), non-player characters and monsters, some outlined, tinted, casting, in a shop or
// dead, all with shadows; 200 particles and 100 floating numbers; name labels, guild lines
// and speech balloons in label mode 2; the heads-up display with its chat, the minimap, the
// quick bar; a cast's markers, the target indicator and the cursor over a non-player
// character. The tests and the benchmark share it; it uses no test framework.
#pragma once

#include "platform/d3d.h"

#include <string>
#include <vector>

class PlayScene {
  public:
    static constexpr int kWidth = 800, kHeight = 600;
    static constexpr int kActors = 399;
    static constexpr int kPlayers = 30, kNpcs = 10; // with the own character: 40 names
    static constexpr int kParticles = 200, kNumbers = 100;
    // The distinct texts of one frame, as many as the text renderer keeps: 40 names, the own
    // second name, 4 guild lines and an alliance, 6 balloons, the picked character's name and
    // the heads-up display's 11 (level, three gauges, experience, the chat input, five lines).
    static constexpr int kTexts = 64;

    // Everything, in a scratch folder of demo data; false with the reason in *error.
    bool Make(std::string* error);
    // Gives back what Make took and puts the client's globals back to their rest values.
    void Free();
    ~PlayScene() { Free(); }

    // The world's share of one play frame: the actor update, the sprite quads, the draw
    // lists with the terrain cull, and the actors' animation step.
    void WorldUpdate();
    // The game frame, then one client tick's ageing of the text cache.
    void Frame();

    IDirect3DDevice8* Device() const { return dev_; }
    std::vector<DWORD> Pixels() const; // the back buffer as X8R8G8B8, row after row
    const std::string& Folder() const { return dir_; }

    // Slots of the scene's particular actors.
    int OwnSlot() const { return 1; }
    int PickedNpcSlot() const { return pickedNpc_; }
    int TargetMonsterSlot() const { return targetMonster_; }

  private:
    bool Device(std::string* error);
    bool Client(std::string* error);
    void Actors();
    void Effects();
    void Interface();

    std::string dir_, previousDir_;
    HWND window_ = nullptr;
    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* dev_ = nullptr;
    bool made_ = false;
    int pickedNpc_ = 0, targetMonster_ = 0;
};
