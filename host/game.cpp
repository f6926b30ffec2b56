// The simulated host.
//
// Index:
//   - Output and lifetime
//   - Console: variables, command text, the game's console commands
//   - Hooks and the simulated game
//   - Plugin lifecycle
#include "host/game.h"

#include "host/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <utility>

namespace sim {

namespace {
// The host that Host::current() returns. Each constructor takes it over, so the newest host wins;
// a destructor clears it only while it still names that same host, so destroying an older host
// leaves the newer one current.
Host* g_current = nullptr;

constexpr std::uint64_t kLocalUid = 76561198000000001ull;

// The address is only compared, never followed, so zero or a number that no listed object has
// gives null instead of a bad read.
template <typename T, typename Container>
T* findByAddress(const Container& objects, std::uintptr_t address)
{
    for (const auto& object : objects)
        if (reinterpret_cast<std::uintptr_t>(object.get()) == address)
            return object.get();
    return nullptr;
}

std::string formatNumber(float value)
{
    char text[64];
    if (std::nearbyint(value) == value && std::fabs(value) < 1e9f)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    else
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Splits console text into commands at ';' outside double quotes, and each
// command into words at spaces and tabs outside double quotes. The quotes
// themselves are dropped.
std::vector<std::vector<std::string>> splitCommands(const std::string& text)
{
    // One empty command to begin with, so that commands.back() is valid before any ';' is seen.
    std::vector<std::vector<std::string>> commands(1);
    std::string word;
    bool inWord = false, quoted = false;
    const auto endWord = [&] {
        if (inWord)
            commands.back().push_back(word);
        word.clear();
        inWord = false;
    };
    // For example, a "b;c d"; e gives two commands: the words a and b;c d, then the word e. A
    // quote left open runs to the end of the text.
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts a word even if nothing follows, so "" counts as an empty argument
            // rather than none.
            inWord = true;
        } else if (!quoted && c == ';') {
            endWord();
            commands.emplace_back();
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            endWord();
        } else {
            word += c;
            inWord = true;
        }
    }
    endWord();
    // Doubled or trailing semicolons leave commands without words. They go here because runCommand
    // reads words[0] unchecked.
    std::erase_if(commands, [](const auto& words) { return words.empty(); });
    return commands;
}
}  // namespace

//-----------------------------------------------------------------------------
// Output and lifetime
//-----------------------------------------------------------------------------

Host::Host(Printer printer) : printer_(std::move(printer))
{
    g_current = this;
    // The player comes before the controller, which keeps a raw pointer to it. Each player is
    // allocated on its own, so that pointer holds when players_ grows.
    players_.push_back(std::make_unique<Player>(Player{"local", kLocalUid}));
    localController_ = std::make_unique<Controller>(Controller{players_.front().get()});
    server_ = std::make_unique<Server>(Server{1});
}

Host::~Host()
{
    // Unloading runs plugin code, so it comes first, while the members and g_current are still in
    // place.
    unloadPlugin();
    if (g_current == this)
        g_current = nullptr;
}

Host* Host::current() { return g_current; }

void Host::print(const std::string& line)
{
    if (printer_)
        printer_(line);
}

//-----------------------------------------------------------------------------
// Console
//-----------------------------------------------------------------------------

CVarWrapper Host::registerCvar(int owner, std::string name, std::string defaultValue,
                               std::string description, bool hasMin, float min, bool hasMax,
                               float max)
{
    // The first registration of a name wins: a later one gets the existing state with its value,
    // limits and description unchanged, and only the wrapper carries the new owner. The default is
    // stored as given, without being held to the limits.
    auto& slot = cvars_[name];
    if (!slot) {
        slot = std::make_shared<CVarState>();
        slot->host = this;
        slot->name = name;
        slot->defaultValue = defaultValue;
        slot->description = std::move(description);
        slot->value = std::move(defaultValue);
        slot->hasMin = hasMin;
        slot->hasMax = hasMax;
        slot->min = min;
        slot->max = max;
    }
    return CVarWrapper(slot, owner);
}

