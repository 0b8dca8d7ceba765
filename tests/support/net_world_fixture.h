// The world tables that the in-game messages write, made and given back for the network's
// tests and fuzz targets, with every global the batch touches back at its start value and the
// chat lines it hands on recorded.
#pragma once

#include "platform/win.h"

#include <string>
#include <vector>

struct ChatShown {
    int kind;
    WORD speaker;
    std::string name, text;
};

// Allocates the actor table, the ground-item table and their id maps (zeroed), resets the own actor, the saved record,
// the player state, the world parts, the loading values, the camera and the map, and puts the
// chat hook in place. NetWorldTablesFree gives it all back and restores the hook.
void NetWorldTablesMake();
void NetWorldTablesFree();
// The chat lines handed on since the tables were made.
std::vector<ChatShown>& NetChatRecord();
// The bytes of the batch handed to WorldMessageIn.
DWORD NetWorldBatch(const std::string& batch);
