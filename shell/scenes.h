// Scene set-up: the swap of each scene's pictures and sounds, fog, camera, scenery, music and the
// boss entrance, and the objects of the title, the menu and the courses.
#pragma once
#include "sprites/spriteindices.h"

#include <cstdint>

class Tmainformstate;

// Picture indices of the scene pictures, each named after its SPRITE resource number; -1 while
// the scene that uses it is not loaded. A run of numbers loaded together takes consecutive indices.
inline std::int32_t Sprite140 = -1;
inline std::int32_t Sprite192 = -1;
inline std::int32_t Sprite193 = -1;
inline std::int32_t Sprite194 = -1;
inline std::int32_t Sprite195 = -1;
inline std::int32_t Sprite196 = -1;
inline std::int32_t Sprite197 = -1;
inline std::int32_t Sprite198 = -1;
inline std::int32_t Sprite199 = -1;
inline std::int32_t Sprite200 = -1;
inline std::int32_t Sprite201 = -1;
inline std::int32_t Sprite202 = -1;
inline std::int32_t Sprite203 = -1;
inline std::int32_t Sprite204 = -1;
inline std::int32_t Sprite205 = -1;
inline std::int32_t Sprite206 = -1;
inline std::int32_t Sprite207 = -1;
inline std::int32_t Sprite208 = -1;
inline std::int32_t Sprite209 = -1;
inline std::int32_t Sprite210 = -1;
inline std::int32_t Sprite212 = -1;
inline std::int32_t Sprite213 = -1;
inline std::int32_t Sprite214 = -1;
inline std::int32_t Sprite215 = -1;
inline std::int32_t Sprite216 = -1;
inline std::int32_t Sprite217 = -1;
inline std::int32_t Sprite218 = -1;
inline std::int32_t Sprite220 = -1;
inline std::int32_t Sprite232 = -1;
inline std::int32_t Sprite233 = -1;
inline std::int32_t Sprite234 = -1;
inline std::int32_t Sprite235 = -1;
inline std::int32_t Sprite236 = -1;
inline std::int32_t Sprite260 = -1;
inline std::int32_t Sprite261 = -1;
inline std::int32_t Sprite262 = -1;
inline std::int32_t Sprite263 = -1;
inline std::int32_t Sprite264 = -1;
inline std::int32_t Sprite265 = -1;
inline std::int32_t Sprite266 = -1;
inline std::int32_t Sprite287 = -1;

// Sets Scene and Phase, swaps the resources when the scene differs from PrevScene, and runs the
// steps of the scene and phase. The form's SetupScene hook calls this.
void SetupScene(Tmainformstate& form, std::int32_t scene, std::int32_t phase);

// Camera := (pi * angleX, pi * angleY, pi * angleZ, offsets), and CameraTarget the same, so no
// easing follows.
void SetCamera(Tmainformstate& form, float angleX, float angleY, float angleZ, float offsetX, float offsetY,
               float offsetZ);

// The sounds (registered once, never dropped) and the pictures of a scene.
void LoadSceneResources(Tmainformstate& form, std::int32_t scene);
// The pictures of a scene; for the menu also the level goes back to the settings.
void FreeSceneResources(Tmainformstate& form, std::int32_t scene);
// The pictures the two courses share.
void LoadCourseSprites();
void FreeCourseSprites();

// The device's fog colour (0xRRGGBB), when there is a device.
void SendFogColor(std::uint32_t rgb);

// The boss warning: sound, red pulses, caption and line.
void ShowWarning();
