#include "support/rkTestMount.h"

// Windows mounts volumes, not file systems of a given size on a folder; available() stays false
// and the tests that need such a drive skip.
rkTestMount::rkTestMount(const std::string&, bool)
{}

rkTestMount::~rkTestMount() = default;

void rkTestMount::detach()
{}

rkTestBindMount::rkTestBindMount(const std::string&, const std::string& target) : target_(target)
{}

rkTestBindMount::~rkTestBindMount() = default;

rkTestOverlayMount::rkTestOverlayMount() = default;

rkTestOverlayMount::~rkTestOverlayMount() = default;
