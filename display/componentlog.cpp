/*
 * Numbers debug lines and appends them to a file beside the executable; CheckResult and
 * DetailedLog both go through DebugLog, which may throw through Raise before CheckResult reaches
 * its halt.
 */
#include "display/componentlog.h"

#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"

#include <cstdio>

tcomponentlog::tcomponentlog(std::string fileName) : fileName_(std::move(fileName)) {}

std::string tcomponentlog::FormatLine(int counter, const std::string& message) {
    char head[32];
    std::snprintf(head, sizeof head, "debug#%.5d ... ", counter);
    return head + message;
}

void tcomponentlog::DebugLog(const std::string& message) {
    if (Log) {
        ++counter_;
        const std::string path = platform::ExeFolder() + fileName_;
        // Closing the file after each line means a halt right afterwards does not lose it; a
        // failed open drops the line but still uses up its number.
        if (std::FILE* f = std::fopen(path.c_str(), counter_ == 1 ? "wb" : "ab")) {
            const std::string line = FormatLine(counter_, message) + "\n";
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    }
    if (Except && Raise) Raise(message);
}

void tcomponentlog::DetailedLog(const std::string& message) {
    if (Detailed) DebugLog(message);
}

std::int32_t tcomponentlog::CheckResult(std::int32_t result, const std::string& message) {
    if (result == 0) return 0;
    char code[40];
    std::snprintf(code, sizeof code, "(Error Code(%x))", static_cast<unsigned>(result));
    const std::string text = message + code;
    DebugLog(text);
    if (Halt) platform::Halt(1, fileName_ + ": " + text);
    return result;
}
