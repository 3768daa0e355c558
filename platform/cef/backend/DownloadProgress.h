// Where a download stands, as a backend reports it to the download item the
// client sees.
#pragma once

#include <cstdint>

namespace cefimpl {

struct DownloadProgress {
    bool inProgress = true;
    bool complete = false;
    bool canceled = false;
    int percent = -1;
    int64_t speed = 0;
    int64_t received = 0;
    int64_t total = 0;
};

}  // namespace cefimpl
