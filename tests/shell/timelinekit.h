// Shared pieces of the timeline tests: a form that records the shell operations the timeline calls,
// the display and sound driver of the effect tests with the captions and music of the chapters, and
// a journal of what each timeline step did (objects added by list and class, sounds, hooks).
#pragma once
#include "enemies/enemygenerator.h"
#include "enemies/sugar.h"
#include "enemies/sugarl.h"
#include "enemies/sugarlcreater.h"
#include "enemies/zab.h"
#include "enemies/zabcreater.h"
#include "shell/cinemascope.h"
#include "shell/mainformstate.h"
#include "shell/randomholder.h"
#include "shell/stagescript.h"
#include "sprites/ff.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/pointparticle.h"
#include "sprites/simplesprite.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "tests/enemies/enemykit.h"
#include "tests/sprites/effectdrawkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace timelinekit {

// The shell operations of the timeline, in the order they are called. SetupScene does what the
// scene set-up does to the counters: new scene and phase, frame 0.
class ttimelineform : public Tmainformstate {
public:
    // The new values take effect in the middle of a step. Step has already built its frame label
    // by then, so the entry carries the frame that asked for the change, and the next step counts
    // as frame 1 of the new scene.
    void SetupScene(std::int32_t scene, std::int32_t phase) override {
        calls.push_back("SetupScene " + std::to_string(scene) + "," + std::to_string(phase));
        Scene = scene;
        Phase = phase;
        SceneFrame = 0;
    }
    // Only notes the call. Cleared and Score are read at the moment of the call, so an entry shows
    // whether the timeline changed them before or after it.
    void EndGame() override {
        calls.push_back("EndGame cleared=" + std::to_string(Cleared) + " score=" + std::to_string(Score));
    }
    void ShowBattleReport(std::int32_t startFrame) override {
        calls.push_back("BattleReport " + std::to_string(startFrame));
    }
    // Unlike the other hooks this one also runs the real operation, so the lists can become
    // shorter in the middle of a step; Step allows for that when it looks for new members.
    void ClearAllSprites() override {
        calls.push_back("ClearAllSprites");
        Tmainformstate::ClearAllSprites();
    }
    // Emptied by Step just before the script runs, so calls made between two steps never reach the
    // journal.
    std::vector<std::string> calls;
};

// True when actual matches pattern, where '*' in the pattern stands for any run of characters
// other than a blank.
inline bool Matches(const std::string& pattern, const std::string& actual) {
    // p walks the pattern and a the actual text; both only move forward, so there is no second try
    // at a star.
    std::size_t p = 0, a = 0;
    while (p < pattern.size()) {
        // The star takes characters up to the first one equal to the pattern's next character, a
        // blank or the end, and may take none. Because it stops at the first candidate, "x=*5"
        // does not match "x=155": the star takes the 1, the 5 matches the first 5, and the last 5
        // is left over.
        if (pattern[p] == '*') {
            ++p;
            while (a < actual.size() && actual[a] != ' ' && (p >= pattern.size() || actual[a] != pattern[p])) ++a;
            continue;
        }
        if (a >= actual.size() || pattern[p] != actual[a]) return false;
        ++p;
        ++a;
    }
    // Text left over after the pattern's end is a mismatch, so a pattern has to cover the whole
    // entry.
    return a == actual.size();
}

// Compares a journal with expected lines (patterns), reporting the first difference.
inline void ExpectJournal(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    // Only the common length is compared entry by entry. A differing entry ends the check, because
    // one missing line would make all the later ones look wrong too.
    const std::size_t n = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!Matches(expected[i], actual[i])) {
            ADD_FAILURE() << "entry " << i << ": expected \"" << expected[i] << "\", got \"" << actual[i] << "\"";
            return;
        }
    // Reached only when the common part agrees. Index n is then the first entry that the longer
    // journal has and the shorter lacks, so reading it is within bounds.
    if (expected.size() != actual.size()) {
        std::string extra = expected.size() > actual.size() ? "missing: " + expected[n] : "extra: " + actual[n];
        ADD_FAILURE() << "expected " << expected.size() << " entries, got " << actual.size() << "; first " << extra;
    }
}

