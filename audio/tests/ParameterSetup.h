#pragma once

class BooleanParameter;
class StringParameter;
template <class T>
class NumericParameter;

// Parameter set-up as the catalog shows it: caption and description are both the translated
// caption; the defaults are stored as given. A parameter set up again (set-up runs before
// every run) just takes the same values once more.
void Configure(NumericParameter<int>& parameter, const char* name, const char* caption, int defaultValue, int minimum,
               int maximum);
void Configure(BooleanParameter& parameter, const char* name, const char* caption, bool defaultValue);
void Configure(StringParameter& parameter, const char* name, const char* caption, const char* defaultValue);
