/*
 * Builds, wires and takes down the main window of the game. The constructor makes the display,
 * input, sound and timer components and hangs their events on this form; FormCreate reads settings
 * and makes the recorder, menu, demo list and sounds; lumexInit sets up the screen and loads the
 * pictures with the sizes FormCreate left. Many owned objects are also reachable through plain
 * global pointers, which have to be set and cleared together with their owners. The remaining
 * methods mostly hand the form to free functions that hold the game logic.
 */
#include "shell/mainform.h"

#include "shell/chaptermenu.h"
#include "shell/replay.h"
#include "shell/scenes.h"

#include "display/geometry.h"
#include "display/lumex.h"
#include "display/lumexgensurface.h"
#include "display/lumextexture.h"
#include "display/setupdisplay.h"
#include "platform/win32/clock.h"
#include "platform/win32/dialogs.h"
#include "platform/input/dinput.h"
#include "platform/win32/files.h"
#include "platform/win32/resources.h"
#include "sheets/bitmapcontroler.h"
#include "shell/gameflow.h"
#include "shell/hud.h"
#include "shell/lumexframedevice.h"
#include "shell/playercontrol.h"
#include "shell/resetstarter.h"
#include "shell/scenes.h"
#include "shell/randomholder.h"
#include "shell/stagescript.h"
#include "sound_input/kinvoex.h"
#include "sound_input/oggbinding.h"
#include "sound_input/sonvel.h"
#include "sound_input/sonveldriver.h"
#include "sound_input/timerex.h"
#include "sprites/background.h"
#include "sprites/cutin.h"
#include "sprites/flatlightparticle.h"
#include "sprites/scrollvectorcontroler.h"
#include "sprites/sharedscenery.h"
#include "sprites/shockwave2dex.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/floatstate.h"
#include "support/md5.h"
#include "support/numeric.h"
#include "support/profiler.h"
#include "support/rand_mt_d5.h"
#include "support/stringlistex.h"
#include "support/sysutilsex.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

using platform::TObject;

