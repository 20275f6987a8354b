#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "platform/rkPlatformPath.h"
#include "rkCliInProcess.h"
#include "support/rkTestFolder.h"
#include "support/rkTestLink.h"
#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// Every mistake gives one line naming what is wrong, exit code 2, and touches no drive. The tables
// of mistakes run the command line in the test's own process; the program itself is run for the
// exit code it hands the shell.
TEST(rkCliArguments, BadArgumentsAreOneLineAndExitTwo)
{
    rkTestFolder drive, reports;
    const std::string d = drive.path().string();
    const std::string r = reports.path().string();
    const std::vector<rkCliUsageCase> cases = {
        {{}, "subcommand"},
        {{"nonsense"}, "subcommand"},
        {{"throughput"}, "--drive"},
        {{"throughput", "--drive", d, "--bogus"}, "--bogus"},
        {{"throughput", "--drive", d, "--minutes", "3"}, "--minutes"},
        {{"throughput", "--drive", d, "--minutes", "x"}, "--minutes"},
        {{"throughput", "--drive", d, "--mode", "fast"}, "--mode"},
        {{"throughput", "--drive", d, "--seconds", "0"}, "--seconds"},
        {{"throughput", "--drive", d, "--seconds", "3601"}, "--seconds"},
        {{"throughput", "--drive", d + ",cameras=0"}, "Enter an integer between 1 and 9999."},
        {{"throughput", "--drive", d + ",cameras=10000"}, "Enter an integer between 1 and 9999."},
        {{"throughput", "--drive", d + ",cameras=-1"}, "Enter a positive integer."},
        {{"throughput", "--drive", d + ",cameras=99999999999999999999"}, "Enter a positive integer."},
        {{"throughput", "--drive", d + ",bitrate=31"}, "Enter an integer between 32 and 102400."},
        {{"throughput", "--drive", d + ",bitrate=102401"}, "Enter an integer between 32 and 102400."},
        {{"throughput", "--drive", d + ",bitrate="}, "Enter a positive integer."},
        {{"throughput", "--drive", d + ",days=0"}, "(days): Enter an integer between 1 and 3650."},
        {{"throughput", "--drive", d + ",days=3651"}, "(days): Enter an integer between 1 and 3650."},
        {{"throughput", "--drive", d + ",days="}, "(days): Enter a positive integer."},
        {{"throughput", "--drive", d + ",days=1.5"}, "(days): Enter a positive integer."},
        {{"throughput", "--drive", d + ",days=-7"}, "(days): Enter a positive integer."},
        {{"throughput", "--drive", d + ",days=30,days=30"}, "days=30"},
        {{"throughput", "--drive", d + ",days"}, "[,days=1..3650]"},
        {{"throughput", "--drive", d + ",speed=9"}, "speed=9"},
        {{"throughput", "--drive", d + ",ignore,ignore"}, "ignore"},
        // A plan that leaves out every drive tests nothing: it is no test that could pass.
        {{"throughput", "--drive", d + ",ignore"}, "--drive: every drive is marked ignore"},
        {{"throughput", "--drive", d + ",ignore", "--drive", r + ",cameras=2,ignore", "--seconds", "1"},
         "--drive: every drive is marked ignore"},
        {{"record", "--drive", d + ",ignore", "--seconds", "1"}, "--drive: every drive is marked ignore"},
        {{"throughput", "--drive", d + ",cameras=2,cameras=3"}, "cameras=3"},
        {{"throughput", "--drive", d + "/missing"}, "no such folder"},
        {{"throughput", "--drive", ""}, "no such folder"},
        {{"throughput", "--drive", d, "--drive", d + "/"},
         "The drive configuration already exists. Please select another drive"},
        {{"throughput", "--drive", d, "--drive", d + "/./"},
         "The drive configuration already exists. Please select another drive"},
        {{"copy", "--source", d}, "--destination"},
        {{"copy", "--source", d, "--destination", d + "/missing"}, "no such folder"},
        {{"copy", "--source", d, "--destination", d, "--size-mb", "0"}, "Enter an integer between 1 and 65000."},
        {{"copy", "--source", d, "--destination", d, "--size-mb", "65001"}, "Enter an integer between 1 and 65000."},
        {{"copy", "--source", d, "--destination", d, "--size-mb", "1.5"}, "Enter a positive integer."},
        // Every number is read one way: decimal digits only, no sign, space or base prefix.
        {{"throughput", "--drive", d, "--seconds", "0x3"}, "--seconds: Enter a positive integer."},
        {{"throughput", "--drive", d, "--seconds", "+2"}, "--seconds: Enter a positive integer."},
        {{"throughput", "--drive", d, "--seconds", " 2"}, "--seconds: Enter a positive integer."},
        {{"throughput", "--drive", d, "--seconds", "2 "}, "--seconds: Enter a positive integer."},
        {{"throughput", "--drive", d, "--seconds", "-1"}, "--seconds"},
        {{"throughput", "--drive", d, "--seconds", "1e3"}, "--seconds: Enter a positive integer."},
        {{"throughput", "--drive", d, "--minutes", "0x5"}, "--minutes: Enter a positive integer."},
        {{"throughput", "--drive", d, "--minutes", "+5"}, "--minutes: Enter a positive integer."},
        {{"throughput", "--drive", d, "--minutes", "61"}, "--minutes: Enter an integer between 1 and 60."},
        {{"throughput", "--drive", d + ",cameras=+2"}, "Enter a positive integer."},
        {{"throughput", "--drive", d + ",bitrate=0x40"}, "Enter a positive integer."},
        {{"copy", "--source", d, "--destination", d, "--size-mb", "+2"}, "--size-mb: Enter a positive integer."},
        {{"copy", "--source", d, "--destination", d, "--size-mb", " 2"}, "--size-mb: Enter a positive integer."},
        // The report's target is checked before anything is written.
        {{"throughput", "--drive", d, "--json", ""}, "--json: give a file name"},
        {{"throughput", "--drive", d, "--json", d}, "is a folder"},
        {{"throughput", "--drive", d, "--json", d + "/report/"}, "names a folder"},
        {{"throughput", "--drive", d, "--json", d + "/missing/report.json"}, "no such folder"},
        // An option taken for the file name would become a file of that name.
        {{"throughput", "--drive", d, "--json", "--mode=both"}, "looks like an option"},
        {{"throughput", "--drive", d, "--report", "-x.html"}, "looks like an option"},
        // Two reports in one file: one of them would be lost.
        {{"throughput", "--drive", d, "--json", r + "/run.json", "--report", r + "/./run.json"},
         "names the same file as --json"},
        // Paths are escaped, so that the error stays one line.
        {{"throughput", "--drive", d, "--mode", "write\nread"}, "--mode"},
        {{"throughput", "--drive", d + "/a\tb\nc\\d"},
         rkPlatformPath::isSeparator('\\') ? "/a\\tb\\nc\\d: no such folder" : "/a\\tb\\nc\\\\d: no such folder"},
        {{"throughput", "--drive", d + "/new\nline"}, "/new\\nline"},
        // What the parser quotes back reaches the terminal without its control characters.
        {{"throughput", "--drive", d, "--mode", "\x1b[2J\x1b]0;owned\x07"}, "\\x1b[2J\\x1b]0;owned\\x07"},
        {{"throughput", "--drive", d + "/\x1b[31m"}, "/\\x1b[31m: no such folder"},
    };
    expectUsageErrors(cases, {drive.path(), reports.path()});
}

