// Which row a chosen map is: see maps/choice_rule.h.
#include "maps/choice_rule.h"

std::string identityAtLoad(const StoredChoice& stored, std::int32_t settingsIndex)
{
    if (!stored.stored || stored.index != settingsIndex)
        return {};
    return stored.identity;
}

ResolvedChoice resolveChoice(std::int32_t index, const std::string& identity, std::size_t rows,
                             const IdentityOfRow& identityOf)
{
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < rows;
    if (identity.empty())
        return {index, inside ? identityOf(static_cast<std::size_t>(index)) : std::string(), false};
    if (inside && identityOf(static_cast<std::size_t>(index)) == identity)
        return {index, identity, false};
    for (std::size_t row = 0; row < rows; ++row)
        if (identityOf(row) == identity)
            return {static_cast<std::int32_t>(row), identity, false};
    return {index, identity, true};
}
