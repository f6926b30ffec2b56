// The members of the host's plugin base class. A plugin module defines and
// exports them itself (host/plugin.h): the host's library has none of them,
// and the host reaches the object only through its two virtual slots.
#include "host/plugin.h"

#include <utility>

namespace BakkesMod::Plugin {

BakkesModPlugin::BakkesModPlugin() = default;
BakkesModPlugin::BakkesModPlugin(const BakkesModPlugin&) = default;
BakkesModPlugin::BakkesModPlugin(BakkesModPlugin&& other) noexcept
    : cvars(std::move(other.cvars)), game(std::move(other.game)) {}
BakkesModPlugin& BakkesModPlugin::operator=(const BakkesModPlugin&) = default;
BakkesModPlugin& BakkesModPlugin::operator=(BakkesModPlugin&& other) noexcept
{
    cvars = std::move(other.cvars);
    game = std::move(other.game);
    return *this;
}
// Members go in reverse order: `game` first, then `cvars`.
BakkesModPlugin::~BakkesModPlugin() = default;

void BakkesModPlugin::onLoad() {}
void BakkesModPlugin::onUnload() {}

}  // namespace BakkesMod::Plugin
