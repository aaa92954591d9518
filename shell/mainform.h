// The main form: its four components, the start-up (loading, creation, the display's
// initialisation), the window keys and the shut-down.
#pragma once
#include "shell/makechaptermenu.h"
#include "shell/makelockonsystem.h"
#include "shell/makerecorder.h"
#include "shell/mainformframe.h"
#include "platform/win32/forms.h"
#include "support/rand_mt.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

class tbitmapcontroler;
class tsonveldriver;

// The settings file in the executable's folder.
std::string SettingsFileName();

class Tmainform : public Tmainformframe, public platform::TForm {
public:
    // Creates the components with the form's properties; mainform points here from now on.
    Tmainform();
    ~Tmainform() override;

    // windowmode 1: no border; any other value a single border.
    void Loaded() override;

    // The form's OnCreate, reached through the display component's creation hook.
    virtual void FormCreate(platform::TObject* sender);
    // OnInit of the display component, right after FormCreate.
    virtual void lumexInit(platform::TObject* sender, bool needChange);
    // The form's OnDestroy.
    virtual void eset(platform::TObject* sender);

    // A new sprite-sheet manager (BitmapControler) with the start-up pictures.
    void LoadSprites();
    // The twelve button numbers from the settings, and the keys on them.
    void LoadKeyConfig();
    // Only the credit and start buttons, with the keys 3 and 1.
    void LoadCreditKeys();

    void FormKeyDown(platform::TObject* sender, std::uint16_t& key, platform::TShiftState shift);
    void FormKeyUp(platform::TObject* sender, std::uint16_t& key, platform::TShiftState shift);
    void FormMouseDown(platform::TObject* sender);
    void timerTimer(platform::TObject* sender);
    // Drops the exception: the frames go on.
    void EmptyExceptionHandler(platform::TObject* sender, const std::exception& e);

    // ---- steps of the frame ----
    void MoveScrollVectorControler() override;
    tplayercontrolresult PlayerControl(tstickpair& stick) override;
    void DrawMenu() override;
    void HandleMenu(tstickpair& stick) override;

    // ---- shell operations the game objects ask for ----
    void SetupScene(std::int32_t scene, std::int32_t phase) override;
    void StageScript() override;
    void NextDemo() override;
    void CreditStep() override;
    tpressstartresult PressStartStep() override;
    void DrawHUD() override;
    bool RestartCombination() override;

    // ---- the scenes and the game flow ----
    void StartGame(bool playback, std::int32_t scene) override;
    void EndGame() override;
    void AddResetStarter(std::int32_t delay, std::int32_t scene, bool playback) override;
    bool HasResetStarter() override;
    void AddSceneIncrementer(std::int32_t startDelay) override;
    bool HasSceneIncrementer() override;
    void ShowBattleReport(std::int32_t startFrame) override;
    void SetFogColorRenderState(std::uint32_t rgb) override;

protected:
    bool IsResetStarter(const tsprite& s) override;
    bool MovesFrozenInEffects(const tsprite& s) override;
    bool MovesFrozenInOverlay(const tsprite& s) override;

private:
    void PutCreditKeys();

    // Components, made in this order and freed in the reverse one.
    std::unique_ptr<TLumex> lumex_;
    std::unique_ptr<TKinvoEx> kinvo_;
    std::unique_ptr<TSonvel> sonvel_;
    std::unique_ptr<ttimerex> timer_;

    // Objects of the start-up that the form owns; the state's pointers refer to them.
    std::unique_ptr<tscrollvectorcontroler> scrollVectorControler_;
    std::unique_ptr<trandomholder> randomHolder_;
    std::unique_ptr<tstringlistex> demoFiles_;
    tselectorholder chapterMenu_;
    tkeystrokesholder recorder_;
    tlockonsystemholder lockOn_;
    std::unique_ptr<tsonveldriver> soundDriver_;
    std::unique_ptr<tbitmapcontroler> sheets_;
    // The Space key's own draws: the scenery turns without touching the game's stream.
    tmtstream sceneryRandom_;
};
