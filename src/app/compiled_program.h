// What the module link takes from a compile: the blocks to download, the
// stepping points and the names of the variables the watch shows.
#pragma once

#include <vector>

#include "compiler/compile_driver.h"
#include "link/download.h"
#include "link/stepping.h"
#include "platform/short_str.h"

DownloadPlan downloadPlanOf(const CompiledProgram& compiled);

// Empty for a program compiled without stepping.
std::vector<SteppingPoint> steppingPointsOf(const CompiledProgram& compiled);
bool hasStepping(const CompiledProgram& compiled);

// The program's own variables in the order of the module's value block, up
// to the first one the program did not name.
std::vector<ShortStr> watchNamesOf(const CompiledProgram& compiled);
