#pragma once

// Holds every wait of the write-behind for written data to reach the drive until released: what
// a writer has in its file but the drive has not confirmed stays unconfirmed meanwhile. One at a
// time; releases and removes its hook when it goes.
class rkHeldDrive {
public:
    rkHeldDrive();
    ~rkHeldDrive();
    rkHeldDrive(const rkHeldDrive&) = delete;
    rkHeldDrive& operator=(const rkHeldDrive&) = delete;

    void release();
    // Until a writer waits at the hold; false after a generous time-out.
    bool waitHeld();
};
