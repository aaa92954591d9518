// The HUD drawn over the finished frame (credits, score panel, weapon bars, lock-on slots, faces,
// gauge, target bar, labels, black-outs) and the battle report of the chapter clears.
#pragma once
#include "shell/mainformframe.h"

#include <cstdint>
#include <string>

// Draws the HUD in screen pixels and gives the gauge its free bonus and cap; DrawOffset and the
// play-field viewport are put back afterwards.
void DrawHUD(Tmainformframe& form);
// Digits and "%" ending at x, 5 pixels apart; any other character is drawn as 0.
void DrawNumber(Tmainformframe& form, const std::string& text, std::int32_t x, std::int32_t y);

// The grade letter of a score in chapters 2 and 8; empty for any other scene.
std::string BattleReportRank(std::int32_t scene, std::int32_t score);
// The seven report items into Overlay, 60 frames apart from startFrame.
void ShowBattleReport(Tmainformframe& form, std::int32_t startFrame);
