// The display component against the DirectDraw and Direct3D stand-ins: creation order, display
// initialization, releases, the log and its result check, the keepers.
#include "display/lumex.h"
#include "display/lumexsurface.h"
#include "display/lumexsurfacekeeper.h"
#include "display/lumextexture.h"
#include "display/lumextexturekeeper.h"
#include "platform/win32/desktop.h"
#include "tests/display/lumexkit.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using namespace lumexkit;

// ---- log and result check ----

TEST(LumexLog, DebugOptionSetsTheThreeSwitches) {
    // The loop below writes to the switches behind LumexLog(), which outlive this test's
    // component, so this scope object is declared ahead of the form and the component and is
    // destroyed after both.
    LogScope keep;
    TForm form;
    TLumex lumex(&form);
    struct Case {
        TLumexDebugOption option;
        bool halt, log, detailed;
    } cases[] = {
        {lxoHaltOnError, true, false, false},
        {lxoDebugMessage, false, true, false},
        {lxoDebugMessage | lxoDetailedLog, false, true, true},
        {lxoDetailedLog, false, false, true},
        {0, false, false, false},
    };
    // All cases run on one component, so each one also checks that the switches left on by the
    // case before are cleared. After lxoDebugMessage | lxoDetailedLog, the plain lxoDetailedLog
    // must turn Log off again, and the final 0 must turn Detailed off.
    for (const Case& c : cases) {
        lumex.SetDebugOption(c.option);
        EXPECT_EQ(LumexLog().Halt, c.halt);
        EXPECT_EQ(LumexLog().Log, c.log);
        EXPECT_EQ(LumexLog().Detailed, c.detailed);
    }
    EXPECT_EQ(LumexLog().FileName(), "lumex.debug");
}

TEST(LumexLog, CheckResultLogsTheCodeInLowerCaseHex) {
    SetExeFolder(ScratchFolder());
    {
        // The inner block destroys log before the folder is changed back. With false passed here,
        // the text given to DetailedLog stays out of the expected lines, while the text given to
        // DebugLog gets in.
        LogScope log(false);
        // Zero counts as success and writes no line. The code comes back unchanged in all three
        // calls, so CheckResult can be wrapped around a call whose result is still needed.
        EXPECT_EQ(TLumex::CheckResult(0, "never"), 0);
        // As a signed 32-bit value this code is negative, yet the line must show its eight
        // unsigned hex digits and no minus sign.
        EXPECT_EQ(TLumex::CheckResult(static_cast<std::int32_t>(0x8876017Cu), "作れません"),
                  static_cast<std::int32_t>(0x8876017Cu));
        // A positive code is logged too: the check is for "not zero", not for "below zero".
        EXPECT_EQ(TLumex::CheckResult(1, "one"), 1);
        TLumex::DetailedLog("hidden");
        TLumex::DebugLog("shown");
        const std::vector<std::string> want = {"作れません(Error Code(8876017c))", "one(Error Code(1))", "shown"};
        EXPECT_EQ(log.Lines(), want);
    }
    SetExeFolder("");
}

TEST(LumexLogDeathTest, HaltEndsTheProgramWithTheReasonOnStderr) {
    // The statement runs in a child process, so setting Halt there does not change it for the
    // tests that follow. The expected text is a regular expression, hence the escaped parentheses
    // around the error code.
    EXPECT_EXIT(
        {
            LumexLog().Halt = true;
            TLumex::CheckResult(static_cast<std::int32_t>(0x88760096u), "プライマリ・サーフェスの作成に失敗しました");
        },
        ::testing::ExitedWithCode(1), "lumex.debug: プライマリ・サーフェスの作成に失敗しました\\(Error Code\\(88760096\\)\\)");
}

// ---- creation ----

TEST_F(LumexFixture, PropertyDefaults) {
    TLumex l(form.get());
    EXPECT_EQ(l.DebugOption(), lxoHaltOnError);
    EXPECT_EQ(l.InitialScreenWidth, 640);
    EXPECT_EQ(l.InitialScreenHeight, 480);
    EXPECT_EQ(l.InitialBitDepth, 0);
    EXPECT_FALSE(l.InitializeFullScreen);
    EXPECT_TRUE(l.AutoDisplayModeInitialize());
    EXPECT_TRUE(l.DisableScreenSaver());
    EXPECT_FALSE(l.Use3D);
    EXPECT_EQ(l.D3DOptions, MakeZBuffer);
    EXPECT_TRUE(l.VsyncAtWindowed);
    EXPECT_EQ(l.SurfaceLocation, TLumexSurfaceMemoryType::smtDefault);
    EXPECT_EQ(l.BackBufferLocationAtWindowed, TLumexBackBufferMemoryType::bmtDefault);
    // NotInitialized and Released are separate states. A new component is not initialized but has
    // not been released either, and it knows the driver names before any DirectDraw object exists.
    EXPECT_TRUE(l.NotInitialized);
    EXPECT_FALSE(l.Released);
    EXPECT_EQ(l.DirectDraw, nullptr);
    EXPECT_EQ(l.DriverList, std::vector<std::string>{"Primary Display Driver (display)"});
    EXPECT_EQ(PresentSourceRect.right, 0);
}

