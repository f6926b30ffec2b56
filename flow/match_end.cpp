// The match-ended handler.
#include "flow/match_end.h"

#include "plugin/Kestrune.h"
#include "plugin/log.h"

namespace {
constexpr const char* kStayInLobby = "Skipping all post-match loads, staying in lobby";
constexpr const char* kUnsafeArgument = "Skipping unsafe map argument";
constexpr const char* kTrainingMissing = "Chosen training pack is missing: ";
constexpr const char* kWorkshopMissing = "Chosen workshop map is missing: ";
}  // namespace

bool isSafeMapArgument(std::string_view arg, bool quoted)
{
    // An empty argument, or a space outside quotes, gives the command no
    // argument or two.
    if (arg.empty())
        return false;
    for (const char c : arg) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ';' || c == '"' || byte < 0x20 || byte == 0x7F)
            return false;
        if (c == ' ' && !quoted)
            return false;
    }
    return true;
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
        // be able to add commands.
        const auto load = [&](bool chosen, const MapList& list, std::int32_t index, const std::string* missing,
                              const char* missingLine, const char* prefix, const char* quote) {
            if (!chosen || list.empty())
                return;
            if (missing) {
                steps.push_back({MatchEndStep::Log, missingLine + *missing});
                return;
            }
            const MapChoice* row = rowAt(list, index);
            if (!row)
                return;
            if (!isSafeMapArgument(row->loadArg, *quote != '\0')) {
                steps.push_back({MatchEndStep::Log, kUnsafeArgument});
                return;
            }
            steps.push_back({MatchEndStep::Command,
                             std::string(prefix) + " " + quote + row->loadArg + quote});
        };
        load(plugin.loadTraining, training, plugin.trainingIndex,
             plugin.trainingMissing ? &plugin.trainingChoice : nullptr, kTrainingMissing, "load_training", "");
        load(plugin.loadWorkshop, workshop, plugin.workshopIndex,
             plugin.workshopMissing ? &plugin.workshopChoice : nullptr, kWorkshopMissing, "load_workshop", "\"");
        load(plugin.loadFreeplay, freeplay, plugin.freeplayIndex, nullptr, nullptr, "load_freeplay", "");
    }

    if (plugin.requeue)
        steps.push_back({MatchEndStep::Command, "queue"});
    return steps;
}

void Kestrune::onMatchEnded(std::string /*eventName*/)
{
    for (const MatchEndStep& step : decideMatchEnd(*this, trainingMaps, workshopMaps, freeplayMaps)) {
        if (step.kind == MatchEndStep::Log)
            logLine("{}", step.text);  // a map's name may hold braces
        else
            cvars->executeCommand(step.text, true);
    }
}
