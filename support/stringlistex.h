// A light list of byte strings with text, comma-text, file and stream conversions.
#pragma once
#include "platform/win32/streams.h"

#include <cstdint>
#include <string>
#include <vector>

class tstringlistex {
public:
    static constexpr std::int32_t MaxCapacity = 0x7FFFFFF;

    tstringlistex() = default;
    virtual ~tstringlistex() = default;
    tstringlistex(const tstringlistex&) = delete;
    tstringlistex& operator=(const tstringlistex&) = delete;

    virtual std::string GetText() const;
    virtual void SetText(const std::string& text);
    virtual void SetCount(std::int32_t n);
    virtual void SetCapacity(std::int32_t n);
    virtual void SetCommaText(const std::string& text);
    virtual std::string GetCommaText() const;
    [[noreturn]] virtual void Error() const;
    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName) const;
    virtual void SaveToStream(platform::TStream& stream) const;
    virtual void LoadFromStream(platform::TStream& stream);
    virtual std::int32_t IndexOf(const std::string& s) const;

    std::int32_t Add(const std::string& s);
    void Append(const std::string& s) { Add(s); }
    void AddStrings(const tstringlistex& other);
    void Assign(const tstringlistex& other);
    void Clear();
    void Delete(std::int32_t index);
    // The item, or the empty string for an index outside the list.
    std::string Get(std::int32_t index) const;
    void Insert(std::int32_t index, const std::string& s);

    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    std::int32_t Capacity() const { return capacity_; }

private:
    // Only the first Count entries are kept; the capacity is the number the list accounts for.
    std::vector<std::string> items_;
    std::int32_t capacity_ = 0;
};
