// The main form started in-process: the order of its start-up, what it builds, the settings it
// reads, the window keys and the shut-down.
#include "display/lumex.h"
#include "display/lumexsurface.h"
#include "display/lumextexture.h"
#include "platform/input/dinput.h"
#include "sheets/bitmapcontroler.h"
#include "shell/randomholder.h"
#include "shell/selector.h"
#include "sound_input/kinvoex.h"
#include "sound_input/sonvel.h"
#include "sound_input/sonveldriver.h"
#include "sound_input/timerex.h"
#include "sprites/background.h"
#include "sprites/cutin.h"
#include "sprites/flatlightparticle.h"
#include "sprites/scrollvectorcontroler.h"
#include "sprites/sharedscenery.h"
#include "sprites/shockwave2dex.h"
#include "sprites/simplesprite.h"
#include "sprites/spritelist.h"
#include "support/numeric.h"
#include "support/rand_mt_d5.h"
#include "support/stringlistex.h"
#include "tests/shell/startupkit.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <vector>

namespace {

using namespace startupkit;

// Ties a picture's number to the global that receives its index. It holds the address, not the
// value, because the table is built before the start-up has assigned any index.
struct tpicture {
    std::int32_t id;
    std::int32_t* index;
};

// Every start-up picture in load order.
const tpicture kLoadOrder[] = {
    {250, &Sprite250}, {101, &Sprite101}, {237, &Sprite237}, {102, &Sprite102}, {103, &Sprite103},
    {104, &Sprite104}, {105, &Sprite105}, {106, &Sprite106}, {107, &Sprite107}, {108, &Sprite108},
    {109, &Sprite109}, {111, &Sprite111}, {112, &Sprite112}, {113, &Sprite113}, {114, &Sprite114},
    {115, &Sprite115}, {116, &Sprite116}, {118, &Sprite118}, {120, &Sprite120}, {121, &Sprite121},
    {122, &Sprite122}, {123, &Sprite123}, {124, &Sprite124}, {125, &Sprite125}, {126, &Sprite126},
    {127, &Sprite127}, {128, &Sprite128}, {129, &Sprite129}, {130, &Sprite130}, {131, &Sprite131},
    {132, &Sprite132}, {133, &Sprite133}, {134, &Sprite134}, {135, &Sprite135}, {136, &Sprite136},
    {137, &Sprite137}, {138, &Sprite138}, {139, &Sprite139}, {141, &Sprite141}, {142, &Sprite142},
    {143, &Sprite143}, {144, &Sprite144}, {145, &Sprite145}, {146, &Sprite146}, {147, &Sprite147},
    {148, &Sprite148}, {149, &Sprite149}, {150, &Sprite150}, {151, &Sprite151}, {152, &Sprite152},
    {153, &Sprite153}, {154, &Sprite154}, {155, &Sprite155}, {156, &Sprite156}, {160, &Sprite160},
    {157, &Sprite157}, {165, &Sprite165}, {166, &Sprite166}, {167, &Sprite167}, {168, &Sprite168},
    {164, &Sprite164}, {169, &Sprite169}, {170, &Sprite170}, {171, &Sprite171}, {172, &Sprite172},
    {173, &Sprite173}, {174, &Sprite174}, {175, &Sprite175}, {176, &Sprite176}, {177, &Sprite177},
    {178, &Sprite178}, {179, &Sprite179}, {180, &Sprite180}, {181, &Sprite181}, {182, &Sprite182},
    {183, &Sprite183}, {185, &Sprite185}, {186, &Sprite186}, {187, &Sprite187}, {189, &Sprite189},
    {190, &Sprite190}, {191, &Sprite191}, {211, &Sprite211}, {221, &Sprite221}, {223, &Sprite223},
    {229, &Sprite229}, {230, &Sprite230}, {231, &Sprite231}, {238, &Sprite238}, {246, &Sprite246},
    {247, &Sprite247}, {249, &Sprite249}, {254, &Sprite254}, {255, &Sprite255}, {256, &Sprite256},
    {257, &Sprite257}, {258, &Sprite258}, {259, &Sprite259}, {184, &Sprite184}, {228, &Sprite228},
    {251, &Sprite251}, {252, &Sprite252}, {289, &Sprite289}, {253, &Sprite253}, {288, &Sprite288},
    {297, &Sprite297}, {298, &Sprite298}, {299, &Sprite299}, {300, &Sprite300}, {305, &Sprite305},
    {306, &Sprite306}, {307, &Sprite307}, {309, &Sprite309}, {310, &Sprite310}, {308, &Sprite308},
    {311, &Sprite311}, {312, &Sprite312}, {292, &Sprite292}, {293, &Sprite293}, {239, &Sprite239},
    {240, &Sprite240}, {245, &Sprite245}, {267, &Sprite267}, {268, &Sprite268}, {269, &Sprite269},
    {270, &Sprite270}, {271, &Sprite271}, {314, &Sprite314}, {313, &Sprite313}, {222, &Sprite222},
    {248, &Sprite248}, {161, &Sprite161}, {119, &Sprite119}, {162, &Sprite162}, {163, &Sprite163},
    {295, &Sprite295}, {224, &Sprite224}, {225, &Sprite225}, {226, &Sprite226}, {227, &Sprite227},
    {272, &Sprite272}, {273, &Sprite273}, {274, &Sprite274}, {275, &Sprite275}, {276, &Sprite276},
    {277, &Sprite277}, {278, &Sprite278}, {279, &Sprite279}, {280, &Sprite280}, {281, &Sprite281},
    {282, &Sprite282}, {283, &Sprite283}, {284, &Sprite284}, {285, &Sprite285}, {286, &Sprite286},
    {301, &Sprite301}, {302, &Sprite302}, {303, &Sprite303}, {304, &Sprite304},
};

const std::string kName = "TESTER";

// Settings are lines of "key,value". The extra text goes after the two fixed lines and must bring
// its own line ends: "shot,3\n" gives a file of three lines. Window mode 0 keeps these tests in a
// bordered window.
std::string WindowedSettings(const std::string& more = "") { return "scorename," + kName + "\nwindowmode,0\n" + more; }

// Compares the raw bytes, with no tolerance: a value that differs in its last bit fails, and so
// does -0.0 against 0.0.
bool SameVertex(const D3DVERTEX& a, const D3DVERTEX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using Startup = StartupTest;

// Follows the whole start-up once. The journal proves the order: FormCreate sees a 128 by 128
// display and ends with no sheets, so nothing in it may use the sheets; lumexInit then sets up the
// 640 by 480 display and builds what depends on it.
TEST_F(Startup, FormCreateRunsOnTheSmallWindowThenTheDisplaySetUpBuildsTheRest) {
    Settings(WindowedSettings());
    tjournalform* form = Start();
    ASSERT_EQ(mainform, form);
    EXPECT_EQ(journal, (std::vector<std::string>{"FormCreate:display 128x128", "FormCreate:end sheets none",
                                                 "lumexInit"}));

    // FormCreate: controller, table, field sizes, name, menu, handlers, caption, settings, recorder,
    // lock-on, sounds.
    ASSERT_NE(ScrollVectorControler, nullptr);
    ASSERT_NE(form->RandomHolder, nullptr);
    EXPECT_EQ(form->RandomHolder->Index, 0);
    EXPECT_EQ((std::vector<std::int32_t>{FieldWidth, FieldHeight, FieldCentreX, FieldCentreY, ScreenWidth,
                                         ScreenHeight, WorldMapWidth}),
              (std::vector<std::int32_t>{360, 480, 180, 240, 640, 480, 480}));
    // The field is centred on the screen: (640 - 360) / 2 = 140 on the left, and 140 + 360 = 500
    // on the right.
    EXPECT_EQ((std::vector<std::int32_t>{form->PlayfieldRect.Left, form->PlayfieldRect.Top,
                                         form->PlayfieldRect.Right, form->PlayfieldRect.Bottom}),
              (std::vector<std::int32_t>{140, 0, 500, 480}));
    EXPECT_EQ(form->ScoreName, kName);
    ASSERT_NE(form->DemoFiles, nullptr);
    EXPECT_EQ(form->DemoFiles->Count(), 0);
    ASSERT_NE(form->ChapterMenu, nullptr);
    std::vector<std::tuple<std::string, int, std::int32_t>> items;
    for (const auto& item : form->ChapterMenu->Items) items.emplace_back(item->Caption, item->Enabled, item->Value);
    // Caption, enabled flag and value of the menu entries, in order. The value is not the
    // position: "Chapter 00" is the seventh entry but carries 10. The cursor starts on entry 1,
    // the first that is enabled.
    EXPECT_EQ(items, (std::vector<std::tuple<std::string, int, std::int32_t>>{
                         {"Operation VALMORINE", 0, 0}, {"Chapter 2", 1, 2}, {"Chapter 4", 0, 4}, {"Chapter 6", 0, 6},
                         {"Chapter 8", 1, 8}, {"Chapter 9", 1, 9}, {"Chapter 00", 1, 10}}));
    EXPECT_EQ(form->ChapterMenu->Cursor, 1);
    EXPECT_NE(form->Recorder, nullptr);
    EXPECT_NE(form->LockOn, nullptr);
    EXPECT_EQ(form->CaptionText, "VALMORINE #200");
    EXPECT_EQ(form->Caption(), "VALMORINE #200");
    EXPECT_TRUE(platform::Application().OnIdle != nullptr);
    EXPECT_TRUE(platform::Application().OnException != nullptr);
    EXPECT_TRUE(form->AcceptsFiles());
    EXPECT_EQ(ExeDigest, "d41d8cd98f00b204e9800998ecf8427e"); // no such file beside the tests
    ASSERT_NE(SoundDriver, nullptr);
    // Sounds are numbered from 0 in the order they are added, so 53 sounds end at 52, "op". The
    // names probed in between show a sound added, dropped or moved ahead of them, since that
    // shifts their numbers.
    EXPECT_EQ(SoundDriver->SoundCount(), 53);
    EXPECT_EQ(SoundDriver->IndexOfSound("lockon"), 0);
    EXPECT_EQ(SoundDriver->IndexOfSound("enemy_machinegun"), 18);
    EXPECT_EQ(SoundDriver->IndexOfSound("credit"), 19);
    EXPECT_EQ(SoundDriver->IndexOfSound("selectormove"), 42);
    EXPECT_EQ(SoundDriver->IndexOfSound("blank"), 51);
    EXPECT_EQ(SoundDriver->IndexOfSound("op"), 52);

    // The components as the form's resource sets them.
    EXPECT_TRUE(form->lumex->Use3D);
    EXPECT_FALSE(form->lumex->AutoDisplayModeInitialize());
    EXPECT_FALSE(form->lumex->VsyncAtWindowed);
    EXPECT_EQ(form->sonvel->ChannelCount(), 16u);
    EXPECT_TRUE(form->kinvo->BackGround);
    EXPECT_EQ(form->timer->EventType, PERIODIC);
    ASSERT_NE(form->lumex->Device, nullptr);

    // lumexInit: the display, the pictures, the offsets, the attract flag, the models and arrays.
    EXPECT_EQ(form->lumex->DisplayWidth, 640);
    EXPECT_EQ(form->lumex->DisplayHeight, 480);
    ASSERT_NE(BitmapControler, nullptr);
    EXPECT_EQ(BitmapControler->Mode, 2);
    EXPECT_EQ(BitmapControler->MapWidth, 360);
    EXPECT_EQ(BitmapControler->MapHeight, 480);
    ASSERT_NE(Effects, nullptr);
    EXPECT_EQ(BottomLineY, 456);
    EXPECT_EQ(DrawOffset.X, 140);
    EXPECT_EQ(DrawOffset.Y, 0);
    EXPECT_EQ(WorldOffset.X, 1.25f);
    EXPECT_EQ(WorldOffset.Y, 0.0f);
    EXPECT_EQ(ExplosionOffset.Y, 15.0f);
    EXPECT_EQ(form->WaitForNextDemo, 1);
    EXPECT_EQ(form->AttractCounter, 479);

    // The four model globals hold slot numbers, and the same numbers are passed to ModelOf below
    // to prove that each slot was really filled.
    EXPECT_EQ((std::vector<std::int32_t>{Model101, Model102, Model103, Model104}), (std::vector<std::int32_t>{0, 1, 2, 3}));
    for (std::int32_t slot = 0; slot < 4; ++slot) EXPECT_NE(BitmapControler->ModelOf(slot), nullptr) << slot;

    std::array<D3DVERTEX, 24> box{};
    // The expected box comes from the same controller method, so this pins the two sizes handed to
    // it and not the shape it builds. The sixth is worked out in long double and rounded once to
    // float, which matters because the comparison is bit for bit.
    BitmapControler->BuildBoxVertices(box, static_cast<float>(1.0L / 6), 0.05f);
    for (std::size_t i = 0; i < box.size(); ++i) EXPECT_TRUE(SameVertex(ZabVertices[i], box[i])) << i;
    // Position, normal, then texture coordinates: a square of side 0.05 around the origin, facing
    // negative z, with its corners in the same order as the cube faces below.
    const D3DVERTEX quad[4] = {{-0.025f, 0.025f, 0, 0, 0, -1, 0, 0}, {0.025f, 0.025f, 0, 0, 0, -1, 1, 0},
                               {-0.025f, -0.025f, 0, 0, 0, -1, 0, 1}, {0.025f, -0.025f, 0, 0, 0, -1, 1, 1}};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(SameVertex(QuadVertices[i], quad[i])) << i;
    // Face by face: normal, then the corners in (0,0), (1,0), (0,1), (1,1) order.
    const float faces[4][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
    // Corner signs for the four upright faces; there is no top or bottom face. They are multiplied
    // by 8 or 16, which are half sides, so the smaller cube measures 16 from edge to edge.
    const float corners[4][4][3] = {
        {{-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
        {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},
        {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}},
        {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int f = 0; f < 4; ++f)
        for (int k = 0; k < 4; ++k) {
            // Four vertices per face, one face after the other. Face 2, corner 1 is vertex 9: for
            // the smaller cube the position is (-8, 8, -8), the normal (-1, 0, 0) and the texture
            // corner (1, 0).
            const std::size_t i = static_cast<std::size_t>(4 * f + k);
            for (const auto& [array, h] : {std::pair{&Cube8Vertices, 8.0f}, std::pair{&Cube16Vertices, 16.0f}}) {
                const D3DVERTEX want{corners[f][k][0] * h, corners[f][k][1] * h, corners[f][k][2] * h, faces[f][0],
                                     faces[f][1], faces[f][2], uv[k][0], uv[k][1]};
                EXPECT_TRUE(SameVertex((*array)[i], want)) << "size " << h << " vertex " << i;
            }
        }
    // The side array is the cube without its first face, the one facing negative z: its vertex 0
    // equals cube vertex 4. It may therefore hold at most the cube's count less four.
    for (std::size_t i = 0; i < Cube8SideVertices.size(); ++i)
        EXPECT_TRUE(SameVertex(Cube8SideVertices[i], Cube8Vertices[i + 4])) << i;
}

TEST_F(Startup, TheStartUpPicturesTakeConsecutiveIndicesInTableOrder) {
    Settings(WindowedSettings());
    Start();
    // Guards the table itself: a row lost or doubled here would otherwise show up as a long run of
    // wrong indices.
    ASSERT_EQ(std::size(kLoadOrder), 159u);
    std::int32_t expected = tbitmapcontroler::kFirstIndex;
    // The index follows from the place in the table and not from the picture's number: 250 gets
    // the first index, 101 the next and 237 the one after. One picture out of place makes the
    // comparisons after it fail as well, so read the first failure.
    for (const tpicture& p : kLoadOrder) EXPECT_EQ(*p.index, expected++) << "SPRITE #" << p.id;
    EXPECT_EQ(BitmapControler->NextIndex, expected);

    // The ranges whose members are reached from the first index.
    for (const auto& [first, last] : {std::pair{112, 116}, std::pair{120, 129}, std::pair{130, 139},
                                      std::pair{141, 156}, std::pair{171, 181}, std::pair{224, 227},
                                      std::pair{255, 258}, std::pair{267, 271}, std::pair{272, 286},
                                      std::pair{301, 304}}) {
        // Stays -1 when the first picture of a range is not in the table, and the comparisons
        // below then report it.
        std::int32_t start = -1;
        for (const tpicture& p : kLoadOrder)
            if (p.id == first) start = *p.index;
        for (const tpicture& p : kLoadOrder)
            if (p.id >= first && p.id <= last) {
                // Code that counts on from the first index needs number and index to advance
                // together. With 141 to 156, picture 156 has to sit at Sprite141 + 15; loading
                // another picture in the middle of the range would shift the rest and pick wrong
                // pictures.
                EXPECT_EQ(*p.index, start + (p.id - first)) << "SPRITE #" << p.id;
            }
    }

    // The surface loads stay plain surfaces from the resource; a picture with power-of-two sides
    // loaded plainly is a texture.
    for (std::int32_t index : {Sprite164, Sprite171, Sprite181, Sprite189, Sprite191, Sprite254, Sprite255, Sprite258}) {
        EXPECT_NE(BitmapControler->SurfaceOf(index), nullptr) << index;
        EXPECT_EQ(BitmapControler->TextureOf(index), nullptr) << index;
    }
    std::int32_t textures = 0;
    // Adds one for each picture that has a texture. Which pictures those are is left open here; at
    // least one must exist, or the null checks above would prove nothing.
    for (const tpicture& p : kLoadOrder) textures += BitmapControler->TextureOf(*p.index) != nullptr;
    EXPECT_GT(textures, 0);
}

TEST_F(Startup, ABrightPictureTakesItsAlphaFromItsBrightestChannel) {
    Settings(WindowedSettings());
    Start();
    for (std::int32_t index : {Sprite111, Sprite185, Sprite187, Sprite238, Sprite239}) {
        TLumexTexture* texture = BitmapControler->TextureOf(index);
        ASSERT_NE(texture, nullptr) << index;
        ASSERT_EQ(texture->BytesPerPixel(), 4);
        // The lock is needed before GetPixel and has to be given back. That is why the loop below
        // stops through a flag and does not assert on a pixel: a failing ASSERT would leave the
        // test with the texture still locked.
        ASSERT_EQ(texture->Lock(nullptr), 0);
        bool all = true;
        for (int y = 0; y < texture->Height && all; ++y)
            for (int x = 0; x < texture->Width && all; ++x) {
                const std::uint32_t p = texture->GetPixel(x, y);
                const std::uint32_t top = std::max({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu});
                // The shift binds tighter than the comparison, so this tests the alpha byte. For
                // 0x80204080 the colour bytes are 0x20, 0x40 and 0x80; the brightest is 0x80,
                // which equals the alpha, and the pixel passes.
                all = p >> 24 == top;
            }
        texture->Unlock();
        EXPECT_TRUE(all) << index;
    }
}

TEST_F(Startup, AScoreNameLongerThanSixteenCharactersIsKeptWhole) {
    // 26 characters, well past sixteen. The settings are written out in full because
    // WindowedSettings would put its own score name in.
    const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    Settings("scorename," + name + "\nwindowmode,0\n");
    EXPECT_EQ(Start()->ScoreName, name);
}

TEST_F(Startup, AnyWindowModeButOneGivesTheBorderedWindow) {
    for (const char* mode : {"0", "2"}) {
        Settings("scorename,X\nwindowmode," + std::string(mode) + "\n");
        tjournalform* form = Start();
        EXPECT_EQ(form->BorderStyle(), platform::TBorderStyle::bsSingle) << mode;
        EXPECT_EQ(form->lumex->DisplayFullScreen, 0) << mode;
        EXPECT_FALSE(form->FullScreen()) << mode;
        EXPECT_EQ(form->ClientWidth(), 640) << mode;
        EXPECT_EQ(form->ClientHeight(), 480) << mode;
        // The form has to be gone before the next round writes new settings and starts another
        // one.
        Stop();
    }
}

TEST_F(Startup, WindowModeOneLoadsTheFormWithoutBorder) {
    // Only Loaded runs here, so no display is set up for the borderless case. A missing value and
    // one that is not a number both count as 1, while -1 is a proper number other than 1 and gives
    // the border.
    for (const auto& [text, style] : {std::pair{"windowmode,1\n", platform::TBorderStyle::bsNone},
                                      std::pair{"", platform::TBorderStyle::bsNone},
                                      std::pair{"windowmode,x\n", platform::TBorderStyle::bsNone},
                                      std::pair{"windowmode,-1\n", platform::TBorderStyle::bsSingle}}) {
        Settings(text);
        Tmainform form;
        form.Loaded();
        EXPECT_EQ(form.BorderStyle(), style) << text;
    }
}

TEST_F(Startup, TheDemoFolderIsShuffledTheSameWayInEveryRun) {
    mkdir((folder + "demo").c_str(), 0755);
    mkdir((folder + "demo/inner").c_str(), 0755); // not a file: not listed
    // The names test the listing's order and filter. Sorting is by byte, so "B.dat" comes before
    // "a.dat", and files without an extension or with another one are listed too.
    const std::vector<std::string> names = {"e.dat", "b.dat", "a.dat", "d", "c.dat", "f.rep", "B.dat"};
    for (const std::string& n : names) WriteFile(folder + "demo/" + n, n);

    // The order from the seeded generator after the table's 8192 draws, over the sorted listing.
    std::vector<std::string> pool = names;
    std::sort(pool.begin(), pool.end());
    // The expected order has to be worked out before the form starts, because the test and the
    // start-up draw from the same generator. The 8192 thrown-away draws bring it to the point
    // where the shuffle begins.
    Seed(9801);
    for (int i = 0; i < 8192; ++i) RandomInt(8);
    std::vector<std::string> expected;
    while (!pool.empty()) {
        // Draws from a shrinking pool: seven files take seven draws, with limits 7, 6 and so on
        // down to 1. Erasing the chosen name keeps the others in sorted order, which the next draw
        // relies on.
        const std::int32_t i = RandomInt(static_cast<std::int32_t>(pool.size()));
        expected.push_back(folder + "demo/" + pool[static_cast<std::size_t>(i)]);
        pool.erase(pool.begin() + i);
    }
    // The value that follows the shuffle. Comparing it after a real start-up shows whether the
    // form made exactly as many draws as were made here.
    const double next = Random();

    Settings(WindowedSettings());
    for (int run = 0; run < 2; ++run) {
        // Seeds 3 and 80, different in the two runs, so an equal order can only come from the
        // start-up seeding the generator itself.
        Seed(run * 77 + 3); // whatever came before
        tjournalform* form = Start();
        std::vector<std::string> got;
        for (std::int32_t i = 0; i < form->DemoFiles->Count(); ++i) got.push_back(form->DemoFiles->Get(i));
        EXPECT_EQ(got, expected) << run;
        EXPECT_EQ(form->NextDemoIndex, 0);
        // Nothing else of the start-up draws from the generator.
        EXPECT_EQ(Random(), next) << run;
        Stop();
    }
}

TEST_F(Startup, ButtonsAndKeysComeFromTheSettings) {
    // Mixes good and bad numbers: 99, -1, 200 and "x" must be refused, while 14 and 15 lie at the
    // upper end of what is accepted.
    Settings(WindowedSettings("shot,3\nray,12\nblade,99\nleftroll,-1\nrightroll,14\nreload,x\ndash,13\ncredit,10\n"
                              "start,15\nshotray,1\nbladeshot,2\nbladeray,200\n"));
    tjournalform* form = Start();
    // At creation only credit and start are read, with keys 3 and 1 on them.
    EXPECT_EQ(form->Buttons.credit, 10);
    EXPECT_EQ(form->Buttons.start, 15);
    // Shot is set to 3 in the settings but still reads 0, which shows that the full set waits for
    // LoadKeyConfig.
    EXPECT_EQ(form->Buttons.shot, 0);
    EXPECT_EQ(form->kinvo->KeyTable[0][10], platform::DIK_3);
    EXPECT_EQ(form->kinvo->KeyTable[0][15], platform::DIK_1);

    std::int32_t before[TKinvoEx::kKeyEntries];
    // Keeps the table as the start-up left it, so that entries LoadKeyConfig has no business with
    // can be checked for being untouched.
    std::copy(std::begin(form->kinvo->KeyTable[0]), std::end(form->kinvo->KeyTable[0]), before);
    form->LoadKeyConfig();
    const ButtonConfig& b = form->Buttons;
    // Numbers outside 0..15 or not numbers fall back to the defaults.
    EXPECT_EQ((std::vector<std::int32_t>{b.shot, b.blade, b.ray, b.credit, b.start, b.leftroll, b.rightroll, b.reload,
                                         b.dash, b.shotray, b.bladeshot, b.bladeray}),
              (std::vector<std::int32_t>{3, 7, 12, 10, 15, 4, 14, 6, 13, 1, 2, 11}));
    std::int32_t want[TKinvoEx::kKeyEntries];
    std::copy(std::begin(before), std::end(before), want);
    // The table is indexed by button number and holds the key for it, so a configured button moves
    // its key along: shot on button 3 puts Z in entry 3. Blade fell back to 7, so C goes there.
    want[3] = platform::DIK_Z;
    want[12] = platform::DIK_X;
    want[7] = platform::DIK_C;
    want[14] = platform::DIK_S;
    want[4] = platform::DIK_A;
    want[6] = platform::DIK_V;
    want[13] = platform::DIK_B;
    want[10] = platform::DIK_3;
    want[15] = platform::DIK_1;
    // The combination buttons get no key of their own: 1, 2 and 11 keep what they had.
    for (int i = 0; i < TKinvoEx::kKeyEntries; ++i) EXPECT_EQ(form->kinvo->KeyTable[0][i], want[i]) << i;

    Settings(WindowedSettings("shot,5\ncredit,2\nstart,3\n"));
    form->LoadCreditKeys();
    EXPECT_EQ(form->Buttons.credit, 2);
    EXPECT_EQ(form->Buttons.start, 3);
    // Start now shares button 3 with shot. The button numbers stay as they are, but entry 3 of the
    // key table changes from Z to 1, because the credit keys were written last.
    EXPECT_EQ(form->Buttons.shot, 3); // only credit and start are read again
    EXPECT_EQ(form->kinvo->KeyTable[0][2], platform::DIK_3);
    EXPECT_EQ(form->kinvo->KeyTable[0][3], platform::DIK_1);
}

TEST_F(Startup, WireframeAndSnapshotCounterComeFromTheSettings) {
    // 256 is there to catch a cut to one byte: its low byte is 0, yet the flag has to come out as
    // 1.
    for (const auto& [text, wire, counter] : {std::tuple{"", 0, 0}, std::tuple{"iswireframe,1\nsnapshotcounter,41\n", 1, 41},
                                             std::tuple{"iswireframe,256\n", 1, 0}, std::tuple{"iswireframe,0\n", 0, 0}}) {
        Settings(WindowedSettings(text));
        tjournalform* form = Start();
        EXPECT_EQ(IsWireframe, wire) << text;
        EXPECT_EQ(form->SnapshotCounter, counter) << text;
        Stop();
    }
    // The flag is a global that outlives the form, so it is put back for the tests that follow,
    // even if a case above failed.
    IsWireframe = 0;
}

TEST_F(Startup, PrintScreenThreeTimesWritesSnapshotsZeroToTwoAndTheCounterIsSavedAtShutDown) {
    Settings(WindowedSettings());
    tjournalform* form = Start();
    for (int i = 0; i < 3; ++i) {
        Key(*form, platform::WM_KEYDOWN, platform::VK_SNAPSHOT); // only the release takes one
        Key(*form, platform::WM_KEYUP, platform::VK_SNAPSHOT);
    }
    EXPECT_EQ(form->SnapshotCounter, 3);
    for (int i = 0; i < 3; ++i) {
        const std::string bmp = ReadFile(folder + "snapshot/" + std::to_string(i) + ".bmp");
        // A bitmap's file header takes 14 bytes and its info header 40, so a file longer than 54
        // bytes has picture data behind them.
        ASSERT_GT(bmp.size(), 54u) << i;
        EXPECT_EQ(bmp.substr(0, 2), "BM") << i;
    }
    // A snapshot takes the counter's present value as its name and the counter moves on
    // afterwards: three snapshots write 0, 1 and 2 and leave 3 as the next number.
    EXPECT_FALSE(platform::FileExists(folder + "snapshot/3.bmp"));
    EXPECT_EQ(SettingsText().find("snapshotcounter"), std::string::npos); // written only at shut-down
    Stop();
    EXPECT_NE(SettingsText().find("snapshotcounter,3"), std::string::npos) << SettingsText();
    EXPECT_NE(SettingsText().find("scorename," + kName), std::string::npos);
}

// The counter stops at the top of its range, where the configuration tool's range ends too: every
// later snapshot takes the last number. A snapshot that cannot be written says so on stderr.
TEST_F(Startup, TheSnapshotCounterStopsAtItsTopAndAFailedSnapshotIsReported) {
    // One below the top. The first press writes 2147483646 and raises the counter to 2147483647;
    // the second writes that number and the counter stays; the third writes over the same file.
    Settings(WindowedSettings("snapshotcounter,2147483646\n"));
    tjournalform* form = Start();
    for (int i = 0; i < 3; ++i) {
        Key(*form, platform::WM_KEYDOWN, platform::VK_SNAPSHOT);
        Key(*form, platform::WM_KEYUP, platform::VK_SNAPSHOT);
    }
    EXPECT_EQ(form->SnapshotCounter, INT32_MAX);
    EXPECT_TRUE(platform::FileExists(folder + "snapshot/2147483646.bmp"));
    EXPECT_TRUE(platform::FileExists(folder + "snapshot/2147483647.bmp"));
    // The name that would appear if the counter wrapped round past its top.
    EXPECT_FALSE(platform::FileExists(folder + "snapshot/-2147483648.bmp"));

    // A file in the place of the folder: nothing can be written.
    std::filesystem::remove_all(folder + "snapshot");
    WriteFile(folder + "snapshot", "not a folder");
    testing::internal::CaptureStderr();
    Key(*form, platform::WM_KEYDOWN, platform::VK_SNAPSHOT);
    Key(*form, platform::WM_KEYUP, platform::VK_SNAPSHOT);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("snapshot not written: " + folder + "snapshot/2147483647.bmp"), std::string::npos) << err;
    Stop();
    // Cleared away after the shut-down so that the plain file does not block the snapshot folder
    // for later tests.
    std::filesystem::remove(folder + "snapshot");
    EXPECT_NE(SettingsText().find("snapshotcounter,2147483647"), std::string::npos) << SettingsText();
}

TEST_F(Startup, SpaceTurnsTheSceneryWithoutDrawingFromTheGameStream) {
    Settings(WindowedSettings());
    tjournalform* form = Start();
    constexpr ext pi = 3.14159265358979323846264338327950288L;
    const tscrollvectorcontroler& c = *ScrollVectorControler;

    std::vector<TVec3> targets;
    for (int press = 0; press < 3; ++press) {
        // Seeded twice on purpose: the first time to learn which value the stream gives next, the
        // second to put it back. If the key press drew even once from this stream, the value read
        // after it would differ.
        Seed(24);
        const double first = Random();
        Seed(24);
        Key(*form, platform::WM_KEYDOWN, platform::VK_SPACE);
        Key(*form, platform::WM_KEYUP, platform::VK_SPACE);
        EXPECT_EQ(Random(), first) << press; // a replay repeats its game whatever Space did
        // The scenery tilts by at most a twentieth of pi, 9 degrees, about X and Y, and up to half
        // a turn either way about Z. The limits are rounded to single precision like the stored
        // angles, so a value right at the edge does not fail through rounding.
        EXPECT_LE(std::fabs(c.TargetAngles.X), Single(0.05L * pi));
        EXPECT_LE(std::fabs(c.TargetAngles.Y), Single(0.05L * pi));
        EXPECT_LE(std::fabs(c.TargetAngles.Z), Single(pi));
        targets.push_back(c.TargetAngles);
    }
    // Each press draws a new target from the key's own stream.
    EXPECT_NE(targets[0].Z, targets[1].Z);
    EXPECT_NE(targets[1].Z, targets[2].Z);
}

TEST_F(Startup, EnterAddsAScrollingFloorToEffects) {
    Settings(WindowedSettings());
    tjournalform* form = Start();
    // The start-up may already have put sprites in Effects. The old count is also the index of the
    // new sprite, which is expected at the end of the list.
    const std::int32_t before = Effects->Count();
    Key(*form, platform::WM_KEYDOWN, platform::VK_RETURN);
    ASSERT_EQ(Effects->Count(), before + 1);
    auto* floor = dynamic_cast<tbackground*>(Effects->Items(before));
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->X, 0.0f);
    EXPECT_EQ(floor->Y, 0.0f);
    EXPECT_EQ(floor->Velocity3D.Y, -0.4f);
    EXPECT_EQ(floor->Velocity3D.X, 0.0f);
    EXPECT_EQ(floor->Velocity3D.Z, 0.0f);
}

// In a hit-stop the cut-in and the special's ring go on in both lists, the flat lights in Effects
// only; everything else stands.
TEST_F(Startup, TheHitStopMovesOnlyTheCutInTheRingAndInEffectsTheFlatLights) {
    Settings(WindowedSettings());
    tjournalform* form = Start();
    form->GameTick(); // the first frame sets up its scene
    // Empties both lists so that nothing from the first scene takes part in the frozen tick.
    Effects->FreeAll();
    Overlay->FreeAll();
    // The lists take ownership; the returned pointers are kept just for looking at the sprites.
    // The same kinds of sprite go into both lists where the rule differs between them, as with the
    // two flat lights.
    auto* cutin = Overlay->Add(std::make_unique<tcutin>(0, 100, 0, 60));
    auto* ring = Overlay->Add(std::make_unique<tshockwave2dex>(100, 100, ZeroVector, 60, 64, 0));
    auto* lightInOverlay = Overlay->Add(std::make_unique<tflatlightparticle>(100, 100, TFloatPoint{1, 0}, 60, 0));
    auto* effectRing = Effects->Add(std::make_unique<tshockwave2dex>(100, 100, ZeroVector, 60, 64, 0));
    auto* light = Effects->Add(std::make_unique<tflatlightparticle>(100, 100, TFloatPoint{1, 0}, 60, 0));
    auto* other =
        Effects->Add(std::make_unique<tsimplesprite>(tsimplesprite::Blinking, 100, 100, TFloatPoint{1, 0}, 0));
    // More than one tick of freeze, so the form is still frozen after the single tick below and
    // the checks see a standing frame.
    form->Freeze = 3;
    form->GameTick();
    ASSERT_TRUE(form->IsFrozen());
    // One step of the cut-in: it enters at x -384 and moves 32 to the right, to -352.
    EXPECT_EQ(cutin->X, -384.0f + 32);
    EXPECT_EQ(ring->Age, 1);
    EXPECT_EQ(effectRing->Age, 1);
    EXPECT_EQ(light->X, 101.0f);
    // The same kind of light as the one in Effects, which moved from 100 to 101, but in Overlay it
    // has to stand still.
    EXPECT_EQ(lightInOverlay->Age, 0);
    EXPECT_EQ(other->Age, 0);
    EXPECT_EQ(other->X, 100.0f);
}

// The timer step's fog easing sets the device's fog colour, without its alpha.
TEST_F(Startup, FogEasingReachesTheDevice) {
    Settings(WindowedSettings());
    tjournalform* form = Start();
    form->FogColor = 0xFF000000u;
    form->FogColorTarget = 0xFF000010u;
    // A single step towards the target: blue goes from 0x00 to 0x01 on its way to 0x10. The local
    // below starts at 0, so a call that left it alone would not pass as success.
    form->UpdateTimers();
    platform::DWORD fog = 0;
    ASSERT_EQ(form->lumex->Device->GetRenderState(platform::D3DRENDERSTATE_FOGCOLOR, &fog), platform::DD_OK);
    EXPECT_EQ(fog, 0x000001u);
}

// A chapter clear's timeline reaches the battle report through the form.
TEST_F(Startup, TheFormShowsTheBattleReport) {
    Settings(WindowedSettings());
    tjournalform* form = Start();
    Overlay->FreeAll();
    form->Scene = 2;
    // The call goes through the form's base type, the way code that knows only the state would
    // make it.
    Tmainformstate& state = *form;
    state.ShowBattleReport(420);
    // Checked with ASSERT because the next line reaches into the list. The 420 passed in has to
    // come out as the start delay of the report's first sprite.
    ASSERT_EQ(Overlay->Count(), 7);
    EXPECT_EQ(Overlay->Items(0)->StartDelay, 420);
}

// The real loop: frames run on the application's idle event until Esc closes the form; the
// shut-down then writes the settings.
TEST_F(Startup, TheFramesRunUntilEscClosesTheForm) {
    Settings(WindowedSettings("snapshotcounter,7\n"));
    tjournalform* form = Start();
    form->Show();
    platform::TApplication& app = platform::Application();
    // Keeps the form's own idle handler before it is replaced, so that the wrapper below can count
    // frames and still let the real loop do the work.
    platform::TIdleEvent pump = app.OnIdle;
    int frames = 0;
    app.OnIdle = [&](platform::TObject* sender, bool& done) {
        const std::uint32_t before = form->LastFrameTime;
        pump(sender, done);
        // Idle events come more often than frames, so only a changed frame time counts as one. Esc
        // is sent after the handler has returned, while the form still exists, and at exactly the
        // fortieth frame, so it is sent once.
        if (form->LastFrameTime != before && ++frames == 40) Key(*form, platform::WM_KEYDOWN, platform::VK_ESCAPE);
    };
    app.Run(); // destroys the form
    // From here on the form pointer is dangling, so the checks use the globals and the settings
    // file. A count of exactly 40 shows that no further frame ran once Esc had been pressed.
    EXPECT_EQ(frames, 40);
    EXPECT_EQ(mainform, nullptr);
    EXPECT_EQ(SoundDriver, nullptr);
    EXPECT_EQ(BitmapControler, nullptr);
    EXPECT_NE(SettingsText().find("snapshotcounter,7"), std::string::npos) << SettingsText();
}

} // namespace
