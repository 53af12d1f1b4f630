#include "tests/device/FakeDevices.h"

int BenchTest::destroyed = 0;

// Saved devices, tests and diagnoses are read back by class name.
ClassRegistrar<BenchDevice> BenchDeviceClassRegistrar;
ClassRegistrar<BenchTest> BenchTestClassRegistrar;
ClassRegistrar<BenchDiagnosis> BenchDiagnosisClassRegistrar;
