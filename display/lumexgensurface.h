// A DirectDraw surface with what the game needs of its pixel format: BMP loading and saving,
// single pixels, colour packing and clipped copies.
#pragma once
#include "platform/graphics/ddraw.h"

#include <cstdint>
#include <istream>
#include <string>

class TLumex;

// One channel of a pixel format: its mask, the bits it loses against 8 and the position of its
// lowest bit (32 for an empty mask, which then takes no part in packing).
struct TLumexChannel {
    std::uint32_t Mask = 0;
    int Loss = 8;
    int Shift = 32;
};

// Alpha, red, green and blue, in this order.
struct TLumexChannelFormat {
    TLumexChannel A, R, G, B;
};

class TLumexGenSurface {
public:
    // Wraps the surface (nil allowed); freeing the wrapper does not release the surface.
    TLumexGenSurface(TLumex* owner, platform::IDirectDrawSurface7* surface, std::int32_t width, std::int32_t height);
    virtual ~TLumexGenSurface() = default;
    TLumexGenSurface(const TLumexGenSurface&) = delete;
    TLumexGenSurface& operator=(const TLumexGenSurface&) = delete;

    virtual void LoadFromFile(const std::string& fileName);
    virtual void LoadFromArchive(const std::string& archiveFileName, const std::string& entryID);

    int BytesPerPixel() const;
    bool IsPaletteIndexed() const;
    platform::HRESULT SetColorKey(std::uint32_t key);
    platform::HRESULT Lock(platform::DDSURFACEDESC2* desc);
    platform::HRESULT Unlock();
    bool IsLost();
    void Restore();
    platform::HRESULT RefreshDescription();
    void AnalysePixelFormat(const platform::DDPIXELFORMAT& format);
    static TLumexChannel AnalyseChannel(std::uint32_t mask);

    std::uint32_t MakeColor(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
    std::uint32_t PixelToColor(std::uint32_t pixel) const;

    void LoadBMP(std::istream& stream);
    // True when the whole file was written.
    bool SaveBMP(const std::string& fileName);
    std::uint32_t GetPixel(int x, int y);
    void SetPixel(int x, int y, std::uint32_t value);

    // Copies the source rectangle of source to (x, y) on destination, clipped to the destination's
    // clip rectangle. Answers the BltFast result, or 0 when nothing is left to copy.
    static platform::HRESULT DrawClipped(TLumexGenSurface& destination, TLumexGenSurface& source, int x, int y,
                                         platform::RECT sourceRect, platform::DWORD flags);
    platform::HRESULT DrawToBackBuffer(int x, int y, const platform::RECT& sourceRect, platform::DWORD flags);

    // The largest picture side LoadBMP accepts.
    static constexpr std::int32_t kMaxBMPSide = 16384;

    platform::IDirectDrawSurface7* Surface = nullptr;
    std::int32_t Width = 0, Height = 0;
    platform::DDSURFACEDESC2 Description;
    TLumex* Owner = nullptr;
    std::uint32_t ColorKey = 0;
    platform::RECT ClipRect;
    bool Locked = false;
    platform::DDSURFACEDESC2 LockDescription;
    TLumexChannelFormat ChannelFormat;

private:
    // The pixel's address in the locked memory described by desc.
    std::uint8_t* PixelAddress(const platform::DDSURFACEDESC2& desc, int x, int y) const;
};
