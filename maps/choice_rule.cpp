// Which row a chosen map is: see maps/choice_rule.h.
#include "maps/choice_rule.h"

#include "maps/text_lines.h"

std::string trainingIdentity(const MapChoice& row)
{
    const std::string_view code = withoutTrailingBlanks(row.loadArg);
    return storableIdentity(code, kLongestTrainingCode) ? std::string(code) : std::string();
}

std::string_view storedTrainingName(std::string_view label)
{
    const std::string_view name = withoutTrailingBlanks(label);
    return storableIdentity(name, kLongestStoredName) ? name : std::string_view();
}

bool sameTrainingName(std::string_view label, std::string_view name)
{
    return withoutTrailingBlanks(label) == withoutTrailingBlanks(name);
}

std::string identityAtLoad(const StoredChoice& stored, std::int32_t settingsIndex)
{
    if (!stored.stored || stored.index != settingsIndex)
        return {};
    return stored.identity;
}

ResolvedChoice resolveChoice(std::int32_t index, const std::string& identity, std::size_t rows,
                             const IdentityOfRow& identityOf, const SameNameAt& sameName)
{
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < rows;
    if (identity.empty())
        return {index, inside ? identityOf(static_cast<std::size_t>(index)) : std::string(), false};
    // The row at the index, still the map (of the same name, where names
    // count), is the nearest there can be: no need to look at the others.
    if (inside && identityOf(static_cast<std::size_t>(index)) == identity &&
        (!sameName || sameName(static_cast<std::size_t>(index))))
        return {index, identity, false};
    // Each row is looked at once: the best so far is kept as the rows go by.
    // Better: the same name (when names count), then nearer the index, then above it.
    bool found = false;
    bool foundSameName = false;
    std::size_t best = 0;
    std::int64_t bestDistance = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        if (identityOf(row) != identity)
            continue;
        const bool named = sameName && sameName(row);
        const std::int64_t distance = static_cast<std::int64_t>(row) - index;
        const std::int64_t away = distance < 0 ? -distance : distance;
        if (found && (foundSameName && !named))
            continue;
        if (found && foundSameName == named && away >= bestDistance)
            continue;
        found = true;
        foundSameName = named;
        best = row;
        bestDistance = away;
    }
    if (!found)
        return {index, identity, true};
    return {static_cast<std::int32_t>(best), identity, false};
}

std::size_t rowsChosenAmong(const std::string& identity, std::size_t rows, const IdentityOfRow& identityOf,
                            const SameNameAt& sameName)
{
    std::size_t withIdentity = 0;
    std::size_t named = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        if (identityOf(row) != identity)
            continue;
        ++withIdentity;
        if (sameName && sameName(row))
            ++named;
    }
    return named > 0 ? named : withIdentity;
}