namespace {

constexpr ext kPi = 3.14159265358979323846264338327950288L;


// The two values handed to the loaders as keyMode; kTL and kBR below are short names for the
// table.
constexpr std::uint8_t kKeyTopLeft = 0;
constexpr std::uint8_t kKeyBottomRight = 3;

// ---- the start-up pictures ----

enum class tload { Plain, Surface, PadCentred, PadLeft };

// One row of the load table: LoadSprites stores the new sprite's index through the index pointer,
// so the game finds a picture by its variable and not by its resource id.
struct tstartuppicture {
    std::int32_t id;
    std::int32_t* index;
    // Selects the loader; not looked at when once is set.
    tload mode;
    std::uint8_t keyMode;
    bool bright; // alpha from the brightest channel after loading
    // Goes through LoadSpriteOnce, which receives the index variable itself; the row then skips
    // both the mode switch and the brightness step.
    bool once;
};

constexpr std::uint8_t kTL = kKeyTopLeft;
constexpr std::uint8_t kBR = kKeyBottomRight;

// In load order; a run of consecutive ids takes consecutive indices.
const tstartuppicture kStartupPictures[] = {
    {250, &Sprite250, tload::Plain, kTL, false, true},
    {101, &Sprite101, tload::Plain, kBR, false, false},
    {237, &Sprite237, tload::Plain, kBR, false, false},
    {102, &Sprite102, tload::Plain, kTL, false, false},
    {103, &Sprite103, tload::Plain, kTL, false, false},
    {104, &Sprite104, tload::Plain, kBR, false, false},
    {105, &Sprite105, tload::Plain, kBR, false, false},
    {106, &Sprite106, tload::PadCentred, kTL, false, false},
    {107, &Sprite107, tload::Plain, kTL, false, false},
    {108, &Sprite108, tload::Plain, kTL, false, false},
    {109, &Sprite109, tload::Plain, kTL, false, false},
    {111, &Sprite111, tload::Plain, kTL, true, false},
    {112, &Sprite112, tload::Plain, kTL, false, false},
    {113, &Sprite113, tload::Plain, kTL, false, false},
    {114, &Sprite114, tload::Plain, kTL, false, false},
    {115, &Sprite115, tload::Plain, kTL, false, false},
    {116, &Sprite116, tload::Plain, kTL, false, false},
    {118, &Sprite118, tload::Plain, kBR, false, false},
    {120, &Sprite120, tload::Plain, kBR, false, false},
    {121, &Sprite121, tload::Plain, kBR, false, false},
    {122, &Sprite122, tload::Plain, kBR, false, false},
    {123, &Sprite123, tload::Plain, kBR, false, false},
    {124, &Sprite124, tload::Plain, kBR, false, false},
    {125, &Sprite125, tload::Plain, kBR, false, false},
    {126, &Sprite126, tload::Plain, kBR, false, false},
    {127, &Sprite127, tload::Plain, kBR, false, false},
    {128, &Sprite128, tload::Plain, kBR, false, false},
    {129, &Sprite129, tload::Plain, kBR, false, false},
    {130, &Sprite130, tload::PadLeft, kBR, false, false},
    {131, &Sprite131, tload::PadLeft, kBR, false, false},
    {132, &Sprite132, tload::PadLeft, kBR, false, false},
    {133, &Sprite133, tload::PadLeft, kBR, false, false},
    {134, &Sprite134, tload::PadLeft, kBR, false, false},
    {135, &Sprite135, tload::PadLeft, kBR, false, false},
    {136, &Sprite136, tload::PadLeft, kBR, false, false},
    {137, &Sprite137, tload::PadLeft, kBR, false, false},
    {138, &Sprite138, tload::PadLeft, kBR, false, false},
    {139, &Sprite139, tload::PadLeft, kBR, false, false},
    {141, &Sprite141, tload::Plain, kTL, false, false},
    {142, &Sprite142, tload::Plain, kTL, false, false},
    {143, &Sprite143, tload::Plain, kTL, false, false},
    {144, &Sprite144, tload::Plain, kTL, false, false},
    {145, &Sprite145, tload::Plain, kTL, false, false},
    {146, &Sprite146, tload::Plain, kTL, false, false},
    {147, &Sprite147, tload::Plain, kTL, false, false},
    {148, &Sprite148, tload::Plain, kTL, false, false},
    {149, &Sprite149, tload::Plain, kTL, false, false},
    {150, &Sprite150, tload::Plain, kTL, false, false},
    {151, &Sprite151, tload::Plain, kTL, false, false},
    {152, &Sprite152, tload::Plain, kTL, false, false},
    {153, &Sprite153, tload::Plain, kTL, false, false},
    {154, &Sprite154, tload::Plain, kTL, false, false},
    {155, &Sprite155, tload::Plain, kTL, false, false},
    {156, &Sprite156, tload::Plain, kTL, false, false},
    {160, &Sprite160, tload::Plain, kBR, false, false},
    {157, &Sprite157, tload::Plain, kTL, false, false},
    {165, &Sprite165, tload::Plain, kTL, false, false},
    {166, &Sprite166, tload::Plain, kTL, false, false},
    {167, &Sprite167, tload::Plain, kTL, false, false},
    {168, &Sprite168, tload::Plain, kTL, false, false},
    {164, &Sprite164, tload::Surface, kTL, false, false},
    {169, &Sprite169, tload::Plain, kTL, false, false},
    {170, &Sprite170, tload::Plain, kBR, false, false},
    {171, &Sprite171, tload::Surface, kBR, false, false},
    {172, &Sprite172, tload::Surface, kBR, false, false},
    {173, &Sprite173, tload::Surface, kBR, false, false},
    {174, &Sprite174, tload::Surface, kBR, false, false},
    {175, &Sprite175, tload::Surface, kBR, false, false},
    {176, &Sprite176, tload::Surface, kBR, false, false},
    {177, &Sprite177, tload::Surface, kBR, false, false},
    {178, &Sprite178, tload::Surface, kBR, false, false},
    {179, &Sprite179, tload::Surface, kBR, false, false},
    {180, &Sprite180, tload::Surface, kBR, false, false},
    {181, &Sprite181, tload::Surface, kBR, false, false},
    {182, &Sprite182, tload::Plain, kBR, false, false},
    {183, &Sprite183, tload::Plain, kTL, false, false},
    {185, &Sprite185, tload::Plain, kBR, true, false},
    {186, &Sprite186, tload::Plain, kBR, false, false},
    {187, &Sprite187, tload::Plain, kBR, true, false},
    {189, &Sprite189, tload::Surface, kBR, false, false},
    {190, &Sprite190, tload::Plain, kBR, false, false},
    {191, &Sprite191, tload::Surface, kTL, false, false},
    {211, &Sprite211, tload::Plain, kTL, false, false},
    {221, &Sprite221, tload::Plain, kTL, false, false},
    {223, &Sprite223, tload::Plain, kTL, false, false},
    {229, &Sprite229, tload::Plain, kTL, false, false},
    {230, &Sprite230, tload::Plain, kTL, false, false},
    {231, &Sprite231, tload::Plain, kTL, false, false},
    {238, &Sprite238, tload::Plain, kBR, true, false},
    {246, &Sprite246, tload::Plain, kBR, false, false},
    {247, &Sprite247, tload::Plain, kBR, false, false},
    {249, &Sprite249, tload::Plain, kBR, false, false},
    {254, &Sprite254, tload::Surface, kTL, false, false},
    {255, &Sprite255, tload::Surface, kBR, false, false},
    {256, &Sprite256, tload::Surface, kBR, false, false},
    {257, &Sprite257, tload::Surface, kBR, false, false},
    {258, &Sprite258, tload::Surface, kBR, false, false},
    {259, &Sprite259, tload::Plain, kBR, false, false},
    {184, &Sprite184, tload::Plain, kBR, false, false},
    {228, &Sprite228, tload::Plain, kBR, false, false},
    {251, &Sprite251, tload::Plain, kBR, false, false},
    {252, &Sprite252, tload::Plain, kBR, false, false},
    {289, &Sprite289, tload::Plain, kBR, false, false},
    {253, &Sprite253, tload::Plain, kBR, false, false},
    {288, &Sprite288, tload::Plain, kBR, false, false},
    {297, &Sprite297, tload::Plain, kBR, false, false},
    {298, &Sprite298, tload::Plain, kBR, false, false},
    {299, &Sprite299, tload::Plain, kBR, false, false},
    {300, &Sprite300, tload::Plain, kBR, false, false},
    {305, &Sprite305, tload::Plain, kBR, false, false},
    {306, &Sprite306, tload::Plain, kTL, false, false},
    {307, &Sprite307, tload::Plain, kTL, false, false},
    {309, &Sprite309, tload::Plain, kTL, false, false},
    {310, &Sprite310, tload::Plain, kTL, false, false},
    {308, &Sprite308, tload::Plain, kBR, false, false},
    {311, &Sprite311, tload::Plain, kBR, false, false},
    {312, &Sprite312, tload::Plain, kBR, false, false},
    {292, &Sprite292, tload::Plain, kBR, false, false},
    {293, &Sprite293, tload::Plain, kBR, false, false},
    {239, &Sprite239, tload::Plain, kBR, true, false},
    {240, &Sprite240, tload::Plain, kBR, false, false},
    {245, &Sprite245, tload::Plain, kBR, false, false},
    {267, &Sprite267, tload::Plain, kBR, false, false},
    {268, &Sprite268, tload::Plain, kBR, false, false},
    {269, &Sprite269, tload::Plain, kBR, false, false},
    {270, &Sprite270, tload::Plain, kBR, false, false},
    {271, &Sprite271, tload::Plain, kBR, false, false},
    {314, &Sprite314, tload::Plain, kBR, false, false},
    {313, &Sprite313, tload::Plain, kBR, false, false},
    {222, &Sprite222, tload::Plain, kBR, false, false},
    {248, &Sprite248, tload::Plain, kBR, false, false},
    {161, &Sprite161, tload::Plain, kBR, false, false},
    {119, &Sprite119, tload::Plain, kBR, false, false},
    {162, &Sprite162, tload::Plain, kBR, false, false},
    {163, &Sprite163, tload::Plain, kBR, false, false},
    {295, &Sprite295, tload::Plain, kBR, false, false},
    {224, &Sprite224, tload::Plain, kBR, false, false},
    {225, &Sprite225, tload::Plain, kBR, false, false},
    {226, &Sprite226, tload::Plain, kBR, false, false},
    {227, &Sprite227, tload::Plain, kBR, false, false},
    {272, &Sprite272, tload::Plain, kBR, false, false},
    {273, &Sprite273, tload::Plain, kBR, false, false},
    {274, &Sprite274, tload::Plain, kBR, false, false},
    {275, &Sprite275, tload::Plain, kBR, false, false},
    {276, &Sprite276, tload::Plain, kBR, false, false},
    {277, &Sprite277, tload::Plain, kBR, false, false},
    {278, &Sprite278, tload::Plain, kBR, false, false},
    {279, &Sprite279, tload::Plain, kBR, false, false},
    {280, &Sprite280, tload::Plain, kBR, false, false},
    {281, &Sprite281, tload::Plain, kBR, false, false},
    {282, &Sprite282, tload::Plain, kBR, false, false},
    {283, &Sprite283, tload::Plain, kBR, false, false},
    {284, &Sprite284, tload::Plain, kBR, false, false},
    {285, &Sprite285, tload::Plain, kBR, false, false},
    {286, &Sprite286, tload::Plain, kBR, false, false},
    {301, &Sprite301, tload::Plain, kBR, false, false},
    {302, &Sprite302, tload::Plain, kBR, false, false},
    {303, &Sprite303, tload::Plain, kBR, false, false},
    {304, &Sprite304, tload::Plain, kBR, false, false},
};

// ---- the start-up sounds ----

struct tnamedsound {
    // The name the sound is loaded under; the number beside it is turned into a resource name by
    // platform::ResourceName.
    const char* key;
    std::int32_t id;
};

const tnamedsound kStartupEffects[] = {
    {"lockon", 101}, {"bossdead2", 102}, {"bomb2", 103}, {"whitenoise", 104}, {"bomb", 105},
    {"boss_dead", 106}, {"crash", 107}, {"dead", 108}, {"enemyshot", 109}, {"ray", 110},
    {"solidnite", 111}, {"startup", 112}, {"es", 113}, {"pi", 114}, {"playershot", 115},
    {"ray_hit", 116}, {"reflect", 117}, {"sword", 118}, {"enemy_machinegun", 119}, {"credit", 121},
    {"shortlaser", 122}, {"charge", 123}, {"bomb3", 124}, {"speciallockbomb", 125}, {"noammo", 126},
    {"bomb4", 127}, {"blade0", 128}, {"blade1", 129}, {"tesvane", 130}, {"oldray", 131},
    {"level3es", 132}, {"zakoshoot", 133}, {"beam", 134}, {"thunder", 135}, {"close", 136},
    {"caution", 137}, {"reload", 138}, {"dryfire0", 139}, {"purge", 140}, {"reblade", 141},
    {"swordbreak", 142}, {"select", 143}, {"selectormove", 146}, {"dash", 147}, {"bomb5", 148},
    {"battlereporttitle", 149}, {"flasheye", 150}, {"battlereport", 152}, {"8lock", 153},
    {"dryfire1", 154}, {"pump", 155}, {"blank", 156},
};
// Stops the build when a row is added or lost without this number being changed with it.
static_assert(std::size(kStartupEffects) == 52);

// ---- settings ----

// A button number outside the key table's buttons falls back to the default.
std::int32_t ReadButton(const tprofiler& settings, const std::string& key, std::int32_t def) {
    // A setting of 9 is kept, while 16 or -1 gives def.
    const std::int32_t n = settings.ReadInteger(key, def);
    return n >= 0 && n <= 15 ? n : def;
}

// ---- vertex arrays ----

D3DVERTEX Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    return D3DVERTEX{x, y, z, nx, ny, nz, u, v};
}

