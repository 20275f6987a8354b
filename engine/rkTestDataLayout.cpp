/*
 * Forms the names and folders of the test-data tree and the bytes of its records. Paths given as
 * text and folders opened step by step take their names from the same functions and constants, so
 * both lead to the same place. The openers start at the drive's own folder and go down from there;
 * those for the root, the writing side and the time folders create what is missing, the one for
 * the read test does not.
 */
#include "engine/rkTestDataLayout.h"

#include <cstring>

#include "common/rkUtilsFormat.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformPath.h"

namespace rkTestDataLayout {

namespace {

// Shifting fixes the byte order whatever the processor's own is: 300 (0x12C) becomes 2C 01 00 00.
void littleEndian(std::uint32_t value, std::uint8_t (&bytes)[4])
{
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A folder, its time folders and a file in the hour folder, joined with the separator.
std::string inTimeFolders(const std::string& folder, const std::array<std::string, 4>& times, const std::string& file)
{
    std::string path = folder;
    for (const std::string& name : times) path += RK_PATH_SEP + name;
    return path + RK_PATH_SEP + file;
}

}  // namespace

// The drive path is joined as it stands, so it must bring its own trailing separator.
std::string testDataRoot(const std::string& drivePath)
{
    return rkFormat("%s%s", drivePath.c_str(), kRootFolder);
}

std::string roleFolder(const std::string& testDataRoot, const char* role)
{
    return rkFormat("%s" RK_PATH_SEP "%s", testDataRoot.c_str(), role);
}

std::string streamFolder(const std::string& roleFolder, const std::string& streamName)
{
    return rkFormat("%s" RK_PATH_SEP "%s", roleFolder.c_str(), streamName.c_str());
}

std::string writtenFilePath(const std::string& streamFolder, const rkPlatformClock::LocalTime& t,
                            std::int32_t fileIndex)
{
    return inTimeFolders(streamFolder, timeFolderNames(t.year, t.month, t.day, t.hour), writtenFileName(t, fileIndex));
}

std::string readTestFilePath(const std::string& drivePath, const std::string& streamName)
{
    return inTimeFolders(streamFolder(roleFolder(testDataRoot(drivePath), kReadFolder), streamName),
                         timeFolderNames(kReadYear, kReadMonth, kReadDay, kReadHour), readTestFileName());
}

// Minute 14:07 of 5 March 2024 with index 3 gives 2024030514_07_003.vit. The index is padded, not
// cut: 1000 takes four digits, and from there names no longer sort by text in the order of their
// index.
std::string writtenFileName(const rkPlatformClock::LocalTime& t, std::int32_t fileIndex)
{
    return rkFormat("%.4d%.2d%.2d%.2d_%.2d_%.3d.vit", t.year, t.month, t.day, t.hour, t.minute, fileIndex);
}

std::string readTestFileName()
{
    return rkFormat("%.4d%.2d%.2d%.2d_%.2d.vit", kReadYear, kReadMonth, kReadDay, kReadHour, kReadMinute);
}

std::array<std::string, 4> timeFolderNames(int year, int month, int day, int hour)
{
    return {rkFormat("%.4d", year), rkFormat("%.2d", month), rkFormat("%.2d", day), rkFormat("%.2d", hour)};
}

bool openTestDataRoot(const std::string& drivePath, rkPlatformFolder& root)
{
    rkPlatformFolder drive;
    return drive.openPath(drivePath) && root.openChild(drive, kRootFolder, true);
}

bool openStreamFolder(const std::string& drivePath, const char* role, const std::string& streamName,
                      rkPlatformFolder& stream)
{
    rkPlatformFolder drive;
    const std::string names[] = {kRootFolder, role, streamName};
    return drive.openPath(drivePath) && stream.openDescendant(drive, names, true);
}

bool openTimeFolders(const rkPlatformFolder& stream, int year, int month, int day, int hour,
                     rkPlatformFolder& hourFolder)
{
    return hourFolder.openDescendant(stream, timeFolderNames(year, month, day, hour), true);
}

// The reader calls this again on each turn of its loop until it succeeds, so a folder that is not
// there yet is a plain false.
bool openReadTestFolder(const std::string& drivePath, const std::string& streamName, rkPlatformFolder& hourFolder)
{
    rkPlatformFolder drive;
    const auto times = timeFolderNames(kReadYear, kReadMonth, kReadDay, kReadHour);
    const std::string names[] = {kRootFolder, kReadFolder, streamName, times[0], times[1], times[2], times[3]};
    return drive.openPath(drivePath) && hourFolder.openDescendant(drive, names, false);
}

// The second lies at offset 0, the milliseconds at 1 to 4 and the payload size at 5 to 8, without
// padding. The fields are therefore unaligned and are copied as bytes.
void putHeader(std::uint8_t* at, std::uint8_t second, std::uint32_t milliseconds, std::uint32_t payloadSize)
{
    at[0] = second;
    std::uint8_t field[4];
    littleEndian(milliseconds, field);
    std::memcpy(at + 1, field, 4);
    littleEndian(payloadSize, field);
    std::memcpy(at + 5, field, 4);
}

void putRecord(std::uint8_t* at, std::uint8_t second, std::uint32_t milliseconds, const std::uint8_t* payload,
               std::uint32_t payloadSize)
{
    putHeader(at, second, milliseconds, payloadSize);
    // An empty payload may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (payloadSize > 0) std::memcpy(at + kHeaderBytes, payload, payloadSize);
}

// Gives the same bytes in the same order as putRecord, so a change to the layout has to be made in
// both.
void writeRecord(rkPlatformFile& file, std::uint8_t second, std::uint32_t milliseconds, const std::uint8_t* payload,
                 std::uint32_t payloadSize)
{
    std::uint8_t field[4];
    file.write(&second, 1);
    littleEndian(milliseconds, field);
    file.write(field, 4);
    littleEndian(payloadSize, field);
    file.write(field, 4);
    if (payloadSize > 0) file.write(payload, payloadSize);
}

}  // namespace rkTestDataLayout
