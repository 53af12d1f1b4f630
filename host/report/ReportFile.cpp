#include "host/report/ReportFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

void WriteReportFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file << text;
    file.close();
    if (file) return;
    std::string failure = "cannot write " + path + ": " + std::strerror(errno);
    // A page or file cut short (a full disk) would read as a whole one; a device is left as it is.
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::unlink(path.c_str()) == 0)
        failure += " (what was written of it is removed)";
    throw std::runtime_error(failure);
}