// The four side faces of a box of half size h: -z, +z, -x, +x, each (0,0), (1,0), (0,1), (1,1).
void BuildCubeSides(std::array<D3DVERTEX, 16>& v, float h) {
    // Top and bottom are left out. The order of the faces matters outside this function: lumexInit
    // drops the first four vertices, the -z face, when it fills Cube8SideVertices.
    const float l = -h;
    v = {{
        Vertex(l, h, l, 0, 0, -1, 0, 0), Vertex(h, h, l, 0, 0, -1, 1, 0),
        Vertex(l, l, l, 0, 0, -1, 0, 1), Vertex(h, l, l, 0, 0, -1, 1, 1),
        Vertex(l, h, h, 0, 0, 1, 0, 0), Vertex(h, h, h, 0, 0, 1, 1, 0),
        Vertex(l, l, h, 0, 0, 1, 0, 1), Vertex(h, l, h, 0, 0, 1, 1, 1),
        Vertex(l, h, h, -1, 0, 0, 0, 0), Vertex(l, h, l, -1, 0, 0, 1, 0),
        Vertex(l, l, h, -1, 0, 0, 0, 1), Vertex(l, l, l, -1, 0, 0, 1, 1),
        Vertex(h, h, h, 1, 0, 0, 0, 0), Vertex(h, h, l, 1, 0, 0, 1, 0),
        Vertex(h, l, h, 1, 0, 0, 0, 1), Vertex(h, l, l, 1, 0, 0, 1, 1),
    }};
}

} // namespace

