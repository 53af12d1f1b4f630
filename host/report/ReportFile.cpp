#include "host/report/ReportFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

void WriteReportFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file << text;
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}
