// The host stand-in itself: console text, variables, and a real plugin
// module loaded and unloaded through it.
#include "fixture.h"

using testing_support::ScratchDir;

namespace {

using Lines = std::vector<std::string>;

struct Recorder {
    Lines lines;
    sim::Host host{[this](const std::string& line) { lines.push_back(line); }};
    Lines take() { return std::exchange(lines, {}); }
};

TEST(HostConsole, CommandText)
{
    struct Case {
        const char* what;
        const char* text;
        bool ok;
        Lines printed;
    } cases[] = {
        // a ';' inside double quotes belongs to the argument
        {"quoted semicolon", "load_workshop \"C:\\a b;c.upk\"; queue", true,
         {"host: game loads workshop map C:\\a b;c.upk", "host: game queues for the last playlist"}},
        // a ';' outside quotes starts another command
        {"injected command", "load_training ABC;queue", true,
         {"host: game loads training pack ABC", "host: game queues for the last playlist"}},
        // empty commands between separators are nothing
        {"empty commands", " ; ;queue;", true, {"host: game queues for the last playlist"}},
        {"unknown command", "jump", false, {}},
        {"missing argument", "load_freeplay", false, {}},
        {"extra argument", "queue now", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        std::string error;
        EXPECT_EQ(r.host.execute(c.text, false, &error), c.ok) << error;
        EXPECT_EQ(r.take(), c.printed);
        EXPECT_EQ(error.empty(), c.ok);
    }
}

TEST(HostConsole, VariablesClampNotifyAndSurviveReRegistration)
{
    Recorder r;
    CVarWrapper var = r.host.registerCvar(1, "v", "0", "", true, 0.0f, true, 1.0f);
    std::vector<std::string> seen;
    var.addOnValueChanged([&](std::string old, CVarWrapper now) {
        seen.push_back(old + "->" + now.getStringValue());
    });
    r.host.execute("v 5", false);
    r.host.execute("v 1", false);  // no change, no callback
    r.host.execute("v -3", false);
    EXPECT_EQ(seen, (std::vector<std::string>{"0->1", "1->0"}));

    r.host.execute("v 1", false);
    // Registered again (a plugin loaded again): the value stays.
    EXPECT_EQ(r.host.registerCvar(2, "v", "0", "", true, 0.0f, true, 1.0f).getStringValue(), "1");
    EXPECT_FALSE(r.host.findCvar("nope"));

    // The first owner's callbacks go when it does.
    seen.clear();
    r.host.dropOwner(1);
    r.host.execute("v 0", false);
    EXPECT_TRUE(seen.empty());
}

TEST(HostPlugins, UnloadDropsEveryCallableOfThePlugin)
{
    ScratchDir dir;
    Recorder r;
    std::string error;
    ASSERT_TRUE(r.host.loadPlugin(KESTRUNE_MODULE_PATH, &error)) << error;
    ASSERT_TRUE(r.host.settingsWindow());
    EXPECT_EQ(r.host.settingsWindow()->pluginName(), "Kestrune");
    r.host.execute("kestrune_enabled 1; load_freeplay Park_P", false);
    r.host.unloadPlugin();
    r.take();

    // The object is gone: no hook and no callback may reach it.
    r.host.execute("kestrune_enabled 0", false);
    r.host.runFunction(sim::kMatchEnded);
    r.host.runFunction(sim::kReadyToStart);
    r.host.announceStat("Win", "local");
    EXPECT_TRUE(r.take().empty());

    // Loaded again: a fresh object, the variable as the console left it.
    ASSERT_TRUE(r.host.loadPlugin(KESTRUNE_MODULE_PATH, &error)) << error;
    EXPECT_EQ(r.host.findCvar("kestrune_enabled").getStringValue(), "0");
    r.host.unloadPlugin();
}

}  // namespace