// Each reader opens its own tprofiler on this name in a narrow block, so the settings object lives
// only while values are read or written.
std::string SettingsFileName() { return ExeFolder() + "valmorine.ini"; }

// ---- the form ----

Tmainform::Tmainform() {
    // Set before the components are made; the destructor clears it only while it still points at
    // this form.
    mainform = this;
    // Has to come before the TLumex below, which takes over OnCreate: a handler assigned later
    // would replace the one the component put there.
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnDestroy = [this](TObject* sender) { eset(sender); };
    OnKeyDown = [this](TObject* sender, std::uint16_t& key, platform::TShiftState shift) {
        FormKeyDown(sender, key, shift);
    };
    OnKeyUp = [this](TObject* sender, std::uint16_t& key, platform::TShiftState shift) {
        FormKeyUp(sender, key, shift);
    };
    OnDropFiles = [this](platform::TMessage&) { DropFiles(*this, DroppedFiles()); };

    // The display component takes over OnCreate and OnPaint as it is made.
    lumex_ = std::make_unique<TLumex>(this);
    lumex_->SetDebugOption(lxoHaltOnError);
    lumex_->InitialScreenWidth = 800;
    lumex_->InitialScreenHeight = 600;
    lumex_->BackColor = 0;
    lumex_->SetAutoDisplayModeInitialize(false);
    lumex_->Use3D = true;
    lumex_->D3DOptions = MakeZBuffer;
    lumex_->VsyncAtWindowed = false;
    // Screen set-up and picture loading hang on this event and not on FormCreate, as they need the
    // display.
    lumex_->OnInit = [this](TObject* sender, bool needChange) { lumexInit(sender, needChange); };

    kinvo_ = std::make_unique<TKinvoEx>(this);
    kinvo_->SetDebugOption(kvoHaltOnError);
    kinvo_->BackGround = true;

    sonvel_ = std::make_unique<TSonvel>(this);
    sonvel_->SetDebugOption(svoHaltOnError);
    sonvel_->SetChannelCount(16);

    timer_ = std::make_unique<ttimerex>(this);
    timer_->OnTimer = [this](TObject* sender) { timerTimer(sender); };
    timer_->EventType = PERIODIC;
    timer_->SetDelay(1000000);
    timer_->SetResolution(1);

    // The globals are plain aliases of the owned components. The destructor sets them to null
    // before it frees the owners.
    lumex = lumex_.get();
    kinvo = kinvo_.get();
    sonvel = sonvel_.get();
    timer = timer_.get();
    // No sheet manager is given, as none exists yet; the device picks up BitmapControler after
    // LoadSprites has set it.
    SetFrameDevice(std::make_unique<tlumexframedevice>(lumex_.get()));
}

