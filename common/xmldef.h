#pragma once
// The XML names shared by the component and its host. Each constant's text is its own name,
// without the "_x" that keeps a few of them clear of C++ keywords.

#define VOK_XMLDEF(name) inline constexpr char name[] = #name;
#define VOK_XMLDEF_X(name) inline constexpr char name##_x[] = #name;

namespace xmldef {
// commands and replies
// clang-format off
VOK_XMLDEF(catalog) VOK_XMLDEF(catResult) VOK_XMLDEF(id) VOK_XMLDEF(idResult)
VOK_XMLDEF(runTest) VOK_XMLDEF(cancelTest) VOK_XMLDEF(testResult) VOK_XMLDEF(diagOutput)
VOK_XMLDEF(diagUpdate) VOK_XMLDEF(diagPrompt) VOK_XMLDEF(diagEvent) VOK_XMLDEF(setCallback)
VOK_XMLDEF(deviceAction) VOK_XMLDEF(diagnosisResult) VOK_XMLDEF(runDiagnosis)
VOK_XMLDEF(getDiagVersion) VOK_XMLDEF(diagVersion) VOK_XMLDEF(diagRunBegin) VOK_XMLDEF(diagRunEnd)
VOK_XMLDEF(diagRun)
// elements
VOK_XMLDEF(device) VOK_XMLDEF(test) VOK_XMLDEF(parameter) VOK_XMLDEF(option) VOK_XMLDEF(textItem)
VOK_XMLDEF(output) VOK_XMLDEF(error) VOK_XMLDEF(warning) VOK_XMLDEF(info) VOK_XMLDEF(property)
VOK_XMLDEF(crossReference) VOK_XMLDEF(formattedTextFile) VOK_XMLDEF(diagnosis)
VOK_XMLDEF_X(interface)
// attributes
VOK_XMLDEF(name) VOK_XMLDEF(caption) VOK_XMLDEF(description) VOK_XMLDEF(component)
VOK_XMLDEF(type) VOK_XMLDEF(status) VOK_XMLDEF(value) VOK_XMLDEF(defaultValue) VOK_XMLDEF(min)
VOK_XMLDEF(max) VOK_XMLDEF(category) VOK_XMLDEF(role) VOK_XMLDEF(diagnosable) VOK_XMLDEF(key)
VOK_XMLDEF(errorCode) VOK_XMLDEF(detail) VOK_XMLDEF(loop) VOK_XMLDEF(recordNum) VOK_XMLDEF(retries)
VOK_XMLDEF(currentTry) VOK_XMLDEF(currentState) VOK_XMLDEF(percentComplete) VOK_XMLDEF(OperationCaption)
VOK_XMLDEF(testTime) VOK_XMLDEF(superLedTest) VOK_XMLDEF(width) VOK_XMLDEF(height)
VOK_XMLDEF(titleCaption) VOK_XMLDEF(hotkey) VOK_XMLDEF(image) VOK_XMLDEF(subDevice) VOK_XMLDEF(filename)
VOK_XMLDEF_X(class)
// catalog flags of a test
VOK_XMLDEF(interactive) VOK_XMLDEF(requiresMedia) VOK_XMLDEF(requiresEquipment) VOK_XMLDEF(quick)
VOK_XMLDEF(complete) VOK_XMLDEF(requiresWindow) VOK_XMLDEF(localOnly) VOK_XMLDEF(singleThread)
VOK_XMLDEF(destructive) VOK_XMLDEF(romTest) VOK_XMLDEF(fieldtest) VOK_XMLDEF(runMeNow)
VOK_XMLDEF(disableUITime) VOK_XMLDEF(unavailable)
// parameter types
VOK_XMLDEF_X(int) VOK_XMLDEF_X(bool) VOK_XMLDEF_X(string) VOK_XMLDEF_X(enum)
// interface roles
VOK_XMLDEF(parent) VOK_XMLDEF(child) VOK_XMLDEF(sibling)
// test states
VOK_XMLDEF(running) VOK_XMLDEF(waitingForPrompt) VOK_XMLDEF(passed) VOK_XMLDEF(failed)
VOK_XMLDEF(canceled) VOK_XMLDEF(blocked)
// clang-format on
}  // namespace xmldef

#undef VOK_XMLDEF
#undef VOK_XMLDEF_X

// Property category of facts meant for technicians rather than operators.
inline constexpr int xafTechnical = 1;
