#include "engine/rkTestDataLayout.h"

#include "engine/rkUtilsFormat.h"
#include "platform/rkPlatformFile.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformPath.h"

namespace rkTestDataLayout {

namespace {

void littleEndian(std::uint32_t value, std::uint8_t (&bytes)[4])
{
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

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

std::string yearFolder(const std::string& streamFolder, int year)
{
    return rkFormat("%s" RK_PATH_SEP "%.4d", streamFolder.c_str(), year);
}

std::string twoDigitFolder(const std::string& parent, int value)
{
    return rkFormat("%s" RK_PATH_SEP "%.2d", parent.c_str(), value);
}

std::string writtenFilePath(const std::string& streamFolder, const rkPlatformClock::LocalTime& t,
                            std::int32_t fileIndex)
{
    return rkFormat("%s" RK_PATH_SEP "%.4d" RK_PATH_SEP "%.2d" RK_PATH_SEP "%.2d" RK_PATH_SEP
                    "%.2d" RK_PATH_SEP "%.4d%.2d%.2d%.2d_%.2d_%.3d.vit",
                    streamFolder.c_str(), t.year, t.month, t.day, t.hour, t.year, t.month, t.day,
                    t.hour, t.minute, fileIndex);
}

std::string readTestFileInHourFolder(const std::string& hourFolder)
{
    return rkFormat("%s" RK_PATH_SEP "%.4d%.2d%.2d%.2d_%.2d.vit", hourFolder.c_str(), kReadYear,
                    kReadMonth, kReadDay, kReadHour, kReadMinute);
}

std::string readTestFilePath(const std::string& drivePath, const std::string& streamName)
{
    return rkFormat("%s%s" RK_PATH_SEP "%s" RK_PATH_SEP "%s" RK_PATH_SEP "%.4d" RK_PATH_SEP
                    "%.2d" RK_PATH_SEP "%.2d" RK_PATH_SEP "%.2d" RK_PATH_SEP "%.4d%.2d%.2d%.2d_%.2d.vit",
                    drivePath.c_str(), kRootFolder, kReadFolder, streamName.c_str(), kReadYear,
                    kReadMonth, kReadDay, kReadHour, kReadYear, kReadMonth, kReadDay, kReadHour,
                    kReadMinute);
}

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
    rkPlatformFolder root, roleFolder;
    return openTestDataRoot(drivePath, root) && roleFolder.openChild(root, role, true) &&
           stream.openChild(roleFolder, streamName, true);
}

bool openTimeFolders(const rkPlatformFolder& stream, int year, int month, int day, int hour,
                     rkPlatformFolder& hourFolder)
{
    const rkPlatformFolder* parent = &stream;
    rkPlatformFolder levels[4];
    const auto names = timeFolderNames(year, month, day, hour);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!levels[i].openChild(*parent, names[i], true)) return false;
        parent = &levels[i];
    }
    hourFolder = std::move(levels[3]);
    return true;
}

void writeRecord(rkPlatformFile& file, std::uint8_t second, std::uint32_t milliseconds,
                 const std::uint8_t* payload, std::uint32_t payloadSize)
{
    std::uint8_t field[4];
    file.write(&second, 1);
    littleEndian(milliseconds, field);
    file.write(field, 4);
    littleEndian(payloadSize, field);
    file.write(field, 4);
    if (payloadSize > 0) file.write(payload, payloadSize);
}

bool readRecord(rkPlatformFile& file, std::uint8_t* payload, std::uint32_t payloadSize)
{
    std::uint8_t header[4];
    if (file.read(header, 1) < 1) return false;
    if (file.read(header, 4) < 4) return false;
    if (file.read(header, 4) < 4) return false;
    return payloadSize == 0 || file.read(payload, payloadSize) == payloadSize;
}

}  // namespace rkTestDataLayout