Tmainform::~Tmainform() {
    // Runs first, while the components, the globals and the members are all still in place.
    DoDestroy();
    // The lists and their members still see the form; the pictures go before the display.
    sheets_.reset();
    scrollVectorControler_.reset();
    ScrollVectorControler = nullptr;
    // The frame device holds a raw pointer to the display component, so it goes before the display
    // does.
    SetFrameDevice(nullptr);
    platform::TApplication& app = platform::Application();
    // Both handlers captured this form in FormCreate; left in place, the application could call
    // into a destroyed object.
    app.OnIdle = nullptr;
    app.OnException = nullptr;
    if (mainform == this) mainform = nullptr;
    lumex = nullptr;
    kinvo = nullptr;
    sonvel = nullptr;
    timer = nullptr;
    // Freed in the reverse of the order in which the constructor made them.
    timer_.reset();
    sonvel_.reset();
    kinvo_.reset();
    lumex_.reset();
}

// Picks the border before the inherited Loaded runs. Window mode 1, also the default, has no
// border; any other value gives a single border. lumexInit reads the same setting with the same
// default, and the two must agree.
void Tmainform::Loaded() {
    std::int32_t windowMode = 1;
    {
        tprofiler settings(SettingsFileName());
        windowMode = settings.ReadInteger("windowmode", 1);
    }
    SetBorderStyle(windowMode == 1 ? platform::TBorderStyle::bsNone : platform::TBorderStyle::bsSingle);
    platform::TForm::Loaded();
}

// Creates what the game needs apart from the display. The sizes set here are read by lumexInit and
// LoadSprites, so this has to run before them, and a missing score name ends the program before
// the demo list, the recorder and the sounds are made.
void Tmainform::FormCreate(TObject*) {
    scrollVectorControler_ = Make<tscrollvectorcontroler>();
    ScrollVectorControler = scrollVectorControler_.get();
    // An odd seed: a seed of 0 would leave the generator's state all zero.
    sceneryRandom_.Seed(static_cast<std::int32_t>(platform::GetTickCount() | 1u));

    randomHolder_ = std::make_unique<trandomholder>(9801, 8);
    RandomHolder = randomHolder_.get();

    FieldWidth = 360;
    FieldHeight = 480;
    FieldCentreX = FieldWidth / 2;
    FieldCentreY = FieldHeight / 2;
    ScreenWidth = 640;
    ScreenHeight = 480;
    WorldMapWidth = 480;
    // Centres the field on the screen: (640 - 360) / 2 = 140 and (640 + 360) / 2 = 500, so it
    // covers x 140 to 500 over the full height.
    PlayfieldRect = TRect{(ScreenWidth - FieldWidth) / 2, 0, (ScreenWidth + FieldWidth) / 2, FieldHeight};

    std::string name;
    {
        tprofiler settings(SettingsFileName());
        name = settings.ReadString("scorename", "");
    }
    // The game does not go on without a name: the message asks the player to set one with
    // config.exe, and the program halts with code 1. ScoreName keeps the name uncut; the limit of
    // 16 only serves this test.
    if (LeftStr(name, 16).empty()) {
        InfoBox("config.exe を起動しスコアネームを設定して下さい。");
        platform::Halt(1);
    }
    ScoreName = name;

    // The listing is sorted first, so that the seeded shuffle gives the same order on every system.
    const std::string demoFolder = ExeFolder() + "demo";
    // Makes the folder when it is missing, so the listing below has a folder to read; an empty one
    // simply leaves DemoFiles without entries.
    ForceDirectories(demoFolder);
    demoFiles_ = std::make_unique<tstringlistex>();
    {
        tstringlistex listed;
        ListFiles(demoFolder, listed);
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < listed.Count(); ++i) names.push_back(listed.Get(i));
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) demoFiles_->Add(n);
    }
    // The attract steps then take the files in this order, starting at NextDemoIndex 0.
    ShuffleList(*demoFiles_);
    DemoFiles = demoFiles_.get();
    NextDemoIndex = 0;

    chapterMenu_ = MakeChapterMenu();
    ChapterMenu = chapterMenu_.get();

    platform::TApplication& app = platform::Application();
    app.OnException = [this](TObject* sender, const std::exception& e) { EmptyExceptionHandler(sender, e); };
    // The form's work runs from the application's idle event: AppIdle first, CheckFloatState after
    // it, each time.
    app.OnIdle = [this](TObject* sender, bool& done) {
        AppIdle(sender, done);
        CheckFloatState();
    };

    CaptionText = "VALMORINE #" + std::to_string(200);
    SetCaption(CaptionText);

    {
        tprofiler settings(SettingsFileName());
        SnapshotCounter = settings.ReadInteger("snapshotcounter", 0);
        IsWireframe = settings.ReadInteger("iswireframe", 0) != 0 ? 1 : 0;
        // Only credit and start are read here; LoadKeyConfig reads the other ten buttons as well.
        Buttons.credit = ReadButton(settings, "credit", 8);
        Buttons.start = ReadButton(settings, "start", 9);
    }
    PutCreditKeys();

    DragAcceptFiles(true);

    ExeDigest = MD5File(ExeFolder() + "valmorine");

    recorder_ = MakeRecorder();
    Recorder = recorder_.get();
    LastShotFrame = 0;
    LastLockFrame = 0;

    lockOn_ = MakeLockOnSystem();
    LockOn = lockOn_.get();

    // Works on the raw sonvel_ pointer, so eset frees the driver while the component still exists.
    soundDriver_ = std::make_unique<tsonveldriver>(sonvel_.get());
    SoundDriver = soundDriver_.get();
    // The decoder stays loaded for the whole batch and is let go after the last LoadSound; a sound
    // added to the start-up set belongs between the two calls.
    LoadOggDecoder();
    for (const tnamedsound& s : kStartupEffects) LoadSound("SE", platform::ResourceName(s.id), s.key);
    // Number 109 also belongs to the effect enemyshot in the table; the two differ by their group,
    // BGM or SE, and by their key.
    LoadSound("BGM", platform::ResourceName(109), "op");
    UnloadOggDecoder();
}