CVarWrapper Host::findCvar(const std::string& name, int owner)
{
    const auto it = cvars_.find(name);
    if (it == cvars_.end())
        return CVarWrapper();
    return CVarWrapper(it->second, owner);
}

void Host::setCvar(const std::shared_ptr<CVarState>& cvar, std::string value)
{
    // A limit makes the variable numeric, and the text is rewritten from the number. With limits 1
    // and 10, "12" is stored as "10", and "abc" parses as 0 and is stored as "1".
    if (cvar->hasMin || cvar->hasMax) {
        float number = std::strtof(value.c_str(), nullptr);
        // NaN compares false with everything, so it would pass through both max and min below
        // unchanged.
        if (std::isnan(number))
            number = 0.0f;
        if (cvar->hasMin)
            number = std::max(number, cvar->min);
        if (cvar->hasMax)
            number = std::min(number, cvar->max);
        value = formatNumber(number);
    }
    // Compared after limiting: setting "12" on a variable already at its maximum "10" calls
    // nobody. It also ends the recursion when a callback sets the value that is already there.
    if (value == cvar->value)
        return;
    // The new value is in place before the callbacks run, so they read it through the wrapper and
    // get the old one as text.
    std::string old = std::exchange(cvar->value, std::move(value));
    // A callback may add callbacks; walk a copy.
    const auto callbacks = cvar->callbacks;
    for (const auto& callback : callbacks)
        callback.fn(old, CVarWrapper(cvar, callback.owner));
}

bool Host::execute(const std::string& text, bool fromPlugin, std::string* error)
{
    if (fromPlugin)
        print("cmd: " + text);
    bool ok = true;
    // A failed command does not stop those after it, but makes the whole result false. For plugin
    // text each reason is printed; otherwise only the first is kept, and only if the caller's
    // string was empty.
    for (const auto& words : splitCommands(text)) {
        std::string why;
        if (runCommand(words, &why))
            continue;
        ok = false;
        if (fromPlugin)
            say(why);
        else if (error && error->empty())
            *error = why;
    }
    return ok;
}

bool Host::runCommand(const std::vector<std::string>& words, std::string* error)
{
    const std::string& name = words[0];
    const auto needArgument = [&](const char* what) {
        // Two words are the name and its argument. A path with a space must therefore be quoted,
        // or it arrives as three words and is refused.
        if (words.size() == 2)
            return true;
        *error = name + " takes one argument: " + what;
        return false;
    };

    // Variables are looked up before the built-in commands, so a variable registered as "queue"
    // would hide that command.
    if (const auto it = cvars_.find(name); it != cvars_.end()) {
        if (words.size() == 1) {
            say(name + " = " + it->second->value);
            return true;
        }
        // The words are joined again with single spaces, so wider spacing survives only inside
        // quotes.
        std::string value = words[1];
        for (std::size_t i = 2; i < words.size(); ++i)
            value += " " + words[i];
        setCvar(it->second, value);
        return true;
    }
    if (name == "load_freeplay") {
        if (!needArgument("a map package name"))
            return false;
        say("game loads freeplay arena " + words[1]);
        return true;
    }
    if (name == "load_training") {
        if (!needArgument("a training-pack code"))
            return false;
        say("game loads training pack " + words[1]);
        return true;
    }
    if (name == "load_workshop") {
        if (!needArgument("a map file path"))
            return false;
        say("game loads workshop map " + words[1]);
        return true;
    }
    if (name == "queue") {
        if (words.size() != 1) {
            *error = "queue takes no argument";
            return false;
        }
        say("game queues for the last playlist");
        return true;
    }
    *error = "unknown command: " + name;
    return false;
}

//-----------------------------------------------------------------------------
// Hooks and the simulated game
//-----------------------------------------------------------------------------

void Host::addHook(int owner, std::string functionName, std::function<void(std::string)> fn)
{
    // Exactly one of a hook's two callables is meant to be filled; the run loops test the plain
    // one to choose which to call.
    hooks_[std::move(functionName)].push_back({owner, std::move(fn), {}});
}

void Host::addHookWithCallerPost(int owner, std::string functionName,
                                 std::function<void(std::uintptr_t, void*, std::string)> fn)
{
    hooks_[std::move(functionName)].push_back({owner, {}, std::move(fn)});
}

