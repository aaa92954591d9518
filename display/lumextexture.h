// A Direct3D texture in the format the preference list asks for, kept by the display component.
#pragma once
#include "display/lumexgensurface.h"

#include <string>
#include <string_view>
#include <vector>

class TLumexTexture : public TLumexGenSurface {
public:
    // preference: ';'-separated entries such as "ARGB8888;ARGB4444", "RGB565" or "PAL8", earliest first.
    TLumexTexture(TLumex* owner, std::int32_t width, std::int32_t height, std::uint32_t colorKey,
                  const std::string& preference);
    ~TLumexTexture() override;

    void LoadFromFile(const std::string& fileName) override;
    void LoadFromArchive(const std::string& archiveFileName, const std::string& entryID) override;
    void ReloadSource();
    // Makes the DirectDraw texture (format choice and channel analysis included); the keeper's rebuild
    // runs it again.
    void CreateTextureSurface();

    static std::vector<std::string> SplitPreferenceList(const std::string& list);
    static bool MatchesFormatPreference(const std::string& entry, const platform::DDPIXELFORMAT& format);
    static int MaskBitCount(std::uint32_t mask);

    std::uint8_t SourceKind = 0;
    std::string SourceFile, SourceArchive, SourceEntry;
    std::string FormatPreference;
};
