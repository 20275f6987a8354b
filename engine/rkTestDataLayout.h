#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/rkPlatformClock.h"

class rkPlatformFile;
class rkPlatformFolder;

// Where the test data lies on a drive and how a frame record is laid out in a ".vit" file.
namespace rkTestDataLayout {

inline constexpr const char* kRootFolder = "KorvelRecordingTest";
inline constexpr const char* kWriteFolder = "VideoStreams2Write";
inline constexpr const char* kReadFolder = "VideoStreams2Read";
inline constexpr std::uint32_t kHeaderBytes = 9;
inline constexpr double kBytesPerMB = 1048576.0;

// The read-test file always carries this fixed time.
inline constexpr int kReadYear = 2010;
inline constexpr int kReadMonth = 1;
inline constexpr int kReadDay = 1;
inline constexpr int kReadHour = 0;
inline constexpr int kReadMinute = 0;

std::string testDataRoot(const std::string& drivePath);
std::string roleFolder(const std::string& testDataRoot, const char* role);
std::string streamFolder(const std::string& roleFolder, const std::string& streamName);
std::string writtenFilePath(const std::string& streamFolder, const rkPlatformClock::LocalTime& time,
                            std::int32_t fileIndex);
// The read-test file as the reader forms it from the drive and the stream name.
std::string readTestFilePath(const std::string& drivePath, const std::string& streamName);

// The entry names the paths above are made of, for work relative to open folders.
std::string writtenFileName(const rkPlatformClock::LocalTime& time, std::int32_t fileIndex);
std::string readTestFileName();
// Year, month, day and hour folder names, top down.
std::array<std::string, 4> timeFolderNames(int year, int month, int day, int hour);

// Opens the drive's test-data root, making it where missing; false when it is not a real folder
// of the drive's own file system (a link, a file, a mount point).
bool openTestDataRoot(const std::string& drivePath, rkPlatformFolder& root);
// Opens the test-data root, the role folder and the stream folder, making each where missing,
// each a real folder of the drive's own file system.
bool openStreamFolder(const std::string& drivePath, const char* role, const std::string& streamName,
                      rkPlatformFolder& stream);
// Opens the year, month, day and hour folders below a stream folder in the same way.
bool openTimeFolders(const rkPlatformFolder& stream, int year, int month, int day, int hour,
                     rkPlatformFolder& hourFolder);
// Opens the hour folder of a stream's read-test file without making anything: readers only read.
bool openReadTestFolder(const std::string& drivePath, const std::string& streamName, rkPlatformFolder& hourFolder);

// The header of a record whose payload is payloadSize bytes, laid out at `at` (kHeaderBytes).
void putHeader(std::uint8_t* at, std::uint8_t second, std::uint32_t milliseconds, std::uint32_t payloadSize);
// The bytes of one record, laid out at `at`, which has room for kHeaderBytes + payloadSize.
void putRecord(std::uint8_t* at, std::uint8_t second, std::uint32_t milliseconds, const std::uint8_t* payload,
               std::uint32_t payloadSize);
// One record with four write calls: second, milliseconds, payload length, payload. The streams
// write records in whole chunks instead; this form stays as the plain rendering of the layout.
void writeRecord(rkPlatformFile& file, std::uint8_t second, std::uint32_t milliseconds, const std::uint8_t* payload,
                 std::uint32_t payloadSize);
}  // namespace rkTestDataLayout
