#pragma once

#include <signal.h>
#include <sys/resource.h>

// Makes every write of this process (and of programs it starts) beyond `bytes` into a file fail
// with EFBIG, as writes to a full or failing drive fail, without root. Undone when it goes.
class rkFileSizeLimit {
public:
    explicit rkFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~rkFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        ::signal(SIGXFSZ, handler_);
    }
    rkFileSizeLimit(const rkFileSizeLimit&) = delete;
    rkFileSizeLimit& operator=(const rkFileSizeLimit&) = delete;

private:
    rlimit before_{};
    sighandler_t handler_ = SIG_DFL;
};