TEST_F(LumexFixture, CreationRunsTheSmallWindowTheFormOnCreateOnInitThenTheHook) {
    LogScope log;
    std::vector<std::string> order;
    // The handler goes through lumex because l is declared further down. It is set before Make and
    // runs during Create, when the 128 x 128 window already has a DirectDraw object and a device
    // but the keepers are not active yet.
    form->OnCreate = [&](TObject* sender) {
        EXPECT_EQ(sender, form.get());
        order.push_back("FormCreate " + std::to_string(lumex->DisplayWidth) + "x" + std::to_string(lumex->DisplayHeight));
        EXPECT_NE(lumex->DirectDraw, nullptr);
        EXPECT_NE(lumex->Device, nullptr);
        EXPECT_FALSE(lumex->KeepersActive);
    };
    TLumex* l = Make();
    // The sender here is the form, while the menu loop event below passes the component. Handlers
    // that cast the sender depend on this difference.
    l->OnInit = [&](TObject* sender, bool needChange) {
        EXPECT_EQ(sender, form.get());
        order.push_back(std::string("OnInit ") + (needChange ? "true" : "false"));
        EXPECT_TRUE(l->KeepersActive);
        // Not yet subclassed: the component's window procedure does not see this message.
        TMessage m;
        m.Msg = WM_EXITMENULOOP;
        form->Perform(m);
    };
    l->OnExitMenuLoop = [&](TObject* sender) {
        EXPECT_EQ(sender, l);
        order.push_back("ExitMenuLoop");
    };
    EXPECT_TRUE(l->NotInitialized);
    EXPECT_EQ(l->DirectDraw, nullptr);
    Create();
    TMessage m;
    m.Msg = WM_EXITMENULOOP;
    // The same message as the one sent inside OnInit, now after creation has finished. The single
    // "ExitMenuLoop" at the end of the expected order proves both halves: the first message went
    // unseen and this one arrived.
    form->Perform(m);
    const std::vector<std::string> want = {"FormCreate 128x128", "OnInit true", "ExitMenuLoop"};
    EXPECT_EQ(order, want);
    EXPECT_FALSE(l->NotInitialized);
    EXPECT_EQ(log.Count("として初期化を開始します"), 1);
    EXPECT_TRUE(log.Has("スクリーンモード128 x 128 x " + std::to_string(ScreenBitsPerPixel()) + " として初期化を開始します"));
    EXPECT_FALSE(l->Released);
}

TEST_F(LumexFixture, AutomaticModeInitialization) {
    // A full-screen mode that is not listed: no second initialization, and OnInit is told to change.
    struct Case {
        const char* name;
        bool fullScreen;
        int width, height, depth;
        int initializations;
        bool needChange;
    } cases[] = {
        {"full screen, mode not listed", true, 800, 600, 16, 1, true},
        {"full screen, listed mode", true, 640, 480, 16, 2, false},
        {"window", false, 640, 480, 0, 2, false},
    };
    // The count tells how often the display was set up. Two means the small window first and then
    // the requested mode, as for 640 x 480 x 16; the unlisted 800 x 600 x 16 stops at one and
    // leaves the change to OnInit.
    for (const Case& c : cases) {
        LogScope log;
        form = std::make_unique<TForm>();
        TLumex* l = Make();
        // The mode properties have to be set between Make and Create, because Create is where they
        // are read and acted on.
        l->SetAutoDisplayModeInitialize(true);
        l->InitializeFullScreen = c.fullScreen;
        l->InitialScreenWidth = c.width;
        l->InitialScreenHeight = c.height;
        l->InitialBitDepth = c.depth;
        bool needChange = false;
        l->OnInit = [&](TObject*, bool change) { needChange = change; };
        Create();
        EXPECT_EQ(log.Count("として初期化を開始します"), c.initializations) << c.name;
        EXPECT_EQ(needChange, c.needChange) << c.name;
        // Size and mode are compared just for the cases that reach the second initialization; in
        // the other one the display still has the size of the small window.
        if (c.initializations == 2) {
            EXPECT_EQ(l->DisplayWidth, c.width) << c.name;
            EXPECT_EQ(l->DisplayFullScreen, c.fullScreen) << c.name;
            EXPECT_NE(l->Device, nullptr) << c.name;
        }
        // The component goes before the next pass replaces the form. A form frees the components
        // it owns, so replacing the form first would leave lumex pointing at a freed object.
        lumex.reset();
    }
}