void Host::runFunction(const std::string& functionName)
{
    const auto it = hooks_.find(functionName);
    if (it == hooks_.end())
        return;
    // Generic runs have no parameter block to speak of: hand over a zeroed one.
    std::uint64_t block[8] = {};
    // A hook may add hooks to the same function while it runs. Those join the stored list and are
    // first called on the next run.
    const auto hooks = it->second;
    for (const auto& hook : hooks) {
        if (hook.plain)
            hook.plain(functionName);
        else
            hook.withCaller(reinterpret_cast<std::uintptr_t>(server_.get()), block, functionName);
    }
}

Player* Host::namedPlayer(const std::string& name)
{
    for (const auto& player : players_)
        if (player->name == name)
            return player.get();
    // The local player is the first entry, so the first new name finds a size of 1 and gets
    // kLocalUid + 1. Ids stay distinct as long as players are not removed. The name "local" finds
    // the local player.
    const std::uint64_t uid = kLocalUid + players_.size();
    players_.push_back(std::make_unique<Player>(Player{name, uid}));
    return players_.back().get();
}

void Host::announceStat(const std::string& event, const std::string& player)
{
    // One event object per name, kept after the call, so that an address taken from the block
    // still resolves in findStatEvent.
    auto& statEvent = statEvents_[event];
    if (!statEvent)
        statEvent = std::make_unique<StatEvent>(StatEvent{event});
    Player* receiver = namedPlayer(player);

    // The handler's parameter block as the game lays it out: the receiver's
    // replication info, the victim's (none here), the stat event, then
    // further fields that a reader by position must not rely on.
    std::uint64_t block[6] = {
        reinterpret_cast<std::uintptr_t>(receiver),
        0,
        reinterpret_cast<std::uintptr_t>(statEvent.get()),
        0x00000001'00000000ull,
        0xFFFFFFFF'FFFFFFFFull,
        0,
    };
    const auto it = hooks_.find(kStatTicker);
    if (it == hooks_.end())
        return;
    const auto hooks = it->second;
    for (const auto& hook : hooks) {
        if (hook.plain)
            hook.plain(kStatTicker);
        else
            hook.withCaller(reinterpret_cast<std::uintptr_t>(server_.get()), block, kStatTicker);
    }
}

void Host::setLocalPlayerPresent(bool present) { localPresent_ = present; }

Player* Host::findPlayer(std::uintptr_t address) const
{
    return findByAddress<Player>(players_, address);
}

Controller* Host::findController(std::uintptr_t address) const
{
    // Absence hides the controller without destroying it: an address handed out earlier stops
    // resolving, and resolves again once the player is back.
    return (localPresent_ && address == localControllerAddress()) ? localController_.get() : nullptr;
}

StatEvent* Host::findStatEvent(std::uintptr_t address) const
{
    for (const auto& [name, event] : statEvents_)
        if (reinterpret_cast<std::uintptr_t>(event.get()) == address)
            return event.get();
    return nullptr;
}

Server* Host::findServer(std::uintptr_t address) const
{
    return address == reinterpret_cast<std::uintptr_t>(server_.get()) ? server_.get() : nullptr;
}

std::uintptr_t Host::localControllerAddress() const
{
    return localPresent_ ? reinterpret_cast<std::uintptr_t>(localController_.get()) : 0;
}

//-----------------------------------------------------------------------------
// Plugin lifecycle
//-----------------------------------------------------------------------------

// GCC's check of an object's dynamic type (-fsanitize=vptr, in the
// sanitizer builds) names the static type's type information, and for
// BakkesModPlugin that is the module's alone: the host's uses of the object
// through that base go unchecked, so that the host's library links (the
// module's own uses are checked).
#if defined(__GNUC__)
#  define KESTRUNE_PLUGIN_BASE_UNCHECKED __attribute__((no_sanitize("vptr")))
#else
#  define KESTRUNE_PLUGIN_BASE_UNCHECKED
#endif

