// The debug log and result check shared in form by the display, sound and input components.
// Each component module keeps one log with its own file, switches and line counter.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class tcomponentlog {
public:
    // fileName is the log's name in the executable's folder ("lumex.debug", ...).
    explicit tcomponentlog(std::string fileName);

    // Switches: halt ends the program on a failed check, log writes lines, detailed lets
    // DetailedLog write too, except calls Raise after a line.
    bool Halt = true;
    bool Log = false;
    bool Detailed = false;
    bool Except = false;
    // Throws the component's own exception with the message.
    std::function<void(const std::string&)> Raise;

    // Writes "debug#%.5d ... %s" while the log switch is on (the first line of a run truncates
    // the file), then calls Raise while the except switch is on.
    void DebugLog(const std::string& message);
    void DetailedLog(const std::string& message);
    // 0 passes and answers 0. Otherwise logs message + "(Error Code(%x))", then ends the
    // program when the halt switch is on (the reason goes to stderr), else answers result.
    std::int32_t CheckResult(std::int32_t result, const std::string& message);

    int Counter() const { return counter_; }
    const std::string& FileName() const { return fileName_; }
    // The line the log writes for a message with the current counter + 1.
    static std::string FormatLine(int counter, const std::string& message);

private:
    std::string fileName_;
    int counter_ = 0;
};
