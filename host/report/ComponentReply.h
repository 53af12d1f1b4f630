#pragma once
#include <string>

#include "common/XmlObject.h"

// Reading the component's replies.

// The reply's root element; raises std::runtime_error when the text is not XML.
XmlObject ParseReply(const std::string& reply);
// True for the component's error element (a failed command, not a failed test).
bool IsErrorReply(const XmlObject& reply);
// "description: second text" of an error element, for one line on standard error.
std::string DescribeError(const XmlObject& error);
// The error's further texts, joined with "; ": its content and its "detail" attribute.
std::string ErrorDetail(const XmlObject& error);
