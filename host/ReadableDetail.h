#pragma once
#include <string>
#include <vector>

#include "host/report/MeasurementPlan.h"

// An error's detail as a person reads it, line by line: the component's "<br>" breaks the
// lines (the commas it leaves at their ends go), a level of silence (-99.00 or -9999.00, which
// the component writes for no signal at all) says so, and where `plan` knows which level is
// which (the frequency response test's list of levels) each level names its frequency. A
// detail without breaks stays one line.
std::vector<std::string> ReadableDetail(const std::string& detail, const MeasurementPlan& plan);

// One line of levels as the detail shows it: each of `plan`'s levels with its frequency, and
// silence named. An operation caption reads the same way.
std::string ReadableLevels(const std::string& line, const MeasurementPlan& plan);
