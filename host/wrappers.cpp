// The handles of host/wrappers.h, implemented over the simulated host. The
// plugin base classes' members are each plugin's own (plugin/plugin_base.cpp).
#include "host/game.h"
#include "host/wrappers.h"

#include <cmath>
#include <cstdlib>

//-----------------------------------------------------------------------------
// Console variables
//-----------------------------------------------------------------------------

CVarWrapper::CVarWrapper() = default;
// Copies of a handle share one CVarState, so a value set through one is seen through all. The
// owner id travels along to mark the callbacks added through this handle.
CVarWrapper::CVarWrapper(std::shared_ptr<sim::CVarState> state, int owner)
    : state_(std::move(state)), owner_(owner) {}
CVarWrapper::CVarWrapper(const CVarWrapper& other) = default;
CVarWrapper& CVarWrapper::operator=(const CVarWrapper& other) = default;
CVarWrapper::~CVarWrapper() = default;

CVarWrapper::operator bool() const { return state_ != nullptr; }

// An empty handle reads as an empty string here, and as 0 or false in the numeric getters, so
// callers may read without testing it first.
std::string CVarWrapper::getCVarName() const { return state_ ? state_->name : std::string(); }
std::string CVarWrapper::getStringValue() const { return state_ ? state_->value : std::string(); }
float CVarWrapper::getFloatValue() const
{
    // The value is kept as text and parsed on each read. Parsing stops at the first character that
    // does not fit: "12abc" gives 12, and "abc" gives 0.
    return state_ ? std::strtof(state_->value.c_str(), nullptr) : 0.0f;
}
// Truncates toward zero, so "2.9" gives 2. Going through float also rounds large integers:
// "16777217" gives 16777216.
int CVarWrapper::getIntValue() const { return static_cast<int>(getFloatValue()); }
// Follows the truncated integer, so "0.5" is false, and so is the word "true", which parses as 0.
bool CVarWrapper::getBoolValue() const { return getIntValue() != 0; }

void CVarWrapper::setValue(int value) { setValue(std::to_string(value)); }
void CVarWrapper::setValue(float value)
{
    char text[64];
    // %g keeps six significant digits, so 0.1f is stored as "0.1" but 1234567 as "1.23457e+06";
    // getFloatValue can parse both forms.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    setValue(std::string(text));
}
// The numeric overloads end here. The host does the clamping and fires the callbacks, so the
// stored value may differ from the one passed in, and plugin code may run before this returns. An
// empty handle ignores the call.
void CVarWrapper::setValue(std::string value)
{
    if (state_ && state_->host)
        state_->host->setCvar(state_, std::move(value));
}

void CVarWrapper::addOnValueChanged(std::function<void(std::string, CVarWrapper)> callback)
{
    // The callback is stored in the shared state, so it outlives this handle. The owner id lets
    // the host drop it when the plugin goes; on an empty handle it is discarded.
    if (state_)
        state_->callbacks.push_back({owner_, std::move(callback)});
}

// The host is held as a plain pointer and used without a null test, so it must be valid and
// outlive this object.
CVarManagerWrapper::CVarManagerWrapper(sim::Host* host, int owner) : host_(host), owner_(owner) {}

// The unnamed searchable and saveToCfg arguments are accepted but have no effect in the simulated
// host.
CVarWrapper CVarManagerWrapper::registerCvar(std::string name, std::string defaultValue,
                                             std::string description, bool /*searchable*/,
                                             bool hasMin, float min, bool hasMax, float max,
                                             bool /*saveToCfg*/)
{
    return host_->registerCvar(owner_, std::move(name), std::move(defaultValue),
                               std::move(description), hasMin, min, hasMax, max);
}

CVarWrapper CVarManagerWrapper::getCvar(std::string name) { return host_->findCvar(name, owner_); }

void CVarManagerWrapper::executeCommand(std::string command, bool /*log*/)
{
    // Passing true marks the text as issued by a plugin, which makes the host echo it. The result
    // is dropped, so the plugin is not told when a command fails.
    host_->execute(command, true);
}

void CVarManagerWrapper::log(std::string text) { host_->print("log: " + text); }

//-----------------------------------------------------------------------------
// Game objects
//-----------------------------------------------------------------------------

namespace {
// Returns the address when the current host's `find` member recognises it, and 0 otherwise. The
// wrapper constructors below pass raw addresses through here, so one that is stale or belongs to
// another kind of object becomes a null handle. The tests run in order: without a host there is
// nothing to call `find` on.
template <typename Find>
std::uintptr_t known(std::uintptr_t address, Find find)
{
    const sim::Host* host = sim::Host::current();
    return (host && address && (host->*find)(address)) ? address : 0;
}
}  // namespace

UniqueIDWrapper::UniqueIDWrapper() = default;
UniqueIDWrapper::UniqueIDWrapper(std::uint64_t id) : id_(id) {}
UniqueIDWrapper::UniqueIDWrapper(const UniqueIDWrapper& other) = default;
UniqueIDWrapper& UniqueIDWrapper::operator=(const UniqueIDWrapper& other) = default;
UniqueIDWrapper::~UniqueIDWrapper() = default;
std::uint64_t UniqueIDWrapper::GetUID() const { return id_; }
bool UniqueIDWrapper::operator==(const UniqueIDWrapper& other) const { return id_ == other.id_; }

// Stores the address unchecked; the derived player, controller and server wrappers filter it
// through known() first.
ActorWrapper::ActorWrapper(std::uintptr_t address) : memory_address(address) {}
ActorWrapper::ActorWrapper(const ActorWrapper& other) = default;
ActorWrapper& ActorWrapper::operator=(const ActorWrapper& other) = default;
ActorWrapper::~ActorWrapper() = default;
bool ActorWrapper::IsNull() const { return memory_address == 0; }
ActorWrapper::operator bool() const { return !IsNull(); }

