/*
 * Makes one white debris triangle that dies over its given life. The constructor turns the screen
 * x and y into world units and puts the sprite in its dying state at once. From then on
 * ParticleFade sets the pace: Move scales spin and velocity by it, and Draw uses it as the
 * opacity.
 */
#include "sprites/triangleparticle3d.h"

#include "display/s_mathpack.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/particlefade.h"
#include "support/rand_mt_d5.h"

namespace {


} // namespace

ttriangleparticle3d::ttriangleparticle3d(TVec3 velocity3D, float x, float y, float z, float radius,
                                         std::int32_t life) {
    Position3D = {ScreenToWorldXSquare(x), ScreenToWorldYSquare(y), z};
    Velocity3D = velocity3D;
    InitialVelocity3D = velocity3D;
    Vertices[0] = {0.0f, -radius, 0.0f};
    // 1365 is a third of 4096, rounded down, so the corners lie about 120 degrees apart.
    Vertices[1] = RotateZ4096(Vertices[0], 1365);
    Vertices[2] = RotateZ4096(Vertices[1], 1365);
    DieCount = life;
    DieTime = life;
    const float rx = RandomSingle();
    const float ry = RandomSingle();
    const float rz = RandomSingle();
    Rotation3D = {Single(2 * static_cast<ext>(rx)), Single(2 * static_cast<ext>(ry)), Single(2 * static_cast<ext>(rz))};
    Is3D = 1;
    State = Dying;
}

void ttriangleparticle3d::Move() {
    tsprite::Move();
    const float f = ParticleFade(*this);
    Rotation3D.X = Single(Rotation3D.X + 0.2L * f);
    // Scaled from the initial velocity, since scaling the current one would compound the fade.
    Velocity3D = {Single(InitialVelocity3D.X * static_cast<ext>(f)), Single(InitialVelocity3D.Y * static_cast<ext>(f)),
                  Single(InitialVelocity3D.Z * static_cast<ext>(f))};
}

void ttriangleparticle3d::Draw() {
    if (!BitmapControler) return;
    D3DMATRIX pose;
    GetPoseMatrix(pose);
    BitmapControler->FillTriangle3D(Vertices, pose, FloatColor(ParticleFade(*this), 1.0f, 1.0f, 1.0f));
}
