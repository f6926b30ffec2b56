// The members of the host's plugin base class, which the module defines and
// exports itself (plugin/plugin_base.cpp): what each does to the two handles.
#include "host/plugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using BakkesMod::Plugin::BakkesModPlugin;

namespace {

// A base whose handles say when they go, in `released`.
struct Handles {
    // Deleters append here in the order they run, so the vector records both whether a handle went
    // and which went first.
    std::vector<std::string> released;

    // The deleters keep a pointer to this object, so it has to outlive each base it fills and all
    // copies of that base. The tests declare it before the bases, since locals are destroyed in
    // reverse order.
    void fill(BakkesModPlugin& base)
    {
        base.cvars = std::shared_ptr<CVarManagerWrapper>(new CVarManagerWrapper(nullptr, 1),
                                                         [this](CVarManagerWrapper* p) {
                                                             released.push_back("cvars");
                                                             delete p;
                                                         });
        base.game = std::shared_ptr<GameWrapper>(new GameWrapper(nullptr, 1), [this](GameWrapper* p) {
            released.push_back("game");
            delete p;
        });
    }
};

}  // namespace

TEST(PluginBase, MadeEmpty)
{
    const BakkesModPlugin base;
    EXPECT_FALSE(base.cvars);
    EXPECT_FALSE(base.game);
}

TEST(PluginBase, DestroyedGameFirstThenCvars)
{
    Handles h;
    {
        // The inner block ends this base's life while h is still there, so the order can be read
        // afterwards.
        BakkesModPlugin base;
        h.fill(base);
    }
    EXPECT_EQ(h.released, (std::vector<std::string>{"game", "cvars"}));
}

TEST(PluginBase, CopiesShareBothHandles)
{
    Handles h;
    BakkesModPlugin source;
    h.fill(source);

    const BakkesModPlugin made(source);
    EXPECT_EQ(made.cvars, source.cvars);
    EXPECT_EQ(made.game, source.game);

    BakkesModPlugin assigned;
    assigned = source;
    EXPECT_EQ(assigned.cvars, source.cvars);
    EXPECT_EQ(assigned.game, source.game);
    // One share each for source, made and assigned; a copy that built its own wrapper would leave
    // this lower.
    EXPECT_EQ(source.cvars.use_count(), 3);
    EXPECT_TRUE(h.released.empty());
}

TEST(PluginBase, MovesLeaveTheSourceEmpty)
{
    Handles h;
    BakkesModPlugin source;
    h.fill(source);
    // Taken before the move, as source gives null afterwards; equal addresses later show that the
    // same object was handed on.
    CVarManagerWrapper* const cvars = source.cvars.get();
    GameWrapper* const game = source.game.get();

    BakkesModPlugin made(std::move(source));
    EXPECT_EQ(made.cvars.get(), cvars);
    EXPECT_EQ(made.game.get(), game);
    EXPECT_FALSE(source.cvars);  // a moved-from base is empty
    EXPECT_FALSE(source.game);

    BakkesModPlugin assigned;
    assigned = std::move(made);
    EXPECT_EQ(assigned.cvars.get(), cvars);
    EXPECT_EQ(assigned.game.get(), game);
    EXPECT_FALSE(made.cvars);
    EXPECT_FALSE(made.game);
    // Two moves leave one owner, and the empty list below shows that no deleter ran on the way.
    EXPECT_EQ(assigned.cvars.use_count(), 1);
    EXPECT_TRUE(h.released.empty());
}

TEST(PluginBase, LoadAndUnloadDoNothing)
{
    Handles h;
    BakkesModPlugin base;
    h.fill(base);
    base.onLoad();
    base.onUnload();
    // Still the single share from fill: neither call dropped the handle or kept another copy of
    // it.
    EXPECT_EQ(base.cvars.use_count(), 1);
    EXPECT_EQ(base.game.use_count(), 1);
    EXPECT_TRUE(h.released.empty());
}