// The program itself gives what the tables above show in the test's process, and hands the shell
// the exit code through its relay.
TEST(rkCliArguments, TheProgramGivesWhatItsFunctionGives)
{
    rkTestFolder drive;
    const std::string d = drive.path().string();
    const std::vector<std::string> cases[] = {
        {"throughput", "--drive", d, "--minutes", "3"},
        {"throughput", "--drive", d + "/missing"},
        {"copy", "--source", d, "--destination", d, "--size-mb", "0"},
        {"--version"},
    };
    for (const auto& arguments : cases) {
        const rkCliResult program = runCli(arguments);
        const rkCliResult function = runCliInProcess(arguments);
        EXPECT_EQ(program.exitCode, function.exitCode) << arguments[0] << "\n" << program.err;
        EXPECT_EQ(program.out, function.out);
        EXPECT_EQ(program.err, function.err);
        EXPECT_TRUE(fs::is_empty(drive.path()));
    }
    EXPECT_EQ(runCli(cases[0]).exitCode, 2);
}

// Validation empties a drive's test folder: a report aimed inside it would be deleted with the old
// test data, so it is refused before anything is touched.
TEST(rkCliArguments, AReportInsideATestedDrivesTestFolderIsRefused)
{
    rkTestFolder drive;
    const fs::path testData = drive.path() / "KorvelRecordingTest";
    fs::create_directories(testData / "old");
    const std::string oldReport = (testData / "old" / "run.json").string();
    std::ofstream(oldReport) << "old";
    for (const auto& target :
         {oldReport, (testData / "new.html").string(), testData.string() + "/../KorvelRecordingTest/x.json"}) {
        const rkCliResult result =
            runCliInProcess({"throughput", "--drive", drive.path().string(), "--report", target, "--seconds", "1"});
        EXPECT_EQ(result.exitCode, 2) << target << "\n" << result.err;
        EXPECT_NE(result.err.find("lies in the test folder of --drive"), std::string::npos) << target << "\n"
                                                                                            << result.err;
        EXPECT_EQ(lineCount(result.err), 1u) << result.err;
    }
    EXPECT_TRUE(fs::exists(oldReport)) << "nothing was removed";
    EXPECT_FALSE(fs::exists(testData / "new.html"));
}