TEST_F(LumexFixture, DisplayModesOnOffer) {
    TLumex* l = Make();
    EXPECT_FALSE(l->IsDisplayModeAvailable(0, 0, 0, 0)) << "no DirectDraw yet";
    Create();
    struct Case {
        int w, h, bits, rate;
        bool available;
    } cases[] = {
        {0, 0, 0, 0, true},      {640, 480, 16, 0, true}, {640, 480, 32, 0, true}, {640, 0, 0, 0, true},
        {0, 0, 16, 0, true},     {641, 480, 0, 0, false}, {640, 480, 8, 0, false}, {640, 480, 12, 0, false},
    };
    // Zero stands for "any" in each field. {640, 0, 0, 0} asks for some mode 640 wide and {0, 0,
    // 16, 0} for some 16-bit mode, while 641 x 480 and the depths 8 and 12 match nothing on offer.
    // All zeros succeeds as soon as DirectDraw exists, but not before.
    for (const Case& c : cases)
        EXPECT_EQ(l->IsDisplayModeAvailable(c.w, c.h, c.bits, c.rate), c.available) << c.w << "x" << c.h << "x" << c.bits;
}

TEST_F(LumexFixture, ReleaseAllBeforeTheFormIsCreatedOnlySetsReleased) {
    LogScope log;
    TLumex* l = Make();
    EXPECT_FALSE(l->Released);
    // Drops whatever was logged up to here, so that the check for an empty log speaks for
    // ReleaseAll alone.
    log.Restart();
    l->ReleaseAll();
    EXPECT_TRUE(l->Released);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LumexFixture, WindowedInitializationBuildsTheDisplay) {
    LogScope log;
    TLumex* l = Make();
    Create();
    // Create has already set up a small window and logged it. Without the restart, the log checks
    // below could be met by lines from that first initialization.
    log.Restart();
    l->InitializeWindowedMode(640, 480);
    EXPECT_EQ(l->DisplayWidth, 640);
    EXPECT_EQ(l->DisplayHeight, 480);
    EXPECT_EQ(l->DisplayFullScreen, 0);
    // A window cannot choose its own depth, so the component must report the desktop's.
    EXPECT_EQ(l->DisplayBitDepth, ScreenBitsPerPixel());
    ASSERT_NE(l->BackBuffer, nullptr);
    EXPECT_EQ(l->BackBuffer->Width, 640);
    EXPECT_NE(l->Primary->Surface, nullptr);
    EXPECT_NE(l->Clipper, nullptr);
    EXPECT_NE(l->Direct3D, nullptr);
    EXPECT_NE(l->Direct3DRM, nullptr);
    ASSERT_NE(l->ZBuffer, nullptr);
    EXPECT_EQ(l->ZBuffer->Width, 640);
    EXPECT_EQ(l->Palette, nullptr);
    EXPECT_TRUE(l->HardwareCapable);
    EXPECT_TRUE(log.Has("ウィンドウモードで初期化を開始します"));
    EXPECT_TRUE(log.Has("DirectDrawオブジェクトを作成しました"));
    EXPECT_TRUE(log.Has("Caps:00000000"));
    EXPECT_TRUE(log.Has("バックバッファを"));
    EXPECT_TRUE(log.Has("列挙されたZバッファのフォーマット...ZDepth="));
    EXPECT_TRUE(log.Has("Zバッファを作成しました"));
}

TEST_F(LumexFixture, FullScreenInitializationSetsTheModeAndDesktopFullScreen) {
    LogScope log;
    TLumex* l = Make();
    Create();
    log.Restart();
    // The last argument names the driver. An empty name selects the default driver and logs that
    // choice, which is checked below.
    l->InitializeFullScreenMode(640, 480, 16, 0, "");
    EXPECT_EQ(l->DisplayFullScreen, 1);
    EXPECT_TRUE(form->FullScreen());
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(l->DisplayBitDepth, 16);
    EXPECT_EQ(l->GetDisplayBitDepth(), 16);
    ASSERT_NE(l->BackBuffer, nullptr);
    EXPECT_NE(l->BackBuffer->Surface, nullptr);
    // 16 bits per pixel make 2 bytes, so the back buffer really follows the requested mode and not
    // the desktop's depth.
    EXPECT_EQ(l->BackBuffer->BytesPerPixel(), 2);
    EXPECT_NE(l->Device, nullptr);
    EXPECT_EQ(l->RMDevice, nullptr) << "no Retained-Mode device in full screen";
    EXPECT_TRUE(log.Has("フルスクリーンで初期化を開始します"));
    EXPECT_TRUE(log.Has("デフォルトのドライバを使用します"));
    // The way back to a window gives the desktop's depth again.
    l->InitializeWindowedMode(640, 480);
    EXPECT_FALSE(form->FullScreen());
    EXPECT_EQ(l->DisplayBitDepth, ScreenBitsPerPixel());
    // Shows that the check above means something: if the desktop itself had 16 bits, a depth left
    // over from full screen would go unnoticed.
    EXPECT_NE(l->DisplayBitDepth, 16);
}

