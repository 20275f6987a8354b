/*
 * Runs the real tool against different report targets and checks exit code, both output streams
 * and what lies on disk afterwards. Exit code 0 goes with a whole report, 2 with a target refused
 * before the test and 4 with a report that could not be delivered after it. Folder listings are
 * compared in full, so a leftover temporary file fails a test as surely as a missing report. The
 * other tests look inside the reports: odd bytes in paths, and the agreement of the HTML page with
 * the JSON of the same run.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/rkHtmlPage.h"
#include "support/rkReportAgreement.h"
#include "support/rkTestFolder.h"
#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

// A one-second write test of one drive with its report to `target`.
std::vector<std::string> quickTest(const rkTestFolder& drive, const std::string& target)
{
    return {KORVEL_STT_BINARY, "throughput", "--drive", drive.path().string() + ",bitrate=32",
            "--seconds",       "1",          "--json",  target};
}

// Sorted because a directory iterator gives no fixed order and callers compare with a literal
// list. Hidden names are included, so a temporary file that starts with a dot shows up too.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readText(const fs::path& path)
{
    const auto bytes = readWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Turns two digits into one byte, so "ff09" gives the bytes 0xff and 0x09. A last digit without a
// partner is dropped, and stoi throws when a pair does not start with a hex digit.
std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// A newline at the end adds no empty line: "a\nb\n" gives two lines, and so does "a\nb". Empty
// text gives none, which lets callers count messages by the size of the result.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
// checks still run.
void expectCompleteReport(const std::string& text, const std::string& where)
{
    nlohmann::json report;
    ASSERT_NO_THROW(report = nlohmann::json::parse(text)) << where << ":\n" << text;
    EXPECT_EQ(report["status"], "Processing Complete") << where;
    EXPECT_EQ(report["drives"].size(), 1u) << where;
}

}  // namespace

// Every kind of target at once: a regular file is replaced whole, anything else is written in
// place, and a report that does not arrive whole is one line on stderr and exit code 4.
TEST(rkCliReport, EachKindOfTargetGetsTheWholeReportOrExitFour)
{
    rkTestFolder reports;
    const fs::path fresh = reports.path() / "new.json";
    const fs::path old = reports.path() / "old.json";
    // A second name for the same inode tells replacing from overwriting. If the tool wrote into
    // the old file, the new report would show under both names; a rename over old.json leaves this
    // one with the old text.
    const fs::path oldLink = reports.path() / "old-link.json";
    const fs::path fifo = reports.path() / "pipe";
    writeWholeFile(old, "old report");
    fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_hard_link(old, oldLink);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Open before the run, so that its open for writing does not wait and its report lies in the
    // pipe's buffer when it ends.
    const int fifoReader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifoReader, 0);

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
    };
    // One drive for each case, because the processes run at the same time and would otherwise work
    // in the same test folder.
    rkTestFolder drives[5];
    // With sh -c the first argument after the script becomes $0, here the tool's path, and the
    // rest become "$@", so nothing needs quoting. exec puts the tool in the shell's place, and its
    // exit code is the one wait returns. Writes to /dev/full fail as on a full disk.
    std::vector<std::string> toStdoutOnFull{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full"};
    const auto toStdout = quickTest(drives[4], "-");
    toStdoutOnFull.insert(toStdoutOnFull.end(), toStdout.begin(), toStdout.end());
    const Case cases[] = {
        {"a new file", quickTest(drives[0], fresh.string()), 0},
        {"an old report", quickTest(drives[1], old.string()), 0},
        {"a FIFO", quickTest(drives[2], fifo.string()), 0},
        // A device is never a report's target: refused before the test, as a disk would be.
        {"a character device", quickTest(drives[3], "/dev/full"), 2},
        {"stdout on a full character device", toStdoutOnFull, 4},
    };
    std::vector<std::unique_ptr<rkTestProcess>> processes;
    // All cases start before the first wait, so the timed runs overlap instead of adding up.
    for (const auto& c : cases) processes.push_back(std::make_unique<rkTestProcess>(c.arguments));
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const Case& c = cases[i];
        rkTestProcess& process = *processes[i];
        EXPECT_EQ(process.wait(), c.exitCode) << c.name << "\n" << process.out() << process.err();
        if (c.exitCode == 4) {
            // With the report on stdout the human text is on stderr too: the failure is its last line.
            const auto err = linesOf(process.err());
            ASSERT_FALSE(err.empty()) << c.name;
            EXPECT_EQ(err.back().rfind("korvel-stt: unable to write the report to ", 0), 0u) << c.name << "\n"
                                                                                             << process.err();
            // Counts the lines with the tool's own prefix, since the human text shares stderr here
            // and the total number of lines would prove nothing.
            EXPECT_EQ(std::count_if(err.begin(), err.end(),
                                    [](const std::string& l) { return l.rfind("korvel-stt: ", 0) == 0; }),
                      1)
                << c.name << "\n"
                << process.err();
        }
    }

    expectCompleteReport(readText(fresh), "new file");
    expectCompleteReport(readText(old), "old report");
    EXPECT_EQ(readText(oldLink), "old report") << "the old report was replaced, not written over";
    EXPECT_EQ(fs::status(old).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "the replacement keeps the old report's mode";
    std::string fromFifo;
    char buffer[4096];
    // The writer has ended by now, so the read gives what the pipe's buffer still holds and then
    // 0, which ends the loop. While a writer still had the pipe open, an empty buffer would give
    // -1 on this non-blocking descriptor and cut the text short.
    for (ssize_t got; (got = ::read(fifoReader, buffer, sizeof buffer)) > 0;)
        fromFifo.append(buffer, static_cast<std::size_t>(got));
    ::close(fifoReader);
    expectCompleteReport(fromFifo, "FIFO");
    EXPECT_TRUE(fs::is_fifo(fifo)) << "a FIFO is written in place, never replaced";
    // The expected order is that of the bytes: '-' sorts before '.', so old-link.json comes before
    // old.json.
    EXPECT_EQ(namesIn(reports.path()), (std::vector<std::string>{"new.json", "old-link.json", "old.json", "pipe"}))
        << "no temporary file is left behind";
}

TEST(rkCliReport, AFullFileSystemKeepsTheOldReportAndExitsFour)
{
    rkTestMount reports("size=1m");
    if (!reports.available()) GTEST_SKIP() << "needs root to mount a small file system";
    const fs::path old = fs::path(reports.root()) / "report.json";
    // Written before the filler, while there is still room for it.
    writeWholeFile(old, "old report");
    {
        // Fill what is left.
        const int fd = ::open((reports.root() + "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        // A short write still counts as progress, so the loop goes on until a write adds nothing.
        // The filler then stays in place, and the new report finds no room beside the old one.
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    // The drive under test lies outside the full file system, so only the report can run out of
    // room.
    rkTestFolder drive;
    rkTestProcess process(quickTest(drive, old.string()));
    EXPECT_EQ(process.wait(), 4) << process.out() << process.err();
    // The report goes to a file here, so the human text stays on stdout and the failure is all
    // that stderr holds.
    EXPECT_EQ(linesOf(process.err()).size(), 1u) << process.err();
    EXPECT_NE(process.err().find("korvel-stt: unable to write the report to " + old.string()), std::string::npos)
        << process.err();
    EXPECT_NE(process.out().find("Throughput OK"), std::string::npos) << "the test itself ran to its end";
    EXPECT_EQ(readText(old), "old report");
    EXPECT_EQ(namesIn(reports.root()), (std::vector<std::string>{"filler", "report.json"}))
        << "no temporary file is left behind";
}

// Linux paths may hold any byte but '/' and NUL. The report stays valid UTF-8 and gives the exact
// bytes in hex; the human text shows the bytes as they are, with tab, newline, carriage return and
// backslash escaped so that each line and column stays whole.
TEST(rkCliReport, OddBytesInPathsKeepTheReportValidAndTheLinesWhole)
{
    rkTestFolder parent, reports;
    // The bytes cover each case at once: 0xff is never valid in UTF-8, and tab, newline, carriage
    // return and backslash are the four that the human text escapes. The accented name below is
    // valid UTF-8 and serves as the contrast.
    const fs::path odd = parent.path() / "cam\xff\tx\ny\rz\\w";
    const fs::path accented = parent.path() / "caf\xc3\xa9";
    fs::create_directory(odd);
    fs::create_directory(accented);
    const std::string oddRoot = odd.string() + "/";
    // What the human text should show: 0xff stays a raw byte, the tab becomes a backslash and a t,
    // and the single backslash before w becomes two.
    const std::string shownOddRoot = parent.path().string() + "/cam\xff\\tx\\ny\\rz\\\\w/";
    const fs::path target = reports.path() / "report.json";
    const rkCliResult result = runCli({"throughput", "--drive", odd.string() + ",bitrate=32", "--drive",
                                       accented.string() + ",bitrate=32", "--seconds", "2", "--json", target.string()});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;

    nlohmann::json report;
    ASSERT_NO_THROW(report = nlohmann::json::parse(readText(target))) << "valid JSON in valid UTF-8";
    ASSERT_EQ(report["drives"].size(), 2u);
    // The odd drive was given first, so it is the first entry of both lists, and both have to
    // carry the exact bytes.
    for (const auto* entry : {&report["drives"][0], &report["validation"][0]}) {
        ASSERT_TRUE(entry->contains("driveHex")) << *entry;
        EXPECT_EQ(fromHex((*entry)["driveHex"]), oddRoot);
        // Parsing has already undone the JSON escapes, so tab, newline and carriage return are
        // expected here as real characters. Only 0xff was lost, replaced by the three bytes of
        // U+FFFD.
        EXPECT_EQ((*entry)["drive"], parent.path().string() + "/cam\xef\xbf\xbd\tx\ny\rz\\w/") << "U+FFFD for the byte";
    }
    EXPECT_EQ(report["drives"][1]["drive"], accented.string() + "/");
    EXPECT_FALSE(report["drives"][1].contains("driveHex")) << "a UTF-8 path needs no bytes beside it";

    const auto lines = linesOf(result.out);
    int rows = 0;
    for (const auto& line : lines) {
        // Picks the table row of drive 1. A raw newline in the path would cut this row in two, and
        // a raw tab would raise the count below from 9 to 10.
        if (line.rfind("1\t", 0) != 0) continue;
        ++rows;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 9) << line;
        // Skips the two characters "1\t" and takes the path with the tab after it, which shows
        // that the path fills its column exactly.
        EXPECT_EQ(line.substr(2, shownOddRoot.size() + 1), shownOddRoot + "\t") << line;
    }
    EXPECT_EQ(rows, 1) << result.out;
    for (const std::string& expected :
         {"Processing drive: " + shownOddRoot, "Write on " + shownOddRoot + ": OK; need "}) {
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(expected, 0) == 0; }))
            << expected << "\n"
            << result.out;
    }
}

// One run, both reports: the page tells every figure the JSON holds, whether it goes to a file or
// to stdout, a folder name with markup and bytes that are not UTF-8 stays text, and the page needs
// nothing from elsewhere.
TEST(rkCliReport, ThePageAndTheJsonOfOneRunTellTheSameFigures)
{
    struct Case {
        const char* why;
        bool pageOnStdout;
    };
    const Case cases[] = {{"page in a file", false}, {"page on stdout", true}};
    // The process is declared last and so destroyed first, before the folders it works in.
    struct Run {
        rkTestFolder drives, reports;
        std::unique_ptr<rkTestProcess> process;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const Case& c : cases) {
        auto run = std::make_unique<Run>();
        const fs::path odd = run->drives.path() / "cams <&> \xff";
        const fs::path plain = run->drives.path() / "plain";
        const fs::path ignored = run->drives.path() / "ignored";
        for (const auto& folder : {odd, plain, ignored}) fs::create_directory(folder);
        const std::string page = c.pageOnStdout ? "-" : (run->reports.path() / "report.html").string();
        // The ignored drive stands between the other two, so the list of two drives expected below
        // also shows that it was left out without disturbing the rest.
        run->process = std::make_unique<rkTestProcess>(std::vector<std::string>{
            KORVEL_STT_BINARY, "throughput", "--drive", odd.string() + ",cameras=2,bitrate=512", "--drive",
            ignored.string() + ",ignore", "--drive", plain.string() + ",bitrate=32", "--mode", "both", "--seconds", "3",
            "--json", (run->reports.path() / "report.json").string(), "--report", page});
        runs.push_back(std::move(run));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        Run& run = *runs[i];
        ASSERT_EQ(run.process->wait(), 0) << c.why << "\n" << run.process->out() << run.process->err();
        const std::string pageText = c.pageOnStdout ? run.process->out() : readText(run.reports.path() / "report.html");
        EXPECT_EQ(run.process->err().find("<html"), std::string::npos)
            << c.why << ": the page is never mixed with the text";
        if (c.pageOnStdout) {
            EXPECT_NE(run.process->err().find("Throughput OK"), std::string::npos) << "the human text goes to stderr";
        }
        const nlohmann::json report = nlohmann::json::parse(readText(run.reports.path() / "report.json"));
        ASSERT_EQ(report["drives"].size(), 2u) << c.why;
        // These two make sure the comparison has something to compare: without driveHex or read
        // figures in the JSON, the page could agree while showing neither.
        ASSERT_TRUE(report["drives"][0].contains("driveHex")) << c.why;
        ASSERT_TRUE(report["drives"][0].contains("read")) << c.why;

        const rkHtmlPage page(pageText);
        EXPECT_EQ(rkPageDisagreements(page, report), std::vector<std::string>{});
        EXPECT_EQ(page.nodes("//h:script | //h:link | //h:img | //h:iframe | //h:object | //@src | //@href").size(), 0u)
            << c.why;
        // The XHTML and SVG namespace names contain "http:" but only identify the markup and load
        // nothing. They are erased from a copy first; otherwise the search for outside addresses
        // would hit them.
        std::string rest = pageText;
        for (const std::string ns : {"http://www.w3.org/1999/xhtml", "http://www.w3.org/2000/svg"})
            for (auto at = rest.find(ns); at != std::string::npos; at = rest.find(ns)) rest.erase(at, ns.size());
        for (const char* outside : {"http:", "https:", "url(", "@import", "@font-face"})
            EXPECT_EQ(rest.find(outside), std::string::npos) << c.why << ": " << outside;
        // Two drives times two directions gives four charts; the ignored drive gets none.
        EXPECT_EQ(page.nodes("//s:svg").size(), 4u) << c.why << ": write and read of the two drives that took part";
    }
}

// Targets that would hurt or hang are refused before any drive is touched: a disk would be
// written over, any other device is no file, and a FIFO nobody reads would hold the tool forever.
TEST(rkCliReport, DevicesAndUnreadFifosAreRefusedBeforeTheTest)
{
    // One drive serves all targets, since a refused run leaves it empty for the next.
    rkTestFolder drive, reports;
    const fs::path fifo = reports.path() / "pipe";
    // Unlike in the first test, no reader is opened, so an open for writing would wait without
    // end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::pair<std::string, std::string>> targets = {
        {"/dev/zero", "is a device, not a file"},
        {fifo.string(), "is a FIFO that nobody reads"},
    };
    // Which disks exist depends on the machine, so the first name that really is a block device is
    // added and the search stops. Where none is found, only the two targets above are tried.
    for (const char* disk : {"/dev/loop0", "/dev/sda", "/dev/vda", "/dev/nvme0n1"}) {
        struct stat st;
        if (::stat(disk, &st) == 0 && S_ISBLK(st.st_mode)) {
            targets.emplace_back(disk, "is a block device, not a file");
            break;
        }
    }
    for (const auto& [target, reason] : targets) {
        rkTestProcess process(quickTest(drive, target));
        EXPECT_EQ(process.wait(), 2) << target << "\n" << process.err();
        EXPECT_NE(process.err().find(reason), std::string::npos) << target << "\n" << process.err();
        EXPECT_TRUE(fs::is_empty(drive.path())) << target << ": the drive was not touched";
    }
}
