/*
 * Edits or lists the game's settings file from the command line. Parse turns all arguments into
 * Options before the file is opened, so one bad argument leaves the file alone. RunConfig then
 * applies the values in memory, settles the score name, prints if asked and saves once if
 * something changed. The key table serves parsing, the usage text and the listing, so a new
 * integer setting needs just a new row.
 */
#include "tools/config.h"

#include "support/profiler.h"
#include "support/sysutilsex.h"

#include <cstdint>
#include <exception>
#include <istream>
#include <optional>
#include <ostream>

namespace {

struct Key {
    const char* name;
    std::int32_t def;
    std::int32_t low, high; // accepted values: the range, or only its two ends
    const char* help;
    // For bitdepth, with 16 and 32 as its ends, this refuses 24.
    bool endsOnly = false;
};

// As a low limit it means that there is none, which seed uses.
constexpr std::int32_t Any = INT32_MIN;

// Every integer key the game reads, with its default.
const Key kKeys[] = {
    {"windowmode", 1, 0, 1, "1 full screen, 0 a 640x480 window"},
    {"bitdepth", 16, 16, 32, "colour depth of the full-screen mode: 16 or 32", true},
    {"snapshotcounter", 0, 0, INT32_MAX, "number of the next snapshot file (the last, 2147483647, is reused)"},
    {"iswireframe", 0, 0, 1, "1 draws the background models as wire frames"},
    {"credit", 8, 0, 15, "button number of the credit"},
    {"start", 9, 0, 15, "button number of the start"},
    {"shot", 0, 0, 15, "button number of the shot"},
    {"ray", 1, 0, 15, "button number of the ray"},
    {"blade", 7, 0, 15, "button number of the blade"},
    {"leftroll", 4, 0, 15, "button number of the left roll"},
    {"rightroll", 5, 0, 15, "button number of the right roll"},
    {"reload", 6, 0, 15, "button number of the reload"},
    {"dash", 2, 0, 15, "button number of the dash"},
    {"shotray", 11, 0, 15, "button number of shot and ray together"},
    {"bladeshot", 11, 0, 15, "button number of blade and shot together"},
    {"bladeray", 11, 0, 15, "button number of blade and ray together"},
    {"seed", 24, Any, INT32_MAX, "seed of every live game"},
    {"neutralcheck", 0, 0, 1, "1: specials need shot, ray and blade released first"},
    {"level", 1, 0, 1, "difficulty level, 0 or 1"},
};

// The match is exact, including case. The result points into the constant table, so Options may
// keep it; null means no such key.
const Key* FindKey(const std::string& name) {
    for (const Key& k : kKeys)
        if (name == k.name) return &k;
    return nullptr;
}

void Usage(std::ostream& os) {
    os << "usage: config [--name NAME] [--ensure-name] [--show] [--KEY VALUE ...]\n"
          "  --name NAME     set the score name\n"
          "  --ensure-name   ask for a score name when none is stored (and no --name is given)\n"
          "  --show          print the settings (also with no options at all)\n";
    for (const Key& k : kKeys) {
        // Ends in a blank of its own, so a name past the column still stands apart from its help.
        std::string opt = std::string("  --") + k.name + " N ";
        // Resizing would also cut, so only short entries are padded: snapshotcounter takes 22
        // characters and would lose its end.
        if (opt.size() < 18) opt.resize(18, ' ');
        os << opt << k.help << " (default " << k.def << ")\n";
    }
    os << "The settings file is valmorine.ini in the folder of the game.\n";
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text of blanks alone has no first character to cut from, and substr would throw on npos.
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// A name is one line of printable text; surrounding blanks are dropped.
std::optional<std::string> CleanName(const std::string& raw) {
    const std::string name = Trim(raw);
    if (name.empty()) return std::nullopt;
    // Read as unsigned, so bytes above 0x7F, such as those of UTF-8 letters, pass. As signed chars
    // they could be negative and fall below 0x20. A break or tab inside the name is refused, while
    // one at either end is already trimmed.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return std::nullopt;
    return name;
}

struct Options {
    std::optional<std::string> name;
    bool ensureName = false;
    bool show = false;
    // Kept in the order given. A key named twice stays twice, and the later value wins when they
    // are applied.
    std::vector<std::pair<const Key*, std::int32_t>> values;
};

// Fills the options; false with a message on err for anything it cannot use.
bool Parse(const std::vector<std::string>& args, Options& o, std::ostream& err) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> value;
        if (arg.rfind("--", 0) == 0) {
            // Splits at the first equals sign, so --name=a=b gives the name a=b.
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        // Gives the value after the equals sign, or else takes the next argument and moves i past
        // it, so it must run at most once per option. The next argument is taken even if it starts
        // with a dash, which is how --seed -7 works.
        auto take = [&]() -> std::optional<std::string> {
            if (value) return value;
            if (i + 1 < args.size()) return args[++i];
            err << "config: " << arg << " needs a value\n";
            return std::nullopt;
        };
        if (arg == "--help" || arg == "-h") {
            Usage(err);
            return false;
        } else if (arg == "--ensure-name" || arg == "--show") {
            if (value) {
                err << "config: " << arg << " takes no value\n";
                return false;
            }
            (arg == "--show" ? o.show : o.ensureName) = true;
        } else if (arg == "--name") {
            const auto v = take();
            if (!v) return false;
            o.name = CleanName(*v);
            if (!o.name) {
                err << "config: the score name must be one line of printable text, not empty\n";
                return false;
            }
        } else if (const Key* key = arg.rfind("--", 0) == 0 ? FindKey(arg.substr(2)) : nullptr) {
            const auto v = take();
            if (!v) return false;
            const auto n = TryStrToInt(*v);
            // The text must be a whole number within the key's limits: --shot 16 fails against 15,
            // and --bitdepth 24 fails the ends-only test.
            if (!n || (key->low != Any && *n < key->low) || *n > key->high ||
                (key->endsOnly && *n != key->low && *n != key->high)) {
                err << "config: " << arg << " does not accept " << *v << '\n';
                return false;
            }
            o.values.emplace_back(key, *n);
        } else {
            // Prints the argument as typed, since arg may have lost its part after the equals
            // sign.
            err << "config: unknown option " << args[i] << '\n';
            Usage(err);
            return false;
        }
    }
    // Applies only when nothing at all was given; setting a key alone prints no listing.
    if (args.empty()) o.show = true;
    return true;
}

void SetIfChanged(tprofiler& p, const std::string& key, const std::string& value) {
    // Stands for a missing key. Neither a cleaned name nor a number can contain this byte, so a
    // missing key differs from the new value and is written.
    const std::string none("\x01");
    // Skipping equal values keeps the profile unmodified, so the file is not rewritten. The
    // comparison is by text: a stored $0F is replaced by 15.
    if (p.ReadString(key, none) != value) p.WriteString(key, value);
}

void Show(const tprofiler& p, std::ostream& out) {
    out << "settings: " << p.FileName() << '\n';
    const std::string name = p.ReadString("scorename", "");
    out << "scorename        " << (name.empty() ? "(not set)" : name) << '\n';
    for (const Key& k : kKeys) {
        const std::string raw = p.ReadString(k.name, "");
        // A missing or unreadable value shows the default, marked as such; level,abc prints 1
        // (default). A stored number is printed without checking its limits.
        const auto n = TryStrToInt(raw);
        std::string label = k.name;
        // Matches the width of the scorename line above; the longest key has 15 letters, so none
        // is cut.
        label.resize(17, ' ');
        out << label << (n ? *n : k.def) << (n ? "" : " (default)") << '\n';
    }
}

} // namespace