// Stream formatting drops trailing zeros: 2.0f gives "2", where std::to_string would give
// "2.000000". Expected lines must be written in this short form.
inline std::string Float(float f) {
    std::ostringstream s;
    s << f;
    return s.str();
}

// Picture sizes of the timeline's captions; ids far from the built-in ones.
struct tpicture {
    // Address of the global sprite index that SetUp overwrites for the test and TearDown puts
    // back.
    std::int32_t* index;
    std::int32_t number;
    int width, height;
};

// Runs the timeline one frame at a time against a form, pictures and sounds of its own. A test
// places the form with Enter, advances it with Step, Steps or RunPhase, and compares the journal
// with ExpectJournal. Globals such as mainform, the sprite indices, BottomLineY and Level are
// changed for the duration of a test, so they have to be restored in TearDown.
class TimelineTest : public effectkit::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be asked for
        // here before the driver is used.
        if (HasFatalFailure()) return;
        // Every key gets the same sample data; KeyOn tells them apart by the driver's sound entry
        // and not by content. A key added here must also be added to the list in KeyOn, or it
        // shows up there as a bare number.
        for (const char* key : {"bgma_intro", "bgma", "bgmb_intro", "bgmb", "close", "anbient0"})
            ASSERT_TRUE(driver->AddSound(sound.data(), static_cast<std::int32_t>(sound.size()), key));
        savedBottomLine = BottomLineY;
        savedLevel = Level;
        BottomLineY = 456;
        Level = 0;
        for (const tpicture& p : Pictures()) {
            // The old value has to be kept before the next line replaces it with the test
            // picture's index.
            saved[p.index] = *p.index;
            *p.index = Picture(9000 + p.number, p.width, p.height);
            ASSERT_GE(*p.index, 0);
            // Reverse lookup for the journal: entries show the fixed number, such as #119, and not
            // the index the picture happened to get in this run.
            numberOf[*p.index] = p.number;
        }
        holder = std::make_unique<trandomholder>(9801, 8);
        form = std::make_unique<ttimelineform>();
        // The form gets a plain pointer while the fixture keeps ownership, so the holder must
        // outlive the form.
        form->RandomHolder = holder.get();
        form->Lives = 2;
        mainform = form.get();
    }
    void TearDown() override {
        // The global pointer goes first so that nothing can reach the form while it is destroyed;
        // the holder goes after the form that points to it.
        mainform = nullptr;
        form.reset();
        holder.reset();
        for (auto& [index, value] : saved) *index = value;
        BottomLineY = savedBottomLine;
        Level = savedLevel;
        EffectsFixture::TearDown();
    }

    // No two entries share a width, so a position worked out from the width differs from caption
    // to caption.
    static std::vector<tpicture> Pictures() {
        return {{&Sprite119, 119, 64, 16},  {&Sprite161, 161, 120, 24}, {&Sprite162, 162, 300, 60},
                {&Sprite163, 163, 310, 60}, {&Sprite222, 222, 90, 20},  {&Sprite248, 248, 100, 20},
                {&Sprite295, 295, 320, 60}, {&Sprite277, 277, 200, 16}, {&Sprite278, 278, 150, 16},
                {&Sprite279, 279, 181, 16}, {&Sprite280, 280, 96, 18}};
    }

    // Enters a scene and phase as the scene set-up would, from outside the timeline.
    void Enter(std::int32_t scene, std::int32_t phase) {
        // The fields are set directly and not through SetupScene, so no call is recorded. Frame 0
        // makes the following Step run frame 1; to start at frame 720, set SceneFrame to 719
        // afterwards.
        form->Scene = scene;
        form->Phase = phase;
        form->SceneFrame = 0;
    }

    // One frame as the per-frame routine counts it, then one timeline step; what it did goes into
    // the journal as "F<frame> <entry>": the shell operations in call order, then score, clear and
    // closing changes, sounds, and the new members list by list (Effects, Overlay, Enemies, ...). The lists are emptied afterwards unless keep is set.
    void Step(bool keep = false) {
        // Counted before the script runs, and the label is taken at once: a scene change inside
        // the step resets SceneFrame but leaves the label of its entries alone.
        ++form->SceneFrame;
        ++form->FrameCount;
        const std::string frame = "F" + std::to_string(form->SceneFrame) + " ";
        // Taken before the sound advances, so changes caused by the advance itself also appear in
        // this step. The advance in turn comes before the script, so that a sound the script
        // starts is still at position 0 when the second snapshot is taken.
        const tsound before = Sound();
        const std::int32_t score = form->Score, closing = form->ClosingCountdown;
        const std::uint8_t cleared = form->Cleared;
        std::vector<std::int32_t> counts;
        for (tspritelist* list : Lists()) counts.push_back(list->Count());
        AdvanceSound();
        form->calls.clear();
        StageScript(*form);

        for (const std::string& c : form->calls) journal.push_back(frame + c);
        if (form->Score != score) journal.push_back(frame + "score +" + std::to_string(form->Score - score));
        if (form->Cleared != cleared) journal.push_back(frame + "cleared " + std::to_string(form->Cleared));
        if (form->ClosingCountdown != closing)
            journal.push_back(frame + "closing " + std::to_string(form->ClosingCountdown));
        for (const std::string& s : SoundChanges(before, Sound())) journal.push_back(frame + s);
        // Matched to Lists() by position: the first four lists have their own name, and the index
        // is capped at 4 so that the remaining six share "Other".
        const char* names[] = {"Effects", "Overlay", "Enemies", "FarBackground", "Other"};
        std::size_t l = 0;
        for (tspritelist* list : Lists()) {
            // Members past the old count are new. A list that is now shorter was emptied during
            // the step, so everything in it is new: with 5 before and 2 now, the walk starts at 0
            // and reports both.
            const std::int32_t from = counts[l] <= list->Count() ? counts[l] : 0;
            for (std::int32_t i = from; i < list->Count(); ++i) {
                tsprite* s = list->Items(i);
                spawned.push_back(s);
                const std::string d = Describe(*s);
                // Dust is left out of the journal unless withDust is set, but it is already in
                // spawned, so onStep sees it either way.
                if (d.rfind("dust", 0) == 0 && !withDust) continue;
                journal.push_back(frame + names[std::min<std::size_t>(l, 4)] + ": " + d);
            }
            ++l;
        }
        // Serials follow the order of creation.
        std::sort(spawned.begin(), spawned.end(), [](const tsprite* a, const tsprite* b) { return a->Serial < b->Serial; });
        // Runs after the sort and before the lists are freed, the only time when the pointers in
        // spawned are both in creation order and sure to be alive.
        if (onStep) onStep();
        spawned.clear();
        // With keep set the members stay, and the next step's counts include them, so they are not
        // reported again.
        if (!keep)
            for (tspritelist* list : Lists()) list->FreeAll();
    }

    void Steps(int n, bool keep = false) {
        for (int i = 0; i < n; ++i) Step(keep);
    }

    // Steps until the scene or phase changes (at most limit steps); returns the steps taken.
    int RunPhase(int limit) {
        // Only a different scene or phase ends the run; setting up the same pair again just
        // restarts the frame count. A change in the last allowed step and no change at all both
        // return limit, so a caller that must tell them apart looks at the form.
        const std::int32_t scene = form->Scene, phase = form->Phase;
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (form->Scene != scene || form->Phase != phase) return i;
        }
        return limit;
    }

    // The order is part of the journal format: Step pairs its counts and its list names with these
    // positions.
    static std::vector<tspritelist*> Lists() {
        return {Effects.get(), Overlay.get(), Enemies.get(), FarBackground.get(), NearBackground.get(),
                LowEffects.get(), PlayerList.get(), PlayerWeapons.get(), EnemyBullets.get(), ControlSprites.get()};
    }

    // An index outside the test pictures gives "?" and the raw index, so an unexpected picture
    // shows up as a readable mismatch.
    std::string Number(std::int32_t index) const {
        auto it = numberOf.find(index);
        return it == numberOf.end() ? "?" + std::to_string(index) : std::to_string(it->second);
    }

    static std::string At(const tsprite& s) { return " @" + Float(s.X) + "," + Float(s.Y); }

    // Class and the values a timeline row sets.
    std::string Describe(const tsprite& s) const {
        // The first cast that succeeds decides the text, so a class has to be tested before any
        // class it derives from. The wording is what the expected patterns are written against.
        if (auto* p = dynamic_cast<const tpointparticle*>(&s))
            return "dust x=" + Float(p->X) + " vy=" + Float(p->Velocity.Y) + " life=" + std::to_string(p->DieTime);
        if (auto* g = dynamic_cast<const tenemygenerator*>(&s))
            return "wave p=" + std::to_string(g->Pattern) + " score=" + std::to_string(g->Score) + At(s);
        if (auto* c = dynamic_cast<const tcinemascope*>(&s))
            return "letterbox side=" + std::to_string(c->Side) + " t=" + std::to_string(c->Height) +
                   " hold=" + std::to_string(c->LifeTime);
        if (auto* c = dynamic_cast<const tsimplesprite*>(&s))
            return "caption #" + Number(c->Sprite) + At(s) + " life=" + std::to_string(c->LifeLimit) +
                   " delay=" + std::to_string(c->StartDelay) + " blink=" + std::to_string(c->Blink);
        if (auto* f = dynamic_cast<const tff*>(&s))
            return "panel #" + Number(f->Sprite) + At(s) + " " + std::to_string(f->Width) + "x" +
                   std::to_string(f->Height) + " v=" + Float(f->Velocity.X) + "," + Float(f->Velocity.Y) +
                   " fade=" + std::to_string(f->AppearTime) + " delay=" + std::to_string(f->StartDelay) +
                   " life=" + std::to_string(f->LifeLimit) + " style=" + std::to_string(f->Style);
        if (auto* f = dynamic_cast<const tfullscreenfilter*>(&s)) {
            // Alpha goes into the top byte above the colour and the result is printed in hex
            // without padding: alpha 0x80 with colour 0xffffff gives "80ffffff", and alpha 0 gives
            // just "ffffff".
            std::ostringstream c;
            c << std::hex << ((static_cast<std::uint32_t>(f->Alpha) << 24) | static_cast<std::uint32_t>(f->Colour));
            return std::string("fade ") + (f->FadeDirection == tfullscreenfilter::FadeIn ? "in" : "out") + " " +
                   c.str() + " len=" + std::to_string(f->DieTime) + " delay=" + std::to_string(f->StartDelay) +
                   (f->Hold ? " hold" : "");
        }
        if (auto* z = dynamic_cast<const tzabcreater*>(&s))
            return "zabcreater mode=" + std::to_string(z->Mode) + " life=" + std::to_string(z->LifeLimit);
        if (auto* c = dynamic_cast<const tsugarlcreater*>(&s)) return "sugarlcreater kind=" + std::to_string(c->Kind);
        if (auto* e = dynamic_cast<const tsugar*>(&s))
            return "sugar type=" + std::to_string(e->MoveType) + " value=" + std::to_string(e->EnemyValue) + At(s);
        if (auto* z = dynamic_cast<const tzab*>(&s)) return "zab value=" + std::to_string(z->EnemyValue) + At(s);
        if (auto* l = dynamic_cast<const tsugarl*>(&s))
            return "sugarl dir=" + std::to_string(l->Direction) + " hp=" + std::to_string(l->HitPoints) + At(s);
        // A class without a branch above still leaves an entry, so an unplanned object cannot pass
        // unnoticed.
        return "unknown";
    }

    // ---- the sound driver as the timeline leaves it ----
    struct tsound {
        std::string music, loop;
        bool musicStarted = false;
        int fadeDelay = 0;
        bool ambientFading = false, ambientPlaying = false;
        std::vector<std::string> effectsStarted;
    };

    // Finds the key by identity: the channel's wave is looked up among the driver's sounds, and
    // that position is compared with the position of each known key. A channel without a wave
    // gives an empty string, a sound outside the key list "#" and its position.
    std::string KeyOn(int channel) const {
        TSonvelChannel* c = sonvel->GetChannel(channel);
        if (!c || !c->Wave()) return "";
        for (int i = 0; i < driver->SoundCount(); ++i)
            if (driver->Sound(i) == c->Wave()) {
                for (const char* key : {"bgma_intro", "bgma", "bgmb_intro", "bgmb", "close", "anbient0"})
                    if (driver->IndexOfSound(key) == i) return key;
                return "#" + std::to_string(i);
            }
        return "";
    }
    bool Started(int channel) const {
        TSonvelChannel* c = sonvel->GetChannel(channel);
        if (!c || !c->Wave()) return false;
        // Starts at 1 so that a position query that writes nothing does not read as a sound at its
        // beginning.
        std::uint32_t pos = 1;
        c->Buffer()->GetCurrentPosition(&pos, nullptr);
        return pos == 0 && (c->GetStatus() & platform::DSBSTATUS_PLAYING) != 0;
    }
    tsound Sound() const {
        // Channels are counted from the end: n - 2 carries the music, n - 3 the ambient sound, and
        // 0 to n - 4 the effects. With 20 channels that is 18, 17 and 0 to 16.
        const int n = driver->ChannelTotal();
        tsound s;
        s.music = KeyOn(n - 2);
        s.loop = driver->PendingLoopKey();
        s.musicStarted = Started(n - 2);
        s.fadeDelay = driver->MusicFadeDelay();
        s.ambientFading = driver->AmbientFading();
        TSonvelChannel* a = sonvel->GetChannel(n - 3);
        s.ambientPlaying = a && a->Wave() && (a->GetStatus() & platform::DSBSTATUS_PLAYING) != 0;
        for (int c = 0; c <= n - 4; ++c)
            if (Started(c)) s.effectsStarted.push_back(driver->ChannelKey(c));
        return s;
    }
    // Started sounds come from the later snapshot alone, because being at position 0 already means
    // just begun. The fade delay and the ambient flags are states that last, so only their changes
    // are reported.
    static std::vector<std::string> SoundChanges(const tsound& a, const tsound& b) {
        std::vector<std::string> out;
        for (const std::string& e : b.effectsStarted) out.push_back("se " + e);
        if (b.musicStarted) out.push_back("music " + b.music + " then " + b.loop);
        if (b.fadeDelay != a.fadeDelay) out.push_back("music fades after " + std::to_string(b.fadeDelay));
        if (b.ambientFading && !a.ambientFading) out.push_back("ambient fades");
        if (a.ambientPlaying && !b.ambientPlaying) out.push_back("ambient stops");
        return out;
    }

    // Declared before the form, so that default destruction in reverse order also removes the form
    // first.
    std::unique_ptr<trandomholder> holder;
    std::unique_ptr<ttimelineform> form;
    std::vector<std::string> journal;
    std::vector<tsprite*> spawned; // this step's new members in the order they were made, for onStep
    std::function<void()> onStep;
    bool withDust = false;

private:
    // Original sprite indices by the address of their variable, for TearDown.
    std::map<std::int32_t*, std::int32_t> saved;
    std::map<std::int32_t, std::int32_t> numberOf;
    std::int32_t savedBottomLine = 0, savedLevel = 0;
};

} // namespace timelinekit
