#include "tests/test/RunFixtures.h"

#include "tests/test/ScriptedTest.h"

// Saved tests and devices are read back by class name.
ClassRegistrar<ScriptedTest> ScriptedTestClassRegistrar;
ClassRegistrar<FixtureDevice> FixtureDeviceClassRegistrar;
