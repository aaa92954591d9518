#include "sprites/vscrollbackground.h"

#include "sheets/bitmapcontroler.h"
#include "sprites/spritelist.h"
#include "support/numeric.h"

tvscrollbackground::tvscrollbackground(std::int32_t sprite, float x, float y, TFloatPoint velocity) {
    X = x;
    Y = y;
    Width = BitmapControler->GetWidth(sprite);
    Height = BitmapControler->GetHeight(sprite);
    Velocity = velocity;
    Sprite = sprite;
    Persistent = 1;
}

void tvscrollbackground::Move() {
    tsprite::Move();
    if (RoundY() > 0 && !HasSuccessor) {
        // The maker comes round once more in this pass (the successor is in front of it), so the
        // successor is placed one step further down to meet it after that second move.
        const float y = static_cast<float>(-static_cast<ext>(Height) + Y + Velocity.Y);
        FarBackground->Insert(0, Make<tvscrollbackground>(Sprite, X, y, Velocity));
        HasSuccessor = 1;
    }
    if (RoundY() > Height) State = Dead;
}

void tvscrollbackground::Draw() { BitmapControler->DrawSpriteNoKey(Sprite, RoundX(), RoundY(), -1, -1, 255); }
