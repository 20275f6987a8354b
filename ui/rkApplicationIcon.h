#pragma once

#include <QIcon>

// The program's icon: a disk with a gauge, drawn rather than loaded so the program needs no files.
QIcon rkApplicationIcon();