namespace {

// The settings-window interface of a plugin object, or null. The host knows
// the object as a BakkesModPlugin only, whose members are the module's. In
// Microsoft's ABI every binary has its own copy of a class's type
// descriptor, and a plain cast finds the interface. In GCC's ABI the base's
// type information lives with its first virtual function, in the module, out
// of the host's reach, so the search starts from the object's whole type,
// which its own vtable names: the one a handler of the interface would
// catch, were the object thrown (libstdc++'s matching of a handler, the
// interface found as a public, unambiguous base).
KESTRUNE_PLUGIN_BASE_UNCHECKED
BakkesMod::Plugin::PluginSettingsWindow* settingsWindowOf(BakkesMod::Plugin::BakkesModPlugin* plugin)
{
    using BakkesMod::Plugin::PluginSettingsWindow;
#if defined(__GXX_ABI_VERSION)
    void* object = dynamic_cast<void*>(plugin);
    if (!typeid(PluginSettingsWindow).__do_catch(&typeid(*plugin), &object, 1))
        return nullptr;
    return static_cast<PluginSettingsWindow*>(object);
#else
    return dynamic_cast<PluginSettingsWindow*>(plugin);
#endif
}

}  // namespace

KESTRUNE_PLUGIN_BASE_UNCHECKED
bool Host::loadPlugin(const std::filesystem::path& path, std::string* error)
{
    using namespace BakkesMod::Plugin;
    if (module_) {
        *error = "a plugin is already loaded";
        return false;
    }
    void* module = openLibrary(path, error);
    if (!module)
        return false;
    const auto* record = static_cast<const PluginDescriptor*>(findSymbol(module, "exports"));
    const auto fail = [&](std::string why) {
        *error = pathText(path) + ": " + why;
        closeLibrary(module);
        return false;
    };
    if (!record)
        return fail("no exported record 'exports'");
    if (record->interfaceRevision != kInterfaceRevision)
        return fail("interface revision " + std::to_string(record->interfaceRevision) +
                    ", this host speaks " + std::to_string(kInterfaceRevision));
    if (record->kindCode != kKindPlugin)
        return fail("kind " + std::to_string(record->kindCode) + " is not a plugin");
    if (!record->createEntry || !record->releaseEntry)
        return fail("the record has no create or release entry");

    std::shared_ptr<BakkesModPlugin>* slot = record->createEntry();
    if (!slot || !*slot) {
        record->releaseEntry();
        return fail("the create entry gave no plugin");
    }
    module_ = module;
    pluginPath_ = path;
    descriptor_ = record;
    owner_ = nextOwner_++;
    plugin_ = *slot;
    settings_ = settingsWindowOf(plugin_.get());
    plugin_->cvars = std::make_shared<CVarManagerWrapper>(this, owner_);
    plugin_->game = std::make_shared<GameWrapper>(this, owner_);
    say(std::string("loaded plugin ") + (record->classText ? record->classText : "?") + " " +
        (record->versionText ? record->versionText : "?"));
    plugin_->onLoad();
    return true;
}

KESTRUNE_PLUGIN_BASE_UNCHECKED
void Host::unloadPlugin()
{
    if (!module_)
        return;
    // Runs while the wrappers and hooks still work, so the plugin can use the host one last time.
    plugin_->onUnload();
    // Nothing the plugin handed over may be called once its object is gone.
    dropOwner(owner_);
    settings_ = nullptr;
    // The module lets go of its plugin first, then the host drops its own reference. Both must
    // precede closeLibrary, since the plugin's destructor and the descriptor lie in the library.
    descriptor_->releaseEntry();
    plugin_.reset();
    closeLibrary(module_);
    module_ = nullptr;
    descriptor_ = nullptr;
    say("unloaded plugin");
}

void Host::dropOwner(int owner)
{
    for (auto& [name, hooks] : hooks_)
        std::erase_if(hooks, [owner](const Hook& hook) { return hook.owner == owner; });
    // Only the callbacks go. The variables stay with their values, so a plugin loaded again in
    // this host finds what was last set instead of the defaults.
    for (auto& [name, cvar] : cvars_)
        std::erase_if(cvar->callbacks, [owner](const auto& cb) { return cb.owner == owner; });
}

}  // namespace sim
