// Base class of every game object and visual effect.
#pragma once
#include "display/geometry.h"
#include "platform/graphics/d3dtypes.h"
#include "support/numeric.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

class tsprite;

// Next Serial; only tsprite's constructor reads and advances it. Never reset.
extern std::int32_t SerialCounter;

// Builds a sprite in two phases: the constructors of every class in the chain run, then the
// virtual Create of the most-derived class. Every sprite is made through here.
template <class T, class... Args>
std::unique_ptr<T> Make(Args&&... args);

class tsprite {
public:
    // Life states.
    static constexpr std::uint8_t Alive = 0;
    static constexpr std::uint8_t Dying = 1;
    static constexpr std::uint8_t Dead = 2;
    static constexpr std::uint8_t Appearing = 3;

    // Takes the next Serial; every other field has its default.
    tsprite();
    virtual ~tsprite();

    tsprite(const tsprite&) = delete;
    tsprite& operator=(const tsprite&) = delete;

    // The eight virtual operations, in slot order; Create is the second construction phase.
    virtual void SetVelocity(TFloatPoint v);
    virtual void Push(TFloatPoint v, float spin);
    virtual void Activate();
    virtual void Vanish();
    virtual void Kill();
    virtual void Draw();
    virtual void Move();

protected:
    // Runs once after the most-derived constructor (Make). A class whose construction calls a
    // virtual operation does that here, after calling its base's Create. The base does nothing:
    // its defaults are set by the constructor.
    virtual void Create();

public:
    void GetPoseMatrix(D3DMATRIX& matrix) const;
    float WorldX() const;
    float WorldY() const;
    float WorldWidth() const;
    float WorldHeight() const;
    float WorldWidthByHeight() const;
    void ScaleVelocity(float f);
    void MultiplyVelocity(float f) { ScaleVelocity(f); }
    void ReverseVelocity();
    std::int32_t RoundX() const;
    std::int32_t RoundY() const;
    void GetScreenBox(TRect& box) const;
    void GetHitBox(TRect& box) const;
    bool IsStarted() const { return Age >= StartDelay; }
    void SetZ(float z);
    bool IsStopped() const;
    // DieCount / DieTime: 1 when the dying count-down starts, falling to 0.
    ext FadeFraction() const { return static_cast<ext>(DieCount) / DieTime; }

    // Fields in declared order.
    TFloatPoint TargetSpeed{0.0f, 0.0f};
    std::uint8_t Is3D = 0;
    std::int32_t GroupId = 0;
    std::int32_t Invulnerable = 0;
    float MaxImpulse = 6.0f;
    TFloatPoint Impulse{0.0f, 0.0f};
    std::uint8_t LeftScreen = 0;
    float Scale = 1.0f;
    std::uint8_t Drag98 = 0;
    std::uint8_t Drag96 = 0;
    std::uint8_t Boost104 = 0;
    std::int32_t LifeLimit = -1;
    std::int32_t StartDelay = 0;
    std::uint8_t Entering = 0;
    TRect ScreenBox{0, 0, 0, 0};
    std::int32_t Serial = 0;
    std::uint8_t Persistent = 0;
    std::uint8_t Frozen = 0;
    std::uint8_t ClampToScreen = 0;
    std::int32_t ScoreValue = 0;
    std::int32_t Damage = 0;
    std::int32_t HitPoints = 0;
    std::int32_t MaxHitPoints = 0;
    TRect HitBox{0, 0, 0, 0};
    std::int32_t AppearCount = 0;
    std::int32_t AppearTime = 0;
    std::int32_t LifeCount = 0;
    std::int32_t LifeTime = 0;
    std::int32_t DieCount = 0;
    std::int32_t DieTime = 0;
    std::int32_t Age = 0;
    std::int32_t AnimInterval = 0;
    std::int32_t AnimFrame = 0;
    std::int32_t AnimFrameCount = 0;
    std::uint8_t State = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    TFloatPoint Velocity{0.0f, 0.0f};
    TVec3 Velocity3D{0.0f, 0.0f, 0.0f};
    TVec3 Rotation3D{0.0f, 0.0f, 0.0f};
    TVec3 Position3D{0.0f, 0.0f, 0.0f};

private:
    template <class T, class... Args>
    friend std::unique_ptr<T> Make(Args&&... args);
};

template <class T, class... Args>
std::unique_ptr<T> Make(Args&&... args) {
    static_assert(std::is_base_of_v<tsprite, T>, "Make builds sprites");
    auto sprite = std::make_unique<T>(std::forward<Args>(args)...);
    static_cast<tsprite&>(*sprite).Create();
    return sprite;
}
