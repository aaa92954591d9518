// A picture (caption, title, report item) with an optional sound on its first drawn frame and an
// optional blink that follows the wall clock. A texture is drawn centred on (X, Y) and turned by
// Rotation3D; a plain surface with its top-left corner at (X, Y).
#pragma once
#include "sprites/sprite.h"

#include <cstdint>
#include <memory>
#include <string>

class tsimplesprite : public tsprite {
public:
    struct sized_t {};
    struct rotated_t {};
    struct blinking_t {};
    static constexpr sized_t Sized{};
    static constexpr rotated_t Rotated{};
    static constexpr blinking_t Blinking{};

    tsimplesprite(sized_t, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  TFloatPoint velocity, std::int32_t sprite);
    tsimplesprite(rotated_t, std::int32_t x, std::int32_t y, float rx, float ry, float rz, TFloatPoint velocity,
                  std::int32_t sprite);
    tsimplesprite(blinking_t, std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t sprite);

    static std::unique_ptr<tsimplesprite> CreateSized(std::int32_t x, std::int32_t y, std::int32_t width,
                                                      std::int32_t height, TFloatPoint velocity, std::int32_t sprite);
    static std::unique_ptr<tsimplesprite> CreateRotated(std::int32_t x, std::int32_t y, float rx, float ry, float rz,
                                                        TFloatPoint velocity, std::int32_t sprite);
    static std::unique_ptr<tsimplesprite> CreateBlinking(std::int32_t x, std::int32_t y, TFloatPoint velocity,
                                                         std::int32_t sprite);

    void Draw() override;

    std::uint8_t BlinkHidden = 0;
    std::uint8_t Blink = 0;
    std::uint32_t BlinkStart = 0; // timeGetTime milliseconds
    std::string Sound;
    std::uint8_t SoundPending = 0;
    std::int32_t Sprite = 0;
};
