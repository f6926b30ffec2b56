// The match-ended handler.
#include "flow/match_end.h"

#include "maps/text_bytes.h"

#include "plugin/Kestrune.h"
#include "plugin/boundary.h"
#include "plugin/log.h"

namespace {
constexpr const char* kStayInLobby = "Skipping all post-match loads, staying in lobby";
constexpr const char* kUnsafeArgument = "Skipping unsafe map argument";
constexpr const char* kTrainingMissing = "Chosen training pack is missing: ";
constexpr const char* kWorkshopMissing = "Chosen workshop map is missing: ";
constexpr const char* kWorkshopUnloadable =
    "Chosen workshop map cannot be loaded, its path has characters outside the system's code page: ";
}  // namespace

bool isSafeMapArgument(std::string_view arg, bool quoted)
{
    // An empty argument, or a space outside quotes, gives the command no
    // argument or two.
    if (arg.empty())
        return false;
    for (const char c : arg) {
        if (c == ';' || c == '"' || isControlByte(c))
            return false;
        if (c == ' ' && !quoted)
            return false;
    }
    return true;
}

std::int32_t nextIndex(std::int32_t index, std::size_t rows)
{
    if (rows == 0)
        return index;
    // Widened: the row after INT32_MAX is past any list, not a negative one.
    const std::int64_t next = std::int64_t{index} + 1;
    if (next < 0 || static_cast<std::uint64_t>(next) >= rows)
        return 0;
    return static_cast<std::int32_t>(next);
}

std::vector<MatchEndStep> decideMatchEnd(const Kestrune& plugin, const MapList& training,
                                         const MapList& workshop, const MapList& freeplay)
{
    std::vector<MatchEndStep> steps;
    if (!plugin.enabled)
        return steps;

    if (plugin.stayInLobbyOnWin && plugin.playerWon) {
        steps.push_back({MatchEndStep::Log, kStayInLobby});
    } else {
        // Each chosen type loads independently; an index outside its list
        // leaves that load out, as an empty list does. A chosen map that no
        // row has is said so, and no other map is loaded in its place. A
        // row's argument comes from a file or a folder name, so it must not
        // be able to add commands. A workshop map whose path the game cannot
        // be given (maps/workshop_scan.h) has no argument: said so, by name.
        const auto load = [&](bool chosen, const MapList& list, std::int32_t index, const std::string* missing,
                              const char* missingLine, const char* noArgumentLine, const char* prefix,
                              const char* quote) {
            if (!chosen || list.empty())
                return;
            if (missing) {
                // What a hand-edited file named: cut, however long it is.
                steps.push_back({MatchEndStep::Log, missingLine + loggedText(*missing)});
                return;
            }
            const MapChoice* row = rowAt(list, index);
            if (!row)
                return;
            if (row->loadArg.empty() && noArgumentLine) {
                steps.push_back({MatchEndStep::Log, noArgumentLine + row->label});
                return;
            }
            if (!isSafeMapArgument(row->loadArg, *quote != '\0')) {
                steps.push_back({MatchEndStep::Log, kUnsafeArgument});
                return;
            }
            steps.push_back({MatchEndStep::Command,
                             std::string(prefix) + " " + quote + row->loadArg + quote});
        };
        load(plugin.loadTraining, training, plugin.trainingIndex,
             plugin.trainingMissing ? &plugin.trainingChoice : nullptr, kTrainingMissing, nullptr, "load_training",
             "");
        load(plugin.loadWorkshop, workshop, plugin.workshopIndex,
             plugin.workshopMissing ? &plugin.workshopChoice : nullptr, kWorkshopMissing, kWorkshopUnloadable,
             "load_workshop", "\"");
        load(plugin.loadFreeplay, freeplay, plugin.freeplayIndex, nullptr, nullptr, nullptr, "load_freeplay", "");
    }

    if (plugin.requeue)
        steps.push_back({MatchEndStep::Command, "queue"});
    // The routine moves on only from a match that loaded (or tried to load)
    // the chosen maps: staying in the lobby keeps the map for the next one.
    if (plugin.nextMapEachMatch && !(plugin.stayInLobbyOnWin && plugin.playerWon))
        steps.push_back({MatchEndStep::NextMaps, {}});
    return steps;
}

void Kestrune::moveToNextMaps()
{
    // A moved selection is the choice from now on, by what it is, as if the
    // player had picked it: a missing map is left behind.
    bool moved = false;
    if (loadTraining && !trainingMaps.empty()) {
        trainingIndex = nextIndex(trainingIndex, trainingMaps.size());
        chooseTrainingRow();
        moved = true;
    }
    if (loadWorkshop && !workshopMaps.empty()) {
        workshopIndex = nextIndex(workshopIndex, workshopMaps.size());
        chooseWorkshopRow();
        moved = true;
    }
    if (loadFreeplay) {
        freeplayIndex = nextIndex(freeplayIndex, freeplayMaps.size());
        moved = true;
    }
    // Nothing chosen: no file is made for nothing.
    if (!moved)
        return;
    saveSettings();
}

void Kestrune::onMatchEnded(std::string /*eventName*/)
{
    const std::vector<MatchEndStep> steps = decideMatchEnd(*this, trainingMaps, workshopMaps, freeplayMaps);
    plantedFault("match_end_decided");  // a test's fault between the decision and its steps
    for (const MatchEndStep& step : steps) {
        if (step.kind == MatchEndStep::Log)
            logLine("{}", step.text);  // a map's name may hold braces
        else if (step.kind == MatchEndStep::Command)
            cvars->executeCommand(step.text, true);
        else
            moveToNextMaps();
    }
}