TEST_F(LumexFixture, DriverNames) {
    TLumex* l = Make();
    // The first name is indexed in the table below, so an empty list has to end the test here. The
    // list is already filled before Create.
    ASSERT_FALSE(l->DriverList.empty());
    Create();
    struct Case {
        std::string name;
        const char* line;
    } cases[] = {
        {l->DriverList[0], "Created DDraw Driver ... "},
        {"no such driver (none)", "指定されたドライバが見つからなかったので、デフォルトのドライバを使用します"},
    };
    // Both names are first logged as requested. An unknown name is no error: the component then
    // falls back to the default driver and still ends with a working device. A new log for each
    // pass keeps the first case's lines from satisfying the second.
    for (const Case& c : cases) {
        LogScope log;
        l->InitializeFullScreenMode(640, 480, 32, 0, c.name);
        EXPECT_TRUE(log.Has("指定されたドライバ " + c.name + " を使用します")) << c.name;
        EXPECT_TRUE(log.Has(c.line)) << c.name;
        EXPECT_NE(l->DirectDraw, nullptr) << c.name;
        EXPECT_NE(l->Device, nullptr) << c.name;
    }
}

TEST_F(LumexFixture, ReleaseAllInItsOrder) {
    LogScope log;
    TLumex* l = Make();
    Create();
    // Surfaces and textures are numbered in separate lists, so this surface and the texture after
    // it are both number 0 in the expected lines.
    auto surface = std::make_unique<TLumexSurface>(l, 4, 4, 0);
    auto texture = std::make_unique<TLumexTexture>(l, 16, 16, 0, "ARGB8888");
    std::vector<std::string> events;
    l->OnCleanUp = [&](TObject*) { events.push_back("CleanUp"); };
    log.Restart();
    l->ReleaseAll();
    // Dependants go before what they were made from: textures and surfaces, then the devices, the
    // Z buffer and Direct3D, then clipper, back buffer and primary surface, with DirectDraw last.
    // A new resource needs a place in this order that keeps it ahead of its creator.
    const std::vector<std::string> want = {
        "…DirectDraw/3D関連オブジェクトを全て解放します…",
        "DirectDrawオブジェクトの解放に伴い、0番のテクスチャを解放します",
        "DirectDrawオブジェクトの解放に伴い、0番のサーフェスを解放します",
        "オフスクリーンサーフェスを全て解放しました",
        "Direct3DRMDeviceを解放しました",
        "Direct3DDeviceを解放しました",
        "Zバッファを解放しました",
        "Direct3Dを解放しました",
        "クリッパーを解放しました",
        "バックバッファを解放しました",
        "プライマリサーフェスを解放しました",
        "DirectDrawを解放しました",
        "…DirectDraw/3D関連オブジェクト、解放終了しました…",
    };
    // A copy, because the line of a device that may not exist is added to it below. This lets one
    // expected list serve both kinds of device.
    std::vector<std::string> lines = log.Lines();
    // The Retained-Mode device exists only beside a device other than the T&L HAL.
    if (l->DeviceKind == 0) lines.insert(lines.begin() + 4, "Direct3DRMDeviceを解放しました");
    EXPECT_EQ(lines, want);
    EXPECT_EQ(events, std::vector<std::string>{"CleanUp"});
    EXPECT_TRUE(l->Released);
    EXPECT_EQ(l->DirectDraw, nullptr);
    EXPECT_EQ(l->Device, nullptr);
    EXPECT_EQ(l->Direct3D, nullptr);
    EXPECT_NE(l->Direct3DRM, nullptr) << "kept until the component goes";
    EXPECT_EQ(l->BackBuffer, nullptr);
    // The wrapper objects outlive the release; just their DirectDraw surfaces are gone. Code
    // holding a TLumexSurface or TLumexTexture must expect a null Surface after ReleaseAll.
    EXPECT_EQ(surface->Surface, nullptr);
    EXPECT_EQ(texture->Surface, nullptr);
    log.Restart();
    surface.reset(); // releases nothing more
    texture.reset();
    EXPECT_FALSE(log.Has("解放に失敗しました"));
    EXPECT_TRUE(log.Has("サーフェスリストの0番が解放されました"));
    EXPECT_TRUE(log.Has("テクスチャリストの0番が解放されました"));
}

