// Which mods folder a scan walks: the variable, the running installation's,
// or the game's default one.
#include "fixture.h"

#include "maps/mods_folder.h"
#include "maps/workshop_scan.h"

#include <filesystem>
#include <string>

using testing_support::ScratchDir;
using testing_support::writeFile;

namespace {

namespace fs = std::filesystem;

// Checks how the mods folder is arrived at through three functions. installModsFolder works from
// the text of an executable's path, so its test makes no files. chooseModsFolder weighs a setting
// string, the folder beside the given executable and the default from modsFolder(), so its test
// builds a small installation in a scratch directory and changes it between rows.
// runningExecutable is checked against the test process itself.
TEST(ModsFolder, InstallFolderIsTwoFoldersUpFromTheExecutables)
{
    struct Row {
        const char* what;
        fs::path executable;
        fs::path want;  // empty: no installation above it
    };
    const Row rows[] = {
#ifdef _WIN32
        {"the game's layout", L"C:\\Games\\Rocket League\\Binaries\\Win64\\RocketLeague.exe",
         L"C:\\Games\\Rocket League\\TAGame\\CookedPCConsole\\mods"},
        {"any two folders", L"D:\\x\\y\\z\\host.exe", L"D:\\x\\TAGame\\CookedPCConsole\\mods"},
        {"the drive's root is the installation", L"E:\\Binaries\\Win64\\RL.exe",
         L"E:\\TAGame\\CookedPCConsole\\mods"},
        // the root has no folder above it
        {"one folder deep", L"C:\\Win64\\RL.exe", L""},
        {"in the root", L"C:\\RL.exe", L""},
#else
        {"the game's layout", "/opt/Rocket League/Binaries/Win64/RocketLeague",
         "/opt/Rocket League/TAGame/CookedPCConsole/mods"},
        {"the root is the installation", "/Binaries/Win64/RL", "/TAGame/CookedPCConsole/mods"},
        {"one folder deep", "/Win64/RL", ""},
        {"in the root", "/RL", ""},
#endif
        {"no folder at all", "RL", ""},
        {"nothing", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path got = installModsFolder(row.executable);
        // Native strings are compared because path equality goes element by element and would let
        // a different separator or a doubled one pass.
        EXPECT_EQ(got.native(), row.want.native());
        // The way up must be resolved into real parents: a result like
        // /opt/Game/Binaries/Win64/../../TAGame would name the right folder and still fail here.
        EXPECT_EQ(got.native().find(fs::path("..").native()), fs::path::string_type::npos);
    }
}

TEST(ModsFolder, ChosenInOrderVariableInstallationDefault)
{
    ScratchDir dir;
    const fs::path root = fs::absolute(dir.path());
    const fs::path game = root / "Game";
    const fs::path executable = game / "Binaries" / "Win64" / "host";
    const fs::path installed = game / "TAGame" / "CookedPCConsole" / "mods";
    fs::create_directories(executable.parent_path());
    writeFile(executable, "");

    struct Row {
        const char* what;
        std::string setting;
        bool installedExists;
        fs::path want;
    };
    const Row rows[] = {
        // the variable wins, as given, whether or not its folder is there
        {"variable set", (root / "Elsewhere").string(), true, root / "Elsewhere"},
        {"variable set, relative", "mods here", true, "mods here"},
        {"installation's folder there", "", true, installed},
        // only a folder that exists counts for the installation
        {"installation's folder missing", "", false, modsFolder()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one directory, so what an earlier row created has to go first, or the row
        // with installedExists false would still find the folder.
        fs::remove_all(game / "TAGame");
        if (row.installedExists)
            fs::create_directories(installed);
        EXPECT_EQ(chooseModsFolder(row.setting, executable), row.want);
    }
    // A file where the installation's folder would be is not a folder.
    fs::create_directories(installed.parent_path());
    // The last row left no TAGame behind, so the name is free for a plain file once its parent is
    // made again.
    writeFile(installed, "");
    EXPECT_EQ(chooseModsFolder("", executable), modsFolder());
}

TEST(ModsFolder, TheRunningExecutableIsThisProgram)
{
    const fs::path self = runningExecutable();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(self.is_absolute());
    // stem() drops the extension, so one name fits with or without .exe; renaming the test program
    // breaks this check.
    EXPECT_EQ(self.stem(), "kestrune_tests");
    EXPECT_TRUE(fs::is_regular_file(self));
}

}  // namespace
