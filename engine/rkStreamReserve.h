#pragma once

// The free space a writer leaves on the drive it tests, in MB of 2^20 bytes, so that a full drive
// still holds the room the recorder and the system need; and how much a writer writes between two
// looks at the free space. What the space check asks for, what a retention figure leaves out and
// what a failed writer's reason says are all this one reserve.
namespace rkStreamReserve {

inline constexpr double kMB = 2048.0;
inline constexpr double kCheckEveryMB = 64.0;

}  // namespace rkStreamReserve
