// The host's console lines: what a script or the prompt gives, one line at a
// time, run against the host, the plugin and the settings page.
//
// Index:
//   - Help
//   - Running a line
//   - Output
//   - Files and the plugin's lifecycle
#include "host_program/program.h"

#include "host/platform.h"
#include "host/wrappers.h"
#include "host_program/console_words.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

//-----------------------------------------------------------------------------
// Help
//-----------------------------------------------------------------------------

// What `help` prints: static text, so it also names what a plugin adds to
// the page only in some states (the lists, the filter inside an open list).
constexpr const char* kHelp =
    "Host console lines:\n"
    "  # TEXT                       a comment: nothing happens\n"
    "  NAME VALUE / NAME            set / show a console variable: kestrune_enabled,\n"
    "                               kestrune_stay_in_lobby, kestrune_rotate,\n"
    "                               kestrune_mods_folder, kr_training_maps\n"
    "  match_start                  the next match is about to start\n"
    "  stat EVENT PLAYER            a stat for a player: stat Win local, stat Goal teammate\n"
    "  local_player on|off          the local player is present / absent\n"
    "  match_end                    the match ends\n"
    "  event FUNCTION               the game runs any function by its full name\n"
    "  plugin load|unload|reload    the plugin's lifecycle\n"
    "  file add|remove PATH         the player creates an empty file / deletes a file\n"
    "                               (relative to the working directory; add refuses\n"
    "                               a path that exists)\n"
    "  file write PATH TEXT         the player writes TEXT into a file by hand, \\n for\n"
    "                               a line end (a PATH with spaces in double quotes)\n"
    "  file fifo PATH               a FIFO in a file's place (not on Windows)\n"
    "  file chmod PATH MODE         the player sets a file's permission bits, MODE in\n"
    "                               octal (0444: read-only); on Windows the\n"
    "                               read-only attribute, set when MODE has no 0200\n"
    "  file readonly|writable PATH  the player makes a file read-only / writable again\n"
    "  load_freeplay MAP, load_training CODE, load_workshop PATH, queue\n"
    "                               the game's own commands; \";\" separates several\n"
    "                               of these on one line (not the host's own lines)\n"
    "  ui VERB ...                  act on the settings page (below)\n"
    "  help                         this list\n"
    "  quit                         end the session, as the end of input does\n"
    "The settings page's labels:\n"
    "  \"Enable Kestrune\", Reque, \"Win = Stay in Lobby\", Freeplay, Training,\n"
    "  Workshop, Maps, \"Training Packs\", \"Workshop Maps\", \"Training Map Code\",\n"
    "  \"Training Map Name\", \"Add Training Map\", \"Rescan Workshop Maps\",\n"
    "  \"Remove Training Map\", \"Move Up\", \"Move Down\", \"Rename Training Map\",\n"
    "  \"Next Map Each Match\", and Filter inside an open map list\n"
    "ui verbs (a label or row with spaces goes in double quotes):\n"
    "  ui frame [N]                 draw N frames (default 1)\n"
    "  ui click LABEL               click a check box, radio button or button\n"
    "  ui type LABEL TEXT           type TEXT into a text field, then Enter\n"
    "  ui pick LABEL ROW            choose a row of a map list: its text, or #N\n"
    "                               for the row at position N, counting from 0; a\n"
    "                               row of a label other rows have too shows what\n"
    "                               tells it apart, greyed: \"Course  (a)\" (a pack's\n"
    "                               code, a map's last folder names); it is picked by\n"
    "                               all it shows, or by its label alone (the first\n"
    "                               row of that label)\n"
    "  ui open LABEL / ui close     open a map list and leave it open / close it\n"
    "  ui hover LABEL               hover LABEL and print its tooltip\n"
    "  ui hover LABEL ROW           hover a row of a map list, found as ui pick finds\n"
    "                               it, and print its tooltip: the pack's code, or\n"
    "                               the map's path below the mods folder\n"
    "  ui text                      print each text the page draws, in drawing order\n";

}  // namespace

void Session::printHelp()
{
    std::istringstream lines(kHelp);
    for (std::string line; std::getline(lines, line);)
        print(line);
}

//-----------------------------------------------------------------------------
// Running a line
//-----------------------------------------------------------------------------

// Words are read by the one rule of host_program/console_words.h. The game's
// console lines go to the host as they stand: it splits them at ';' itself.
bool Session::run(const std::string& line, std::string* error)
{
    const std::string_view text = skipBlanks(line);
    if (text.empty() || text.front() == '#')
        return true;
    std::string_view rest = text;
    std::string name;
    takeWord(rest, &name);  // none for an unclosed quote: the game's console says what it is
    const std::string_view args = skipBlanks(rest);
    if (name == "file")
        return fileLine(args, error);
    if (name == "ui")
        return ui_.run(std::string(args), error);
    if (name == "event")
        return eventLine(args, error);
    if (const OwnLine* own = ownLine(name))
        return runOwnLine(*own, args, error);
    return consoleLine(line, error);
}

