/*
 * Negative times are clamped before formatting, so -0.0004 cannot print as "-0.000".
 */
#include "host/report/SecondsText.h"

#include <cstdio>

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds < 0 ? 0.0 : seconds);
    return text;
}
