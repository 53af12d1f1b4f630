/*
 * Forwards each Configure overload to its parameter's Set, putting the caption through Translate
 * anew at each call while the name is passed on untranslated.
 */
#include "audio/tests/ParameterSetup.h"

#include "common/Translator.h"
#include "parameter/BooleanParameter.h"
#include "parameter/NumericParameter.h"
#include "parameter/StringParameter.h"

// Set takes the default first, then minimum and maximum, all passed on as given.
void Configure(NumericParameter<int>& parameter, const char* name, const char* caption, int defaultValue, int minimum,
               int maximum) {
    parameter.Set(name, Translate(caption), Translate(caption), defaultValue, minimum, maximum);
}

void Configure(BooleanParameter& parameter, const char* name, const char* caption, bool defaultValue) {
    parameter.Set(name, Translate(caption), Translate(caption), defaultValue);
}

void Configure(StringParameter& parameter, const char* name, const char* caption, const char* defaultValue) {
    parameter.Set(name, Translate(caption), Translate(caption), defaultValue);
}
