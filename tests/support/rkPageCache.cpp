/*
 * Maps the file and counts the pages that mincore reports resident; a step that fails leaves the
 * answer at kUnknownResidency.
 */
#include "support/rkPageCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

std::size_t residentPages(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kUnknownResidency;
    struct stat st;
    std::size_t resident = kUnknownResidency;
    // mmap rejects a length of zero, so an empty file is answered here.
    if (::fstat(fd, &st) == 0 && st.st_size == 0) {
        resident = 0;
    } else if (::fstat(fd, &st) == 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
            // Rounded up for a partial last page: 4097 bytes in 4096-byte pages need two entries.
            std::vector<unsigned char> pages((size + page - 1) / page);
            if (::mincore(map, size, pages.data()) == 0) {
                resident = 0;
                for (const unsigned char p : pages) resident += p & 1;
            }
            ::munmap(map, size);
        }
    }
    ::close(fd);
    return resident;
}