TEST_F(LumexFixture, AReleaseThatLeavesReferencesIsAFailure) {
    LogScope log;
    TLumex* l = Make();
    Create();
    // Kept in a local variable because ReleaseAll clears l->Device, and the extra reference taken
    // below still has to be given back.
    IDirect3DDevice7* device = l->Device;
    ASSERT_NE(device, nullptr);
    device->AddRef();
    log.Restart();
    l->ReleaseAll();
    // The code in the message is the reference count that Release returned. The component gives up
    // its own reference, the test's AddRef is still outstanding, and so 1 is reported.
    EXPECT_TRUE(log.Has("Direct3DDeviceの解放に失敗しました(Error Code(1))"));
    // Gives back the test's reference. A result of 0 confirms that the component had released its
    // own exactly once.
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(LumexFixture, RepaintRestoresOnlyWhileNotReleased) {
    LogScope log;
    int ownPaints = 0, restores = 0;
    form->OnPaint = [&](TObject*) { ++ownPaints; }; // the form's own handler, set before the component
    TLumex* l = Make();
    l->OnRestore = [&](TObject*) { ++restores; };
    Create();
    form->Show();
    ASSERT_TRUE(form->Active());
    TMessage paint;
    paint.Msg = WM_PAINT;
    // One repaint must reach both handlers: the component adds its restore step to the form's
    // OnPaint and does not replace it. Later on ownPaints keeps rising while restores stands still
    // until the display is set up again.
    form->Perform(paint);
    EXPECT_EQ(ownPaints, 1);
    EXPECT_EQ(restores, 1);
    l->ReleaseAll();
    form->Perform(paint);
    EXPECT_EQ(ownPaints, 2);
    EXPECT_EQ(restores, 1) << "a repaint after ReleaseAll restores nothing";
    l->InitializeWindowedMode(640, 480);
    form->Perform(paint);
    EXPECT_EQ(restores, 2);
}

TEST_F(LumexFixture, WindowMessagesInFullScreen) {
    TLumex* l = Make();
    int entered = 0;
    l->OnEnterMenuLoop = [&](TObject*) { ++entered; };
    std::vector<std::uint32_t> passedOn;
    TWndMethod formProc = form->WindowProc;
    // Installed before Create, because the component puts its own procedure in place during
    // creation. That makes this recorder the previous procedure, the one the component has to pass
    // messages on to.
    form->WindowProc = [&](TMessage& m) {
        passedOn.push_back(m.Msg);
        formProc(m);
    };
    Create();
    l->InitializeFullScreenMode(640, 480, 32, 0, "");
    int w, h;
    DesktopSize(w, h);
    MINMAXINFO info{};
    TMessage m;
    m.Msg = WM_GETMINMAXINFO;
    // WM_GETMINMAXINFO carries a pointer to the structure the receiver fills in. The component
    // must answer with the full desktop size, so that the window can cover the screen.
    m.LParam = reinterpret_cast<std::intptr_t>(&info);
    form->Perform(m);
    EXPECT_EQ(info.ptMaxSizeX, w);
    EXPECT_EQ(info.ptMaxTrackSizeY, h);
    EXPECT_EQ(info.ptMaxPositionX, 0);
    // Moves the window off the corner on purpose. In full screen the following WM_MOVE must bring
    // it back to 0, 0.
    form->SetBounds(30, 40, form->Width(), form->Height());
    // A new message, so that LParam no longer holds the pointer to info from the message before.
    m = TMessage{};
    m.Msg = WM_MOVE;
    form->Perform(m);
    EXPECT_EQ(form->Left(), 0);
    EXPECT_EQ(form->Top(), 0);
    m = TMessage{};
    m.Msg = WM_ENTERMENULOOP;
    form->Perform(m);
    EXPECT_EQ(entered, 1);
    // Exactly the three messages sent through Perform. Creation, the mode change and SetBounds add
    // none of their own here.
    const std::vector<std::uint32_t> want = {WM_GETMINMAXINFO, WM_MOVE, WM_ENTERMENULOOP};
    EXPECT_EQ(passedOn, want) << "every message goes on to the previous procedure";
}

TEST_F(LumexFixture, DestroyPutsBackTheWindowProcedureAndTheScreenSaver) {
    // Taken before Make, since the component switches the screen saver off while it lives.
    // Destruction must bring back this value, whichever it was.
    const bool before = ScreenSaverEnabled();
    TLumex* l = Make();
    std::vector<std::string> events;
    l->OnDestroy = [&](TObject*) { events.push_back("Destroy"); };
    l->OnCleanUp = [&](TObject*) { events.push_back("CleanUp"); };
    Create();
    EXPECT_FALSE(ScreenSaverEnabled()) << "off while the component lives";
    lumex.reset();
    EXPECT_EQ(ScreenSaverEnabled(), before);
    // OnDestroy comes before OnCleanUp, so a destroy handler runs ahead of the clean-up handler.
    EXPECT_EQ(events, (std::vector<std::string>{"Destroy", "CleanUp"}));
    TMessage m;
    m.Msg = WM_EXITMENULOOP;
    form->Perform(m); // reaches the form's own procedure, not the freed component
    TMessage paint;
    paint.Msg = WM_PAINT;
    // Like the message above, this has no expectation of its own. It would run into the freed
    // component if the paint handler were still hooked.
    form->Perform(paint);
}

TEST_F(LumexFixture, TheFormFreesItsComponent) {
    // The form owns the component; freeing the form frees it without touching the form's members.
    for (const bool fullScreen : {false, true}) {
        auto owned = std::make_unique<TForm>();
        // The pointer is released at once because the form does the deleting; keeping it in a
        // unique_ptr as well would delete the component twice.
        TLumex* l = std::make_unique<TLumex>(owned.get()).release(); // the form owns its components
        l->Use3D = true;
        l->SetAutoDisplayModeInitialize(false);
        owned->DoCreate();
        if (fullScreen) l->InitializeFullScreenMode(640, 480, 16, 0, "");
        auto surface = std::make_unique<TLumexSurface>(l, 4, 4, 0);
        // The surface deliberately outlives its component. The component must clear Owner and
        // Surface as it goes, or the surface's destructor at the end of the pass would reach into
        // freed memory.
        owned.reset();
        EXPECT_EQ(surface->Owner, nullptr);
        EXPECT_EQ(surface->Surface, nullptr);
    }
}

// ---- keepers ----

TEST_F(LumexFixture, KeepersRebuildAndReloadAfterAModeChange) {
    LogScope log;
    TLumex* l = Make();
    Create();
    l->InitializeWindowedMode(640, 480);
    const std::string file = ScratchFolder() + "keep.bmp";
    // The colour depends on the column, so a reload with shifted pixels would show. Column 2 holds
    // 0x102030 + 2 = 0x102032, that is red 0x10, green 0x20, blue 0x32, the value compared after
    // the mode change.
    WriteFile(file, MakeBMP(4, 2, 24, [](int x, int) { return 0x102030u + static_cast<std::uint32_t>(x); }));

    auto fromFile = std::make_unique<TLumexSurface>(l, 4, 2, 7);
    fromFile->LoadFromFile(file);
    auto fromMemory = std::make_unique<TLumexSurface>(l, 4, 2, 0);
    // Written pixel by pixel, so there is no source to load again. After the mode change the
    // surface must exist, but without this picture.
    fromMemory->SetPixel(0, 0, fromMemory->MakeColor(255, 0xAB, 0xCD, 0xEF));
    auto texture = std::make_unique<TLumexTexture>(l, 16, 16, 3, "ARGB8888");
    WriteFile(ScratchFolder() + "tex.bmp", MakeBMP(16, 16, 32, [](int, int) { return 0x80FF0000u; }));
    texture->LoadFromFile(ScratchFolder() + "tex.bmp");
    // The constructors registered their objects by themselves: two surfaces in one list, one
    // texture in the other.
    ASSERT_EQ(l->SurfaceKeepers().size(), 2u);
    ASSERT_EQ(l->TextureKeepers().size(), 1u);

    int changes = 0;
    l->OnChangeDisplayMode = [&](TObject*) { ++changes; };
    log.Restart();
    l->InitializeFullScreenMode(640, 480, 16, 0, "");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(log.Has("0番のテクスチャを再構築します"));
    EXPECT_TRUE(log.Has("0番のサーフェスを再構築します"));
    EXPECT_TRUE(log.Has("1番のサーフェスを再構築します"));
    ASSERT_NE(fromFile->Surface, nullptr);
    ASSERT_NE(fromMemory->Surface, nullptr);
    ASSERT_NE(texture->Surface, nullptr);
    EXPECT_EQ(fromFile->ColorKey, 7u);
    DDCOLORKEY key;
    // Asks DirectDraw itself. The wrapper's ColorKey field survives a rebuild anyway, but the new
    // surface has a key only if the rebuild sets it again.
    ASSERT_EQ(fromFile->Surface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 7u);
    // The expected colour takes the same way through MakeColor and PixelToColor, because a 16-bit
    // surface may not hold 0x102032 exactly. The mask leaves the alpha byte out of the comparison.
    EXPECT_EQ(fromFile->PixelToColor(fromFile->GetPixel(2, 1)) & 0xFFFFFF,
              fromFile->PixelToColor(fromFile->MakeColor(255, 0x10, 0x20, 0x32)) & 0xFFFFFF)
        << "reloaded from its file";
    EXPECT_NE(fromMemory->PixelToColor(fromMemory->GetPixel(0, 0)) & 0xFFFFFF, 0xEFCDABu)
        << "a picture written from memory is gone";
    // PixelToColor puts red in the low byte, so 0x80FF0000 from the bitmap reads back as
    // 0x800000FF. The texture has its own ARGB8888 format, so the value, alpha included, is exact
    // even in a 16-bit mode.
    EXPECT_EQ(texture->PixelToColor(texture->GetPixel(5, 5)), 0x800000FFu);
    // The reload keeps kind and file name, so a later mode change can load the picture again. Kind
    // 0 is a plain file; a surface loaded from an archive has kind 1.
    EXPECT_EQ(fromFile->SourceKind, 0);
    EXPECT_EQ(fromFile->SourceFile, file);
}

TEST_F(LumexFixture, KeeperRegistration) {
    LogScope log;
    TLumex* l = Make();
    Create();
    auto a = std::make_unique<TLumexSurface>(l, 2, 2, 0);
    auto b = std::make_unique<TLumexSurface>(l, 2, 2, 0);
    EXPECT_TRUE(log.Has("サーフェスリストの0番に追加しました"));
    EXPECT_TRUE(log.Has("サーフェスリストの1番に追加しました"));
    // With the lists at a, b, this call drops a's entry, b moves up to 0, and a is appended as 1.
    l->AddSurfaceKeeper(a.get()); // an older keeper of the same object is dropped first
    ASSERT_EQ(l->SurfaceKeepers().size(), 2u);
    EXPECT_EQ(l->SurfaceKeepers()[0]->Surface, b.get());
    EXPECT_EQ(l->SurfaceKeepers()[1]->Surface, a.get());
    EXPECT_EQ(l->SurfaceKeepers()[1]->Width, 2);
    log.Restart();
    l->RemoveSurfaceKeeper(nullptr); // nothing to remove
    EXPECT_TRUE(log.Lines().empty());
    a.reset();
    // The number in the log is the current position, not the one given at creation: a began as 0
    // and leaves as 1.
    EXPECT_TRUE(log.Has("サーフェスリストの1番が解放されました"));
    EXPECT_EQ(l->SurfaceKeepers().size(), 1u);
}

TEST_F(LumexFixture, LoadFromArchiveEntry) {
    LogScope log;
    TLumex* l = Make();
    Create();
    // One stored (unpacked) entry "pic" holding a BMP.
    const auto bmp = MakeBMP(2, 1, 24, [](int x, int) { return x ? 0x0000FFu : 0x00FF00u; });
    // 256 bytes of header and one directory entry of 268 bytes, all zero. The fields are filled in
    // below, and the zeros left after the name end it.
    std::vector<std::uint8_t> arc(256 + 268, 0);
    Put32(arc, 0, 0);
    arc[4] = 'L';
    arc[5] = 'X';
    arc[6] = 'A';
    arc[7] = '0';
    Put32(arc, 8, 1);
    // The picture's offset. It is taken before the bitmap is appended, when the size is 256 + 268
    // = 524, which is exactly where the bitmap will start.
    Put32(arc, 256, static_cast<std::uint32_t>(arc.size()));
    // This size and the next are equal because the entry is stored unpacked.
    Put32(arc, 260, static_cast<std::uint32_t>(bmp.size()));
    Put32(arc, 264, static_cast<std::uint32_t>(bmp.size()));
    arc[268] = 'p';
    arc[269] = 'i';
    arc[270] = 'c';
    arc.insert(arc.end(), bmp.begin(), bmp.end());
    const std::string path = ScratchFolder() + "pics.lxa";
    WriteFile(path, arc);

    auto s = std::make_unique<TLumexSurface>(l, 2, 1, 0);
    // Entry names are found without regard to case: "PIC" finds "pic". SourceEntry keeps the
    // caller's spelling, which then serves for the reload.
    s->LoadFromArchive(path, "PIC");
    EXPECT_EQ(s->PixelToColor(s->GetPixel(0, 0)) & 0xFFFFFF, 0x00FF00u);
    // The bitmap has 0x0000FF, blue, in column 1; PixelToColor puts blue in the high byte, which
    // gives 0xFF0000.
    EXPECT_EQ(s->PixelToColor(s->GetPixel(1, 0)) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(s->SourceKind, 1);
    EXPECT_EQ(s->SourceEntry, "PIC");
    // A change of mode rebuilds the surface, so this goes through the keeper and opens the archive
    // again.
    l->InitializeWindowedMode(320, 240);
    EXPECT_EQ(s->PixelToColor(s->GetPixel(1, 0)) & 0xFFFFFF, 0xFF0000u) << "reloaded from the archive";

    for (const auto& [archive, entry] : {std::pair<std::string, std::string>{path, "nothing"},
                                         {ScratchFolder() + "absent.lxa", "pic"}}) {
        // A missing entry and a missing archive give the same message, so the log must be emptied
        // or the first failure would hide a silent second one.
        log.Restart();
        s->LoadFromArchive(archive, entry);
        EXPECT_TRUE(log.Has("アーカイブからのビットマップの読み取りに失敗しました")) << archive << " " << entry;
    }
    log.Restart();
    s->LoadFromFile(ScratchFolder() + "absent.bmp");
    EXPECT_TRUE(log.Has(ScratchFolder() + "absent.bmpが、見つかりません"));
}

// ---- present ----

namespace {
// Passes every call on to the real DirectDraw and counts the waits for the vertical blank.
class CountingDirectDraw final : public IDirectDraw7 {
public:
    // Borrows the pointer and takes no reference of its own; the real object must outlive this
    // one.
    explicit CountingDirectDraw(IDirectDraw7* real) : real_(real) {}
    int waits = 0;
    // Reference counts belong to the real object. This one lives on the stack and must not delete
    // itself when a count reaches zero.
    ULONG AddRef() override { return real_->AddRef(); }
    ULONG Release() override { return real_->Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return real_->QueryInterface(iid, out); }
    HRESULT GetCaps(DDCAPS* d, DDCAPS* e) override { return real_->GetCaps(d, e); }
    HRESULT SetCooperativeLevel(HWND w, DWORD f) override { return real_->SetCooperativeLevel(w, f); }
    HRESULT SetDisplayMode(DWORD w, DWORD h, DWORD b, DWORD r, DWORD f) override { return real_->SetDisplayMode(w, h, b, r, f); }
    HRESULT RestoreDisplayMode() override { return real_->RestoreDisplayMode(); }
    HRESULT GetDisplayMode(DDSURFACEDESC2* m) override { return real_->GetDisplayMode(m); }
    HRESULT EnumDisplayModes(DWORD f, DDSURFACEDESC2* m, void* c, LPDDENUMMODESCALLBACK2 cb) override {
        return real_->EnumDisplayModes(f, m, c, cb);
    }
    HRESULT CreateSurface(DDSURFACEDESC2* d, IDirectDrawSurface7** s, void* o) override { return real_->CreateSurface(d, s, o); }
    HRESULT CreateClipper(DWORD f, IDirectDrawClipper** c, void* o) override { return real_->CreateClipper(f, c, o); }
    HRESULT CreatePalette(DWORD f, PALETTEENTRY* e, IDirectDrawPalette** p, void* o) override {
        return real_->CreatePalette(f, e, p, o);
    }
    HRESULT WaitForVerticalBlank(DWORD f, void* e) override {
        ++waits;
        EXPECT_EQ(f, DDWAITVB_BLOCKBEGIN);
        return real_->WaitForVerticalBlank(f, e);
    }
    HRESULT FlipToGDISurface() override { return real_->FlipToGDISurface(); }

private:
    IDirectDraw7* real_;
};
} // namespace

TEST_F(LumexFixture, PresentWaitsForTheBlankOnlyWhenAsked) {
    TLumex* l = Make();
    Create();
    for (const bool fullScreen : {false, true}) {
        if (fullScreen) l->InitializeFullScreenMode(640, 480, 16, 0, "");
        else l->InitializeWindowedMode(640, 480);
        PresentSourceRect = PresentDestRect = RECT{0, 0, 640, 480};
        // Remembered so that it can be put back. The counter is put in after the initialization,
        // because that creates the DirectDraw object and stores it in the component.
        IDirectDraw7* real = l->DirectDraw;
        CountingDirectDraw counting(real);
        l->DirectDraw = &counting;
        l->VsyncAtWindowed = false;
        l->Present();
        // One counter serves both calls to Present: 0 with the option off, then 1 with it on.
        // Despite its name, VsyncAtWindowed decides in full screen as well.
        EXPECT_EQ(counting.waits, 0) << fullScreen;
        l->VsyncAtWindowed = true;
        l->Present();
        EXPECT_EQ(counting.waits, 1) << fullScreen << ": in both modes";
        // Must happen before the pass ends. The counter is a local object, and the next
        // initialization or ReleaseAll would otherwise use a dangling pointer.
        l->DirectDraw = real;
    }
    PresentSourceRect = PresentDestRect = RECT{};
    l->Present(); // an empty source: the copy is refused, nothing else happens
    l->ReleaseAll();
    l->Present(); // nothing to present
}

TEST(LumexCreationDeathTest, AWrongDesktopDepthIsRefused) {
    // In this style the child process starts the test program afresh and runs up to this
    // statement, so it does not inherit windows or threads from tests that ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The depth is checked during DoCreate: 8 is asked for, the desktop has another, and the
    // program ends with a message naming the requested depth. The default depth of 0 is accepted
    // in a window, as the automatic initialization cases show.
    EXPECT_EXIT(
        {
            Application().Initialize();
            TForm form;
            TLumex lumex(&form);
            lumex.InitialBitDepth = 8; // the desktop has 32 bits
            form.DoCreate();
        },
        ::testing::ExitedWithCode(1), "画面モードが不適切です。色数を 8 ビットに設定して、起動しなおしてください。");
}