const Session::OwnLine* Session::ownLine(std::string_view name)
{
    static const OwnLine lines[] = {
        {"help", 0, "help", &Session::helpLine},
        {"quit", 0, "quit", &Session::quitLine},
        {"match_end", 0, "match_end", &Session::matchEndLine},
        {"match_start", 0, "match_start", &Session::matchStartLine},
        {"stat", 2, "stat EVENT PLAYER", &Session::statLine},
        {"local_player", 1, "local_player on|off", &Session::localPlayerLine},
        {"plugin", 1, "plugin load|unload|reload", &Session::pluginLine},
    };
    for (const OwnLine& own : lines)
        if (name == own.name)
            return &own;
    return nullptr;
}

bool Session::runOwnLine(const OwnLine& own, std::string_view args, std::string* error)
{
    // One word more than it takes is enough to tell the line wrong.
    Words words;
    for (std::string word; words.size() <= own.words && takeWord(args, &word);)
        words.push_back(std::move(word));
    if (words.size() != own.words || !nothingLeft(args)) {
        *error = std::string("usage: ") + own.usage + unclosedQuoteNote(args);
        return false;
    }
    if ((this->*own.run)(words, error))
        return true;
    if (error->empty())
        *error = std::string("usage: ") + own.usage;
    return false;
}

bool Session::helpLine(const Words&, std::string*)
{
    printHelp();
    return true;
}

bool Session::quitLine(const Words&, std::string*)
{
    quit_ = true;
    return true;
}

bool Session::matchEndLine(const Words&, std::string*)
{
    host_.say("match ends");
    noteSwitchedOff();
    host_.runFunction(sim::kMatchEnded);
    return true;
}

bool Session::matchStartLine(const Words&, std::string*)
{
    host_.say("next match is about to start");
    host_.runFunction(sim::kReadyToStart);
    return true;
}

bool Session::statLine(const Words& words, std::string*)
{
    host_.say("stat " + words[0] + " for " + words[1]);
    host_.announceStat(words[0], words[1]);
    return true;
}

// False without a message: the usage says it.
bool Session::localPlayerLine(const Words& words, std::string*)
{
    if (words[0] != "on" && words[0] != "off")
        return false;
    host_.setLocalPlayerPresent(words[0] == "on");
    return true;
}

bool Session::pluginLine(const Words& words, std::string* error)
{
    const std::string& verb = words[0];
    if (verb == "unload")
        return unloadChecked(error);
    if (verb == "load")
        return load(error);
    if (verb == "reload")
        return unloadChecked(error) && load(error);
    return false;
}

// The function's full name is the rest of the line, spaces and all.
bool Session::eventLine(std::string_view args, std::string* error)
{
    if (args.empty()) {
        *error = "usage: event FUNCTION NAME";
        return false;
    }
    host_.runFunction(std::string(args));
    return true;
}

bool Session::consoleLine(const std::string& line, std::string* error)
{
    if (host_.execute(line, false, error))
        return true;
    // The game's console knows no such command; `help` is the host's, and
    // lists what a script can say.
    if (error->rfind("unknown command: ", 0) == 0)
        *error += " (type help for the list)";
    return false;
}

// The player adds or deletes a file (a map in the mods folder), writes one
// by hand, or leaves a FIFO in a file's place, while the game runs; the path
// is relative to the working directory. PATH is taken as the `ui` lines take
// their names: in double quotes when it holds spaces. Unquoted, the path of
// `file add|remove|fifo` is the rest of the line, as it always was.
bool Session::fileLine(std::string_view args, std::string* error)
{
    const std::string_view line = args;
    const auto usage = [&] {
        *error = "usage: file add|remove|fifo|readonly|writable PATH, file write PATH TEXT, file chmod PATH MODE" +
                 unclosedQuoteNote(line);
        return false;
    };
    std::string verb, path;
    bool quoted = false;
    takeWord(args, &verb);
    const bool access = verb == "readonly" || verb == "writable";
    const bool known = verb == "add" || verb == "remove" || verb == "fifo" || verb == "write" || verb == "chmod" || access;
    if (!known)
        return usage();
    const std::string_view afterVerb = skipBlanks(args);
    if (!takeWord(args, &path, &quoted))
        return usage();
    if (verb == "write") {
        // TEXT is everything after the path and one blank, as it stands.
        if (args.size() < 2 || kBlanks.find(args.front()) == std::string_view::npos)
            return usage();
        return writeFile(path, std::string(args.substr(1)), error);
    }
    if (verb == "chmod") {
        std::string mode;
        if (!takeWord(args, &mode) || !nothingLeft(args))
            return usage();
        return changeMode(path, mode, error);
    }
    if (!quoted)
        path = std::string(afterVerb);
    else if (!nothingLeft(args))
        return usage();
    if (access)
        return setReadOnly(path, verb == "readonly", error);
    if (verb == "fifo")
        return makeFifo(path, error);
    return changeFile(verb == "add", path, error);
}