// Finishes what needs a display: screen mode, pictures, models and vertex arrays, in that order,
// since the models are added to the manager that LoadSprites makes.
void Tmainform::lumexInit(TObject*, bool) {
    std::int32_t windowMode = 1, bitDepth = 16;
    {
        tprofiler settings(SettingsFileName());
        windowMode = settings.ReadInteger("windowmode", 1);
        bitDepth = settings.ReadInteger("bitdepth", 16);
    }
    if (windowMode == 1) {
        SetupDisplay(lumex_.get(), true, bitDepth, FieldWidth, FieldHeight, ScreenWidth, ScreenHeight, 480);
    } else {
        // In a window the bit depth is passed as 0 instead of the setting, and the client area is
        // fitted to the 640 by 480 screen.
        SetupDisplay(lumex_.get(), false, 0, FieldWidth, FieldHeight, ScreenWidth, ScreenHeight, 480);
        SetClientSize(ScreenWidth, ScreenHeight);
    }

    platform::ShowCursor(false);

    LoadSprites();

    // With the sizes from FormCreate this is (140, 0), the top left corner of PlayfieldRect.
    DrawOffset = TPoint{(ScreenWidth - FieldWidth) / 2, (ScreenHeight - FieldHeight) / 2};
    // The cast to ext comes before the divisions, which in integers would give 60 / 480 = 0. In x
    // the result is 120 / 2 / 480 * 10 = 1.25; in y 480 - 480 gives 0.
    WorldOffset = TFloatPoint{
        Single(static_cast<ext>(WorldMapWidth - FieldWidth) / 2 / WorldMapWidth * 10),
        Single(static_cast<ext>(WorldMapWidth - FieldHeight) / 2 / WorldMapWidth * 10)};

    WaitForNextDemo = 1;
    AttractCounter = 479;

    // Has to follow LoadSprites, which replaces the manager; each later lumexInit therefore adds
    // the models again and stores their new values.
    Model101 = sheets_->AddModel(101);
    Model102 = sheets_->AddModel(102);
    Model103 = sheets_->AddModel(103);
    Model104 = sheets_->AddModel(104);

    sheets_->BuildBoxVertices(ZabVertices, Single(1.0L / 6), 0.05f);
    // A square of edge 0.05 around the origin, facing -z, in the same corner order as the cube
    // faces.
    QuadVertices = {{
        Vertex(-0.025f, 0.025f, 0, 0, 0, -1, 0, 0),
        Vertex(0.025f, 0.025f, 0, 0, 0, -1, 1, 0),
        Vertex(-0.025f, -0.025f, 0, 0, 0, -1, 0, 1),
        Vertex(0.025f, -0.025f, 0, 0, 0, -1, 1, 1),
    }};
    // The argument is half the edge, so Cube8 is 16 wide and Cube16 is 32 wide.
    BuildCubeSides(Cube8Vertices, 8);
    BuildCubeSides(Cube16Vertices, 16);
    // Skips the four vertices of the -z face and copies the other twelve: +z, -x and +x.
    // Cube8SideVertices has to have room for them.
    std::copy(Cube8Vertices.begin() + 4, Cube8Vertices.end(), Cube8SideVertices.begin());
}