// A drive inside another's test folder would lose its files when that folder is emptied: refused
// in either order and through a link, before anything is touched.
TEST(rkCliArguments, ADriveInsideAnotherDrivesTestFolderIsRefused)
{
    if (!linksCanBeMade()) GTEST_SKIP() << kNoLinks;
    rkTestFolder outer, elsewhere;
    const fs::path inner = outer.path() / "KorvelRecordingTest/sub";
    fs::create_directories(inner);
    writeWholeFile(inner / "user.mp4", "recorded video");
    const fs::path link = elsewhere.path() / "inner";
    fs::create_directory_symlink(inner, link);
    const std::string o = outer.path().string(), i = inner.string(), l = link.string();
    const std::vector<std::string> cases[] = {
        {"throughput", "--drive", o, "--drive", i},
        {"throughput", "--drive", i, "--drive", o},
        {"throughput", "--drive", o, "--drive", l},
        {"throughput", "--drive", o, "--drive", outer.path().string() + "/KorvelRecordingTest"},
    };
    for (const auto& arguments : cases) {
        const rkCliResult result = runCliInProcess(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments[4] << "\n" << result.err;
        EXPECT_EQ(lineCount(result.err), 1u) << result.err;
        EXPECT_NE(result.err.find("lies inside the test folder of --drive"), std::string::npos) << result.err;
        EXPECT_EQ(filesBelow(outer.path()), std::vector<std::string>{"KorvelRecordingTest/sub/user.mp4"});
    }
}

// The same through a bind mount: the second drive's root shows a folder of the first's test
// folder under another path.
TEST(rkCliArguments, ABindAliasOfAFolderInAnotherDrivesTestFolderIsRefused)
{
    rkTestFolder outer, alias;
    const fs::path inner = outer.path() / "KorvelRecordingTest/sub";
    fs::create_directories(inner);
    writeWholeFile(inner / "user.mp4", "recorded video");
    rkTestBindMount bind(inner.string(), alias.path().string());
    if (!bind.available()) GTEST_SKIP() << "bind mounts need root";
    const std::string o = outer.path().string(), a = alias.path().string();
    for (const auto& arguments :
         {std::vector<std::string>{"throughput", "--drive", o, "--drive", a, "--seconds", "1"},
          std::vector<std::string>{"throughput", "--drive", a, "--drive", o, "--seconds", "1"}}) {
        const rkCliResult result = runCliInProcess(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments[2] << "\n" << result.err;
        EXPECT_NE(result.err.find("lies inside the test folder of --drive " + o), std::string::npos) << result.err;
        EXPECT_EQ(filesBelow(outer.path()), std::vector<std::string>{"KorvelRecordingTest/sub/user.mp4"});
    }
}

TEST(rkCliArguments, HelpAndVersionSucceed)
{
    const rkCliResult version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("korvel-stt 1."), std::string::npos);
    const rkCliResult help = runCli({"throughput", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--drive"), std::string::npos);
}

TEST(rkCliArguments, DrivesListsRootsWithTypeAndFreeSpace)
{
    const rkCliResult result = runCli({"drives"});
    EXPECT_EQ(result.exitCode, 0);
    std::istringstream lines(result.out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_TRUE(std::regex_match(
            line,
            std::regex(
                R"((/.*/?|[A-Z]:\\)\t(fixed|remote)\t(\d+\.\d{3} MB\t(no health data|[^\t]+: (OK|Problem \(.+\)))|does not answer))")))
            << line;
    }
    EXPECT_GT(count, 0) << "this machine has at least its root file system";
}

// A leading zero is a decimal digit like any other: 010 is ten, never eight.
TEST(rkCliArguments, NumbersWithLeadingZerosAreDecimal)
{
    rkTestFolder drive;
    const rkCliResult result = runCli({"throughput", "--drive", drive.path().string() + ",cameras=010,bitrate=0032",
                                       "--minutes", "010", "--seconds", "0001", "--json", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["minutes"], 10);
    EXPECT_EQ(report["seconds"], 1);
    ASSERT_EQ(report["drives"].size(), 1u);
    EXPECT_EQ(report["drives"][0]["cameras"], 10);
    EXPECT_EQ(report["drives"][0]["bitrateKbps"], 32);
}

// In the test's own process, so that 993 drives need not fit a Windows command line.
TEST(rkCliArguments, MoreDrivesThanThePlanHoldsIsAUsageError)
{
    rkTestFolder drive;
    // The count is refused before any folder is looked at, so one folder given often will do.
    std::vector<std::string> arguments{"throughput"};
    for (int i = 0; i < 993; ++i) {
        arguments.push_back("--drive");
        arguments.push_back(drive.path().string());
    }
    const rkCliResult result = runCliInProcess(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(lineCount(result.err), 1u) << result.err;
    EXPECT_EQ(
        result.err.rfind(
            "korvel-stt: --drive: Maximum number of configs already set. Unable to add new config (at most 992 drives)",
            0),
        0u)
        << result.err;
    EXPECT_TRUE(fs::is_empty(drive.path()));
}

// A report folder that cannot be written is refused before the test, not after it.
TEST(rkCliArguments, AReportInAReadOnlyFolderIsRefusedBeforeTheTest)
{
    rkTestMount readOnly("size=1m", /*readOnly*/ true);
    if (!readOnly.available()) GTEST_SKIP() << "needs root to mount a read-only file system";
    rkTestFolder drive;
    const rkCliResult result =
        runCliInProcess({"throughput", "--drive", drive.path().string(), "--json", readOnly.root() + "report.json"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(lineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find("the folder cannot be written"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_empty(drive.path())) << "nothing is written to a drive";
}

// The page's target is checked like the JSON's, before any drive is touched, and a bad one leaves
// the other report unwritten too.
TEST(rkCliArguments, ABadReportPageTargetIsRefusedBeforeTheTest)
{
    rkTestFolder drive, reports;
    const std::string d = drive.path().string();
    const std::string json = (reports.path() / "report.json").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string mentions;
    };
    const Case cases[] = {
        {{"--json", json, "--report", ""}, "--report: give a file name"},
        {{"--json", json, "--report", d}, "--report " + d + ": is a folder"},
        {{"--json", json, "--report", reports.path().string() + "/page/"}, "names a folder"},
        {{"--json", json, "--report", reports.path().string() + "/missing/report.html"}, "no such folder"},
        {{"--json", json, "--report", reports.path().string() + "/a\tb/report.html"},
         "/a\\tb/report.html: no such folder: "},
        {{"--json", "-", "--report", "-"}, "--report: stdout already takes the JSON report"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"throughput", "--drive", d};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const rkCliResult result = runCliInProcess(arguments);
        EXPECT_EQ(result.exitCode, 2) << c.mentions << "\n" << result.err;
        EXPECT_EQ(lineCount(result.err), 1u) << result.err;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_TRUE(fs::is_empty(drive.path())) << c.mentions << ": nothing is written to a drive";
        EXPECT_TRUE(fs::is_empty(reports.path())) << c.mentions << ": no report is written";
    }
}

#if !defined(_WIN32)
// A root so deep that the test's own files below it would pass the length the removal reaches is
// refused up front: such a run would work once and leave data no later run could delete.
TEST(rkCliArguments, ARootTooDeepForTheTestsOwnFoldersIsRefused)
{
    rkTestFolder top;
    fs::path deep = top.path();
    while (deep.string().size() < 2000) deep /= std::string(200, 'd');
    fs::create_directories(deep);
    const rkCliResult result = runCliInProcess({"throughput", "--drive", deep.string(), "--seconds", "1"});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("too long for the test's folders below it"), std::string::npos) << result.err;
    EXPECT_EQ(lineCount(result.err), 1u);
    EXPECT_TRUE(fs::is_empty(deep)) << "nothing was written";
}
#endif