// Returns 0 when done, 1 when no name was given or an exception was caught, and 2 for arguments
// that Parse turned down, help included.
int RunConfig(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    Options o;
    if (!Parse(args, o, err)) return 2;
    try {
        tprofiler p(ExeFolder() + "valmorine.ini");
        for (const auto& [key, n] : o.values) SetIfChanged(p, key->name, std::to_string(n));
        // A given name wins over --ensure-name, so nothing is asked then.
        if (o.name) {
            SetIfChanged(p, "scorename", *o.name);
        } else if (o.ensureName && p.ReadString("scorename", "").empty()) {
            std::optional<std::string> name;
            std::string line;
            while (!name) {
                // The prompt has no line end, so it is flushed to be visible before the read
                // waits.
                out << "Score name: " << std::flush;
                // The end of input leaves the loop without a name; otherwise a refused line would
                // be asked for again forever.
                if (!std::getline(in, line)) break;
                name = CleanName(line);
                if (!name) out << "The score name must be printable text, not empty.\n";
            }
            if (!name) {
                out << '\n';
                err << "config: no score name given; the game needs one (config --name NAME)\n";
                // Other settings from the same command are kept although the run fails: --seed 5
                // --ensure-name without an answer still stores the seed.
                if (p.Modified()) p.Save();
                return 1;
            }
            p.WriteString("scorename", *name);
        }
        // Lists the values held in memory, so changes from this command appear although the save
        // comes after.
        if (o.show) Show(p, out);
        if (p.Modified()) p.Save();
    } catch (const std::exception& e) {
        // The profile is opened inside the try block, so exceptions from opening, reading or
        // saving it end here as a message and a 1.
        err << "config: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
