// Win tracking: whether the local player has won the current match.
#include "plugin/Kestrune.h"
#include "plugin/boundary.h"
#include "plugin/log.h"

#include <cstdint>
#include <cstring>

void Kestrune::onStatTickerMessage(void* params)
{
    // The block is read by position as 64-bit words: the receiver's
    // replication info first, the stat event third. Nothing else is read.
    if (!params)
        return;
    std::uint64_t words[3];
    std::memcpy(words, params, sizeof words);
    const StatEventWrapper statEvent(static_cast<std::uintptr_t>(words[2]));
    const PriWrapper receiver(static_cast<std::uintptr_t>(words[0]));

    const PlayerControllerWrapper controller = game->GetPlayerController();
    if (controller.IsNull())
        return;
    const PriWrapper local = controller.GetPRI();
    if (local.IsNull())
        return;
    if (statEvent.GetEventName() != "Win")
        return;
    // An empty receiver is nobody, least of all the local player.
    if (receiver.IsNull())
        return;
    if (!(receiver.GetUniqueIdWrapper() == local.GetUniqueIdWrapper()))
        return;
    plantedFault("win_seen");  // a test's fault once the win is known, before it is taken
    logLine("PLAYER WON");
    playerWon = true;
}

void Kestrune::onReadyToStart(std::string /*eventName*/)
{
    plantedFault("new_match");  // a test's fault inside the hook's body, before its effects
    logLine("new match is about to start!");
    playerWon = false;
}