void Tmainform::LoadSprites() {
    // A manager made before goes first, with its lists.
    sheets_.reset();
    sheets_ = std::make_unique<tbitmapcontroler>(lumex_.get(), 2, FieldWidth, FieldHeight, 0);
    // Set before the loop; the frame device also finds its manager through this global.
    BitmapControler = sheets_.get();
    ExplosionOffset = TFloatPoint{0.0f, 15.0f};
    for (const tstartuppicture& p : kStartupPictures) {
        if (p.once) {
            sheets_->LoadSpriteOnce(*p.index, p.id, "SPRITE", p.keyMode);
            continue;
        }
        switch (p.mode) {
        case tload::Plain: *p.index = sheets_->LoadSprite(p.id, "SPRITE", p.keyMode); break;
        case tload::Surface: *p.index = sheets_->LoadSurfaceSprite(p.id, "SPRITE", p.keyMode); break;
        case tload::PadCentred: *p.index = sheets_->LoadSpritePadCentred(p.id, "SPRITE", p.keyMode); break;
        case tload::PadLeft: *p.index = sheets_->LoadSpritePadLeft(p.id, "SPRITE", p.keyMode); break;
        }
        // Runs after the load because it works on the texture behind the index just stored. The
        // rows marked bright all use the Plain loader.
        if (p.bright) sheets_->AlphaFromBrightness(sheets_->TextureOf(*p.index));
    }
    // Follows from the field height: 480 - 24 = 456.
    BottomLineY = FieldHeight - 24;
}

// Reads all twelve buttons but ties keyboard keys to nine of them: seven below, credit and start
// through PutCreditKeys. shotray, bladeshot and bladeray get no key and share 11 as their default.
void Tmainform::LoadKeyConfig() {
    {
        tprofiler settings(SettingsFileName());
        Buttons.shot = ReadButton(settings, "shot", 0);
        Buttons.ray = ReadButton(settings, "ray", 1);
        Buttons.blade = ReadButton(settings, "blade", 7);
        Buttons.credit = ReadButton(settings, "credit", 8);
        Buttons.start = ReadButton(settings, "start", 9);
        Buttons.leftroll = ReadButton(settings, "leftroll", 4);
        Buttons.rightroll = ReadButton(settings, "rightroll", 5);
        Buttons.reload = ReadButton(settings, "reload", 6);
        Buttons.dash = ReadButton(settings, "dash", 2);
        Buttons.shotray = ReadButton(settings, "shotray", 11);
        Buttons.bladeshot = ReadButton(settings, "bladeshot", 11);
        Buttons.bladeray = ReadButton(settings, "bladeray", 11);
    }
    // The settings change the button number, while the key stays: Z stands for shot whichever
    // number the file gives it.
    kinvo_->SetKey(0, Buttons.shot, platform::DIK_Z);
    kinvo_->SetKey(0, Buttons.ray, platform::DIK_X);
    kinvo_->SetKey(0, Buttons.blade, platform::DIK_C);
    kinvo_->SetKey(0, Buttons.rightroll, platform::DIK_S);
    kinvo_->SetKey(0, Buttons.leftroll, platform::DIK_A);
    kinvo_->SetKey(0, Buttons.reload, platform::DIK_V);
    kinvo_->SetKey(0, Buttons.dash, platform::DIK_B);
    PutCreditKeys();
}

// Rereads credit and start alone; the other ten entries of Buttons keep their values, which
// LoadKeyConfig would replace.
void Tmainform::LoadCreditKeys() {
    {
        tprofiler settings(SettingsFileName());
        Buttons.credit = ReadButton(settings, "credit", 8);
        Buttons.start = ReadButton(settings, "start", 9);
    }
    PutCreditKeys();
}

// Shared by FormCreate, LoadKeyConfig and LoadCreditKeys; Buttons.credit and Buttons.start must be
// up to date before the call.
void Tmainform::PutCreditKeys() {
    kinvo_->SetKey(0, Buttons.credit, platform::DIK_3);
    kinvo_->SetKey(0, Buttons.start, platform::DIK_1);
}

// The OnDestroy handler. Frees objects that FormCreate made and sets each matching global to null;
// the pictures and the scroll controller stay for the destructor, which frees them after
// DoDestroy.
void Tmainform::eset(TObject*) {
    randomHolder_.reset();
    RandomHolder = nullptr;
    {
        tprofiler settings(SettingsFileName());
        // Stored so that the next run goes on with the following number; FormCreate reads it back.
        settings.WriteInteger("snapshotcounter", SnapshotCounter);
    }
    chapterMenu_.reset();
    ChapterMenu = nullptr;
    demoFiles_.reset();
    DemoFiles = nullptr;
    recorder_.reset();
    Recorder = nullptr;
    lockOn_.reset();
    LockOn = nullptr;
    soundDriver_.reset();
    SoundDriver = nullptr;
}

// ---- window keys ----

