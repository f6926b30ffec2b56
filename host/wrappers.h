// The host's handles, as a plugin sees them.
//
// Index:
//   - console variables: CVarWrapper, CVarManagerWrapper
//   - game objects:      ActorWrapper and the wrappers built on it, UniqueIDWrapper
//   - game access:       GameWrapper (hooks, local player)
//
// Every wrapper is a small value: copy and destroy it freely. A wrapper that
// wraps nothing is still safe to call; it answers with empty values. Each
// operation, copies and destruction included, is defined in the host's
// library, none in this header: a plugin builds in no layout of the host's.
#pragma once

#include "host/sdk_api.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sim { struct CVarState; class Host; }

//-----------------------------------------------------------------------------
// Console variables
//-----------------------------------------------------------------------------

class PLUGINSDK_API CVarWrapper {
public:
    CVarWrapper();
    CVarWrapper(std::shared_ptr<sim::CVarState> state, int owner);
    CVarWrapper(const CVarWrapper& other);
    CVarWrapper& operator=(const CVarWrapper& other);
    ~CVarWrapper();

    // False when the host knows no such variable.
    explicit operator bool() const;

    std::string getCVarName() const;
    std::string getStringValue() const;
    bool getBoolValue() const;
    int getIntValue() const;
    float getFloatValue() const;

    void setValue(int value);
    void setValue(float value);
    void setValue(std::string value);

    // Called after each change of the value with the old value and the variable.
    // The host drops the callable when the plugin that added it is unloaded.
    void addOnValueChanged(std::function<void(std::string, CVarWrapper)> callback);

private:
    std::shared_ptr<sim::CVarState> state_;
    int owner_ = 0;
};

class PLUGINSDK_API CVarManagerWrapper {
public:
    CVarManagerWrapper(sim::Host* host, int owner);

    // Creates the variable, or returns the existing one with its current value.
    CVarWrapper registerCvar(std::string name, std::string defaultValue,
                             std::string description = "", bool searchable = true,
                             bool hasMin = false, float min = 0.0f,
                             bool hasMax = false, float max = 0.0f,
                             bool saveToCfg = true);
    CVarWrapper getCvar(std::string name);
    // Runs console text: one or more commands separated by ';' outside quotes.
    void executeCommand(std::string command, bool log = true);
    // One line in the console log.
    void log(std::string text);

private:
    sim::Host* host_;
    int owner_;
};

//-----------------------------------------------------------------------------
// Game objects
//-----------------------------------------------------------------------------

class PLUGINSDK_API UniqueIDWrapper {
public:
    UniqueIDWrapper();
    explicit UniqueIDWrapper(std::uint64_t id);
    UniqueIDWrapper(const UniqueIDWrapper& other);
    UniqueIDWrapper& operator=(const UniqueIDWrapper& other);
    ~UniqueIDWrapper();

    std::uint64_t GetUID() const;
    // True for the same player.
    bool operator==(const UniqueIDWrapper& other) const;

private:
    std::uint64_t id_ = 0;
};

// A handle on one game object, by its address. An address the host does not
// know as an object of the wrapper's kind gives an empty handle.
class PLUGINSDK_API ActorWrapper {
public:
    explicit ActorWrapper(std::uintptr_t address = 0);
    ActorWrapper(const ActorWrapper& other);
    ActorWrapper& operator=(const ActorWrapper& other);
    ~ActorWrapper();

    // True when the handle wraps nothing.
    bool IsNull() const;
    explicit operator bool() const;

    std::uintptr_t memory_address;
};

class PLUGINSDK_API PlayerReplicationInfoWrapper : public ActorWrapper {
public:
    explicit PlayerReplicationInfoWrapper(std::uintptr_t address = 0);
    PlayerReplicationInfoWrapper(const PlayerReplicationInfoWrapper& other);
    PlayerReplicationInfoWrapper& operator=(const PlayerReplicationInfoWrapper& other);
    ~PlayerReplicationInfoWrapper();

    UniqueIDWrapper GetUniqueIdWrapper() const;
    std::string GetPlayerName() const;
};

class PLUGINSDK_API PriWrapper : public PlayerReplicationInfoWrapper {
public:
    explicit PriWrapper(std::uintptr_t address = 0);
    PriWrapper(const PriWrapper& other);
    PriWrapper& operator=(const PriWrapper& other);
    ~PriWrapper();
};

class PLUGINSDK_API PlayerControllerWrapper : public ActorWrapper {
public:
    explicit PlayerControllerWrapper(std::uintptr_t address = 0);
    PlayerControllerWrapper(const PlayerControllerWrapper& other);
    PlayerControllerWrapper& operator=(const PlayerControllerWrapper& other);
    ~PlayerControllerWrapper();

    PriWrapper GetPRI() const;
};

class PLUGINSDK_API StatEventWrapper {
public:
    explicit StatEventWrapper(std::uintptr_t address = 0);
    StatEventWrapper(const StatEventWrapper& other);
    StatEventWrapper& operator=(const StatEventWrapper& other);
    ~StatEventWrapper();

    bool IsNull() const;
    std::string GetEventName() const;

    std::uintptr_t memory_address;
};

class PLUGINSDK_API ServerWrapper : public ActorWrapper {
public:
    explicit ServerWrapper(std::uintptr_t address = 0);
    ServerWrapper(const ServerWrapper& other);
    ServerWrapper& operator=(const ServerWrapper& other);
    ~ServerWrapper();
};

//-----------------------------------------------------------------------------
// Game access
//-----------------------------------------------------------------------------

class PLUGINSDK_API GameWrapper {
public:
    GameWrapper(sim::Host* host, int owner);

    // Calls the callable with the function's name each time the game runs it.
    void HookEvent(std::string functionName, std::function<void(std::string)> callback);

    // Calls the callable after each run of the function, with the caller as
    // a T, the address of the function's parameter block and the function's
    // name. The block belongs to the game and lives only for the call. The
    // host's library has it for the callers below.
    template <typename T>
    void HookEventWithCallerPost(std::string functionName,
                                 std::function<void(T, void*, std::string)> callback);

    // The local player's controller; empty when there is no local player.
    PlayerControllerWrapper GetPlayerController();

private:
    sim::Host* host_;
    int owner_;
};

// The callers the host's library hooks with, each made there: a plugin
// compiles a call, never the hook's body.
extern template PLUGINSDK_API void GameWrapper::HookEventWithCallerPost<ServerWrapper>(
    std::string functionName, std::function<void(ServerWrapper, void*, std::string)> callback);
