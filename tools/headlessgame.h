// The real main form run headless (offscreen video, dummy audio unless chosen otherwise) in a scratch
// folder of its own with the default settings, for the tools that play the game by program.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>

class Tmainform;

// Makes the folder (prepare may put files in it first), starts the form there and returns play's
// status; 1 when the folder cannot be made or play throws, with the reason on stderr after the tool's
// name. The forms and the folder are gone afterwards.
int RunHeadlessGame(const char* tool, const std::function<int(Tmainform&)>& play,
                    const std::function<void(const std::filesystem::path&)>& prepare = {});

// The keys of a scripted player for frame n of a game: shot held in long bursts, the stick swept left
// and right with some up and down, lasers, blade swings, rolls and reloads at their own periods. Never
// credit or start.
std::array<std::uint8_t, 256> ScriptedPilotKeys(int frame);
