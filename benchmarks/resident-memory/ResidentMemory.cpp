/*
 * Turns the resident page count the kernel reports into KiB; with 4096-byte pages, 500 resident
 * pages give 2000.
 */
#include "benchmarks/resident-memory/ResidentMemory.h"

#include <cstdio>
#include <unistd.h>

long ResidentKiB() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    long sizePages = 0;
    long residentPages = 0;
    const int read = std::fscanf(statm, "%ld %ld", &sizePages, &residentPages);
    std::fclose(statm);
    if (read != 2) return -1;
    return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
}
