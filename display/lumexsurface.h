// A plain off-screen surface, kept by the display component across surface losses and mode changes.
#pragma once
#include "display/lumexgensurface.h"

class TLumexSurface : public TLumexGenSurface {
public:
    TLumexSurface(TLumex* owner, std::int32_t width, std::int32_t height, std::uint32_t colorKey);
    ~TLumexSurface() override;

    void LoadFromFile(const std::string& fileName) override;
    void LoadFromArchive(const std::string& archiveFileName, const std::string& entryID) override;
    // Loads the picture again from where it was last loaded (nothing for a picture from memory).
    void ReloadSource();

    // 0 file, 1 archive entry.
    std::uint8_t SourceKind = 0;
    std::string SourceFile, SourceArchive, SourceEntry;
};
