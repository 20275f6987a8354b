#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/rkPlatformFileSystem.h"

// Drives whose roots nest: one lies in the test-data folder of another (is it, or a folder below
// it), so that removing the outer drive's old test data would reach into the inner drive. Roots
// are compared as the folders they are, by identity, whatever path reaches them: through links,
// and through a bind mount that shows a folder of another drive's test folder elsewhere. A root
// that does not exist nests with nothing. Each root is resolved once, when the set is made, so
// that comparing a thousand drives with each other costs comparisons of identities only.
class rkNestedDrives {
public:
    explicit rkNestedDrives(const std::vector<std::string>& roots);

    struct Pair {
        std::size_t inner;
        std::size_t outer;
    };
    // The first pair in list order (by the inner drive, then the outer one); none when no drive
    // lies in the test folder of another.
    std::optional<Pair> firstPair() const;
    // Whether the drive at `inner` lies in the test folder of the one at `outer`.
    bool liesIn(std::size_t inner, std::size_t outer) const;
    // Whether root lies in the test folder of a drive of the set, or holds one in its own.
    bool nestsWith(const std::string& root) const;

private:
    struct Resolved {
        // The root's folder and every folder above it, in its own file system and on the way to
        // the root of all; empty when the root does not exist.
        std::vector<rkPlatformFileSystem::Identity> folders;
        // The drive's test-data folder where one stands there (a link does not count: its removal
        // takes the link, never what it points to).
        std::optional<rkPlatformFileSystem::Identity> testData;
    };
    static Resolved resolve(const std::string& root);
    static bool liesIn(const Resolved& inner, const Resolved& outer);

    std::vector<Resolved> roots_;
};