PlayerReplicationInfoWrapper::PlayerReplicationInfoWrapper(std::uintptr_t address)
    : ActorWrapper(known(address, &sim::Host::findPlayer)) {}
PlayerReplicationInfoWrapper::PlayerReplicationInfoWrapper(const PlayerReplicationInfoWrapper& other) = default;
PlayerReplicationInfoWrapper&
PlayerReplicationInfoWrapper::operator=(const PlayerReplicationInfoWrapper& other) = default;
PlayerReplicationInfoWrapper::~PlayerReplicationInfoWrapper() = default;

UniqueIDWrapper PlayerReplicationInfoWrapper::GetUniqueIdWrapper() const
{
    const sim::Host* host = sim::Host::current();
    // The address is looked up again on each read, because the object may have gone since the
    // handle was made. A lost player then gives a default id instead of a read through a dangling
    // pointer.
    const sim::Player* player = host ? host->findPlayer(memory_address) : nullptr;
    return player ? UniqueIDWrapper(player->uid) : UniqueIDWrapper();
}

std::string PlayerReplicationInfoWrapper::GetPlayerName() const
{
    const sim::Host* host = sim::Host::current();
    const sim::Player* player = host ? host->findPlayer(memory_address) : nullptr;
    return player ? player->name : std::string();
}

// Needs no check of its own, as the base constructor already turns an unknown player address into
// 0.
PriWrapper::PriWrapper(std::uintptr_t address) : PlayerReplicationInfoWrapper(address) {}
PriWrapper::PriWrapper(const PriWrapper& other) = default;
PriWrapper& PriWrapper::operator=(const PriWrapper& other) = default;
PriWrapper::~PriWrapper() = default;

PlayerControllerWrapper::PlayerControllerWrapper(std::uintptr_t address)
    : ActorWrapper(known(address, &sim::Host::findController)) {}
PlayerControllerWrapper::PlayerControllerWrapper(const PlayerControllerWrapper& other) = default;
PlayerControllerWrapper& PlayerControllerWrapper::operator=(const PlayerControllerWrapper& other) = default;
PlayerControllerWrapper::~PlayerControllerWrapper() = default;

PriWrapper PlayerControllerWrapper::GetPRI() const
{
    const sim::Host* host = sim::Host::current();
    const sim::Controller* controller = host ? host->findController(memory_address) : nullptr;
    // A missing controller gives address 0 and so a null PriWrapper, whose getters return
    // defaults. A chain such as GetPRI().GetPlayerName() therefore yields an empty string.
    return PriWrapper(controller ? reinterpret_cast<std::uintptr_t>(controller->pri) : 0);
}

// Not an ActorWrapper, so it keeps its own address and makes the same check itself.
StatEventWrapper::StatEventWrapper(std::uintptr_t address)
    : memory_address(known(address, &sim::Host::findStatEvent)) {}
StatEventWrapper::StatEventWrapper(const StatEventWrapper& other) = default;
StatEventWrapper& StatEventWrapper::operator=(const StatEventWrapper& other) = default;
StatEventWrapper::~StatEventWrapper() = default;
bool StatEventWrapper::IsNull() const { return memory_address == 0; }

std::string StatEventWrapper::GetEventName() const
{
    const sim::Host* host = sim::Host::current();
    const sim::StatEvent* event = host ? host->findStatEvent(memory_address) : nullptr;
    return event ? event->name : std::string();
}

ServerWrapper::ServerWrapper(std::uintptr_t address)
    : ActorWrapper(known(address, &sim::Host::findServer)) {}
ServerWrapper::ServerWrapper(const ServerWrapper& other) = default;
ServerWrapper& ServerWrapper::operator=(const ServerWrapper& other) = default;
ServerWrapper::~ServerWrapper() = default;

//-----------------------------------------------------------------------------
// Game access
//-----------------------------------------------------------------------------

GameWrapper::GameWrapper(sim::Host* host, int owner) : host_(host), owner_(owner) {}

void GameWrapper::HookEvent(std::string functionName, std::function<void(std::string)> callback)
{
    // The owner id goes with the hook so that the host can remove it by owner on unload, before
    // the module holding the callback's code is closed.
    host_->addHook(owner_, std::move(functionName), std::move(callback));
}

// The body is visible only in this source file, so each caller type a plugin uses needs an
// explicit instantiation below; without one the plugin fails to link.
template <typename T>
void GameWrapper::HookEventWithCallerPost(std::string functionName,
                                          std::function<void(T, void*, std::string)> callback)
{
    // The caller is made here, from the address the game gives: the plugin
    // gets it as a handle.
    host_->addHookWithCallerPost(owner_, std::move(functionName),
                                 [cb = std::move(callback)](std::uintptr_t caller, void* params,
                                                            std::string name) {
                                     // T's constructor runs each time the hook fires, so for
                                     // ServerWrapper the address is checked at that moment and an
                                     // unknown caller arrives as a null handle. `params` is passed
                                     // on as the raw pointer, unchecked.
                                     cb(T(caller), params, std::move(name));
                                 });
}

template void GameWrapper::HookEventWithCallerPost<ServerWrapper>(
    std::string functionName, std::function<void(ServerWrapper, void*, std::string)> callback);

PlayerControllerWrapper GameWrapper::GetPlayerController()
{
    // The constructor checks the address against the host's live controllers, so an address of 0
    // or an unknown one gives a null wrapper, which callers must test for.
    return PlayerControllerWrapper(host_->localControllerAddress());
}