//-----------------------------------------------------------------------------
// Output
//-----------------------------------------------------------------------------

void Session::print(const std::string& line)
{
    write(stdout, "standard output", line);
    keep(line);
}

bool Session::runReported(const std::string& line)
{
    // A blank line shows as ">", keeping the script's paragraphs.
    if (echo_)
        print(nothingLeft(line) ? std::string(">") : "> " + line);
    std::string error;
    if (run(line, &error))
        return true;
    report(line, error);
    return false;
}

void Session::report(std::string_view what, const std::string& message)
{
    const std::string line = "error: " + std::string(what) + ": " + message;
    write(stderr, "standard error", line);
    keep(line);
}

// Each line whole and at once, so that stdout and stderr interleave as they
// happen. The line's bytes go out as they are, a NUL included.
void Session::write(std::FILE* to, const char* name, const std::string& line)
{
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), to) == line.size() && std::fputc('\n', to) != EOF &&
                         std::fflush(to) == 0;
    if (written || !outputFailure_.empty())
        return;
    outputFailure_ = std::string("cannot write ") + name + ": " + std::strerror(errno != 0 ? errno : EIO);
}

void Session::keep(const std::string& line)
{
    constexpr std::size_t kKept = 5000;
    console_.push_back(line);
    if (console_.size() > kKept)
        console_.pop_front();
}

//-----------------------------------------------------------------------------
// Files and the plugin's lifecycle
//-----------------------------------------------------------------------------

bool Session::changeFile(bool add, const std::string& path, std::string* error)
{
    std::error_code ec;
    if (add) {
        // A new file only: one already there (a map, a FIFO, a link) is the
        // player's, and neither emptied nor opened.
        const std::filesystem::path file(path);
        if (file.has_parent_path())
            std::filesystem::create_directories(file.parent_path(), ec);
        std::string why;
        if (!sim::createNewFile(path, &why)) {
            *error = "cannot create " + path + ": " + why;
            return false;
        }
        host_.say("file added " + path);
        return true;
    }
    // One file or empty folder at a time: a script never deletes a tree.
    if (!std::filesystem::remove(path, ec) || ec) {
        *error = "cannot remove " + path + (ec ? ": " + ec.message() : ": not found");
        return false;
    }
    host_.say("file removed " + path);
    return true;
}

// TEXT as the file's whole contents, "\\n" standing for a line feed; the
// bytes as given on every platform, as a hand edit would leave them.
bool Session::writeFile(const std::string& path, const std::string& text, std::string* error)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            bytes += '\n';
            ++i;
        } else {
            bytes += text[i];
        }
    }
    // Opening a FIFO to write would wait for a reader.
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
        *error = "cannot write " + path + ": not a regular file";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) {
        *error = "cannot write " + path;
        return false;
    }
    host_.say("file written " + path);
    return true;
}

bool Session::makeFifo(const std::string& path, std::string* error)
{
    std::string why;
    if (!sim::makeFifo(path, &why)) {
        *error = "cannot make a FIFO at " + path + ": " + why;
        return false;
    }
    host_.say("file fifo " + path);
    return true;
}

// The plugin starts switched off, and a match then ends with nothing to
// show for it. Said once a run, by the host: the plugin's own lines stay as
// they are.
void Session::noteSwitchedOff()
{
    if (switchedOffNoted_ || !host_.pluginLoaded())
        return;
    const CVarWrapper enabled = host_.findCvar("kestrune_enabled");
    if (!enabled || enabled.getBoolValue())
        return;
    host_.say("the plugin is switched off (kestrune_enabled 0)");
    switchedOffNoted_ = true;
}

// The player makes a file read-only, or writable again. std::filesystem
// gives Windows the read-only attribute when no write bit is left.
bool Session::changeMode(const std::string& path, const std::string& mode, std::string* error)
{
    unsigned bits = 0;
    const auto [end, ec] = std::from_chars(mode.data(), mode.data() + mode.size(), bits, 8);
    if (ec != std::errc() || end != mode.data() + mode.size() || bits > 07777) {
        *error = "usage: file chmod PATH MODE, MODE in octal: " + mode;
        return false;
    }
    std::error_code failed;
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(bits), failed);
    if (failed) {
        *error = "cannot change the mode of " + path + ": " + failed.message();
        return false;
    }
    host_.say("file chmod " + path + " " + mode);
    return true;
}

// The player makes a file read-only, or writable again, as the file's
// owner does: see sim::setReadOnly.
bool Session::setReadOnly(const std::string& path, bool readOnly, std::string* error)
{
    std::string why;
    if (!sim::setReadOnly(path, readOnly, &why)) {
        *error = "cannot make " + path + (readOnly ? " read-only: " : " writable: ") + why;
        return false;
    }
    host_.say(std::string("file ") + (readOnly ? "read-only " : "writable ") + path);
    return true;
}

bool Session::unloadChecked(std::string* error)
{
    if (!host_.pluginLoaded()) {
        *error = "no plugin is loaded";
        return false;
    }
    unload();
    return true;
}
