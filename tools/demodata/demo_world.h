// The demo's world files: the sprite sets with their textures and the item, skill and
// dialogue tables, each written with the shared fixture writers.
#pragma once

#include "tools/demodata/data_table_writer.h"

#include <string>
#include <vector>

// What the demo's sprites cover: the test server's two characters (body 3 with head 1, body
// 7 with head 11 and its tail), the weapon sets of their body sets and of body set 1 (the
// arrow frames), helmets 1..4, NPC models 0..3, all 24 emotions, the nine weapon textures,
// the common textures and these monster types. Besides, the body and head sets of every
// figure the creation screen offers (from its option table; no weapon sets).
constexpr int kDemoBodySets[] = {3, 7};
constexpr int kDemoHeads[] = {1, 11};
constexpr int kDemoWeaponSets[] = {1, 3, 7};
constexpr int kDemoHelmets = 4;
constexpr int kDemoNpcModels = 4;
constexpr int kDemoMonsterTypes[] = {5, 200, 201, 202, 203};

// The sprite sets and their textures under "Data" and "Char", and the common textures under
// "Texture" that the interface's own list does not already write. False with the reason in
// *error when a file cannot be written; *written (when given) gets every file's path
// relative to the folder ("Data/BodyMale3.cd1" ...).
bool DemoSpritesWrite(const char* dir, std::string* error,
                      std::vector<std::string>* written = nullptr);

// "Data/Item.ctn", "ItemDesc.cat", "Skill.ctn", "SkillDesc.cat", "NPCClientData.cat" and
// "Skill.dat".
bool DemoTablesWrite(const char* dir, std::string* error);
const std::vector<std::string>& DemoTableFiles();
// What those files hold.
std::vector<ItemNameLine> DemoItemNames();
std::vector<NumberedText> DemoItemDescs();
std::vector<NumberedText> DemoSkillNames();
std::vector<NumberedText> DemoSkillDescs();
std::vector<NumberedText> DemoNpcTexts();
std::vector<SkillCosts> DemoSkillCosts();

// The twenty skill-effect sets "Data/E_<name>.cd6" of the skill-effect table with their
// textures "Effect/E_<name>.txb" (256 x 256, A8R8G8B8). *written (when given) gets every
// file's path relative to the folder.
bool DemoSkillEffectsWrite(const char* dir, std::string* error,
                           std::vector<std::string>* written = nullptr);
// The steps of layer 0 of the demo's effect set 1..20; 0 for other numbers.
int DemoSkillEffectSteps(int set);