void Tmainform::FormKeyDown(TObject*, std::uint16_t& key, platform::TShiftState) {
    // Outside the recorded input, so not from the game's stream: a replay repeats its game whatever
    // Space did, live or during the playback. The controller's target only turns the scenery.
    if (key == platform::VK_SPACE && ScrollVectorControler) {
        // Three statements fix the order of the draws; inside one argument list C++ leaves the
        // order open, and the angles could swap.
        const ext r1 = RandomSingleOfWord(sceneryRandom_.DrawWord());
        const ext r2 = RandomSingleOfWord(sceneryRandom_.DrawWord());
        const ext r3 = RandomSingleOfWord(sceneryRandom_.DrawWord());
        // A draw of 0.5 gives 0 for each of the angles. For draws from 0 to 1 the first two stay
        // within 0.05 pi either way and the third within pi, so two angles change a little and the
        // last can reach half a turn.
        ScrollVectorControler->SetTarget(Single((r1 * 0.1L - 0.05L) * kPi), Single((r2 * 0.1L - 0.05L) * kPi),
                                         Single((r3 * 2 - 1) * kPi));
    }
    // Return adds a background to Effects, and is ignored while that list does not exist.
    if (key == platform::VK_RETURN && Effects) Effects->Add(Make<tbackground>(TVec3{0.0f, -0.4f, 0.0f}, 0.0f, 0.0f));
    if (key == platform::VK_ESCAPE) Close();
}

// Print Screen is handled on release because Windows sends no key-down message for it.
void Tmainform::FormKeyUp(TObject*, std::uint16_t& key, platform::TShiftState) {
    if (key != platform::VK_SNAPSHOT) return;
    ForceDirectories(ExeFolder() + "snapshot");
    const std::string name =
        platform::MapPath(ExeFolder() + "snapshot\\" + std::to_string(SnapshotCounter) + ".bmp");
    // Without a back buffer SaveBMP is never reached, and a failure is only logged; the counter
    // step below runs either way.
    if (!lumex_->BackBuffer || !lumex_->BackBuffer->SaveBMP(name))
        std::fprintf(stderr, "snapshot not written: %s\n", name.c_str());
    if (SnapshotCounter < INT32_MAX) ++SnapshotCounter; // at the top the last number is used again
}

void Tmainform::FormMouseDown(TObject*) {}
void Tmainform::timerTimer(TObject*) {}
void Tmainform::EmptyExceptionHandler(TObject*, const std::exception&) {}

// ---- steps of the frame ----

void Tmainform::MoveScrollVectorControler() {
    // Null before FormCreate and after the destructor has let the controller go.
    if (ScrollVectorControler) ScrollVectorControler->Move();
}

// This and the following one-line methods let callers use the game logic as methods of the form,
// while the logic itself stays in free functions that mostly get the form as an argument.
tplayercontrolresult Tmainform::PlayerControl(tstickpair& stick) { return RunPlayerControl(*this, stick); }

void Tmainform::DrawMenu() { DrawChapterMenu(*this); }

void Tmainform::HandleMenu(tstickpair& stick) { HandleChapterMenu(*this, stick); }

// The leading :: is needed: inside the class the plain name finds this method and hides the free
// function of the same name.
void Tmainform::SetupScene(std::int32_t scene, std::int32_t phase) { ::SetupScene(*this, scene, phase); }

void Tmainform::StageScript() { ::StageScript(*this); }

void Tmainform::NextDemo() { ::NextDemo(*this); }
void Tmainform::CreditStep() { ::CreditStep(*this); }
tpressstartresult Tmainform::PressStartStep() { return ::PressStartStep(*this); }
void Tmainform::DrawHUD() { ::DrawHUD(*this); }
bool Tmainform::RestartCombination() { return ::RestartCombination(*this); }
// True for classes derived from tresetstarter as well.
bool Tmainform::IsResetStarter(const tsprite& s) { return dynamic_cast<const tresetstarter*>(&s) != nullptr; }
void Tmainform::ShowBattleReport(std::int32_t startFrame) { ::ShowBattleReport(*this, startFrame); }

void Tmainform::SetFogColorRenderState(std::uint32_t rgb) { SendFogColor(rgb); }

// The cut-in and the special's ring play on through the hit-stop; in Effects so do the flat lights.
bool Tmainform::MovesFrozenInEffects(const tsprite& s) {
    // Effects adds the flat light particles to the types that MovesFrozenInOverlay accepts, so a
    // type added there also moves in Effects.
    return dynamic_cast<const tflatlightparticle*>(&s) || MovesFrozenInOverlay(s);
}
bool Tmainform::MovesFrozenInOverlay(const tsprite& s) {
    return dynamic_cast<const tshockwave2dex*>(&s) || dynamic_cast<const tcutin*>(&s);
}

// ---- the scenes and the game flow ----

void Tmainform::StartGame(bool playback, std::int32_t scene) { ::StartGame(*this, playback, scene); }
void Tmainform::EndGame() { ::EndGame(*this); }
void Tmainform::AddResetStarter(std::int32_t delay, std::int32_t scene, bool playback) {
    ::AddResetStarter(delay, scene, playback);
}
bool Tmainform::HasResetStarter() { return ::HasResetStarter(); }
void Tmainform::AddSceneIncrementer(std::int32_t startDelay) { ::AddSceneIncrementer(startDelay); }
bool Tmainform::HasSceneIncrementer() { return ::HasSceneIncrementer(); }
